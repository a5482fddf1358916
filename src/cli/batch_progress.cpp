#include "cli/batch_progress.h"

#include <algorithm>

#include "cli/progress.h"
#include "cli/standard_text.h"

namespace sndconv::cli {

BatchProgress::BatchProgress(bool wanted, bool verbose, std::size_t files)
    : enabled_(progress_lines_wanted(wanted)),
      verbose_(verbose),
      files_(files),
      shares_(std::make_unique<std::atomic<double>[]>(files)) {
  for (std::size_t i = 0; i < files; ++i) shares_[i].store(0);
}

BatchProgress::~BatchProgress() { put_message(line_.taken_back(terminal_columns())); }

void BatchProgress::FileShare::update(double fraction) {
  batch_.shares_[index_].store(std::clamp(fraction, 0.0, 1.0), std::memory_order_relaxed);
}

void BatchProgress::FileShare::ended() {
  batch_.shares_[index_].store(1, std::memory_order_relaxed);
  batch_.ended_.fetch_add(1);
}

void BatchProgress::put_above(const std::string& text) {
  const bool shown = line_.shown();
  put_message(line_.taken_back(terminal_columns()) + text);
  // Drawn again at once below the new line, so that it never leaves the view for long.
  if (shown) draw();
}

void BatchProgress::print_file_line(const std::string& line) {
  if (enabled_) {
    put_above(line + "\n");
  } else if (verbose_) {
    put_message(line + "\n");
  }
}

void BatchProgress::print_message(const std::string& line) {
  if (enabled_) {
    put_above(line);
  } else {
    put_message(line);
  }
}

void BatchProgress::redraw() {
  if (enabled_ && line_.due()) draw();
}

void BatchProgress::draw() {
  double done = 0;
  for (std::size_t i = 0; i < files_; ++i) done += shares_[i].load(std::memory_order_relaxed);
  const double share = files_ > 0 ? done / static_cast<double>(files_) : 1;
  const std::string text = std::to_string(ended_.load()) + "/" + std::to_string(files_) +
                           " files, " + std::to_string(static_cast<int>(share * 100)) + "%";
  // One column is left free: a line that fills the last one wraps on some terminals, and a
  // wrapped line could not be taken back by one carriage return.
  const int terminal = terminal_columns();
  const std::string line = fitted_to(text, terminal - 1);
  put_message(line_.before_drawing(terminal) + line);
  line_.drawn(columns_of(line), terminal);
}

}  // namespace sndconv::cli
