// Composing one line of a component log.
//
// A line is the level name, an underscore, the component name, one blank,
// the caller's message and a line feed. It is made in two passes: the
// caller's format text is first spliced, literally, into a template of at
// most kMaxLogTemplate characters; the template is then formatted with the
// caller's arguments into at most kMaxLogLine characters.
//
// The template is always a well-formed format for the second pass: the
// component name is taken literally (every '%' in it doubled), and a
// directive of the caller's format is either kept whole or, when the
// template is cut inside it, dropped with everything after it. A caller's
// format with a '%' that begins neither "%%" nor a directive of the C
// standard that only reads its argument (so also "%n", "%'d", "%Ld", "%1$s",
// "%S", a trailing '%') is refused whole: it is taken literally and prints as
// written, reading no argument. So the second pass consumes a prefix of the
// caller's arguments in the caller's order, whatever the format text.
//
// Thread safety: re-entrant; only the caller's buffers are written.
#ifndef ORVAK_RUNTIME_LOG_LINE_H_
#define ORVAK_RUNTIME_LOG_LINE_H_

#include <stdarg.h>
#include <stdint.h>

namespace orvak {

constexpr int32_t kMaxLogTemplate = 231;
constexpr int32_t kMaxLogLine = 999;

// Buffers sized for the two limits, terminator included.
using LogTemplateBuffer = char[kMaxLogTemplate + 1];
using LogLineBuffer = char[kMaxLogLine + 1];

// The first pass: writes the template (terminated) into out and returns its
// length. Null texts count as empty.
int32_t BuildLogTemplate(const char* level_name, const char* component_name, const char* format,
                         LogTemplateBuffer& out);

// Both passes: writes the finished line (terminated, cut at kMaxLogLine
// characters, when it then has no line feed) into out and returns its
// length.
int32_t ComposeLogLine(const char* level_name, const char* component_name, const char* format,
                       va_list args, LogLineBuffer& out);

}  // namespace orvak

#endif  // ORVAK_RUNTIME_LOG_LINE_H_
