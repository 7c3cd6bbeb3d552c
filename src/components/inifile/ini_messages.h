// The INI store's log texts. Each is written once, in ini_messages.cc, as
// UTF-8; the Windows build compiles that one file with the GBK execution
// character set (code page 936), so the Windows module carries the GBK
// bytes and the Linux module the UTF-8 ones, the system code page of each.
#ifndef ORVAK_COMPONENTS_INIFILE_INI_MESSAGES_H_
#define ORVAK_COMPONENTS_INIFILE_INI_MESSAGES_H_

namespace orvak::ini_text {

// Error lines.
extern const char kNullFileOrSection[];      // SetFileSection with a null name
extern const char kHashServiceMissing[];     // HashString without the hash service
extern const char kCryptServiceMissing[];    // CryptString without the encryption service
extern const char kDecryptServiceMissing[];  // DecryptString likewise
extern const char kPathTooLong[];            // %s: the name whose full path does not fit
extern const char kUnstorableEntry[];        // a key or value the file cannot hold
extern const char kCipherKeyMalformed[];     // %s: the configuration file
extern const char kCipherKeyUnresolved[];    // no configuration file to read the key from
extern const char kCipherKeyRefused[];       // encryption asked for with a malformed key
extern const char kNotText[];                // %s: a loaded file that holds no narrow text
extern const char kNotTextUnchanged[];       // %s: a change of that file, refused
extern const char kNothingLoaded[];          // a change in cache mode with no file loaded
extern const char kNoMemoryForKeys[];        // EnumKeys ran out of memory
extern const char kLockWaitMalformed[];      // %s: the configuration file
extern const char kWriteRefused[];           // %s: the file, %s: why the writers refuse it

// Trace lines.
extern const char kSelected[];  // %s file, %s section
extern const char kReadValueStart[];
extern const char kReadNotFound[];  // %s: the key text looked up
extern const char kWriteValueStart[];
extern const char kHashedKey[];     // %s: the hex digest
extern const char kCipherLength[];  // %d: the ciphertext's length
extern const char kCipherHex[];     // %s: the hex ciphertext

}  // namespace orvak::ini_text

#endif  // ORVAK_COMPONENTS_INIFILE_INI_MESSAGES_H_
