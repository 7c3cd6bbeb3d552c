// CacheSession: the INI store's cache mode.
//
// With cache mode on, selecting a file reads it once through the text file
// component (183) into an IniDocument; reads and writes then work on that
// document, and closing the file (CloseFile, or selecting another one)
// writes it back through the profile layer's locked, atomic rewrite
// (RewriteProfileFile), applying only the session's own changes on top
// when another writer changed the file meanwhile.
//
// The session writes back the file it loaded, whatever the store has
// selected when it closes: a file selected while cache mode was off never
// receives the loaded file's content.
//
// Thread safety: none; one user at a time, like the store.
#ifndef ORVAK_COMPONENTS_INIFILE_CACHE_SESSION_H_
#define ORVAK_COMPONENTS_INIFILE_CACHE_SESSION_H_

#include <stdint.h>

#include <exception>

#include "base/limits.h"
#include "components/inifile/ini_document.h"
#include "platform/file_version.h"
#include "runtime/component_log.h"
#include "runtime/service_cache.h"

namespace orvak {

class CacheSession {
 public:
  // services and log are the store's; registry_path is its configuration
  // path, a buffer of the store that outlives the session.
  CacheSession(ServiceCache& services, ComponentLog& log, const char* registry_path)
      : services_(services), log_(log), registry_path_(registry_path) {}
  CacheSession(const CacheSession&) = delete;
  CacheSession& operator=(const CacheSession&) = delete;

  // Cache mode as the store's caller set it. Turning it off keeps a loaded
  // file for when it is turned on again.
  void set_mode(int32_t on) { mode_ = on; }
  int32_t mode() const { return mode_; }
  bool on() const { return mode_ != 0; }
  // Cache mode is on and a file is loaded.
  bool Active() const { return mode_ != 0 && loaded_; }
  // Whether name, as the store's caller passed it, is the cached file:
  // cache mode is on, a file is loaded and name names it.
  bool Holds(const char* name);

  // The cache-mode part of selecting name (as the caller passed it), whose
  // full path is full_path: close and load unless it is the loaded file.
  void Select(const char* name, const char* full_path);
  // Closes the loaded file, writing it back when it changed: 1 when
  // closed (and written); 0 when cache mode is off, nothing is loaded, or
  // the write failed or was refused.
  int32_t Close();

  // The value text of key in section into out (cut to capacity, as a
  // direct read cuts it); 0 when not found.
  [[nodiscard]] int32_t Lookup(const char* section, const char* key, char* out, int32_t capacity);
  // Stores value_text (as the line is to hold it) for key in section; 1
  // when stored or already so.
  [[nodiscard]] int32_t Update(const char* section, const char* key, const char* value_text);
  // True when the document may change: a file is loaded and holds text;
  // otherwise false with an Error line.
  [[nodiscard]] bool Changeable();
  // One change of the document, which change(document) makes and reports:
  // 1 when made (the document then differs from the file), 0 when there
  // was nothing to change or no memory for it.
  template <typename Change>
  int32_t Apply(Change change) {
    try {
      if (!change(document_)) return 0;
    } catch (const std::exception&) {
      return 0;
    }
    dirty_ = true;
    return 1;
  }

  // Makes in the document an edit that was just made to the file itself,
  // so that the two agree; whether the document differs from the file
  // stays as it was.
  template <typename Edit>
  void Mirror(Edit edit) {
    edit(document_);
  }

  const ini::IniDocument& document() const { return document_; }

 private:
  void Load(const char* full_path);
  void Clear();
  [[nodiscard]] int32_t Flush();
  // The flush's new file content, made under the writers' lock.
  [[nodiscard]] bool ProduceFlushedFile(const platform::ByteSink& write);
  // Reads the file at full_path through the text file component into
  // document; false when it cannot be read. Throws when it does not fit.
  [[nodiscard]] bool ReadFile(const char* full_path, ini::IniDocument& document);
  // name, as the caller passed it, names the loaded file.
  bool NamesLoadedFile(const char* name);

  ServiceCache& services_;
  ComponentLog& log_;
  const char* registry_path_;

  int32_t mode_ = 0;
  bool loaded_ = false;
  // The full path of the loaded file, the one a flush writes.
  char loaded_path_[kMaxPathBuffer] = {};
  // The document differs from the file.
  bool dirty_ = false;
  // The loaded file existed but could not be read: a flush would replace
  // its content with the document, so it is refused.
  bool load_failed_ = false;
  // The version of the loaded file when it was read (exists is false when
  // it was missing); unknown when it changed while it was read.
  bool loaded_version_known_ = false;
  platform::FileVersion loaded_version_;
  ini::IniDocument document_;
};

}  // namespace orvak

#endif  // ORVAK_COMPONENTS_INIFILE_CACHE_SESSION_H_
