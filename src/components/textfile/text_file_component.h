// TextFileComponent (183): one file at a time, read and written as lines,
// behind the ITextFile slots (include/orvak/text_file.h).
//
// Relative names are resolved against the text file class's root path. The
// component owns the file it opened and closes it when it is released.
// Reading goes through a buffer of its own, but every position a caller can
// observe is exact (components/textfile/buffered_file.h).
//
// Thread safety: none; one user at a time, like every component.
#ifndef ORVAK_COMPONENTS_TEXTFILE_TEXT_FILE_COMPONENT_H_
#define ORVAK_COMPONENTS_TEXTFILE_TEXT_FILE_COMPONENT_H_

#include <stdint.h>

#include "components/textfile/text_file_core.h"
#include "orvak/ids.h"
#include "orvak/text_file.h"
#include "runtime/component_base.h"
#include "runtime/component_log.h"

namespace orvak {

class TextFileComponent final : public ComponentBase<ITextFile, ID_TEXT_FILE> {
 public:
  TextFileComponent();

  int32_t OpenRead(const char* name) noexcept override;
  int32_t OpenWrite(const char* name, int32_t append) noexcept override;
  int32_t Close() noexcept override;
  int32_t ReadLine(char* buffer, int32_t capacity, int32_t* complete) noexcept override;
  int32_t PeekLineLength() noexcept override;
  int32_t WriteLine(const char* text) noexcept override;
  int32_t WriteFormatted(const char* format, ...) noexcept override;
  uint32_t Seek(int32_t distance, int32_t origin) noexcept override;
  uint32_t GetSize() noexcept override;
  int32_t ReadBytes(char* buffer, int32_t size, int32_t terminate) noexcept override;
  void OnFinalRelease() noexcept override;

 private:
  ComponentLog log_;  // this component writes no lines; kept like every component's
  TextFileCore core_;
};

// The creator of the module's creator table for 183: a new component's
// interface, or null when it cannot be allocated.
IComponent* CreateTextFileComponent();

}  // namespace orvak

#endif  // ORVAK_COMPONENTS_TEXTFILE_TEXT_FILE_COMPONENT_H_
