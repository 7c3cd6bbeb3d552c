// Component 183: one file at a time, read and written as lines.
#ifndef ORVAK_TEXT_FILE_H_
#define ORVAK_TEXT_FILE_H_

#include <stdint.h>

#include "orvak/component.h"

namespace orvak {

enum : int32_t { TEXT_FILE_CLOSED = 0, TEXT_FILE_READING = 1, TEXT_FILE_WRITING = 2 };
// Origins of Seek.
enum : int32_t { SEEK_FROM_START = 0, SEEK_FROM_CURRENT = 1, SEEK_FROM_END = 2 };
// The failure value of Seek and GetSize.
constexpr uint32_t kTextFileFailure = 0xFFFFFFFFu;

class ITextFile : public IComponent {
 public:
  // Slot 5: closes any open file, then opens name (relative names are
  // resolved against the root path) for reading. 1 opened, 0 not (closed).
  virtual int32_t OpenRead(const char* name) = 0;
  // Slot 6: closes any open file, then opens name for writing: append 0
  // creates or empties it, append non-zero keeps its content and writes at
  // its end. 1 opened, 0 not (closed).
  virtual int32_t OpenWrite(const char* name, int32_t append) = 0;
  // Slot 7: closes the file; the platform's (non-zero) result, or 0 when no
  // file was open.
  virtual int32_t Close() = 0;
  // Slot 8: the next line (without its CR, LF, CR LF or LF LF end) into
  // buffer; *complete is 0 when the line did not fit and continues in the
  // next call. 1 when a line was read, 0 at end of file or on bad arguments.
  virtual int32_t ReadLine(char* buffer, int32_t capacity, int32_t* complete) = 0;
  // Slot 9: length of the next line without consuming it; 0 at end of file,
  // on an empty line or when closed; -1 for 2^31 characters or more.
  virtual int32_t PeekLineLength() = 0;
  // Slot 10: writes text and CR LF. 1 written, 0 not.
  virtual int32_t WriteLine(const char* text) = 0;
  // Slot 11: formats at most 1023 characters and writes them as a line.
  virtual int32_t WriteFormatted(const char* format, ...) = 0;
  // Slot 12: moves the position by distance from origin; the new position,
  // or kTextFileFailure.
  virtual uint32_t Seek(int32_t distance, int32_t origin) = 0;
  // Slot 13: the low 32 bits of the file size; 0 when closed;
  // kTextFileFailure when the size cannot be read.
  virtual uint32_t GetSize() = 0;
  // Slot 14: reads up to size bytes (size - 1, with a terminator in the last
  // byte, when terminate is non-zero) from a file open for reading. 1 when
  // the read succeeded (short or empty reads included), else 0.
  virtual int32_t ReadBytes(char* buffer, int32_t size, int32_t terminate) = 0;
  // Slot 15: run by Release before the object is destroyed; closes the file.
  virtual void OnFinalRelease() = 0;
  // Slot 16: copies path, or the module's registry path when path is null or
  // empty, into buffer when it fits; otherwise buffer is left as it was.
  virtual void GetRegistryPath(const char* path, char* buffer, int32_t capacity) = 0;

 protected:
  ~ITextFile() = default;
};

}  // namespace orvak

#endif  // ORVAK_TEXT_FILE_H_
