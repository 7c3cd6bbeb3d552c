/*
 * Messages are formatted into a stack buffer, then sent to the debugger output; a null format
 * sends nothing.
 */
#include "base/debug_print.h"

#include <stdio.h>

#include "platform/debug_output.h"

namespace orvak {

void DebugPrint(const char* format, ...) {
  if (format == nullptr) return;
  char message[1024] = {};
  va_list args;
  va_start(args, format);
  // A 2000-character result is cut to 1023 plus the terminator.
  vsnprintf(message, sizeof(message), format, args);
  va_end(args);
  platform::DebugOutput(message);
}

void DebugPrintBounded(const char* format, ...) {
  if (format == nullptr) return;
  char message[1024] = {};
  va_list args;
  va_start(args, format);
  // One less than the buffer size, so at most 1022 characters remain.
  kBoundedStringTable.format_v(message, 1023, 1023, format, args);
  va_end(args);
  platform::DebugOutput(message);
}

}  // namespace orvak
