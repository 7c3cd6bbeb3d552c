#include "base/config_chain.h"

#include <string.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/bounded_string.h"
#include "base/config_names.h"
#include "os/process.h"
#include "platform/file_version.h"
#include "platform/path_rules.h"
#include "platform/profile_snapshot.h"

namespace orvak {
namespace {

constexpr int32_t kValueBuffer = 1024;

bool IsBlankChar(char c) { return c == ' ' || c == '\t'; }

bool IsBlankView(std::string_view text) {
  for (char c : text) {
    if (!IsBlankChar(c)) return false;
  }
  return true;
}

// TrimBlanks of a text that need not be terminated; out is valid.
void TrimInto(std::string_view source, char* out, int32_t capacity) {
  out[0] = '\0';
  size_t first = 0;
  while (first < source.size() && IsBlankChar(source[first])) ++first;
  if (first == source.size()) return;
  size_t last = source.size() - 1;
  while (IsBlankChar(source[last])) --last;
  const size_t count = last - first + 1;
  if (count < static_cast<size_t>(capacity)) {
    CopyChars(out, capacity, source.data() + first, static_cast<int32_t>(count));
  }
}

// Two texts that no setting is expected to hold. A key that gives each as
// its value when it is the default is missing; a value equal to one of them
// still counts as there, because the read with the other tells them apart.
// No quotes or trailing spaces: a read strips those from a default.
constexpr char kAbsentA[] = "\x01orvak:absent:a\x02";
constexpr char kAbsentB[] = "\x01orvak:absent:b\x02";

// Files whose snapshots are kept; a lookup beyond them reads the file as it
// would without any keeping.
constexpr size_t kMaxKeptFiles = 16;

// JoinWithFileDirectory that reports a piece it had to leave out.
int32_t JoinWhole(const char* file, const char* name, char* out, int32_t capacity) {
  if (!JoinWithFileDirectory(file, name, out, capacity)) return 0;
  const char* separator = platform::FindDirectorySeparator(file);
  const size_t directory_length =
      separator != nullptr ? static_cast<size_t>(separator - file) + 1 : strlen(file) + 1;
  return strlen(out) == directory_length + strlen(name) ? 1 : 0;
}

// "<executable directory><separator><name>" into a 260-byte buffer, holding
// at most 258 characters. 0 when the directory is unknown or the join had to
// be cut.
int32_t JoinExecutableDirectory(const char* name, char* out) {
  const char* directory = ExecutableDirectory();
  if (directory[0] == '\0') return 0;
  const size_t directory_length = strlen(directory);
  const size_t name_length = strlen(name);
  if (directory_length + 1 + name_length > kMaxPathBuffer - 2) return 0;
  memcpy(out, directory, directory_length);
  out[directory_length] = platform::kPathSeparator;
  memcpy(out + directory_length + 1, name, name_length + 1);
  return 1;
}

std::mutex g_executable_directory_mutex;
std::atomic<bool> g_executable_directory_ready{false};
char g_executable_directory[kMaxPathBuffer];

// The snapshots kept between lookups. Never destroyed: a host's own static
// destructors may still release a component, and so look a configuration
// up, after this module's static objects are gone. The module empties it at
// detach instead (DropConfigSnapshots).
class KeptSnapshots {
 public:
  // The snapshot of path as it is now: the kept one when a look at the file
  // finds its version unchanged, else a new one (kept when it has settled).
  std::shared_ptr<const platform::ProfileSnapshot> Current(const char* path);
  void Clear();

 private:
  void Keep(const std::shared_ptr<const platform::ProfileSnapshot>& snapshot);

