#pragma once
// The line a file gets on a terminal: "voice.wav -> voice.snd: 22000 Hz, 3.62 s, 79,640 bytes",
// shown at its end; a file that takes longer than half a second shows a progress bar in that
// line's place meanwhile, fitted to the terminal's width (the label shortened in its middle)
// and drawn again at a new width when the terminal is resized. Nothing at all when not wanted
// (-q), when standard error is not a terminal, or on a dumb terminal; with -v the file's line
// is written to standard error wherever it goes.

#include <string>

#include "cli/drawn_line.h"
#include "convert/job.h"
#include "convert/progress_listener.h"

namespace sndconv::cli {

class Progress final : public ProgressListener {
 public:
  Progress(bool wanted, bool verbose, std::string label);
  // A bar still shown (the file failed or a signal stopped it) is taken away, so that the
  // message or the shell's prompt that follows starts in column 1.
  ~Progress() override;
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;
  // `fraction` of the file done (0 to 1).
  void update(double fraction) override;
  // The bar taken away, if one is shown, for the file's messages that follow.
  void take_away();
  // The line of `label` (the file's, or one of its several outputs'), in place of the bar if
  // it is still shown.
  void finish(const std::string& label, const std::string& summary);

 private:
  bool enabled_;
  bool verbose_;
  std::string label_;
  DrawnLine bar_;
};

// A finished file's summary for its line: "22000 Hz, 3.62 s, 79,640 bytes".
std::string summary_of(const JobResult& result);

// Progress lines go to standard error when `wanted` (no -q), it is a terminal, and the
// terminal is not a dumb one.
bool progress_lines_wanted(bool wanted);

// `text` cut to `columns` columns (each character's width as the terminal gives it), its
// middle given up for "…".
std::string fitted_to(const std::string& text, int columns);

// The bar of a file `fraction` done, "label [#####.....] 50%", fitted to a terminal
// `terminal_columns` wide with its last column left free; at any width, however wide the
// label's characters.
std::string progress_line(const std::string& label, double fraction, int terminal_columns);

}  // namespace sndconv::cli
