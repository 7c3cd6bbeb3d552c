// Rules for the texts the INI store keeps in a profile file.
//
// Pure functions; any thread may call them.
#ifndef ORVAK_COMPONENTS_INIFILE_STORED_TEXT_H_
#define ORVAK_COMPONENTS_INIFILE_STORED_TEXT_H_

#include <stdint.h>

namespace orvak {

// The not-found marker of the profile readers of this framework: a stored
// value equal to it (ignoring ASCII case and surrounding spaces) counts as
// missing. 45 printable characters (punctuation, digits, lower-case
// letters).
extern const char kNotFoundSentinel[];

// 1 when text, trimmed of spaces, equals kNotFoundSentinel ignoring ASCII
// case. Needs no memory, so the test cannot fail and let the sentinel pass
// as a value.
int32_t IsNotFoundSentinel(const char* text);

// Writes into out the text to store for value so that a profile read gives
// value back exactly: value itself, or value in double quotes when a read
// would lose something of it (leading or trailing white space, or one pair
// of outer quotes, which the read removes). Null counts as empty. 1 when
// it fits capacity; 0, out untouched, when not. Both modes store this
// text, so either reads back what the other wrote.
int32_t ProfileValueText(const char* value, char* out, int32_t capacity);

}  // namespace orvak

#endif  // ORVAK_COMPONENTS_INIFILE_STORED_TEXT_H_