  std::mutex mutex_;
  // Most recently used first.
  std::vector<std::shared_ptr<const platform::ProfileSnapshot>> snapshots_;
};

KeptSnapshots& Kept() {
  alignas(KeptSnapshots) static unsigned char storage[sizeof(KeptSnapshots)];
  static KeptSnapshots* const kept = new (storage) KeptSnapshots();
  return *kept;
}

std::shared_ptr<const platform::ProfileSnapshot> KeptSnapshots::Current(const char* path) {
  const platform::FileVersion version = platform::GetFileVersion(path);
  try {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      for (auto it = snapshots_.begin(); it != snapshots_.end(); ++it) {
        if ((*it)->path() != path) continue;
        if ((*it)->version() != version) break;
        std::rotate(snapshots_.begin(), it, it + 1);
        return snapshots_.front();
      }
    }
    // The time is taken before the file is read, so a change made after
    // the read can never count as settled.
    const int64_t now = platform::FileClockNow();
    std::shared_ptr<const platform::ProfileSnapshot> current = platform::TakeProfileSnapshot(path);
    // A missing file has no times; its creation gives another version.
    const platform::FileVersion& taken = current->version();
    if (current->whole() && (!taken.exists || platform::IsSettled(taken, now))) {
      Keep(current);
    }
    return current;
  } catch (const std::bad_alloc&) {
    return nullptr;  // read without keeping anything
  }
}

void KeptSnapshots::Keep(const std::shared_ptr<const platform::ProfileSnapshot>& snapshot) {
  std::lock_guard<std::mutex> lock(mutex_);
  snapshots_.erase(
      std::remove_if(snapshots_.begin(), snapshots_.end(),
                     [&](const auto& kept) { return kept->path() == snapshot->path(); }),
      snapshots_.end());
  if (snapshots_.size() == kMaxKeptFiles) snapshots_.pop_back();
  snapshots_.insert(snapshots_.begin(), snapshot);
}

void KeptSnapshots::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  snapshots_.clear();
  snapshots_.shrink_to_fit();
}

// Walks the redirects from file into *walk. When the chain ends at a file
// whose version it looked at, *last receives that file; otherwise *last is
// left empty.
int32_t Walk(const char* file, RedirectWalk* walk, std::optional<ConfigFile>* last) {
  walk->count = 0;
  walk->end = RedirectWalk::End::kTooLong;
  walk->refused[0] = '\0';
  if (file == nullptr || CopyString(walk->files[0], kMaxPathBuffer, file) != 1) return 0;
  walk->count = 1;
  // Only absolute redirects continue the chain; each file may appear once,
  // so a file redirecting to itself or two files to each other end as a
  // failure, as does a chain deeper than kMaxRedirects.
  for (int depth = 0; depth <= kMaxRedirects; ++depth) {
    const char* current = walk->files[depth];
    const ConfigFile config(current);
    char* target = walk->refused;
    if (!config.ReadWholeValue(config_names::kRedirectSection, config_names::kRedirectPathKey, "",
                               target, kMaxPathBuffer)) {
      target[0] = '\0';
      return 0;
    }
    if (IsBlankText(target)) {
      target[0] = '\0';
      *last = config;
      walk->end = RedirectWalk::End::kResolved;
      return 1;
    }
    if (IsRelativePath(target)) {
      if (!JoinWhole(current, target, walk->files[depth + 1], kMaxPathBuffer)) return 0;
      target[0] = '\0';
      ++walk->count;
      walk->end = RedirectWalk::End::kResolved;
      return 1;
    }
    for (int seen = 0; seen <= depth; ++seen) {
      if (strcmp(walk->files[seen], target) == 0) {
        walk->end = RedirectWalk::End::kCycle;
        return 0;
      }
    }
    if (depth == kMaxRedirects) break;
    memcpy(walk->files[depth + 1], target, kMaxPathBuffer);
    ++walk->count;
  }
  walk->end = RedirectWalk::End::kTooDeep;
  return 0;
}

// The configuration file a walk resolved to into out.
int32_t CopyResolved(const RedirectWalk& walk, char* out, int32_t capacity) {
  return CopyString(out, capacity, walk.files[walk.count - 1]);
}

// The file a configuration name starts its chain at, into start (a
// 260-byte buffer). 0 when it cannot be named whole.
int32_t StartFile(const char* name, char* start) {
  if (name == nullptr || name[0] == '\0')
    return JoinExecutableDirectory(config_names::kDefaultFileName, start);
  if (IsRelativePath(name)) return JoinExecutableDirectory(name, start);
  return CopyString(start, kMaxPathBuffer, name);
}

}  // namespace

