/*
 * Fetches the text file component, opens one path on it for reading and closes it on destruction.
 */
#include "components/inifile/opened_text_file.h"

namespace orvak {

OpenedTextFile::OpenedTextFile(ServiceCache& services, const char* full_path) {
  if (!services.GetTextFileService(&text_, nullptr)) return;
  opened_ = text_->OpenRead(full_path) != 0;
}

OpenedTextFile::~OpenedTextFile() {
  if (text_ != nullptr) text_->Close();
}

}  // namespace orvak
