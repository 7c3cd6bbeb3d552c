/*
 * Rewrites one line on standard error as a count or a bar, and can run a task on a worker thread
 * while the calling thread polls and draws. Update stores each count but skips draws that come too
 * soon, so the destructor draws the last one and ends the line.
 */
#include "progress.h"

#include <stdio.h>

#include <atomic>
#include <exception>
#include <thread>

#include "os/process.h"

namespace orvak::cli {

namespace {

constexpr int kBarWidth = 30;
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);

}  // namespace

Progress::Progress(std::string label, int64_t total, bool wanted)
    : label_(std::move(label)),
      total_(total),
      shown_(wanted && platform::IsTerminal(platform::StandardStream::kError)) {
  if (shown_) Draw(0);
}

Progress::~Progress() {
  if (!shown_) return;
  Draw(last_done_);
  fputc('\n', stderr);
}

void Progress::Update(int64_t done) {
  last_done_ = done;
  if (!shown_) return;
  const auto now = std::chrono::steady_clock::now();
  if (now - last_draw_ < kRedrawInterval) return;
  Draw(done);
}

void Progress::Draw(int64_t done) {
  last_draw_ = std::chrono::steady_clock::now();
  if (total_ <= 0) {
    fprintf(stderr, "\r%s: %lld entries", label_.c_str(), static_cast<long long>(done));
  } else {
    const int64_t shown = done < total_ ? done : total_;
    // 50 of 200 entries give 50 * 30 / 200 = 7 marks and 23 dots. Capping shown at total_ keeps
    // the dot count from going negative.
    const int filled = static_cast<int>(shown * kBarWidth / total_);
    fprintf(stderr, "\r%s [%s%s] %lld/%lld entries", label_.c_str(),
            std::string(filled, '#').c_str(), std::string(kBarWidth - filled, '.').c_str(),
            static_cast<long long>(shown), static_cast<long long>(total_));
  }
  fflush(stderr);
}

void RunWithProgress(const std::string& label, int64_t total, const std::function<void()>& task,
                     const std::function<int64_t()>& poll) {
  if (!platform::IsTerminal(platform::StandardStream::kError)) {
    task();
    return;
  }
  Progress progress(label, total);
  std::atomic<bool> done{false};
  std::exception_ptr failure;
  std::thread worker([&] {
    try {
      task();
    } catch (...) {
      // An exception leaving a thread's function would end the process, so it is kept here and
      // rethrown on the calling thread after the join.
      failure = std::current_exception();
    }
    done = true;
  });
  while (!done) {
    progress.Update(poll());
    std::this_thread::sleep_for(kRedrawInterval);
  }
  worker.join();
  progress.Update(poll());
  if (failure) std::rethrow_exception(failure);
}

}  // namespace orvak::cli
