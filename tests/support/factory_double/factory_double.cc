// The factory double module; see factory_double_api.h.
#include <stdlib.h>
#include <string.h>

#include <mutex>
#include <string>
#include <vector>

#include "orvak/factory.h"
#include "orvak/ids.h"
#include "platform/module_entry.h"
#include "platform_export.h"
#include "support/factory_double/factory_double_api.h"

namespace orvak {

// Nothing to set up at attach: State() builds its state at first use.
void OnModuleAttach(platform::ModuleHandle) {}
void OnModuleDetach() {}

namespace {

// What the control exports set and the doubles read or record, guarded by one mutex because the
// tests call in from several threads.
struct DoubleState {
  std::mutex mutex;
  std::vector<std::string> calls;
  uint32_t failures = kDoubleFailNone;
  uint32_t failed_component = 0;
  uint32_t debug_levels = 0;
  uint32_t file_levels = 0;
  SharedLogFile* record = nullptr;
  bool has_root_path = false;
  std::string root_path;
  int32_t live_objects = 0;
};

// A local static is constructed at the first call, so the state is ready whichever function needs
// it first.
DoubleState& State() {
  static DoubleState state;
  return state;
}

// Takes the mutex itself, and that mutex is not recursive. Code that needs the lock for more than
// this must call Record before locking, as QueryValue does.
void Record(std::string line) {
  std::lock_guard<std::mutex> lock(State().mutex);
  State().calls.push_back(std::move(line));
}

// The failures are bits of one mask, so several can be in force at once. Like Record, this must
// not be called with the mutex held.
bool Failing(uint32_t failure) {
  std::lock_guard<std::mutex> lock(State().mutex);
  return (State().failures & failure) != 0;
}

// Null and empty text are recorded alike, as nothing.
std::string Text(const char* text) { return text != nullptr ? text : ""; }

// The common slots of every object the double makes.
template <typename Interface>
class DoubleObject : public Interface {
 public:
  // Construction and destruction keep live_objects in step, which is how a test sees a service
  // left unreleased.
  explicit DoubleObject(uint32_t id) : id_(id) {
    std::lock_guard<std::mutex> lock(State().mutex);
    ++State().live_objects;
  }
  // Virtual because Release deletes through this class and the derived double must be destroyed as
  // well.
  virtual ~DoubleObject() {
    std::lock_guard<std::mutex> lock(State().mutex);
    --State().live_objects;
  }

  uint32_t GetComponentID() override { return id_; }
  int32_t GetVersion() override { return 1; }
  void Release(int32_t) override {
    // Recorded before the delete, since id_ is gone afterwards.
    Record("Release " + std::to_string(id_));
    delete this;
  }
  int32_t GetAutoRelease() override { return auto_release_; }
  void SetAutoRelease(int32_t value) override {
    Record("SetAutoRelease " + std::to_string(id_) + " " + std::to_string(value));
    auto_release_ = value;
  }

 private:
  uint32_t id_;
  int32_t auto_release_ = 0;
};

// Stands in for an ID without a double of its own, such as 183. It has only the common slots, so a
// test may hold and release it but must not call the methods of the interface it was cast to.
class PlainObject : public DoubleObject<IComponent> {
 public:
  using DoubleObject::DoubleObject;
};

class MemoryDouble : public DoubleObject<IMemoryService> {
 public:
  MemoryDouble() : DoubleObject(ID_MEMORY_SERVICE) {}
  void* Allocate(uint32_t owner, int32_t size) override {
    Record("Allocate " + std::to_string(owner) + " " + std::to_string(size));
    if (Failing(kDoubleFailAllocate) || size < 0) return nullptr;
    // Size 0 asks for one byte, because malloc(0) may return null and would look like a failure.
    return malloc(size > 0 ? static_cast<size_t>(size) : 1);
  }
  int32_t Free(void* block) override {
    Record("Free");
    free(block);
    return 1;
  }
  int32_t GetOwnerUsage(uint32_t, int32_t*, int64_t*) override { return 0; }
};

class HashDouble : public DoubleObject<IHashService> {
 public:
  HashDouble() : DoubleObject(ID_HASH_SERVICE) {}
  // Not a real digest: FNV-1a spread over 16 bytes, so that equal data give
  // equal digests and different data almost surely different ones.
  int32_t HashData(uint8_t* digest, const void* data, int32_t length) override {
    Record("HashData " + std::to_string(length));
    // A refusal leaves the digest unwritten, whereas kDoubleServiceResultsZero further down fills
    // it and still returns 0. Callers can thus be tested for heeding the result and not just the
    // output.
    if (Failing(kDoubleServicesRefuse)) return 0;
    if (digest == nullptr || length < 0 || (data == nullptr && length > 0)) return 0;
    uint64_t hash = 1469598103934665603ull;
    // Each round hashes all the data again, mixes in its own index and gives the top byte of the
    // state. The state carries over between rounds, so the 16 bytes differ in origin. With length
    // 0 only the indexes are mixed, and data may be null.
    for (int32_t i = 0; i < 16; ++i) {
      for (int32_t j = 0; j < length; ++j) {
        hash = (hash ^ static_cast<const uint8_t*>(data)[j]) * 1099511628211ull;
      }
      hash = (hash ^ static_cast<uint64_t>(i)) * 1099511628211ull;
      digest[i] = static_cast<uint8_t>(hash >> 56);
    }
    return Failing(kDoubleServiceResultsZero) ? 0 : 1;
  }
};

// The identity cipher: enough for round trips through the services' slots.
class CryptDouble : public DoubleObject<ICryptService> {
 public:
  CryptDouble() : DoubleObject(ID_CRYPT_SERVICE) {}
  // Matches CopyData, which copies byte for byte.
  int32_t GetCipherLength(int32_t plain_length) override { return plain_length; }
  int32_t EncryptData(const void* data, int32_t length, const uint8_t*, uint8_t* out,
                      int32_t* out_length) override {
    Record("EncryptData " + std::to_string(length));
    return CopyData(data, length, out, out_length);
  }
  int32_t DecryptData(const void* data, int32_t length, const uint8_t*, uint8_t* out,
                      int32_t* out_length) override {
    Record("DecryptData " + std::to_string(length));
    return CopyData(data, length, out, out_length);
  }

