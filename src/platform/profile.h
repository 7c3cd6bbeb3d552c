// Profile (INI) files: GetPrivateProfileStringA / WritePrivateProfileStringA.
//
// Windows passes through to the system functions. Linux has its own
// equivalent with the semantics callers of the Windows functions see:
// lines end at any run of CR and LF; names and values are trimmed of
// white space (space, tab, CR, LF, VT, FF, ^Z); a header is '[' up to the
// last ']'; a line splits at its first '='; ';' lines are comments; lines
// before the first header cannot be reached; section and key match ignores
// ASCII case; the first duplicate section and key win; one pair of outer
// matching quotes is removed from values and from the default; the default
// loses trailing spaces; bytes pass through unchanged.
//
// Thread safety: every function may be called from any thread.
#ifndef ORVAK_PLATFORM_PROFILE_H_
#define ORVAK_PLATFORM_PROFILE_H_

#include <stdint.h>

namespace orvak::platform {

// Copies the value of key in section of file (or default_value when the
// file, section or key is missing; null default: "") into out, cut to
// capacity - 1 characters and terminated. Returns the characters copied.
// A capacity of 0 or less writes nothing and returns 0.
int32_t ReadProfileString(const char* section, const char* key, const char* default_value,
                          char* out, int32_t capacity, const char* file);

// Writes key=value into section of file, creating the file and the section
// when missing (a new section at the end, a new key after the section's
// last entry, CR LF line ends), replacing the first occurrence otherwise and
// keeping every other line byte for byte. False when the file cannot be
// written. Linux: the file is replaced atomically (temporary file in the same
// directory, then rename) under an advisory lock, so concurrent writers in
// other threads and processes lose nothing.
bool WriteProfileString(const char* section, const char* key, const char* value,
                        const char* file);

}  // namespace orvak::platform

#endif  // ORVAK_PLATFORM_PROFILE_H_
