// The INI store's report of a write of a file that failed.
#ifndef ORVAK_COMPONENTS_INIFILE_REFUSED_WRITE_H_
#define ORVAK_COMPONENTS_INIFILE_REFUSED_WRITE_H_

#include "runtime/component_log.h"

namespace orvak {

// After a failed write of the file at full_path: an Error line with the
// reason the writers refused it, where one of theirs holds (a planted link
// or file, another process's lock, a directory without room for a new
// file). registry_path: the configuration the store was created under,
// whose lock wait setting is reported when it is malformed.
void ReportRefusedWrite(ComponentLog& log, const char* registry_path, const char* full_path);

}  // namespace orvak

#endif  // ORVAK_COMPONENTS_INIFILE_REFUSED_WRITE_H_
