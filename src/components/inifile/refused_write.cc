#include "components/inifile/refused_write.h"

#include <stdint.h>

#include "base/limits.h"
#include "components/inifile/ini_messages.h"
#include "platform/write_refusal.h"
#include "runtime/lock_wait_setting.h"

namespace orvak {

void ReportRefusedWrite(ComponentLog& log, const char* registry_path, const char* full_path) {
  const platform::WriteRefusal refusal =
      platform::WriteRefusalOf(full_path, platform::WriteKind::kReplacement);
  if (refusal == platform::WriteRefusal::kNone) return;
  log.Error(ini_text::kWriteRefused, full_path, platform::WriteRefusalText(refusal));
  if (refusal != platform::WriteRefusal::kLocked) return;
  // The wait was the default's when the setting is malformed: say so where
  // it mattered.
  int32_t wait_ms = 0;
  char config_file[kMaxPathBuffer] = {};
  if (!ReadLockWaitSetting(registry_path, &wait_ms, config_file)) {
    log.Error(ini_text::kLockWaitMalformed, config_file);
  }
}

}  // namespace orvak
