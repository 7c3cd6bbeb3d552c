// OpenedTextFile: a file that the store's text file component (183) holds
// open for reading, closed when this goes out of scope.
#ifndef ORVAK_COMPONENTS_INIFILE_OPENED_TEXT_FILE_H_
#define ORVAK_COMPONENTS_INIFILE_OPENED_TEXT_FILE_H_

#include "orvak/text_file.h"
#include "runtime/service_cache.h"

namespace orvak {

class OpenedTextFile {
 public:
  // Opens full_path for reading through the text file component of
  // services. The component is closed at the end also when the open fails.
  OpenedTextFile(ServiceCache& services, const char* full_path);
  ~OpenedTextFile();
  OpenedTextFile(const OpenedTextFile&) = delete;
  OpenedTextFile& operator=(const OpenedTextFile&) = delete;

  // The open file; null when the component or the file could not be had.
  ITextFile* file() const { return opened_ ? text_ : nullptr; }

 private:
  ITextFile* text_ = nullptr;
  bool opened_ = false;
};

}  // namespace orvak

#endif  // ORVAK_COMPONENTS_INIFILE_OPENED_TEXT_FILE_H_
