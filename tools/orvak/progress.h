// Progress of long operations on standard error: a count of entries, and a
// bar where the total is known. Drawn only when standard error is a
// terminal, never into a file or a pipe.
#ifndef ORVAK_TOOLS_ORVAK_PROGRESS_H_
#define ORVAK_TOOLS_ORVAK_PROGRESS_H_

#include <stdint.h>

#include <chrono>
#include <functional>
#include <string>

namespace orvak::cli {

class Progress {
 public:
  // total < 0: unknown (a count only). Not wanted: never drawn.
  Progress(std::string label, int64_t total, bool wanted = true);
  ~Progress();
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  bool shown() const { return shown_; }
  // Redraws with done entries, at most ten times a second.
  void Update(int64_t done);

 private:
  void Draw(int64_t done);

  std::string label_;
  int64_t total_;
  bool shown_;
  int64_t last_done_ = 0;
  std::chrono::steady_clock::time_point last_draw_;
};

// Runs task. When standard error is a terminal, task runs on a second
// thread while this one draws the count that poll reports until it ends.
// task and poll must each create their own components: a component is used
// by one thread at a time.
void RunWithProgress(const std::string& label, int64_t total, const std::function<void()>& task,
                     const std::function<int64_t()>& poll);

}  // namespace orvak::cli

#endif  // ORVAK_TOOLS_ORVAK_PROGRESS_H_
