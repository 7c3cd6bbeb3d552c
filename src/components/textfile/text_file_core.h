// TextFileCore: the text file component's operations on one open file,
// without the component around them (the component resolves names and
// delegates everything else here).
//
// One file at a time, opened for reading or for writing. Lines end at CR,
// LF, CR LF or LF LF when read and are written with CR LF. Positions are
// exact: after any operation the position is the one a reader that consumed
// one byte per platform call would have (see BufferedFile).
//
// Results follow the ITextFile slots (include/orvak/text_file.h). Thread
// safety: none; one user at a time.
#ifndef ORVAK_COMPONENTS_TEXTFILE_TEXT_FILE_CORE_H_
#define ORVAK_COMPONENTS_TEXTFILE_TEXT_FILE_CORE_H_

#include <stdarg.h>
#include <stdint.h>

#include "components/textfile/buffered_file.h"

namespace orvak {

class TextFileCore {
 public:
  // The longest text WriteFormattedV writes; longer texts are cut.
  static constexpr int32_t kMaxFormatted = 1023;

  explicit TextFileCore(uint32_t window_size = BufferedFile::kMaxWindow);

  // Close, then open the already resolved path for reading (OPEN_EXISTING).
  // A null path (its name could not be resolved) fails. 1 opened; 0 not,
  // and closed.
  int32_t OpenRead(const char* path);
  // Close, then open path for writing: append 0 creates or empties the
  // file, non-zero opens or creates it and moves to its end. 1 / 0 (closed).
  int32_t OpenWrite(const char* path, int32_t append);
  // The platform's close result when a file was open, else 0. Closed after.
  int32_t Close();
  int32_t mode() const { return mode_; }

  // The next line without its line end into buffer (capacity counts the
  // terminator). *complete is 1, or 0 when the line did not fit: the buffer
  // then holds capacity - 1 characters and the rest of the line comes with
  // the next calls. 1 when a line was read; 0 at end of file (buffer[0] is
  // then 0) or when closed, buffer or complete is null or capacity < 2
  // (then nothing is touched). A file open for writing reads as empty.
  int32_t ReadLine(char* buffer, int32_t capacity, int32_t* complete);
  // The length of the next line, without consuming anything: 0 at end of
  // file, for an empty line and when closed; -1 for 2^31 characters or more.
  int32_t PeekLineLength();
  // text and CR LF. 1 when both writes succeeded; 0 when closed, text is
  // null, or a write failed (opened for reading, for instance).
  int32_t WriteLine(const char* text);
  // Formats at most kMaxFormatted characters (longer texts are cut) and
  // writes them as a line: WriteLine's result; 0 without writing when format
  // is null.
  int32_t WriteFormattedV(const char* format, va_list args);
  // The platform's 32-bit move from origin (0 start, 1 current, 2 end): the
  // new position, or 0xFFFFFFFF on failure (also when closed).
  uint32_t Seek(int32_t distance, int32_t origin);
  // The low 32 bits of the file size; 0 when closed; 0xFFFFFFFF when the
  // size cannot be read.
  uint32_t GetSize();
  // Reads up to size bytes, or size - 1 with a 0 stored in buffer[size - 1]
  // when terminate is non-zero. 1 when the platform read succeeded (also a
  // short or empty read); 0 when not reading, buffer is null, size <= 0 (then
  // nothing is touched) or the read failed. The count read is not reported;
  // bytes past it keep their content.
  int32_t ReadBytes(char* buffer, int32_t size, int32_t terminate);

 private:
  void SkipLineFeed();

  BufferedFile file_;
  int32_t mode_;
};

}  // namespace orvak

#endif  // ORVAK_COMPONENTS_TEXTFILE_TEXT_FILE_CORE_H_
