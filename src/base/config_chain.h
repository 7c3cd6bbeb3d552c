// The configuration chain: which configuration file a name stands for
// (following "Redirect" entries), and which module file a configuration
// names for a component ID. Shared by this module (the factory module, "361")
// and the factory module (its component modules, "113", "178", "183").
//
// Path rules are the platform's (platform/path_rules.h). Every path built
// here is held in a 260-byte buffer; a path that had to be cut to fit is
// never returned as if it were whole: the functions that resolve report it.
//
// What is read from a configuration file is kept as a snapshot of the file
// (platform/profile_snapshot.h) with its version (platform/file_version.h:
// identity, size, write and change time) and used again while a look at the
// file finds that version unchanged, so a lookup costs one look per file of
// its chain and reads nothing more. Any change of a file (a rewrite, a
// rename over it, its creation or removal, a write time set back) is seen by
// the next lookup after it. A file that changed only moments ago is not
// kept, since a second change within the same tick of the file clock could
// keep its version.
//
// Thread safety: re-entrant; any thread may call these at once.
// ExecutableDirectory fills its cache once.
#ifndef ORVAK_BASE_CONFIG_CHAIN_H_
#define ORVAK_BASE_CONFIG_CHAIN_H_

#include <stdint.h>

#include <memory>
#include <string>
#include <string_view>

#include "base/limits.h"

namespace orvak {

namespace platform {
class ProfileSnapshot;
}  // namespace platform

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

// 1 when text is null, empty, or only spaces and tabs.
int32_t IsBlankText(const char* text);

// out = the directory of file, including its separator, followed by name
// (a file without a separator is taken as a directory). A piece that does not
// fit is left out. 0 without writing when an argument is missing or
// capacity <= 0, else 1.
int32_t JoinWithFileDirectory(const char* file, const char* name, char* out, int32_t capacity);

// One configuration file as it is at the moment the object is made: one
// look at the file, after which every value comes from that version (read
// from the file the first time any reader asks for it).
class ConfigFile {
 public:
  // Null path: no file; every value is missing.
  explicit ConfigFile(const char* path);

  // The file's name as given.
  const char* path() const;

  // True when both were made from the same kept look at the same version
  // of one file, so whatever was derived from one holds for the other.
  bool SameSnapshot(const ConfigFile& other) const {
    return snapshot_ != nullptr && snapshot_ == other.snapshot_;
  }

  // The value of section/key (at most 1023 characters) without its leading
  // and trailing spaces and tabs into out; "" when it is missing. 0, with
  // out empty, when the value does not fit: a cut value is never used.
  int32_t ReadTrimmedValue(const char* section, const char* key, char* out, int32_t capacity) const;

  // The value of section/key as read into a buffer of capacity bytes (at
  // most 1024), or default_value when it is missing. False, out untouched,
  // when it does not fit whole.
  bool ReadWholeValue(const char* section, const char* key, const char* default_value, char* out,
                      int32_t capacity) const;

  // The value of section/key as read into a buffer of capacity bytes (at
  // most 1024), and in *found whether the file holds the key at all (an
  // empty value is there, a missing key is not). False, out empty, when the
  // value does not fit whole.
  bool ReadSetting(const char* section, const char* key, char* out, int32_t capacity,
                   bool* found) const;

  // The module path that section ("361" for the factory) key "DLL" names,
  // resolved with "NotUseDefaultDllPath" and "DefaultValue" "DllPath".
  // Returns 1 when out holds a whole path, 0 when a piece of it had to be cut
  // (out is then not to be loaded).
  int32_t ResolveModulePath(const char* section, char* out, int32_t capacity) const;

 private:
  // The value of section/key, default_value when missing, cut to 1024
  // characters; the text stays valid while this object or *scratch lives.
  std::string_view Value(const char* section, const char* key, const char* default_value,
                         std::string* scratch) const;

  std::shared_ptr<const platform::ProfileSnapshot> snapshot_;
};

// A configuration name (null or empty: Orvak.ini beside the executable;
// relative: under the executable's directory) resolved through its
// redirects to its configuration file, as the files are now.
class Configuration {
 public:
  explicit Configuration(const char* name);

  // False when the chain could not be resolved: a cut path, a redirect
  // cycle or a chain deeper than kMaxRedirects.
  bool resolved() const { return resolved_; }
  // The configuration file ("" when not resolved) and its values.
  const char* path() const { return path_; }
  const ConfigFile& file() const { return file_; }

 private:
  bool resolved_ = false;
  char path_[kMaxPathBuffer] = {};
  ConfigFile file_;
};

// One walk along a chain of redirects: the files it went through and why it
// stopped. The modules resolve every chain with it; a host that explains a
// chain reads the same walk.
struct RedirectWalk {
  enum class End {
    kResolved,  // files[count - 1] is the configuration
    kCycle,     // refused names a file the walk had already been through
    kTooDeep,   // refused would be the redirect beyond kMaxRedirects
    kTooLong,   // a name, a redirect target or a join of them does not fit a path
  };
  End end = End::kTooLong;
  // files[0] is the start; each next one the file its predecessor's
  // "Redirect" "Path" names (a relative target joined to its directory, and
  // the last one).
  int32_t count = 0;
  char files[kMaxRedirects + 2][kMaxPathBuffer];
  // The target the walk would not follow ("" when resolved, or when the
  // target itself did not fit).
  char refused[kMaxPathBuffer];
};

// Walks the redirects from file into *walk. 1 when it resolved, else 0.
int32_t WalkRedirects(const char* file, RedirectWalk* walk);

// Resolves a configuration name and follows its redirects into out. Returns
// 1 when out holds a whole path, 0 when the chain could not be resolved (see
// Configuration::resolved).
int32_t ResolveConfigFile(const char* name, char* out, int32_t capacity);

// Follows the "Redirect" "Path" entries from file. Same results.
int32_t FollowRedirect(const char* file, char* out, int32_t capacity);

// ConfigFile(config_file).ReadTrimmedValue.
int32_t ReadTrimmedValue(const char* config_file, const char* section, const char* key, char* out,
                         int32_t capacity);

// ConfigFile(config_file).ResolveModulePath.
int32_t ResolveModulePath(const char* config_file, const char* section, char* out,
                          int32_t capacity);

// Forgets every kept snapshot. A module calls it at detach, so that
// unloading it leaves no memory behind; lookups afterwards work and keep
// snapshots again.
void DropConfigSnapshots();

}  // namespace orvak

#endif  // ORVAK_BASE_CONFIG_CHAIN_H_
