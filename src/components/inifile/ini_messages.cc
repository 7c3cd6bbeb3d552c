// UTF-8 source; see ini_messages.h for how the Windows build gets GBK.
#include "components/inifile/ini_messages.h"

namespace orvak::ini_text {

const char kNullFileOrSection[] = "文件名或字段名为空";
// The three service texts are logged as the argument of a "%s" format, so a percent sign in them
// would print as it stands.
const char kHashServiceMissing[] = "HashString：创建加密模块失败";
const char kCryptServiceMissing[] = "CryptString：创建加密模块失败";
const char kDecryptServiceMissing[] = "DecryptString：创建加密模块失败";
const char kPathTooLong[] = "SetFileSection: the full path of %s does not fit 260 bytes";
const char kUnstorableEntry[] =
    "WriteValue: refused a section, key or value the file cannot hold (a line break, an empty "
    "section or key, or a key with '=' or beginning with '[' or ';')";
// Itself the format: LoadKey fills the one %s with config_file, so a literal percent sign here
// would have to be doubled.
const char kCipherKeyMalformed[] =
    "CipherKey in [113] of %s is not 16 printable characters: encryption refused";
// LoadKey picks this text when config_file is empty, as there is then no path to name.
const char kCipherKeyUnresolved[] =
    "CipherKey in [113] cannot be read: the configuration cannot be resolved: encryption refused";
// KeyUsable logs this at each refused call, while LoadKey reports the cause only once.
const char kCipherKeyRefused[] = "Encryption refused: the configured CipherKey is malformed";
const char kNotText[] =
    "LoadCache: %s starts with a UTF-16 byte order mark: it holds no text the store reads, "
    "and it is not written";
const char kNotTextUnchanged[] = "%s holds no text the store reads (UTF-16): it is not changed";
const char kLockWaitMalformed[] =
    "LockWaitMs in [Writers] of %s is not a whole number of milliseconds up to 3600000: "
    "writers wait the default 10000";
// The path comes first and the reason second; both are %s, so a swapped order would still compile.
const char kWriteRefused[] = "%s is not written: %s";
const char kNoMemoryForKeys[] = "EnumKeys: no memory to look the section up: nothing listed";
const char kNothingLoaded[] =
    "Cache mode without a loaded file (closed, or none selected): nothing changed; select the "
    "file first";

const char kSelected[] = "文件 %s，字段 %s";
const char kReadValueStart[] = "ReadValue start";
const char kReadNotFound[] = "Read from ini by key %s is null";
const char kWriteValueStart[] = "WriteValue start";
const char kHashedKey[] = "加密后的内容 %s";
// Logged before the hex is made, so the length shows even when nothing gets stored.
const char kCipherLength[] = "加密后的长度 %d";
const char kCipherHex[] = "再次加密后的内容 %s";

}  // namespace orvak::ini_text
