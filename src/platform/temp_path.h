// The directory for temporary files: GetTempPathA.
#ifndef ORVAK_PLATFORM_TEMP_PATH_H_
#define ORVAK_PLATFORM_TEMP_PATH_H_

#include <stdint.h>

namespace orvak::platform {

// The temporary directory, ending in the platform's separator, into out:
// Windows: the system's choice (TMP, TEMP, ...); Linux: TMPDIR, else /tmp.
// Its existence is not checked. 1 when it fits (shorter than capacity);
// 0 with out untouched when out is null, capacity <= 0 or it does not fit.
int32_t GetTempDirectory(char* out, int32_t capacity);

}  // namespace orvak::platform

#endif  // ORVAK_PLATFORM_TEMP_PATH_H_
