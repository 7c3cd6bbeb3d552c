// The configuration chain: which configuration file a name stands for
// (following "Redirect" entries), and which module file a configuration
// names for a component ID. Shared by this module (the factory module, "361")
// and the factory module (its component modules, "113", "178", "183").
//
// Path rules are the platform's (platform/path_rules.h). Every path built
// here is held in a 260-byte buffer; a path that had to be cut to fit is
// never returned as if it were whole: the functions that resolve report it.
//
// Thread safety: re-entrant; ExecutableDirectory fills its cache once (two
// threads filling it at once write the same text).
#ifndef ORVAK_BASE_CONFIG_CHAIN_H_
#define ORVAK_BASE_CONFIG_CHAIN_H_

#include <stdint.h>

namespace orvak {

// How many absolute redirects a chain may follow before it counts as a cycle.
constexpr int kMaxRedirects = 16;

// The directory of the host executable, without a trailing separator,
// computed on first use and kept.
const char* ExecutableDirectory();

// 1 when path is absent, or relative under the platform's rules; else 0.
int32_t IsRelativePath(const char* path);

// Copies source without its leading and trailing spaces and tabs into out
// when it fits (capacity); out is empty otherwise, or when source is blank.
void TrimBlanks(const char* source, char* out, int32_t capacity);

// The value of section/key of config_file (at most 1023 characters) without
// its leading and trailing spaces and tabs into out; "" when it is missing.
// 0, with out empty, when the value does not fit: a cut value is never used.
int32_t ReadTrimmedValue(const char* config_file, const char* section, const char* key, char* out,
                         int32_t capacity);

// 1 when text is null, empty, or only spaces and tabs.
int32_t IsBlankText(const char* text);

// out = the directory of file, including its separator, followed by name
// (a file without a separator is taken as a directory). A piece that does not
// fit is left out. 0 without writing when an argument is missing or
// capacity <= 0, else 1.
int32_t JoinWithFileDirectory(const char* file, const char* name, char* out, int32_t capacity);

// Resolves a configuration name (null or empty: Orvak.ini beside the
// executable; relative: under the executable's directory) and follows its
// redirects into out. Returns 1 when out holds a whole path, 0 when the chain
// could not be resolved: a cut path, a redirect cycle or a chain deeper
// than kMaxRedirects.
int32_t ResolveConfigFile(const char* name, char* out, int32_t capacity);

// Follows the "Redirect" "Path" entries from file. Same results.
int32_t FollowRedirect(const char* file, char* out, int32_t capacity);

// The module path that section ("361" for the factory) key "DLL" of
// config_file names, resolved with "NotUseDefaultDllPath" and "DefaultValue"
// "DllPath". Returns 1 when out holds a whole path, 0 when a piece of it had
// to be cut (out is then not to be loaded).
int32_t ResolveModulePath(const char* config_file, const char* section, char* out,
                          int32_t capacity);

}  // namespace orvak

#endif  // ORVAK_BASE_CONFIG_CHAIN_H_
