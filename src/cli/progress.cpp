/*
 * Draws a file's progress bar on standard error and replaces it with the finished line. update()
 * fits a line to the terminal's present width and tells bar_ what was drawn, which take_away() and
 * finish() rely on to remove it. The text functions keep no state, so they work for any width
 * given.
 */
#include "cli/progress.h"

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/shown_numbers.h"
#include "cli/standard_text.h"
#include "platform/standard_streams.h"
#include "platform/text_columns.h"

namespace sndconv::cli {

namespace {

constexpr int kBarWidth = 30;
constexpr int kNarrowestBar = 10;
constexpr std::string_view kEllipsis = "\u2026";

}  // namespace

bool progress_lines_wanted(bool wanted) {
  return wanted && platform::standard_error_is_terminal() && !platform::terminal_is_dumb();
}

// An 11-column "voice01.wav" cut to 8 keeps 7 beside the ellipsis, 4 at the head and 3 at the
// tail: "voic…wav".
std::string fitted_to(const std::string& text, int columns) {
  if (columns <= 0) return {};
  const std::vector<platform::TextPiece> pieces = platform::text_pieces(text);
  int total = 0;
  for (const platform::TextPiece& piece : pieces) total += piece.columns;
  if (total <= columns) return text;
  // The head takes half of what is left beside the ellipsis, the tail the rest; a wide
  // character that does not fit is given up whole, leaving its column blank.
  const int kept = columns - 1;
  int head_room = (kept + 1) / 2;
  std::size_t head_end = 0;
  std::size_t head_pieces = 0;
  while (head_pieces < pieces.size() && pieces[head_pieces].columns <= head_room) {
    head_room -= pieces[head_pieces].columns;
    head_end += pieces[head_pieces].length;
    ++head_pieces;
  }
  // Columns the head could not fill go to the tail.
  int tail_room = kept / 2 + head_room;
  std::size_t tail_start = text.size();
  // Stopping at head_pieces keeps the tail from repeating a piece the head already took.
  for (std::size_t i = pieces.size(); i > head_pieces && pieces[i - 1].columns <= tail_room; --i) {
    tail_room -= pieces[i - 1].columns;
    tail_start -= pieces[i - 1].length;
  }
  return text.substr(0, head_end) + std::string(kEllipsis) + text.substr(tail_start);
}

std::string progress_line(const std::string& label, double fraction, int terminal_columns) {
  // A fraction above 1 would make the count of dots negative, and huge once cast to size_t.
  fraction = std::clamp(fraction, 0.0, 1.0);
  // One column is left free: a line that fills the last one wraps on some terminals, and a
  // wrapped bar could not be taken back by one carriage return.
  const int columns = terminal_columns - 1;
  // Cut, not rounded, so 0.999 shows 99% and 100% waits for the end.
  const std::string percent = " " + std::to_string(static_cast<int>(fraction * 100)) + "%";
  // A third of the line, from 10 to 30: 79 columns give 26, 19 give 10. Below 10 columns the lower
  // bound shrinks to the line itself, and to 0 rather than a negative width.
  const int bar_width =
      std::clamp(columns / 3, std::min(kNarrowestBar, std::max(columns, 0)), kBarWidth);
  const int filled = static_cast<int>(fraction * bar_width);
  const std::string bar = " [" + std::string(static_cast<std::size_t>(filled), '#') +
                          std::string(static_cast<std::size_t>(bar_width - filled), '.') + "]";
  // The bar and percentage are ASCII, so bytes equal columns: at 79 columns and 50%, 79 - 29 - 4
  // leaves 46.
  const int label_columns = columns - static_cast<int>(bar.size() + percent.size());
  return label_columns > 0 ? fitted_to(label, label_columns) + bar + percent
                           : fitted_to(bar.substr(1) + percent, columns);
}

Progress::Progress(bool wanted, bool verbose, std::string label)
    : enabled_(progress_lines_wanted(wanted)), verbose_(verbose), label_(std::move(label)) {}

Progress::~Progress() { take_away(); }

void Progress::take_away() { put_message(bar_.taken_back(terminal_columns())); }

void Progress::update(double fraction) {
  if (!enabled_ || !bar_.due()) return;
  // Read once, so that fitting, drawing and the record in bar_ agree even if the terminal is
  // resized meanwhile.
  const int terminal = terminal_columns();
  const std::string line = progress_line(label_, fraction, terminal);
  put_message(bar_.before_drawing(terminal) + line);
  bar_.drawn(columns_of(line), terminal);
}

std::string summary_of(const JobResult& result) {
  // One byte is one sample, so 44,000 bytes at 22,000 Hz last 2 s; a rate of 0 gives 0 instead of
  // a division by zero.
  const double seconds =
      result.rate > 0 ? static_cast<double>(result.sample_bytes) / result.rate : 0;
  return std::to_string(result.rate) + " Hz, " + seconds_text(seconds) + " s, " +
         with_thousands(result.sample_bytes) + " bytes";
}

void Progress::finish(const std::string& label, const std::string& summary) {
  // With -v the line is written even where no bar can be shown.
  if (!enabled_ && !verbose_) return;
  put_message(bar_.taken_back(terminal_columns()) + label + ": " + summary + "\n");
}

}  // namespace sndconv::cli
