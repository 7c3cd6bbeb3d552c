// Where the build puts the modules: beside the test programs.
#ifndef ORVAK_TESTS_SUPPORT_MODULE_PATHS_H_
#define ORVAK_TESTS_SUPPORT_MODULE_PATHS_H_

#include <string>

namespace orvak::testing {

// The directory of the running test program (the build's bin/).
std::string BinDirectory();
// BinDirectory() + separator + file.
std::string BinFile(const std::string& file);
// The real modules: OrvUtil.so / OrvUtil.dll and OrvFact.so / OrvFact.dll.
std::string UtilModulePath();
std::string FactoryModulePath();
// The factory double: bin/double/OrvFact.so / .dll.
std::string FactoryDoublePath();
// A test module built into bin/double: bin/double/<stem>.so / .dll.
std::string TestModulePath(const std::string& stem);

}  // namespace orvak::testing

#endif  // ORVAK_TESTS_SUPPORT_MODULE_PATHS_H_