 private:
  // On entry *out_length is the capacity of out, on success the number of bytes written. With
  // length 5, a capacity of 4 returns 0 and writes nothing, while 8 copies the bytes and sets it
  // to 5.
  static int32_t CopyData(const void* data, int32_t length, uint8_t* out, int32_t* out_length) {
    if (Failing(kDoubleServicesRefuse)) return 0;
    if (data == nullptr || out == nullptr || out_length == nullptr || length < 0 ||
        length > *out_length) {
      return 0;
    }
    memcpy(out, data, static_cast<size_t>(length));
    *out_length = length;
    return Failing(kDoubleServiceResultsZero) ? 0 : 1;
  }
};

class RegistryDouble : public DoubleObject<IRegistryService> {
 public:
  RegistryDouble() : DoubleObject(ID_REGISTRY_SERVICE) {}
  int32_t CreateKey(uint32_t, const char*, uintptr_t*) override { return 0; }
  int32_t SetValue(uintptr_t, const char*, uint32_t, const void*, int32_t) override { return 0; }
  int32_t DeleteValue(uintptr_t, const char*) override { return 0; }
  int32_t OpenKey(uint32_t, const char* path, uint32_t, uint32_t, uintptr_t* key) override {
    Record("OpenKey " + Text(path));
    // Only the root path key exists; its handle is 1, the one value QueryValue accepts.
    if (key == nullptr || Failing(kDoubleFailOpenKey) || Text(path) != "orvak_rootpath") return 0;
    *key = 1;
    return 1;
  }
  int32_t CloseKey(uintptr_t) override {
    Record("CloseKey");
    return 1;
  }
  int32_t Reserved10() override { return 0; }
  int32_t QueryValue(uintptr_t key, const char* name, uint32_t* type, void* data,
                     int32_t* size) override {
    Record("QueryValue " + Text(name));
    std::lock_guard<std::mutex> lock(State().mutex);
    const std::string& value = State().root_path;
    // A missing value fails, but an empty one succeeds with size 1. The size counts the
    // terminator: /srv/app has 8 characters, so the caller must offer at least 9 bytes and gets 9
    // back.
    if (key != 1 || !State().has_root_path || Text(name) != "orvak_rootpath_data" ||
        type == nullptr || data == nullptr || size == nullptr ||
        static_cast<int64_t>(value.size()) + 1 > *size) {
      return 0;
    }
    memcpy(data, value.c_str(), value.size() + 1);
    *type = kRegistryText;
    *size = static_cast<int32_t>(value.size() + 1);
    return 1;
  }
};

// The one factory object. It does not derive from DoubleObject, so it is not counted among the
// live objects.
class FactoryDouble final : public IComponentFactory {
 public:
  uint32_t GetComponentID() override { return ID_COMPONENT_FACTORY; }
  int32_t GetVersion() override { return 1; }
  // Only recorded: the factory is a static object and must not be deleted.
  void Release(int32_t) override { Record("Release 361"); }
  int32_t GetAutoRelease() override { return 0; }
  void SetAutoRelease(int32_t value) override {
    Record("SetAutoRelease 361 " + std::to_string(value));
  }