const char* ExecutableDirectory() {
  if (g_executable_directory_ready.load(std::memory_order_acquire)) return g_executable_directory;
  std::lock_guard<std::mutex> lock(g_executable_directory_mutex);
  if (!g_executable_directory_ready.load(std::memory_order_relaxed)) {
    char path[kMaxPathBuffer] = {};
    const int32_t length = platform::ExecutablePath(path, kMaxPathBuffer);
    // A cut executable path would name some other directory: the directory
    // stays unknown (empty) and is asked for again on the next use.
    if (length > 0 && length < kMaxPathBuffer) {
      char* separator = const_cast<char*>(platform::FindSystemSeparator(path));
      if (separator != nullptr) *separator = '\0';
      memcpy(g_executable_directory, path, sizeof(path));
      g_executable_directory_ready.store(true, std::memory_order_release);
    }
  }
  return g_executable_directory;
}

int32_t IsRelativePath(const char* path) { return platform::IsAbsolutePath(path) ? 0 : 1; }

int32_t IsBlankText(const char* text) { return text == nullptr || IsBlankView(text) ? 1 : 0; }

void TrimBlanks(const char* source, char* out, int32_t capacity) {
  if (out == nullptr || capacity <= 0) return;
  TrimInto(source != nullptr ? source : "", out, capacity);
}

int32_t JoinWithFileDirectory(const char* file, const char* name, char* out, int32_t capacity) {
  if (file == nullptr || name == nullptr || out == nullptr || capacity <= 0) return 0;
  out[0] = '\0';
  const char* separator = platform::FindDirectorySeparator(file);
  if (separator != nullptr) {
    CopyChars(out, capacity, file, static_cast<int32_t>(separator - file + 1));
  } else {
    // A file name without any separator is taken as a directory.
    CopyString(out, capacity, file);
    const char separator_text[2] = {platform::kPathSeparator, '\0'};
    AppendString(out, capacity, separator_text);
  }
  AppendString(out, capacity, name);
  return 1;
}

ConfigFile::ConfigFile(const char* path)
    : snapshot_(path != nullptr ? Kept().Current(path) : nullptr) {}

const char* ConfigFile::path() const {
  return snapshot_ != nullptr ? snapshot_->path().c_str() : "";
}

std::string_view ConfigFile::Value(const char* section, const char* key, const char* default_value,
                                   std::string* scratch) const {
  if (snapshot_ == nullptr || section == nullptr || key == nullptr || default_value == nullptr) {
    return std::string_view();
  }
  try {
    return snapshot_->Value(section, key, default_value, scratch);
  } catch (const std::bad_alloc&) {
    return std::string_view();  // as a file that cannot be read gives, but without its default
  }
}

bool ConfigFile::ReadWholeValue(const char* section, const char* key, const char* default_value,
                                char* out, int32_t capacity) const {
  if (out == nullptr || capacity <= 0 || capacity > kValueBuffer) return false;
  std::string scratch;
  const std::string_view value = Value(section, key, default_value, &scratch);
  // A cut path must never be used as if it were whole.
  if (value.size() > static_cast<size_t>(capacity) - 1) return false;
  memcpy(out, value.data(), value.size());
  out[value.size()] = '\0';
  return true;
}

bool ConfigFile::ReadSetting(const char* section, const char* key, char* out, int32_t capacity,
                             bool* found) const {
  *found = true;
  if (!ReadWholeValue(section, key, "", out, capacity)) {
    if (out != nullptr && capacity > 0) out[0] = '\0';
    return false;
  }
  if (out[0] != '\0') return true;
  std::string scratch;
  *found = Value(section, key, kAbsentA, &scratch) != kAbsentA ||
           Value(section, key, kAbsentB, &scratch) != kAbsentB;
  return true;
}

