// The composition root: the one place that names the module's components.
// Adding a component class means adding its creator here.
#include "exports/builtin_creators.h"

#include "components/filesystem/file_system_component.h"
#include "components/inifile/ini_file_component.h"
#include "components/textfile/text_file_component.h"
#include "orvak/ids.h"

namespace orvak {

const BuiltinCreator kBuiltinCreators[] = {
    {ID_INI_STORE, CreateIniFileComponent},
    {ID_FILE_SYSTEM, CreateFileSystemComponent},
    {ID_TEXT_FILE, CreateTextFileComponent},
};
const size_t kBuiltinCreatorCount = sizeof(kBuiltinCreators) / sizeof(kBuiltinCreators[0]);

}  // namespace orvak
