// What the OrvFact module reports when it is unloaded with memory still
// allocated. The module's debugger output goes where ORVAK_DEBUG_OUTPUT
// says, which ctest sets for this program.
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "gtest/gtest.h"
#include "orvak/exports.h"
#include "orvak/factory.h"
#include "os/module_loader.h"
#include "support/module_paths.h"
#include "support/temp_dir.h"

namespace orvak {
namespace {

// The blocks left behind on purpose stay reachable, so that the leak
// checker does not count them.
void* g_left_behind[3];

TEST(OrvFactUnloadReportTest, MemoryLeftAtUnloadIsReportedPerOwner) {
  const char* output = getenv("ORVAK_DEBUG_OUTPUT");
  ASSERT_NE(output, nullptr) << "run through ctest, which sets ORVAK_DEBUG_OUTPUT";
  std::filesystem::remove(output);

  platform::ModuleHandle module = platform::LoadModule(testing::FactoryModulePath().c_str());
  ASSERT_NE(module, nullptr);
  auto create =
      reinterpret_cast<OrvakCreateComponentFn>(platform::FindSymbol(module, "CreateComponent"));
  auto* factory = static_cast<IComponentFactory*>(create(ID_COMPONENT_FACTORY, 0));
  auto* memory = static_cast<IMemoryService*>(factory->CreateInstance(ID_MEMORY_SERVICE, ""));
  ASSERT_NE(memory, nullptr);
  g_left_behind[0] = memory->Allocate(ID_INI_STORE, 40);
  g_left_behind[1] = memory->Allocate(ID_INI_STORE, 24);
  g_left_behind[2] = memory->Allocate(ID_FILE_SYSTEM, 8);
  memory->Free(memory->Allocate(ID_TEXT_FILE, 16));
  memory->Release(0);
  EXPECT_EQ(testing::ReadFileText(output), "");

  ASSERT_TRUE(platform::UnloadModule(module));
  EXPECT_EQ(platform::FindLoadedModule(platform::kFactoryModuleName), nullptr);
  EXPECT_EQ(testing::ReadFileText(output),
            "OrvFact[Error]: memory still allocated at unload, by owner:\n"
            "OrvFact[Error]: owner 113: 2 blocks, 64 bytes\n"
            "OrvFact[Error]: owner 178: 1 blocks, 8 bytes\n");
}

}  // namespace
}  // namespace orvak
