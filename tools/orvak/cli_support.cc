/*
 * Turns command-line texts into checked numbers and rooted names, and carries all output to
 * standard output. Errors leave through Fail or FailUsage as a CommandError, so callers need no
 * result checks. Output passes through stdio's buffer: WriteOut may succeed before anything
 * reaches the system, so FinishOutput has to come after the last write to catch late failures.
 */
#include "cli_support.h"

#include <ctype.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <iterator>

#include "reasons.h"

namespace orvak::cli {

namespace {

// Windows builds read names by the Windows rules; the separator tells the
// platform without naming it.
constexpr bool kWindowsNames = std::filesystem::path::preferred_separator == L'\\';

[[noreturn]] void BadNumber(const std::string& text, const std::string& what, const char* range) {
  FailUsage("bad number '" + text + "' for " + what + ": expected a whole number from " + range);
}

}  // namespace

// strtoll over the whole text, nothing else allowed (no blanks, no trailing
// letters): "12abc" is refused here even though the store would read 12.
bool ParseWholeNumber(const std::string& text, long long low, long long high, long long* value) {
  // strtoll would skip leading blanks by itself, so they are refused first.
  if (text.empty() || isspace(static_cast<unsigned char>(text.front()))) return false;
  char* end = nullptr;
  errno = 0;
  *value = strtoll(text.c_str(), &end, 10);
  // errno catches numbers beyond 64 bits, and the end pointer catches trailing text. On a refusal
  // *value may already hold the rejected number, so callers use it only after true.
  return errno == 0 && end != nullptr && *end == '\0' && *value >= low && *value <= high;
}

void Fail(const std::string& message) { throw CommandError(kExitFailure, message); }

void FailUsage(const std::string& message) { throw CommandError(kExitUsage, message); }

char Separator() { return kWindowsNames ? '\\' : '/'; }

bool IsRootedName(std::string_view name) {
  if (name.empty()) return false;
  if (name.front() == '\\') return true;
  // A colon anywhere counts, so "C:x" is rooted too.
  if (kWindowsNames) return name.find(':') != std::string_view::npos;
  return name.front() == '/';
}

std::string DirectoryWithSeparator(std::string_view path) {
  // A backslash wins even when a '/' comes later: "a\b/c" gives "a\", while "/srv/x.ini" gives
  // "/srv/".
  size_t at = path.find_last_of('\\');
  if (at == std::string_view::npos) at = path.find_last_of('/');
  return at == std::string_view::npos ? std::string() : std::string(path.substr(0, at + 1));
}

std::string FromCommandLine(const std::string& name) {
  std::string native = name;
  // Windows users type either separator; the components split names at the
  // last backslash, so a '/' after it would stay in the file name.
  if (kWindowsNames) std::replace(native.begin(), native.end(), '/', '\\');
  // An empty name stays empty, which lets a command tell an omitted argument from a given one.
  if (native.empty() || IsRootedName(native)) return native;
  std::error_code error;
  std::string directory = std::filesystem::current_path(error).string();
  if (error) Fail("cannot read the current directory: " + error.message());
  // At the root the directory already ends in a separator, so "a" becomes "/a" and not "//a".
  // Parts such as ".." are kept as typed.
  if (!directory.empty() && directory.back() != Separator()) directory += Separator();
  return directory + native;
}

int32_t ParseInt32(const std::string& text, const std::string& what) {
  long long value = 0;
  if (!ParseWholeNumber(text, INT32_MIN, INT32_MAX, &value)) {
    BadNumber(text, what, "-2147483648 to 2147483647");
  }
  return static_cast<int32_t>(value);
}

// Parsing as a signed 64-bit number lets "-1" be seen as negative and refused instead of wrapping
// to 4294967295.
uint32_t ParseUInt32(const std::string& text, const std::string& what) {
  long long value = 0;
  if (!ParseWholeNumber(text, 0, UINT32_MAX, &value)) {
    BadNumber(text, what, "0 to 4294967295");
  }
  return static_cast<uint32_t>(value);
}

std::string ReadStandardInput() {
  std::string text;
  char buffer[65536];
  size_t count = 0;
  while ((count = fread(buffer, 1, sizeof(buffer), stdin)) > 0) text.append(buffer, count);
  return text;
}

std::string FirstLine(const std::string& text) {
  // Without a line end the search gives npos, and substr then returns the whole text.
  return text.substr(0, text.find_first_of("\r\n"));
}

namespace {

[[noreturn]] void FailOutput(int error_number) {
  Fail("cannot write to standard output: " + ErrnoReason(error_number));
}

}  // namespace

void WriteOut(std::string_view bytes) {
  if (bytes.empty()) return;
  errno = 0;
  if (fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size()) FailOutput(errno);
}

void FinishOutput() {
  // A write that failed inside an earlier flush left its reason in errno.
  const int earlier = errno;
  errno = 0;
  if (fflush(stdout) != 0) FailOutput(errno);
  // The stream's error flag outlasts the failed write, so it shows a loss even when this last
  // flush succeeds.
  if (ferror(stdout) == 0) return;
  if (earlier != 0) FailOutput(earlier);
  Fail("cannot write to standard output");
}

void PrintJson(const nlohmann::json& json) {
  // The whole text is built before the first byte is written. The default error handler would
  // throw on bytes that are not UTF-8.
  const std::string text = json.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
  WriteOut(text);
  WriteOut("\n");
}

bool PathExists(const std::string& path) {
  std::error_code error;
  // The error_code overload does not throw: a path that cannot be examined counts as missing.
  return std::filesystem::exists(std::filesystem::path(path), error);
}

bool IsDirectory(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_directory(std::filesystem::path(path), error);
}

void RequireExisting(const std::string& path) {
  if (!PathExists(path)) Fail(path + ": no such file or directory");
}

}  // namespace orvak::cli