int32_t ConfigFile::ReadTrimmedValue(const char* section, const char* key, char* out,
                                     int32_t capacity) const {
  if (out == nullptr || capacity <= 0) return 0;
  out[0] = '\0';
  if (section == nullptr || key == nullptr) return 0;
  std::string scratch;
  const std::string_view value = Value(section, key, "", &scratch);
  if (value.size() > static_cast<size_t>(kValueBuffer) - 1) return 0;
  TrimInto(value, out, capacity);
  return out[0] != '\0' || IsBlankView(value) ? 1 : 0;
}

int32_t ConfigFile::ResolveModulePath(const char* section, char* out, int32_t capacity) const {
  if (snapshot_ == nullptr || section == nullptr) return 0;
  const char* config_file = path();
  char entry[kMaxPathBuffer] = {};
  if (!ReadTrimmedValue(section, config_names::kModuleKey, entry, kMaxPathBuffer)) return 0;
  if (!IsRelativePath(entry)) return CopyString(out, capacity, entry);

  char flag_raw[kValueBuffer];
  flag_raw[0] = '\0';
  ReadWholeValue(section, config_names::kOwnDirectoryKey, "0", flag_raw, kValueBuffer);
  char flag[10] = {};
  TrimBlanks(flag_raw, flag, sizeof(flag));
  if (flag[0] == '1') return JoinWhole(config_file, entry, out, capacity);

  char base[kMaxPathBuffer] = {};
  if (!ReadWholeValue(config_names::kDefaultsSection, config_names::kModuleDirectoryKey, "", base,
                      kMaxPathBuffer))
    return 0;
  char candidate[kMaxPathBuffer] = {};
  if (IsBlankText(base)) {
    CopyString(candidate, kMaxPathBuffer, entry);
  } else {
    const char separator_text[2] = {platform::kPathSeparator, '\0'};
    if (!AppendString(candidate, kMaxPathBuffer, base) ||
        !AppendString(candidate, kMaxPathBuffer, separator_text) ||
        !AppendString(candidate, kMaxPathBuffer, entry)) {
      return 0;  // base, separator and entry do not fit one path
    }
  }
  if (!IsRelativePath(candidate)) return CopyString(out, capacity, candidate);
  return JoinWhole(config_file, candidate, out, capacity);
}

Configuration::Configuration(const char* name) : file_(nullptr) {
  char start[kMaxPathBuffer] = {};
  if (!StartFile(name, start)) return;
  std::optional<ConfigFile> last;
  RedirectWalk walk;
  if (!Walk(start, &walk, &last) || !CopyResolved(walk, path_, kMaxPathBuffer)) {
    path_[0] = '\0';
    return;
  }
  resolved_ = true;
  // A chain that ends at a relative redirect names a file it has not looked
  // at yet.
  file_ = last ? *last : ConfigFile(path_);
}

int32_t WalkRedirects(const char* file, RedirectWalk* walk) {
  std::optional<ConfigFile> last;
  return Walk(file, walk, &last);
}

int32_t FollowRedirect(const char* file, char* out, int32_t capacity) {
  RedirectWalk walk;
  return WalkRedirects(file, &walk) && CopyResolved(walk, out, capacity) ? 1 : 0;
}

int32_t ResolveConfigFile(const char* name, char* out, int32_t capacity) {
  char start[kMaxPathBuffer] = {};
  if (!StartFile(name, start)) return 0;
  RedirectWalk walk;
  return WalkRedirects(start, &walk) && CopyResolved(walk, out, capacity) ? 1 : 0;
}

int32_t ReadTrimmedValue(const char* config_file, const char* section, const char* key, char* out,
                         int32_t capacity) {
  if (out == nullptr || capacity <= 0) return 0;
  out[0] = '\0';
  if (config_file == nullptr) return 0;
  return ConfigFile(config_file).ReadTrimmedValue(section, key, out, capacity);
}

int32_t ResolveModulePath(const char* config_file, const char* section, char* out,
                          int32_t capacity) {
  if (config_file == nullptr || section == nullptr) return 0;
  return ConfigFile(config_file).ResolveModulePath(section, out, capacity);
}

void DropConfigSnapshots() { Kept().Clear(); }

}  // namespace orvak
