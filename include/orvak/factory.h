// The factory module's side: the component factory (361) and the services it
// creates, as the component module calls them. Slots 0-4 of each are the
// common IComponent slots. Every slot that takes a length or capacity takes a
// signed 32-bit value and fails on a negative one (0, or -1 where the slot
// returns a length).
#ifndef ORVAK_FACTORY_H_
#define ORVAK_FACTORY_H_

#include <stddef.h>
#include <stdint.h>

#include "orvak/component.h"
#include "orvak/exports.h"

namespace orvak {

// Level bits of the log masks.
enum : uint32_t { LOG_LEVEL_ERROR = 1, LOG_LEVEL_TRACE = 2 };

// The log file record GetLogSettings hands out. Both fields are
// pointer-sized. lock: the process's log lock (a CRITICAL_SECTION on
// Windows, a pthread mutex on Linux), or null. file: the shared log file
// (HANDLE on Windows, a descriptor on Linux), or kInvalidLogFile.
struct SharedLogFile {
  void* lock;
  uintptr_t file;
};
static_assert(sizeof(SharedLogFile) == 2 * sizeof(void*), "SharedLogFile layout");
static_assert(offsetof(SharedLogFile, file) == sizeof(void*), "SharedLogFile layout");

constexpr uintptr_t kInvalidLogFile = ~uintptr_t{0};

// Component 361.
class IComponentFactory : public IComponent {
 public:
  // Slot 5: a new component of componentId, created under the configuration
  // that registryPath names (empty: the default configuration); null when it
  // cannot be created. The caller owns it and ends it with Release.
  virtual IComponent* CreateInstance(uint32_t componentId, const char* registryPath) = 0;
  // Slot 6: fills the two level masks for componentId and may point *record
  // at the process's log record, which stays valid for the factory's life.
  // Returns 1 when the settings were read, else 0.
  virtual int32_t GetLogSettings(const char* registryPath, uint32_t componentId,
                                 uint32_t* debugLevels, uint32_t* fileLevels,
                                 SharedLogFile** record) = 0;
  // Slot 7: unloads every module the factory loaded itself that asked to be
  // unloaded and whose OrvakDllCanUnloadNow now says 1; returns how many.
  virtual int32_t UnloadUnusedModules() = 0;
  // Slot 8: copies the configuration file that registryPath resolves to into
  // buffer; 1 when it fitted, else 0 (buffer untouched).
  virtual int32_t GetConfigFile(const char* registryPath, char* buffer, int32_t capacity) = 0;
  // Slot 9: reserved; does nothing and returns 0.
  virtual int32_t Reserved9() = 0;
  // Slot 10: records that module may be unloaded. Never acts inside the call:
  // the module is unloaded later, by UnloadUnusedModules, once it agrees.
  virtual int32_t RequestUnload(OrvakModuleHandle module) = 0;

 protected:
  ~IComponentFactory() = default;
};

// Component 3.
class IMemoryService : public IComponent {
 public:
  // Slot 5: at least size writable bytes charged to ownerId, or null.
  virtual void* Allocate(uint32_t ownerId, int32_t size) = 0;
  // Slot 6: gives back a block from Allocate; 1 when it was ours, else 0.
  virtual int32_t Free(void* block) = 0;
  // Slot 7: live blocks and bytes charged to ownerId; 1, or 0 on null outs.
  virtual int32_t GetOwnerUsage(uint32_t ownerId, int32_t* blocks, int64_t* bytes) = 0;

 protected:
  ~IMemoryService() = default;
};

// Component 65.
class IHashService : public IComponent {
 public:
  // Slot 5: the 16-byte MD5 digest of length bytes of data into digest.
  virtual int32_t HashData(uint8_t* digest, const void* data, int32_t length) = 0;

 protected:
  ~IHashService() = default;
};

// Component 64.
class ICryptService : public IComponent {
 public:
  // Slot 5: the length of the blob that EncryptData makes of a text of
  // plainLength bytes, or -1 when such a text is refused.
  virtual int32_t GetCipherLength(int32_t plainLength) = 0;
  // Slot 6: enciphers length bytes of data under the 16-byte key into out;
  // *outLength holds out's capacity on entry and the blob's length on
  // success. 1 on success; 0 writes nothing to out.
  virtual int32_t EncryptData(const void* data, int32_t length, const uint8_t* key, uint8_t* out,
                              int32_t* outLength) = 0;
  // Slot 7: restores the text of a blob (which may be followed by zero bytes)
  // into out, followed by a zero byte when room is left; *outLength as in
  // EncryptData. Any tampered or malformed input writes nothing and gives 0.
  virtual int32_t DecryptData(const void* data, int32_t length, const uint8_t* key, uint8_t* out,
                              int32_t* outLength) = 0;

 protected:
  ~ICryptService() = default;
};

// Root constant of the registry service: the framework's own root
// (HKEY_CURRENT_USER\Software\Orvak on Windows).
constexpr uint32_t kRegistryRoot = 0x3FFFFFF4;
// Value types.
constexpr uint32_t kRegistryText = 1;

// Component 991. Key handles are pointer-sized; 0 is no key.
class IRegistryService : public IComponent {
 public:
  // Slot 5: opens or creates root\path into *key; 1 on success.
  virtual int32_t CreateKey(uint32_t root, const char* path, uintptr_t* key) = 0;
  // Slot 6: stores a value of type (kRegistryText: a terminated text of
  // size bytes including the terminator); 1 on success.
  virtual int32_t SetValue(uintptr_t key, const char* name, uint32_t type, const void* data,
                           int32_t size) = 0;
  // Slot 7: removes a value; 1 when it was removed.
  virtual int32_t DeleteValue(uintptr_t key, const char* name) = 0;
  // Slot 8: opens root\path into *key; options and access are accepted as
  // the module passes them (1 and kRegistryRoot). 1 on success.
  virtual int32_t OpenKey(uint32_t root, const char* path, uint32_t options, uint32_t access,
                          uintptr_t* key) = 0;
  // Slot 9: closes a key; 1 when it was open.
  virtual int32_t CloseKey(uintptr_t key) = 0;
  // Slot 10: reserved; does nothing and returns 0.
  virtual int32_t Reserved10() = 0;
  // Slot 11: reads a value: *type receives its type, data up to *size bytes
  // (a text always terminated), *size the bytes stored. 1 on success; 0
  // writes nothing (also when the value does not fit).
  virtual int32_t QueryValue(uintptr_t key, const char* name, uint32_t* type, void* data,
                             int32_t* size) = 0;

 protected:
  ~IRegistryService() = default;
};

}  // namespace orvak

#endif  // ORVAK_FACTORY_H_
