/*
 * Reads configuration files for orvak's reports and puts what is wrong with them into words. Most
 * lookups go through ConfigFile, WalkRedirects and ReadCipherKeyEntry, and the results are copied
 * from fixed-size buffers into strings. Problems are returned as text instead of thrown, with an
 * empty text meaning none, so a caller can still show what was found. CountIgnoredCipherKeys alone
 * scans the raw text, because it counts entries under repeated section headers.
 */
#include "config_reader.h"

#include <ctype.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "base/config_chain.h"
#include "base/config_names.h"

namespace orvak::cli {

namespace {

// A value as a reader takes it: at most 1023 characters.
constexpr int32_t kValueBuffer = 1024;

// Only spaces and tabs are trimmed; a text of nothing else becomes empty.
std::string TrimBlanks(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return std::string();
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Names as the store matches them: ASCII letters in either case.
bool SameName(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char p, char q) {
           return tolower(static_cast<unsigned char>(p)) == tolower(static_cast<unsigned char>(q));
         });
}

std::string RedirectOf(const std::string& file) {
  return std::string("[") + config_names::kRedirectSection + "] " + config_names::kRedirectPathKey +
         " of " + file;
}

// Why a walk that did not resolve stopped, in words.
std::string WalkProblem(const RedirectWalk& walk, const std::string& start) {
  // This must come first: with no file recorded, the index count - 1 below would be -1.
  if (walk.count == 0) return "the name " + start + " is too long for the modules";
  const std::string last = walk.files[walk.count - 1];
  switch (walk.end) {
    case RedirectWalk::End::kCycle:
      return RedirectOf(last) + " leads back to " + walk.refused + " (a cycle)";
    case RedirectWalk::End::kTooDeep:
      return "more than " + std::to_string(kMaxRedirects) + " redirects";
    default:
      // The buffer size includes the closing NUL, so the longest path is one character shorter.
      return RedirectOf(last) + " names a path too long for the modules (at most " +
             std::to_string(kMaxPathBuffer - 1) + " characters)";
  }
}

}  // namespace

// An empty result can mean a failed read or an empty value; callers cannot tell them apart.
std::string ReadConfigValue(const std::string& file, const char* section, const char* key) {
  char value[kValueBuffer] = {};
  if (!ConfigFile(file.c_str()).ReadWholeValue(section, key, "", value, sizeof(value))) {
    return std::string();
  }
  return value;
}

ConfigChain FollowConfigChain(const std::string& start) {
  ConfigChain chain;
  RedirectWalk walk;
  // A failed walk still lists the files it recorded, so the caller can show how far the chain
  // went.
  if (!WalkRedirects(start.c_str(), &walk)) chain.problem = WalkProblem(walk, start);
  for (int32_t i = 0; i < walk.count; ++i) chain.files.emplace_back(walk.files[i]);
  // Keeps files from being empty, which back() below relies on; start then stands as the chain's
  // only file.
  if (chain.files.empty()) chain.files.push_back(start);
  chain.file = chain.files.back();
  return chain;
}

// Reads the entry twice, once as written and once resolved to a path. When the path does not fit,
// path stays empty and problem says why, while entry still holds the text.
ModuleEntry ResolveModule(const std::string& config_file, const std::string& section) {
  ModuleEntry module;
  const ConfigFile config(config_file.c_str());
  char entry[kValueBuffer] = {};
  config.ReadTrimmedValue(section.c_str(), config_names::kModuleKey, entry, sizeof(entry));
  module.entry = entry;
  char path[kMaxPathBuffer] = {};
  if (config.ResolveModulePath(section.c_str(), path, sizeof(path))) {
    module.path = path;
  } else {
    module.problem = "the module path of [" + section + "] " + config_names::kModuleKey + " in " +
                     config_file + " is too long for the modules (at most " +
                     std::to_string(kMaxPathBuffer - 1) + " characters)";
  }
  return module;
}

CipherKeyEntry ReadCipherKey(const std::string& start) { return ReadCipherKeyEntry(start.c_str()); }

// An absent key is no problem, just like a valid one. Only a malformed key leaves the switch to
// have its length and characters described.
std::string CipherKeyProblem(const CipherKeyEntry& key) {
  switch (key.state) {
    case CipherKeyEntry::State::kAbsent:
    case CipherKeyEntry::State::kValid:
      return std::string();
    case CipherKeyEntry::State::kUnresolved:
      return std::string("there is no [") + config_names::kIniStoreSection + "] " +
             config_names::kCipherKeyKey + ": the configuration chain cannot be followed";
    case CipherKeyEntry::State::kMalformed:
      break;
  }
  const std::string length =
      key.length < 0 ? "more than " + std::to_string(kValueBuffer - 1) : std::to_string(key.length);
  return std::string("[") + config_names::kIniStoreSection + "] " + config_names::kCipherKeyKey +
         " in " + key.config_file + " is " + length + " characters long" +
         (key.printable ? "" : " and not all printable") + "; it must be exactly " +
         std::to_string(kCipherKeySize) + " printable ASCII characters";
}

std::string CipherKeyProblem(const std::string& start) {
  return CipherKeyProblem(ReadCipherKey(start));
}

// Counts the key's entries under the second and later headers of its section. With one entry under
// the first header and one under a repeated header, the result is 1. A file that cannot be opened
// reads as empty and gives 0.
int CountIgnoredCipherKeys(const std::string& config_file) {
  std::ifstream in(config_file, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  int headers = 0;  // [113] headers seen so far
  bool in_113 = false;
  int ignored = 0;
  size_t begin = 0;
  while (begin < text.size()) {
    // CR and LF each end a line, so a CR LF pair adds an empty line between them, which matches
    // neither test below.
    size_t end = text.find_first_of("\r\n", begin);
    if (end == std::string::npos) end = text.size();
    const std::string line = TrimBlanks(text.substr(begin, end - begin));
    begin = end + 1;
    if (!line.empty() && line.front() == '[') {
      const size_t close = line.rfind(']');
      // The section name must match in exact case, unlike the key below. Blanks inside the
      // brackets and text after the last ']' do not matter, and a header without ']' ends the
      // section.
      in_113 = close != std::string::npos &&
               TrimBlanks(line.substr(1, close - 1)) == config_names::kIniStoreSection;
      if (in_113) ++headers;
      continue;
    }
    const size_t equals = line.find('=');
    // Entries under the first header are not counted, hence more than one header.
    if (in_113 && headers > 1 && equals != std::string::npos &&
        SameName(TrimBlanks(line.substr(0, equals)), config_names::kCipherKeyKey)) {
      ++ignored;
    }
  }
  return ignored;
}

}  // namespace orvak::cli
