#include "platform/profile_snapshot.h"

#include <deque>
#include <initializer_list>
#include <mutex>

#include "platform/profile.h"

namespace orvak::platform {
namespace {

// The system reads the file for each value; the first read of each value is
// kept.
class MemoSnapshot final : public ProfileSnapshot {
 public:
  MemoSnapshot(std::string path, const FileVersion& version)
      : ProfileSnapshot(std::move(path), version, true) {}

  std::string_view Value(const char* section, const char* key, const char* default_value,
                         std::string* scratch) const override;

 private:
  // A value longer than any reader takes is kept cut to this, which tells
  // every reader it does not fit.
  static constexpr int32_t kLongestValue = 1024;
  // Values kept; beyond them a value is read again each time.
  static constexpr size_t kMaxKept = 64;

  struct Kept {
    uint64_t hash;
    std::string section;
    std::string key;
    std::string default_value;
    std::string text;
  };

  mutable std::mutex mutex_;
  // Only ever appended to, so a text handed out stays where it is.
  mutable std::deque<Kept> kept_;
};

// FNV-1a over the three texts (each with its terminator), so that a lookup
// compares texts only for the value that matches.
uint64_t HashOfRequest(const char* section, const char* key, const char* default_value) {
  uint64_t hash = 14695981039346656037ull;
  for (const char* text : {section, key, default_value}) {
    for (const char* c = text;; ++c) {
      hash = (hash ^ static_cast<unsigned char>(*c)) * 1099511628211ull;
      if (*c == '\0') break;
    }
  }
  return hash;
}

std::string_view MemoSnapshot::Value(const char* section, const char* key,
                                     const char* default_value, std::string* scratch) const {
  const uint64_t hash = HashOfRequest(section, key, default_value);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const Kept& value : kept_) {
      if (value.hash == hash && value.key == key && value.section == section &&
          value.default_value == default_value) {
        return value.text;
      }
    }
  }
  // Read outside the lock: two readers of a new value both read the file.
  char text[kLongestValue + 1];
  const int32_t length =
      ReadProfileString(section, key, default_value, text, sizeof(text), path().c_str());
  scratch->assign(text, static_cast<size_t>(length));
  std::lock_guard<std::mutex> lock(mutex_);
  if (kept_.size() >= kMaxKept) return *scratch;
  kept_.push_back(Kept{hash, section, key, default_value, std::move(*scratch)});
  return kept_.back().text;
}

}  // namespace

std::shared_ptr<const ProfileSnapshot> TakeProfileSnapshot(const char* path) {
  return std::make_shared<MemoSnapshot>(path, GetFileVersion(path));
}

}  // namespace orvak::platform
