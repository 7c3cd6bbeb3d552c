// The text-to-number conversions of the INI store's typed reads, with the
// Windows runtime's semantics on every platform: leading white space
// (space, tab, LF, VT, FF, CR) skipped, an optional sign, decimal digits up
// to the first other character; no digits give 0; a value out of range
// gives the nearest limit (as atol and _atoi64 do on Windows, where long
// has 32 bits).
//
// Pure functions; any thread may call them.
#ifndef ORVAK_COMPONENTS_INIFILE_DECIMAL_TEXT_H_
#define ORVAK_COMPONENTS_INIFILE_DECIMAL_TEXT_H_

#include <stdint.h>

namespace orvak {

// atol with a 32-bit long. Null counts as empty.
int32_t ParseLong32(const char* text);

// _atoi64. Null counts as empty.
int64_t ParseInt64(const char* text);

}  // namespace orvak

#endif  // ORVAK_COMPONENTS_INIFILE_DECIMAL_TEXT_H_
