#include "config_reader.h"

#include <ctype.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "orvak/ids.h"

namespace orvak::cli {

namespace {

// An absolute redirect may redirect again; the modules stop after this many.
constexpr size_t kMaxRedirects = 16;

bool IsBlank(const std::string& text) { return text.find_first_not_of(" \t") == std::string::npos; }

std::string TrimBlanks(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return std::string();
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// file's directory (with its separator) and name; a file without a
// separator counts as a directory, as the modules take it.
std::string JoinWithFileDirectory(const std::string& file, const std::string& name) {
  std::string directory = DirectoryWithSeparator(file);
  if (directory.empty()) directory = file + Separator();
  return directory + name;
}

// Names as the store matches them: ASCII letters in either case.
bool SameName(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char p, char q) {
           return tolower(static_cast<unsigned char>(p)) == tolower(static_cast<unsigned char>(q));
         });
}

}  // namespace

ConfigReader::ConfigReader(Host& host) : store_(host.Create<IIniStore>(ID_INI_STORE)) {}

std::string ConfigReader::Read(const std::string& file, const std::string& section,
                               const std::string& key) {
  char value[1024] = {};
  if (store_->SetFileSection(file.c_str(), section.c_str()) == 0) return std::string();
  store_->ReadString(key.c_str(), value, sizeof(value), "");
  return value;
}

ConfigChain ConfigReader::Follow(const std::string& start) {
  ConfigChain chain;
  chain.files.push_back(start);
  while (true) {
    const std::string& file = chain.files.back();
    const std::string target = Read(file, "Redirect", "Path");
    if (IsBlank(target)) break;
    if (!IsRootedName(target)) {
      // A relative target ends the chain.
      chain.files.push_back(JoinWithFileDirectory(file, target));
      break;
    }
    if (std::find(chain.files.begin(), chain.files.end(), target) != chain.files.end()) {
      chain.problem = "[Redirect] Path of " + file + " leads back to " + target + " (a cycle)";
      break;
    }
    if (chain.files.size() > kMaxRedirects) {
      chain.problem = "more than 16 redirects";
      break;
    }
    chain.files.push_back(target);
  }
  chain.file = chain.files.back();
  return chain;
}

ModuleEntry ConfigReader::ResolveModule(const std::string& config_file,
                                        const std::string& section) {
  ModuleEntry module;
  module.entry = TrimBlanks(Read(config_file, section, "DLL"));
  if (IsRootedName(module.entry)) {
    module.path = module.entry;
    return module;
  }
  const std::string own_directory = TrimBlanks(Read(config_file, section, "NotUseDefaultDllPath"));
  if (!own_directory.empty() && own_directory.front() == '1') {
    module.path = JoinWithFileDirectory(config_file, module.entry);
    return module;
  }
  const std::string base = Read(config_file, "DefaultValue", "DllPath");
  const std::string candidate = IsBlank(base) ? module.entry : base + Separator() + module.entry;
  module.path = IsRootedName(candidate) ? candidate : JoinWithFileDirectory(config_file, candidate);
  return module;
}

std::string ConfigReader::CipherKeyProblem(const std::string& config_file) {
  // The read's result tells an absent key from an empty one.
  char value[1024] = {};
  if (store_->SetFileSection(config_file.c_str(), "113") == 0 ||
      store_->ReadString("CipherKey", value, sizeof(value), "") == 0) {
    return std::string();
  }
  const std::string key = value;
  const bool printable =
      std::all_of(key.begin(), key.end(), [](char c) { return c >= 0x20 && c < 0x7f; });
  if (key.size() == 16 && printable) return std::string();
  return "[113] CipherKey in " + config_file + " is " + std::to_string(key.size()) +
         " characters long" + (printable ? "" : " and not all printable") +
         "; it must be exactly 16 printable ASCII characters";
}

int CountIgnoredCipherKeys(const std::string& config_file) {
  std::ifstream in(config_file, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  int headers = 0;  // [113] headers seen so far
  bool in_113 = false;
  int ignored = 0;
  size_t begin = 0;
  while (begin < text.size()) {
    size_t end = text.find_first_of("\r\n", begin);
    if (end == std::string::npos) end = text.size();
    const std::string line = TrimBlanks(text.substr(begin, end - begin));
    begin = end + 1;
    if (!line.empty() && line.front() == '[') {
      const size_t close = line.rfind(']');
      in_113 = close != std::string::npos && TrimBlanks(line.substr(1, close - 1)) == "113";
      if (in_113) ++headers;
      continue;
    }
    const size_t equals = line.find('=');
    if (in_113 && headers > 1 && equals != std::string::npos &&
        SameName(TrimBlanks(line.substr(0, equals)), "CipherKey")) {
      ++ignored;
    }
  }
  return ignored;
}

}  // namespace orvak::cli
