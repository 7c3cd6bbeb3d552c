// Every slot of the factory's objects called by number through a view of
// the vtable declared here, as a caller in another module reaches it: the
// slot order is the contract, not the header's declaration order.
#include <string.h>

#include <string>

#include "factory/component_factory.h"
#include "gtest/gtest.h"
#include "support/temp_dir.h"

namespace orvak::fact {
namespace {

// Slot n of object's vtable, called with the object as first argument (the
// member call convention of the 64-bit builds, where the tests run).
template <typename Result, typename... Args>
Result CallSlot(void* object, int slot, Args... args) {
  using Function = Result (*)(void*, Args...);
  // The first word of a polymorphic object points to its vtable, so reading the object as a void**
  // gives the table without using any declared interface.
  void** vtable = *static_cast<void***>(object);
  // The cast checks nothing: Result is named by the caller and Args are deduced from the values
  // passed. Every argument must therefore have exactly the slot's parameter type, which is why the
  // calls below write int32_t{8} or a static_cast where a plain literal would deduce something
  // else.
  return reinterpret_cast<Function>(vtable[slot])(object, args...);
}

// Slot 5 creates a component by ID. The path names the configuration file, which the registry test
// supplies.
void* Create(void* factory, uint32_t id, const char* path = "") {
  return CallSlot<void*>(factory, 5, id, path);
}

// Slots 0 to 4 come first in each component: ID, version, Release, then reading and setting the
// auto-release value. Slot 4 is called before slot 3 so that the 1 read back is the one just set.
TEST(SlotLayoutTest, CommonSlots) {
  ComponentFactory factory;
  void* hash = Create(&factory, ID_HASH_SERVICE);
  ASSERT_NE(hash, nullptr);
  EXPECT_EQ(CallSlot<uint32_t>(hash, 0), static_cast<uint32_t>(ID_HASH_SERVICE));
  EXPECT_EQ(CallSlot<int32_t>(hash, 1), 1);
  CallSlot<void>(hash, 4, int32_t{1});
  EXPECT_EQ(CallSlot<int32_t>(hash, 3), 1);
  CallSlot<void>(hash, 2, int32_t{0});  // Release
}

TEST(SlotLayoutTest, ComponentFactorySlots) {
  testing::TempDir dir;
  std::string config = dir.Write("Orvak.ini", "[Log]\nDebugLevels=5\nFileLevels=6\n");
  ComponentFactory factory;
  void* self = &factory;
  EXPECT_EQ(CallSlot<uint32_t>(self, 0), static_cast<uint32_t>(ID_COMPONENT_FACTORY));
  // Asking the factory for its own ID gives the same object, so there is nothing extra to release
  // here.
  EXPECT_EQ(Create(self, ID_COMPONENT_FACTORY), self);

  uint32_t debug = 0, file = 0;
  SharedLogFile* record = nullptr;
  // The 5 and 6 written under [Log] must come back in this order; two different numbers show a
  // swap of the out parameters.
  EXPECT_EQ(CallSlot<int32_t>(self, 6, config.c_str(), uint32_t{113}, &debug, &file, &record), 1);
  EXPECT_EQ(debug, 5u);
  EXPECT_EQ(file, 6u);
  EXPECT_EQ(CallSlot<int32_t>(self, 7), 0);  // UnloadUnusedModules: none loaded
  char buffer[260] = {};
  EXPECT_EQ(CallSlot<int32_t>(self, 8, config.c_str(), buffer, int32_t{260}), 1);
  EXPECT_EQ(buffer, config);
  EXPECT_EQ(CallSlot<int32_t>(self, 9), 0);
  // The cast matters: a bare nullptr would deduce std::nullptr_t instead of a pointer parameter.
  EXPECT_EQ(CallSlot<int32_t>(self, 10, static_cast<void*>(nullptr)), 0);
}

TEST(SlotLayoutTest, MemoryHashAndCryptSlots) {
  ComponentFactory factory;
  void* memory = Create(&factory, ID_MEMORY_SERVICE);
  void* block = CallSlot<void*>(memory, 5, uint32_t{113}, int32_t{8});
  ASSERT_NE(block, nullptr);
  int32_t blocks = 0;
  int64_t bytes = 0;
  // Asked while the block is still allocated: the 8 bytes taken under ID 113 are what the count
  // must show. Slot 6 frees the block only afterwards.
  EXPECT_EQ(CallSlot<int32_t>(memory, 7, uint32_t{113}, &blocks, &bytes), 1);
  EXPECT_EQ(bytes, 8);
  EXPECT_EQ(CallSlot<int32_t>(memory, 6, block), 1);
  CallSlot<void>(memory, 2, int32_t{0});

  void* hash = Create(&factory, ID_HASH_SERVICE);
  uint8_t digest[16] = {};
  EXPECT_EQ(CallSlot<int32_t>(hash, 5, digest, static_cast<const void*>("abc"), int32_t{3}), 1);
  // The digest starts zeroed, so this byte can only come from the call.
  EXPECT_EQ(digest[0], 0x90);
  CallSlot<void>(hash, 2, int32_t{0});

  void* crypt = Create(&factory, ID_CRYPT_SERVICE);
  const uint8_t key[16] = {1};
  EXPECT_EQ(CallSlot<int32_t>(crypt, 5, int32_t{3}), 34);
  uint8_t blob[64];
  // Holds the capacity, 64, on the way in. Slot 7 then takes the same variable as the length of
  // the encrypted data, so slot 6 has to replace it with the size it wrote.
  int32_t length = sizeof(blob);
  EXPECT_EQ(
      CallSlot<int32_t>(crypt, 6, static_cast<const void*>("Ann"), int32_t{3}, key, blob, &length),
      1);
  // Zeroed and larger than the text, so that the three decrypted bytes are followed by a null for
  // the string comparison.
  char plain[8] = {};
  int32_t plain_length = sizeof(plain);
  EXPECT_EQ(CallSlot<int32_t>(crypt, 7, static_cast<const void*>(blob), length, key,
                              reinterpret_cast<uint8_t*>(plain), &plain_length),
            1);
  EXPECT_STREQ(plain, "Ann");
  CallSlot<void>(crypt, 2, int32_t{0});
}

TEST(SlotLayoutTest, RegistrySlots) {
  testing::TempDir dir;
  std::string config = dir.Write("Orvak.ini", "[991]\nFile=registry.ini\n");
  ComponentFactory factory;
  void* registry = Create(&factory, ID_REGISTRY_SERVICE, config.c_str());
  uintptr_t created = 0;
  ASSERT_EQ(CallSlot<int32_t>(registry, 5, kRegistryRoot, "orvak_factory_test", &created), 1);
  // The size of 4 counts the null after "six", which lets the value be compared as a string when
  // it is read back.
  EXPECT_EQ(CallSlot<int32_t>(registry, 6, created, "slot", kRegistryText,
                              static_cast<const void*>("six"), int32_t{4}),
            1);
  // The first handle is closed and the key opened again by name, so the read below depends on what
  // was stored and not on the handle that wrote it.
  EXPECT_EQ(CallSlot<int32_t>(registry, 9, created), 1);  // CloseKey
  uintptr_t key = 0;
  ASSERT_EQ(CallSlot<int32_t>(registry, 8, kRegistryRoot, "orvak_factory_test", uint32_t{1},
                              kRegistryRoot, &key),
            1);
  // Called with the key still open; the read through that key must succeed after it.
  EXPECT_EQ(CallSlot<int32_t>(registry, 10), 0);
  uint32_t type = 0;
  char value[8] = {};
  int32_t size = sizeof(value);
  EXPECT_EQ(CallSlot<int32_t>(registry, 11, key, "slot", &type, static_cast<void*>(value), &size),
            1);
  EXPECT_STREQ(value, "six");
  // Deleting a name that was never set returns 0 and needs no other value to be removed.
  EXPECT_EQ(CallSlot<int32_t>(registry, 7, key, "no such value"), 0);  // DeleteValue
  CallSlot<void>(registry, 2, int32_t{0});
}

}  // namespace
}  // namespace orvak::fact
