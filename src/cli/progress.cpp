#include "cli/progress.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/shown_numbers.h"
#include "platform/output_files.h"
#include "platform/utf8.h"

namespace sndconv::cli {

namespace {

constexpr int kBarWidth = 30;
constexpr int kNarrowestBar = 10;
constexpr std::string_view kEllipsis = "\u2026";

bool dumb_terminal() {
  const char* term = std::getenv("TERM");
  return term == nullptr || std::string_view(term) == "dumb" || *term == '\0';
}

// Where each character of `text` begins.
std::vector<std::size_t> character_starts(const std::string& text) {
  std::vector<std::size_t> starts;
  std::string_view rest = text;
  while (!rest.empty()) {
    starts.push_back(text.size() - rest.size());
    rest.remove_prefix(std::max<std::size_t>(platform::decode_utf8(rest).length, 1));
  }
  return starts;
}

}  // namespace

bool progress_lines_wanted(bool wanted) {
  return wanted && platform::standard_error_is_terminal() && !dumb_terminal();
}

std::string fitted_to(const std::string& text, int columns) {
  const std::vector<std::size_t> starts = character_starts(text);
  if (columns <= 0) return {};
  const auto count = static_cast<int>(starts.size());
  if (count <= columns) return text;
  if (columns == 1) return std::string(kEllipsis);
  const int kept = columns - 1;
  const int head = (kept + 1) / 2;
  const int tail = kept - head;
  const std::size_t head_end = starts[static_cast<std::size_t>(head)];
  const std::size_t tail_start = starts[static_cast<std::size_t>(count - tail)];
  return text.substr(0, head_end) + std::string(kEllipsis) + text.substr(tail_start);
}

Progress::Progress(bool wanted, std::string label)
    : enabled_(progress_lines_wanted(wanted)), label_(std::move(label)) {}

Progress::~Progress() { take_away(); }

void Progress::take_away() { put_on_terminal(bar_.taken_back(terminal_columns())); }

void Progress::update(double fraction) {
  if (!enabled_ || !bar_.due()) return;
  fraction = std::clamp(fraction, 0.0, 1.0);
  // One column is left free: a line that fills the last one wraps on some terminals, and a
  // wrapped bar could not be taken back by one carriage return.
  const int terminal = terminal_columns();
  const int columns = terminal - 1;
  const std::string percent = " " + std::to_string(static_cast<int>(fraction * 100)) + "%";
  const int bar_width = std::clamp(columns / 3, std::min(kNarrowestBar, columns), kBarWidth);
  const int filled = static_cast<int>(fraction * bar_width);
  const std::string bar = " [" + std::string(static_cast<std::size_t>(filled), '#') +
                          std::string(static_cast<std::size_t>(bar_width - filled), '.') + "]";
  const int label_columns = columns - static_cast<int>(bar.size() + percent.size());
  std::string line = label_columns > 0 ? fitted_to(label_, label_columns) + bar + percent
                                       : fitted_to(bar.substr(1) + percent, columns);
  put_on_terminal(bar_.before_drawing(terminal) + line);
  bar_.drawn(columns_of(line), terminal);
}

std::string summary_of(const JobResult& result) {
  const double seconds =
      result.rate > 0 ? static_cast<double>(result.sample_bytes) / result.rate : 0;
  return std::to_string(result.rate) + " Hz, " + seconds_text(seconds) + " s, " +
         with_thousands(result.sample_bytes) + " bytes";
}

void Progress::finish(const std::string& label, const std::string& summary) {
  if (!enabled_) return;
  put_on_terminal(bar_.taken_back(terminal_columns()) + label + ": " + summary + "\n");
}

}  // namespace sndconv::cli
