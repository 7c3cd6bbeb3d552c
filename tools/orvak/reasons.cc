#include "reasons.h"

#include <ctype.h>
#include <errno.h>
#include <stdio.h>

#include <filesystem>

#include "cli_support.h"
#include "platform/write_refusal.h"

namespace orvak::cli {

namespace {

namespace stdfs = std::filesystem;

std::string Tidy(std::string text) {
  while (!text.empty() && (isspace(static_cast<unsigned char>(text.back())) || text.back() == '.'))
    text.pop_back();
  if (!text.empty()) text[0] = static_cast<char>(tolower(static_cast<unsigned char>(text[0])));
  return text;
}

// What the name holds, without following a link at its end.
stdfs::file_status StatusOf(const std::string& path, std::error_code& error) {
  return stdfs::status(stdfs::path(path), error);
}

}  // namespace

std::string ReasonText(const std::error_code& error) {
  // Windows reports its own error numbers; where one has a portable
  // meaning, the portable text reads the same on every platform.
  const std::error_condition condition = error.default_error_condition();
  if (condition.category() == std::generic_category()) return ErrnoReason(condition.value());
  return Tidy(error.message());
}

std::string ErrnoReason(int error_number) {
  return Tidy(std::generic_category().message(error_number));
}

std::string ReadProblem(const std::string& path) {
  std::error_code error;
  const stdfs::file_status status = StatusOf(path, error);
  if (status.type() == stdfs::file_type::not_found) {
    return error ? ReasonText(error) : std::string("no such file or directory");
  }
  if (error) return ReasonText(error);
  if (stdfs::is_directory(status)) return "is a directory";
  // Opening a FIFO for reading waits for a writer; a socket never opens.
  if (status.type() == stdfs::file_type::fifo) return "is a FIFO, not a file";
  if (status.type() == stdfs::file_type::socket) return "is a socket, not a file";
  errno = 0;
  FILE* file = fopen(path.c_str(), "rb");
  if (file == nullptr) return errno != 0 ? ErrnoReason(errno) : std::string("cannot be opened");
  fclose(file);
  return std::string();
}

void RequireReadable(const std::string& path, int exit_code) {
  const std::string problem = ReadProblem(path);
  if (!problem.empty()) throw CommandError(exit_code, "cannot read " + path + ": " + problem);
}

namespace {

std::string RefusalOf(const std::string& path, platform::WriteKind kind) {
  return platform::WriteRefusalText(platform::WriteRefusalOf(path.c_str(), kind));
}

}  // namespace

std::string ReplaceProblem(const std::string& path) {
  const std::string refused = RefusalOf(path, platform::WriteKind::kReplacement);
  return refused.empty() ? WriteProblem(path) : refused;
}

std::string WriteProblem(const std::string& path) {
  const std::string refused = RefusalOf(path, platform::WriteKind::kInPlace);
  if (!refused.empty()) return refused;
  std::error_code error;
  const stdfs::file_status status = StatusOf(path, error);
  if (stdfs::is_directory(status)) return "is a directory";
  if (stdfs::exists(status)) {
    FILE* file = fopen(path.c_str(), "r+b");  // neither creates nor empties it
    if (file == nullptr) return ErrnoReason(errno);
    fclose(file);
    return std::string();
  }
  const stdfs::path parent = stdfs::path(path).parent_path();
  if (!parent.empty()) {
    const stdfs::file_status above = stdfs::status(parent, error);
    if (above.type() == stdfs::file_type::not_found) return "no such directory " + parent.string();
    if (error) return ReasonText(error);
    if (!stdfs::is_directory(above)) return parent.string() + " is not a directory";
  }
  // Created only if no file is there, and removed at once: the system's
  // answer is the reason (where "x" is not known, nothing is created).
  errno = 0;
  FILE* file = fopen(path.c_str(), "wbx");
  if (file == nullptr) return errno == EINVAL ? std::string() : ErrnoReason(errno);
  fclose(file);
  stdfs::remove(stdfs::path(path), error);
  return std::string();
}

std::string CreateDirectoryProblem(const std::string& path) {
  const stdfs::path target = stdfs::path(path).lexically_normal();
  stdfs::path level;
  for (const stdfs::path& part : target) {
    level /= part;
    if (part.empty() || level == level.root_path()) continue;
    std::error_code error;
    const stdfs::file_status status = stdfs::status(level, error);
    if (status.type() == stdfs::file_type::not_found) {
      // The component gave up on this level: asking the system again gives
      // its reason. Should it work now, the new level is taken away again.
      if (!stdfs::create_directory(level, error)) return error ? ReasonText(error) : std::string();
      stdfs::remove(level, error);
      return std::string();
    }
    if (error) return ReasonText(error);
    if (!stdfs::is_directory(status)) {
      return level == target ? std::string("file exists") : level.string() + " is not a directory";
    }
  }
  return std::string();
}

}  // namespace orvak::cli
