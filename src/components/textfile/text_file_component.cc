/*
 * Puts the text file interface in front of core_, which does the reading, writing and seeking.
 * This layer adds the path step: both opens close the current file, resolve the name into a local
 * buffer and hand the result to core_. The other calls pass their arguments and results through
 * unchanged.
 */
#include "components/textfile/text_file_component.h"

#include <stdarg.h>

#include "base/limits.h"
#include "runtime/path_functions.h"

namespace orvak {

TextFileComponent::TextFileComponent() : log_(ID_TEXT_FILE) {}

int32_t TextFileComponent::OpenRead(const char* name) noexcept {
  // Closing comes before the name is resolved, so the earlier file is given up even when the new
  // name turns out to be unusable.
  Close();
  char path[kMaxPathBuffer] = {};
  const bool resolved = ResolvePath(ID_TEXT_FILE, name, path, sizeof(path)) != 0;
  // A name that did not resolve goes on as null, never as whatever ResolvePath left in the buffer.
  return core_.OpenRead(resolved ? path : nullptr);
}

int32_t TextFileComponent::OpenWrite(const char* name, int32_t append) noexcept {
  Close();
  char path[kMaxPathBuffer] = {};
  const bool resolved = ResolvePath(ID_TEXT_FILE, name, path, sizeof(path)) != 0;
  return core_.OpenWrite(resolved ? path : nullptr, append);
}

int32_t TextFileComponent::Close() noexcept { return core_.Close(); }

int32_t TextFileComponent::ReadLine(char* buffer, int32_t capacity, int32_t* complete) noexcept {
  return core_.ReadLine(buffer, capacity, complete);
}

int32_t TextFileComponent::PeekLineLength() noexcept { return core_.PeekLineLength(); }

int32_t TextFileComponent::WriteLine(const char* text) noexcept { return core_.WriteLine(text); }

int32_t TextFileComponent::WriteFormatted(const char* format, ...) noexcept {
  va_list args;
  va_start(args, format);
  // The result is kept in a local because va_end has to run before the return.
  const int32_t result = core_.WriteFormattedV(format, args);
  va_end(args);
  return result;
}

uint32_t TextFileComponent::Seek(int32_t distance, int32_t origin) noexcept {
  return core_.Seek(distance, origin);
}

uint32_t TextFileComponent::GetSize() noexcept { return core_.GetSize(); }

int32_t TextFileComponent::ReadBytes(char* buffer, int32_t size, int32_t terminate) noexcept {
  return core_.ReadBytes(buffer, size, terminate);
}

void TextFileComponent::OnFinalRelease() noexcept { Close(); }

IComponent* CreateTextFileComponent() { return CreateComponentObject<TextFileComponent>(); }

}  // namespace orvak
