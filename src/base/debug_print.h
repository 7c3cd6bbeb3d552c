// Formatted messages to the debugger output (platform/debug_output.h).
#ifndef ORVAK_BASE_DEBUG_PRINT_H_
#define ORVAK_BASE_DEBUG_PRINT_H_

#include "base/bounded_string.h"

namespace orvak {

// At most 1023 characters reach the output. The module host's reports.
void DebugPrint(const char* format, ...) ORVAK_PRINTF_FORMAT(1, 2);

// At most 1022 characters reach the output. Factory discovery and the
// component holder's reports.
void DebugPrintBounded(const char* format, ...) ORVAK_PRINTF_FORMAT(1, 2);

}  // namespace orvak

#endif  // ORVAK_BASE_DEBUG_PRINT_H_
