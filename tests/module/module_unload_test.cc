// The real module, loaded and unloaded as a host does: components still
// alive at unload are reported on the debugger output, which this program's
// environment sends to a file (ORVAK_DEBUG_OUTPUT).
#include <stdlib.h>

#include <string>

#include "gtest/gtest.h"
#include "orvak/exports.h"
#include "os/module_loader.h"
#include "support/factory_double.h"
#include "support/module_paths.h"
#include "support/temp_dir.h"

namespace orvak {
namespace {

const char kSeparator[] =
    "Orvak[Error]:=================================================================\n";

template <typename Function>
Function Export(platform::ModuleHandle module, const char* name) {
  return reinterpret_cast<Function>(platform::FindSymbol(module, name));
}

// The components left alive at unload; kept reachable, as a host that
// unloads too early would keep them.
IComponent* g_left_alive[2];

// The debugger output written since `from`.
std::string OutputSince(const std::string& file, size_t from) {
  const std::string text = testing::ReadFileText(file);
  return from < text.size() ? text.substr(from) : "";
}

TEST(ModuleUnloadTest, LeakedComponentsAreReportedAtUnload) {
  const char* output = getenv("ORVAK_DEBUG_OUTPUT");
  ASSERT_NE(output, nullptr);
  const std::string log = output;
  testing::FactoryDouble factory;
  ASSERT_NE(factory.handle(), nullptr);

  // Nothing alive: the unload reports nothing. The component's release asks
  // the real factory (found through the build's Orvak.ini) to unload the
  // module, so the module has read its configuration; the leak checker of
  // the debug build sees that unloading leaves nothing of that behind.
  size_t start = testing::ReadFileText(log).size();
  platform::ModuleHandle module = platform::LoadModule(testing::UtilModulePath().c_str());
  ASSERT_NE(module, nullptr);
  IComponent* text_file =
      Export<OrvakCreateComponentFn>(module, "CreateComponent")(ID_TEXT_FILE, 1);
  ASSERT_NE(text_file, nullptr);
  text_file->Release(0);
  ASSERT_TRUE(platform::UnloadModule(module));
  ASSERT_EQ(platform::FindLoadedModule(platform::kUtilModuleName), nullptr);
  EXPECT_EQ(OutputSince(log, start).find("Orvak[Error]"), std::string::npos);

  // Two alive: separator, count, one line each, separator.
  start = testing::ReadFileText(log).size();
  module = platform::LoadModule(testing::UtilModulePath().c_str());
  ASSERT_NE(module, nullptr);
  Export<OrvakSetFactoryHandleFn>(module, "SetFactoryHandle")(factory.handle());
  auto create = Export<OrvakCreateComponentFn>(module, "CreateComponent");
  g_left_alive[0] = create(ID_TEXT_FILE, 0x11);
  g_left_alive[1] = create(ID_TEXT_FILE, 0x22);
  ASSERT_NE(g_left_alive[0], nullptr);
  ASSERT_NE(g_left_alive[1], nullptr);
  ASSERT_TRUE(platform::UnloadModule(module));

  const std::string report = OutputSince(log, start);
  const size_t count_line = report.find("Orvak[Error]:Found leak Orvak components. Count:2\n");
  ASSERT_NE(count_line, std::string::npos) << report;
  EXPECT_EQ(report.substr(0, count_line), kSeparator) << report;
  const std::string lines = report.substr(count_line);
  const size_t first = lines.find("ComponentID:0x000000b7 CreatorID:0x000000");
  ASSERT_NE(first, std::string::npos) << report;
  EXPECT_NE(lines.find("ComponentID:0x000000b7 CreatorID:0x000000", first + 1), std::string::npos)
      << report;
  EXPECT_EQ(report.substr(report.size() - sizeof(kSeparator) + 1), kSeparator) << report;
}

}  // namespace
}  // namespace orvak
