/*
 * Sends bytes to the output stream and keeps the shared ConsoleState's column, so the choice
 * between write and write_counted decides whether text moves that column.
 */
#include "dialogue/console/standard_output.h"

#include <algorithm>
#include <string>

namespace sndconv {

namespace {

constexpr int kMaxStreamColumn = 255;  // the counter is a byte; it stops there

}  // namespace

StandardOutput::StandardOutput(platform::OutputStream* out,
                               platform::OutputStream* diagnostics, ConsoleState& state)
    : out_(out), diagnostics_(diagnostics), state_(state) {}

void StandardOutput::write(std::string_view bytes) {
  if (out_ != nullptr && !bytes.empty()) out_->write(bytes);
}

void StandardOutput::write_counted(std::string_view text) {
  write(text);
  // Advances even when out_ is null. From column 250, ten characters give min(255, 260) = 255.
  state_.stream_column =
      std::min(kMaxStreamColumn, state_.stream_column + static_cast<int>(text.size()));
}

void StandardOutput::line_end() {
  write("\r\n");
  state_.stream_column = 1;
}

void StandardOutput::diagnostic_line(std::string_view line) {
  if (state_.output_on_screen() || diagnostics_ == nullptr) return;
  std::string text(line);
  // Joined to the text first, so that line and newline go out in one write.
  text += '\n';
  diagnostics_->write(text);
}

}  // namespace sndconv
