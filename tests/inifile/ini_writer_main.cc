// A second process for the INI store's process tests: a host of its own
// that writes into one file through the real modules, in direct mode.
//   ini_writer write <config> <file> <prefix> <count>
//     WriteString <prefix><i> = "value <prefix><i>" for i below count; exit
//     status 0 when every write succeeded.
//   ini_writer churn <config> <file>
//     WriteInt counter = 0, 1, 2, ... until it is killed.
//   ini_writer cache-set <config> <file> <key> <go-file>
//     in cache mode: selects the file, sets <key> = "from <key>", creates
//     <file>.<key>.loaded, waits until <go-file> exists, then CloseFile;
//     exit status 0 when the flush reported 1.
//   ini_writer cache-churn <config> <file>
//     in cache mode, over and over: select, WriteInt counter = 0, 1, 2, ...,
//     CloseFile; prints "ready" after the first flush; runs until killed.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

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

int CacheSet(orvak::IIniStore& store, const std::string& file, const std::string& key,
             const std::string& go) {
  if (store.WriteString(key.c_str(), ("from " + key).c_str()) != 1) return 4;
  std::ofstream(file + "." + key + ".loaded").put('1');
  while (!std::filesystem::exists(go)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return store.CloseFile() == 1 ? 0 : 1;
}

[[noreturn]] void CacheChurn(orvak::IIniStore& store, const char* file) {
  for (int32_t i = 0;; ++i) {
    store.SetFileSection(file, "Main");
    store.WriteInt("counter", i);
    if (store.CloseFile() == 1 && i == 0) {
      printf("ready\n");
      fflush(stdout);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return 2;
  orvak::testing::IniHost host(argv[2], "");
  orvak::IIniStore* store = host.ok() ? host.Create() : nullptr;
  const bool cached = strncmp(argv[1], "cache-", 6) == 0;
  if (store != nullptr) store->SetCacheMode(cached ? 1 : 0);
  if (store == nullptr || store->SetFileSection(argv[3], "Main") != 1) return 3;
  if (strcmp(argv[1], "churn") == 0) Churn(*store);
  if (strcmp(argv[1], "cache-churn") == 0) CacheChurn(*store, argv[3]);
  if (strcmp(argv[1], "cache-set") == 0 && argc == 6) {
    const int status = CacheSet(*store, argv[3], argv[4], argv[5]);
    store->Release(0);
    return status;
  }
  if (strcmp(argv[1], "write") != 0 || argc != 6) return 2;
  const int status = WriteKeys(*store, argv[4], atoi(argv[5]));
  store->Release(0);
  return status;
}
