// StoredForm: how the INI store keeps keys and values in a file.
//
// Without encryption a key and a value are kept as given. With it a key is
// kept as the hex of its digest (the factory's hash service, 65) and a
// value as the hex of its ciphertext (the encryption service, 64) under the
// cipher key (cipher_key.h). The key is read from the configuration the
// store was created under when an operation first needs it: creating a
// store reads no configuration, and a store created after a change of the
// key uses the new key.
//
// Thread safety: none; one user at a time, like the store.
#ifndef ORVAK_COMPONENTS_INIFILE_STORED_FORM_H_
#define ORVAK_COMPONENTS_INIFILE_STORED_FORM_H_

#include <stdint.h>

#include "components/inifile/cipher_key.h"
#include "runtime/component_log.h"
#include "runtime/service_cache.h"

namespace orvak {

class StoredForm {
 public:
  // services and log are the store's; registry_path is its configuration
  // path, read when the key is first needed. All three outlive the form.
  StoredForm(ServiceCache& services, ComponentLog& log, const char* registry_path)
      : services_(services), log_(log), registry_path_(registry_path) {}
  StoredForm(const StoredForm&) = delete;
  StoredForm& operator=(const StoredForm&) = delete;

  void set_encrypt(int32_t on) { encrypt_ = on; }

  // False, with an Error line, when encryption is on but the configured
  // key is unusable. The key is read at the first call with encryption on.
  [[nodiscard]] bool KeyUsable();
  // The key as it is stored (its digest with encryption on) into out
  // (capacity bytes); 0 when it cannot be had.
  [[nodiscard]] int32_t Key(const char* key, char* out, int32_t capacity);
  // The text stored for value (its ciphertext with encryption on) into out;
  // 0 when it cannot be had whole.
  [[nodiscard]] int32_t Value(const char* value, char* out, int32_t capacity);
  // The value a stored text holds into out. With encryption on always
  // true: a text that cannot be deciphered holds the empty value. Without
  // it, false when the text does not fit out (out then unchanged).
  bool PlainValue(const char* stored, char* out, int32_t capacity);

 private:
  // Reads the key under the registry path; an unusable one is reported
  // with an Error line, once.
  void LoadKey();
  // Key hashing and value encryption. Each delivers its text into out only
  // when the whole text fits capacity.
  [[nodiscard]] int32_t HashString(const char* text, char* out, int32_t capacity);
  [[nodiscard]] int32_t CryptString(const char* plain_text, char* out, int32_t capacity);
  int32_t DecryptString(const char* hex_text, char* out, int32_t capacity);

  ServiceCache& services_;
  ComponentLog& log_;
  const char* registry_path_;
  int32_t encrypt_ = 0;
  bool key_loaded_ = false;
  CipherKeySetting key_;
};

}  // namespace orvak

#endif  // ORVAK_COMPONENTS_INIFILE_STORED_FORM_H_
