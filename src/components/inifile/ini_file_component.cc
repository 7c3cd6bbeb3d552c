#include "components/inifile/ini_file_component.h"

#include <string.h>

#include "base/bounded_string.h"
#include "components/inifile/decimal_text.h"
#include "components/inifile/ini_messages.h"
#include "components/inifile/refused_write.h"
#include "components/inifile/stored_text.h"
#include "platform/profile.h"
#include "platform/profile_text.h"
#include "runtime/lock_wait_setting.h"
#include "runtime/path_functions.h"

namespace orvak {
namespace {

// Working buffer sizes of the reads and writes.
constexpr int32_t kLookupBuffer = 2048;
constexpr int32_t kValueBuffer = 1024;
constexpr int32_t kNumberBuffer = 50;
constexpr int32_t kSectionBuffer = 512;
// A stored value as the profile write receives it: the longest value text,
// and the quotes that keep its outer spaces or quotes.
constexpr int32_t kProfileValueBuffer = kValueBuffer + 2;

}  // namespace

// The cipher key is read under the configuration the component was
// created under, when an operation first needs it (StoredForm::KeyUsable).
IniFileComponent::IniFileComponent()
    : log_(ID_INI_STORE),
      stored_form_(*this, log_, registry_path_),
      session_(*this, log_, registry_path_) {
  CopyRegistryPath(nullptr, registry_path_, kMaxPathBuffer);
  UseConfiguredLockWait();
}

int32_t IniFileComponent::SetFileSection(const char* fileName, const char* sectionName) noexcept {
  if (fileName == nullptr || sectionName == nullptr) {
    log_.Error("%s", ini_text::kNullFileOrSection);
    return 0;
  }
  // A full path that does not fit would name some other file: nothing is
  // selected, and the previous selection stays.
  char full_path[sizeof(file_name_)] = {};
  if (!ResolvePath(ID_INI_STORE, fileName, full_path, sizeof(full_path))) {
    log_.Error(ini_text::kPathTooLong, fileName);
    return 0;
  }
  if (session_.on()) session_.Select(fileName, full_path);
  SelectResolved(full_path, sectionName);
  return 1;
}

void IniFileComponent::SelectResolved(const char (&full_path)[kMaxPathBuffer],
                                      const char* sectionName) {
  memcpy(file_name_, full_path, sizeof(file_name_));
  CopyString(section_name_, kSectionBuffer, sectionName);
  log_.Trace(ini_text::kSelected, file_name_, section_name_);
}

int32_t IniFileComponent::ReadInt(const char* key, int32_t* out, int32_t defaultValue) noexcept {
  if (out == nullptr) return 0;
  char text[kNumberBuffer] = {};
  const int32_t found = ReadValue(key, text, kNumberBuffer);
  *out = found ? ParseLong32(text) : defaultValue;
  return found;
}

int32_t IniFileComponent::ReadUInt(const char* key, uint32_t* out, uint32_t defaultValue) noexcept {
  if (out == nullptr) return 0;
  char text[kNumberBuffer] = {};
  const int32_t found = ReadValue(key, text, kNumberBuffer);
  *out = found ? static_cast<uint32_t>(ParseInt64(text)) : defaultValue;
  return found;
}

int32_t IniFileComponent::ReadString(const char* key, char* buffer, int32_t capacity,
                                     const char* defaultValue) noexcept {
  const int32_t found = ReadValue(key, buffer, capacity);
  if (!found && buffer != nullptr && capacity > 0) CopyString(buffer, capacity, defaultValue);
  return found;
}

int32_t IniFileComponent::WriteInt(const char* key, int32_t value) noexcept {
  char text[kNumberBuffer] = {};
  FormatToBuffer(text, kNumberBuffer, 0, "%d", value);
  return WriteValue(key, text);
}

int32_t IniFileComponent::WriteUInt(const char* key, uint32_t value) noexcept {
  char text[kNumberBuffer] = {};
  FormatToBuffer(text, kNumberBuffer, 0, "%u", value);
  return WriteValue(key, text);
}

int32_t IniFileComponent::WriteString(const char* key, const char* value) noexcept {
  return WriteValue(key, value);
}

int32_t IniFileComponent::LookUpStored(const char* key_text, char* stored, int32_t capacity) {
  if (session_.on()) {
    return session_.Lookup(section_name_, key_text, stored, capacity) && !IsNotFoundSentinel(stored)
               ? 1
               : 0;
  }
  // Without a selected file there is nothing to read (the profile read of
  // an empty name would look elsewhere on some systems).
  if (file_name_[0] == '\0') return 0;
  bool found = false;
  platform::ReadProfileValue(section_name_, key_text, stored, capacity, file_name_, &found);
  // A stored value equal to the sentinel counts as missing, as it always
  // has for readers that pass the sentinel as their default.
  return found && !IsNotFoundSentinel(stored) ? 1 : 0;
}

int32_t IniFileComponent::ReadValue(const char* key, char* buffer, int32_t capacity) {
  log_.Trace("%s", ini_text::kReadValueStart);
  if (!stored_form_.KeyUsable()) return 0;
  char key_text[kLookupBuffer] = {};
  if (!stored_form_.Key(key, key_text, kLookupBuffer)) return 0;
  char stored[kLookupBuffer] = {};
  if (!LookUpStored(key_text, stored, kLookupBuffer)) {
    log_.Trace(ini_text::kReadNotFound, key_text);
    return 0;
  }
  // A value that cannot be deciphered reads as an empty text; one that
  // does not fit the working buffer is delivered as one that does not fit
  // the caller's: the buffer stays as it was.
  char plain[kValueBuffer] = {};
  const bool have_plain = stored_form_.PlainValue(stored, plain, kValueBuffer);
  if (have_plain && buffer != nullptr && capacity > 0) CopyString(buffer, capacity, plain);
  return 1;
}

int32_t IniFileComponent::WriteValue(const char* key, const char* value) {
  log_.Trace("%s", ini_text::kWriteValueStart);
  if (key == nullptr || !stored_form_.KeyUsable()) return 0;
  const char* value_or_empty = value != nullptr ? value : "";
  char key_text[kValueBuffer] = {};
  char value_text[kValueBuffer] = {};
  if (!stored_form_.Key(key, key_text, kValueBuffer)) return 0;
  // An existing entry is never replaced by an empty value that stands for
  // one that could not be brought into its buffer.
  if (!stored_form_.Value(value_or_empty, value_text, kValueBuffer)) return 0;
  if (!platform::profile::IsStorableEntry(section_name_, key_text, value_text)) {
    log_.Error("%s", ini_text::kUnstorableEntry);
    return 0;
  }
  return StoreText(key_text, value_text);
}

// Both modes store the same text for a value, so that either reads back
// what the other wrote.
int32_t IniFileComponent::StoreText(const char* key_text, const char* value_text) {
  char profile_value[kProfileValueBuffer] = {};
  if (!ProfileValueText(value_text, profile_value, kProfileValueBuffer)) return 0;
  if (session_.on()) return session_.Update(section_name_, key_text, profile_value);
  if (file_name_[0] == '\0') return 0;
  if (platform::WriteProfileString(section_name_, key_text, profile_value, file_name_)) return 1;
  ReportRefusedWrite(log_, registry_path_, file_name_);
  return 0;
}

IComponent* CreateIniFileComponent() { return CreateComponentObject<IniFileComponent>(); }

}  // namespace orvak
