// A second process for the INI store's process tests: a host of its own
// that writes into one file through the real modules, in direct mode.
//   ini_writer write <config> <file> <prefix> <count>
//     WriteString <prefix><i> = "value <prefix><i>" for i below count; exit
//     status 0 when every write succeeded.
//   ini_writer churn <config> <file>
//     WriteInt counter = 0, 1, 2, ... until it is killed.
#include <stdlib.h>
#include <string.h>

#include <string>

#include "inifile/ini_host.h"

namespace {

int WriteKeys(orvak::IIniStore& store, const std::string& prefix, int count) {
  int failed = 0;
  for (int i = 0; i < count; ++i) {
    const std::string key = prefix + std::to_string(i);
    if (store.WriteString(key.c_str(), ("value " + key).c_str()) != 1) ++failed;
  }
  return failed == 0 ? 0 : 1;
}

[[noreturn]] void Churn(orvak::IIniStore& store) {
  for (int32_t i = 0;; ++i) store.WriteInt("counter", i);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return 2;
  orvak::testing::IniHost host(argv[2], "");
  orvak::IIniStore* store = host.ok() ? host.Create() : nullptr;
  if (store == nullptr || store->SetFileSection(argv[3], "Main") != 1) return 3;
  if (strcmp(argv[1], "churn") == 0) Churn(*store);
  if (strcmp(argv[1], "write") != 0 || argc != 6) return 2;
  const int status = WriteKeys(*store, argv[4], atoi(argv[5]));
  store->Release(0);
  return status;
}
