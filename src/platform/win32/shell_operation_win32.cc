// Before any header: the C++ library may define NOMINMAX itself.
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include "platform/shell_operation.h"

#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

namespace orvak::platform {

uint32_t RunShellOperation(ShellFunction function, const char* from_list, const char* to_list,
                           uint16_t flags) {
  if (from_list == nullptr) return ERROR_INVALID_PARAMETER;
  SHFILEOPSTRUCTA operation = {};
  operation.wFunc = static_cast<UINT>(function);
  operation.pFrom = from_list;
  operation.pTo = to_list;
  operation.fFlags = flags;
  const int result = SHFileOperationA(&operation);
  if (result != 0) return static_cast<uint32_t>(result);
  // A silently aborted operation can still return 0.
  return operation.fAnyOperationsAborted ? ERROR_CANCELLED : 0;
}

}  // namespace orvak::platform
