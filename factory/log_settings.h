// What the components log and where: the level masks that a configuration
// sets per component, and the process's shared log files with their one
// lock.
//
// Configuration (the file a Configuration of base/config_chain.h resolved):
//   [Log]        DebugLevels, FileLevels: masks (decimal, or hex with 0x);
//                missing or not a mask: 0, silent.
//                File: the shared log file, relative to the configuration
//                file; missing: no file.
//   [Log.<ID>]   DebugLevels, FileLevels: override the masks for component
//                <ID> (decimal).
//
// What a configuration says for a component is kept while the configuration
// is the same kept snapshot (base/config_chain.h), so a value that is no
// mask is reported once per version of the file, not at every creation.
// Each log file is opened once, for appending, the first time a
// configuration names it, and stays open, with its SharedLogFile record at
// a fixed address, until the LogSettings object is destroyed. One lock
// (a platform::RecursiveLock, handed out as its native lock) guards every
// line written to any of them.
//
// Thread safety: every member may be called from any thread.
#ifndef ORVAK_FACTORY_LOG_SETTINGS_H_
#define ORVAK_FACTORY_LOG_SETTINGS_H_

#include <stdint.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/config_chain.h"
#include "orvak/factory.h"
#include "os/recursive_lock.h"

namespace orvak::fact {

// Parses a level mask: decimal digits, or "0x"/"0X" and hex digits, with
// a value that fits 32 bits. False (mask untouched) for anything else,
// the empty text included.
bool ParseLevelMask(const char* text, uint32_t* mask);

class LogSettings {
 public:
  LogSettings() = default;
  // Closes the log files: the records handed out are then gone.
  ~LogSettings();
  LogSettings(const LogSettings&) = delete;
  LogSettings& operator=(const LogSettings&) = delete;

  // The masks of component_id into *debug_levels and *file_levels, and
  // *record: the record of the configured log file, or null when none is
  // configured or it cannot be opened.
  void Read(const ConfigFile& config, uint32_t component_id, uint32_t* debug_levels,
            uint32_t* file_levels, SharedLogFile** record);

  // The native lock every record carries.
  void* lock() { return lock_.native_handle(); }

 private:
  struct OpenLog {
    std::string path;
    SharedLogFile record;
  };

  // What config says for one component: its masks and its log file ("" for
  // none).
  struct Answer {
    ConfigFile config;
    uint32_t component_id;
    uint32_t debug_levels;
    uint32_t file_levels;
    std::string log_file;
  };

  // The answer for component_id under config, read from it.
  static Answer ReadAnswer(const ConfigFile& config, uint32_t component_id);

  // The record of path, opening the file the first time; null on failure.
  SharedLogFile* RecordFor(const char* path);

  platform::RecursiveLock lock_;
  std::mutex answers_mutex_;
  // All of one snapshot; a read under another snapshot replaces them.
  std::vector<Answer> answers_;
  std::mutex logs_mutex_;
  std::vector<std::unique_ptr<OpenLog>> logs_;
};

}  // namespace orvak::fact

#endif  // ORVAK_FACTORY_LOG_SETTINGS_H_
