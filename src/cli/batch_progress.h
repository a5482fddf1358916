#pragma once
// The terminal's view of a batch whose files are done at once: each file's line, printed in
// the files' order, and under them one line that tells how far the whole batch has come
// ("12/64 files, 37%"), fitted to the terminal's width and redrawn in place. As for a single
// file's bar: nothing of the kind when not wanted (-q), when standard error is not a terminal,
// or on a dumb terminal; the messages are printed all the same, and with -v the files' lines.

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>

#include "cli/drawn_line.h"
#include "convert/progress_listener.h"

namespace sndconv::cli {

class BatchProgress {
 public:
  BatchProgress(bool wanted, bool verbose, std::size_t files);
  // The batch line is taken away, so that what follows starts in column 1.
  ~BatchProgress();
  BatchProgress(const BatchProgress&) = delete;
  BatchProgress& operator=(const BatchProgress&) = delete;

  // The share of file `index` done, told from its worker thread.
  class FileShare final : public ProgressListener {
   public:
    FileShare(BatchProgress& batch, std::size_t index) : batch_(batch), index_(index) {}
    void update(double fraction) override;
    // The file's work has ended, however it went.
    void ended();

   private:
    BatchProgress& batch_;
    std::size_t index_;
  };

  // A file's own line ("label: summary"), shown where progress lines are, or with -v.
  void print_file_line(const std::string& line);
  // A message line, always shown.
  void print_message(const std::string& line);
  // Draws the batch line again when it is time to (on the calling thread only).
  void redraw();

 private:
  void put_above(const std::string& text);
  void draw();

  bool enabled_;
  bool verbose_;
  std::size_t files_;
  std::unique_ptr<std::atomic<double>[]> shares_;  // each file's share done, 0 to 1
  std::atomic<std::size_t> ended_{0};
  DrawnLine line_;
};

}  // namespace sndconv::cli
