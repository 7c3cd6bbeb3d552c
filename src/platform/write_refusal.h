// Why a writer refuses to write a file although the system would let it:
// the rules that keep another user from steering a writer in a shared
// directory, the bounded wait for another process's lock, and a file that
// is only ever replaced as a whole in a directory that takes no new file.
// The writers answer with a failure alone; a caller that wants to say why
// asks here afterwards, and gets the reason that holds now.
//
// Thread safety: every function may be called from any thread.
#ifndef ORVAK_PLATFORM_WRITE_REFUSAL_H_
#define ORVAK_PLATFORM_WRITE_REFUSAL_H_

namespace orvak::platform {

enum class WriteRefusal {
  kNone,
  // A link in a shared (sticky world-writable) directory that belongs to
  // neither the writer nor the directory's owner: never followed.
  kPlantedLink,
  // An existing file there of such a user: never taken by a write that
  // would have created it.
  kPlantedFile,
  // Another process holds the writers' lock longer than a writer waits.
  kLocked,
  // A writable file in a directory where the writer cannot create the new
  // file that replaces it.
  kNoNewFiles,
};

enum class WriteKind {
  kInPlace,      // written through an open handle (file data, appends)
  kReplacement,  // replaced as a whole under the writers' lock (INI files, copies)
};

// The reason that holds for a write of kind at path now; kNone when none
// does. Looking for the lock takes it for a moment when it is free.
// Windows: always kNone (the system's writers decide).
WriteRefusal WriteRefusalOf(const char* path, WriteKind kind);

// The reason as a text that completes "cannot write FILE: ", lower-case,
// without a final dot; "" for kNone.
const char* WriteRefusalText(WriteRefusal refusal);

}  // namespace orvak::platform

#endif  // ORVAK_PLATFORM_WRITE_REFUSAL_H_