  IComponent* CreateInstance(uint32_t id, const char* registry_path) override {
    Record("CreateInstance " + std::to_string(id) + " " + Text(registry_path));
    {
      // The lock ends with this block because the constructors called below take the same mutex;
      // holding it on would deadlock.
      std::lock_guard<std::mutex> lock(State().mutex);
      // A failed_component of 0 means none, so ID 0 cannot be singled out for failure.
      if ((State().failures & kDoubleFailCreateInstance) != 0 ||
          (State().failed_component != 0 && State().failed_component == id)) {
        return nullptr;
      }
    }
    switch (id) {
      case ID_COMPONENT_FACTORY:
        return this;
      case ID_MEMORY_SERVICE:
        return new MemoryDouble();
      case ID_HASH_SERVICE:
        return new HashDouble();
      case ID_CRYPT_SERVICE:
        return new CryptDouble();
      case ID_REGISTRY_SERVICE:
        return new RegistryDouble();
      default:
        return new PlainObject(id);
    }
  }

  int32_t GetLogSettings(const char* registry_path, uint32_t id, uint32_t* debug_levels,
                         uint32_t* file_levels, SharedLogFile** record) override {
    // Every ID gets the same settings; the ID asked for shows only in the record.
    Record("GetLogSettings " + Text(registry_path) + " " + std::to_string(id));
    std::lock_guard<std::mutex> lock(State().mutex);
    if (debug_levels != nullptr) *debug_levels = State().debug_levels;
    if (file_levels != nullptr) *file_levels = State().file_levels;
    if (record != nullptr) *record = State().record;
    return 1;
  }

  int32_t UnloadUnusedModules() override { return 0; }
  int32_t GetConfigFile(const char*, char*, int32_t) override { return 0; }
  int32_t Reserved9() override { return 0; }
  int32_t RequestUnload(OrvakModuleHandle) override {
    Record("RequestUnload");
    return 1;
  }
};

FactoryDouble g_factory;

}  // namespace
}  // namespace orvak

using orvak::State;

extern "C" {

ORVAK_EXPORT OrvakComponent* CreateComponent(uint32_t component_id, uint32_t creator_id) {
  orvak::Record("CreateComponent " + std::to_string(component_id) + " " +
                std::to_string(creator_id));
  // Recorded above even when refused, so a test can see the attempt. Any ID but the factory's
  // gives null.
  if (component_id != ID_COMPONENT_FACTORY || orvak::Failing(kDoubleFailCreateComponent)) {
    return nullptr;
  }
  return &orvak::g_factory;
}

// Leaves live_objects alone: objects made earlier still count down when they are destroyed, and a
// zeroed count would then go negative.
ORVAK_EXPORT void FactoryDoubleReset() {
  std::lock_guard<std::mutex> lock(State().mutex);
  State().calls.clear();
  State().failures = kDoubleFailNone;
  State().failed_component = 0;
  State().debug_levels = 0;
  State().file_levels = 0;
  State().record = nullptr;
  State().has_root_path = false;
  State().root_path.clear();
}

ORVAK_EXPORT void FactoryDoubleSetFailures(uint32_t failures) {
  std::lock_guard<std::mutex> lock(State().mutex);
  // Replaces the whole mask, so failures wanted together must be passed in one call.
  State().failures = failures;
}

ORVAK_EXPORT void FactoryDoubleFailComponent(uint32_t component_id) {
  std::lock_guard<std::mutex> lock(State().mutex);
  State().failed_component = component_id;
}

ORVAK_EXPORT void FactoryDoubleSetLogSettings(uint32_t debug_levels, uint32_t file_levels,
                                              orvak::SharedLogFile* record) {
  std::lock_guard<std::mutex> lock(State().mutex);
  State().debug_levels = debug_levels;
  State().file_levels = file_levels;
  // Only the pointer is kept, so the log file must stay valid until it is replaced or reset.
  State().record = record;
}

ORVAK_EXPORT void FactoryDoubleSetRootPath(const char* root_path) {
  std::lock_guard<std::mutex> lock(State().mutex);
  // Keeps a missing value apart from an empty one, since root_path is empty in both cases.
  State().has_root_path = root_path != nullptr;
  State().root_path = root_path != nullptr ? root_path : "";
}

ORVAK_EXPORT int32_t FactoryDoubleCallCount() {
  std::lock_guard<std::mutex> lock(State().mutex);
  return static_cast<int32_t>(State().calls.size());
}

ORVAK_EXPORT int32_t FactoryDoubleGetCall(int32_t index, char* buffer, int32_t capacity) {
  std::lock_guard<std::mutex> lock(State().mutex);
  if (index < 0 || static_cast<size_t>(index) >= State().calls.size() || buffer == nullptr) {
    return 0;
  }
  const std::string& call = State().calls[static_cast<size_t>(index)];
  // The terminator needs room too: a call of 9 characters requires a capacity of 10. A refused
  // call leaves the buffer as it was.
  if (capacity <= 0 || call.size() >= static_cast<size_t>(capacity)) return 0;
  memcpy(buffer, call.c_str(), call.size() + 1);
  return 1;
}

ORVAK_EXPORT int32_t FactoryDoubleLiveObjects() {
  std::lock_guard<std::mutex> lock(State().mutex);
  return State().live_objects;
}

}  // extern "C"
