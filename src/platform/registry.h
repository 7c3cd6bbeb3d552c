// The framework's registry store: text values under named keys.
//
// Windows: the real registry, keys under HKEY_CURRENT_USER\Software\Orvak
// (a key path "a\b" is the subkey Software\Orvak\a\b). Linux: a profile file
// (platform/profile.h) named by the caller's configuration; a key path is a
// section name and a value name is a key of that section.
//
// Callers check names before they come here (no line breaks, no '=' in a
// value name, nothing the INI format could not hold); the store takes them
// as they are. A key path does not exist on Linux until a value is written
// to it, so OpenRegistryKey there succeeds for any path; reading a value of
// a path that has none fails on both platforms.
//
// A RegistryKey is an HKEY on Windows and a small object on Linux, carried
// in a pointer-sized integer; 0 is no key. A key stays valid until
// CloseRegistryKey; every key must be closed exactly once.
//
// Thread safety: every function may be called from any thread; one key is
// used by one thread at a time.
#ifndef ORVAK_PLATFORM_REGISTRY_H_
#define ORVAK_PLATFORM_REGISTRY_H_

#include <stdint.h>

namespace orvak::platform {

using RegistryKey = uintptr_t;

// The longest text value (in bytes, without its terminator) the store
// writes, and so the longest that every read gets back: one limit on both
// sides, so that nothing is stored that cannot be read.
constexpr int32_t kMaxRegistryTextLength = 1 << 20;

// Opens the key path of the store into *key (create: creating it when it is
// missing). store_file is the Linux store's file (Windows ignores it; an
// empty or null one makes every Linux call fail). *key is 0 on failure.
bool OpenRegistryKey(const char* store_file, const char* path, bool create, RegistryKey* key);

// Closes a key opened above. False for 0.
bool CloseRegistryKey(RegistryKey key);

// Reads the text value name of key into out when the text and its
// terminator fit in capacity bytes; *length receives the text's length
// (without the terminator). False, out and *length untouched, when the
// value is missing, is not text, or does not fit.
bool ReadRegistryText(RegistryKey key, const char* name, char* out, int32_t capacity,
                      int32_t* length);

// Stores text as the text value name of key (replacing any earlier value).
// False, nothing stored, for a text longer than kMaxRegistryTextLength.
bool WriteRegistryText(RegistryKey key, const char* name, const char* text);

// Removes the value name of key. False when it was not there or could not be
// removed.
bool DeleteRegistryValue(RegistryKey key, const char* name);

}  // namespace orvak::platform

#endif  // ORVAK_PLATFORM_REGISTRY_H_
