#include "dialogue/console/line_editor.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "dialogue/console/answer_line.h"
#include "dialogue/console/console.h"
#include "dialogue/console/os_console.h"
#include "dialogue/console/return_to_system.h"
#include "dialogue/device_failure/device_failure.h"
#include "failure/program_end.h"

namespace sndconv {

namespace {

using platform::CursorShape;
using platform::InputEventKind;

// Where the line's characters stand on the screen. The line begins where the prompt ended
// and runs on over as many rows as it needs; when the text area scrolls under it, its start
// moves up with the rest.
class LineView {
 public:
  LineView(Screen& screen, bool shown)
      : screen_(screen),
        shown_(shown),
        start_row_(screen.state().row),
        start_column_(screen.state().column) {}

  // Draws the cells from index `from` on: the text, then blanks over the cells that a longer
  // line had covered.
  void redraw(const std::string& text, std::size_t from) {
    if (!shown_) return;
    const std::size_t end = std::max(text.size(), drawn_);
    std::string run;
    for (std::size_t index = from; index < end;) {
      const auto [row, column] = reveal(index);
      const auto room = static_cast<std::size_t>(screen_.width() - column + 1);
      const std::size_t count = std::min(room, end - index);
      run.clear();
      for (std::size_t i = index; i < index + count; ++i) {
        run.push_back(i < text.size() ? text[i] : ' ');
      }
      if (row >= 1) screen_.set_cells(row, column, run);
      index += count;
    }
    drawn_ = text.size();
  }

  // The console's cursor to the place of index `index` (the row after a full row when the
  // index is the first of a row).
  void place_cursor(const std::string& text, std::size_t index) {
    if (!shown_) return;
    // An empty line stays where the prompt ended, a full row's end included, as the console's
    // own cursor does: the line end after an empty answer then leaves no empty row.
    if (text.empty() && start_row_ >= 1) {
      screen_.move_cursor(start_row_, start_column_);
      return;
    }
    bring_into_view(text, index);
    const auto [row, column] = reveal(index);
    screen_.move_cursor(std::max(row, 1), column);
  }

 private:
  // A line whose start has scrolled off the top and that has become shorter (Esc, Ctrl-E,
  // Backspace) moves down again, as far as its end allows, so that its cursor is seen: what
  // is drawn of it is blanked and it is drawn again lower.
  void bring_into_view(const std::string& text, std::size_t index) {
    const int cursor_row = row_of(index);
    if (cursor_row >= 1) return;
    const int down = std::min(1 - cursor_row, screen_.text_rows() - row_of(text.size()));
    if (down <= 0) return;
    redraw(std::string(), 0);
    start_row_ += down;
    redraw(text, 0);
  }

  int row_of(std::size_t index) const {
    const long offset = start_column_ - 1 + static_cast<long>(index);
    return start_row_ + static_cast<int>(offset / screen_.width());
  }

  // Row and column of index `index`; the text area scrolls first when that row is below it.
  std::pair<int, int> reveal(std::size_t index) {
    for (;;) {
      const long offset = start_column_ - 1 + static_cast<long>(index);
      const int row = start_row_ + static_cast<int>(offset / screen_.width());
      const int column = static_cast<int>(offset % screen_.width()) + 1;
      if (row <= screen_.text_rows()) return {row, column};
      screen_.scroll_text_area();
      --start_row_;
    }
  }

  Screen& screen_;
  bool shown_;        // false when neither standard handle is the terminal: nothing is shown
  int start_row_;     // row of the line's first character; can go above row 1 by scrolling
  int start_column_;  // column where the prompt ended; W+1 puts the line on the next row
  std::size_t drawn_ = 0;  // how many cells show the line's characters now
};

class LineEditor {
 public:
  explicit LineEditor(const LineEditorPorts& ports)
      : keys_(ports.keys),
        screen_(ports.screen),
        output_(ports.output),
        state_(ports.screen.state()),
        shown_(state_.answers_shown()),
        view_(ports.screen, shown_) {}

  LineEditor(const LineEditor&) = delete;
  LineEditor& operator=(const LineEditor&) = delete;

  // Leaves the cursor as the rest of the program expects it, on every way out.
  ~LineEditor() { restore_cursor(); }

  // The finished line, or nothing at a Break.
  std::optional<std::string> run() {
    view_.place_cursor(line_.text, 0);
    if (shown_) {
      screen_.set_cursor_shape(CursorShape::Underline);
      screen_.show_cursor(true);
    }
    if (keys_.take_held_break()) return stop_at_break();
    for (;;) {
      const platform::InputEvent event = keys_.next_event();
      switch (event.kind) {
        case InputEventKind::Resize:     // the screen has been drawn again
        case InputEventKind::Terminate:  // the keys have ended the program on it
          continue;
        case InputEventKind::EndOfInput:
          raise_failure(ErrorCode::InputPastEndOfFile);
        case InputEventKind::Break:
          return stop_at_break();
        case InputEventKind::Key:
          break;
      }
      if (shown_) screen_.show_cursor(false);
      switch (handle_key(key_meaning(event.key))) {
        case Step::Finished:
          return finish();
        case Step::Broken:
          return stop_at_break();
        case Step::Going:
          break;
      }
      if (!line_.held.empty()) continue;  // more keys come before anything is drawn
      view_.place_cursor(line_.text, line_.cursor);
      show_shape();
      if (shown_) screen_.show_cursor(true);
    }
  }

 private:
  enum class Step { Going, Finished, Broken };

  Step handle_key(const KeyMeaning& meaning) {
    if (meaning.action == KeyAction::Character) {
      hold_character(line_, meaning.character);
      if (group_due()) show(place_group(line_));
      return Step::Going;
    }
    show(place_group(line_));
    switch (meaning.action) {
      case KeyAction::Finish:
        return Step::Finished;
      case KeyAction::Break:
        return Step::Broken;
      case KeyAction::FunctionKeyLine:
        screen_.set_function_key_line(!screen_.function_key_line());
        return Step::Going;
      default:
        show(apply_action(line_, meaning.action));
        return Step::Going;
    }
  }

  // Typed characters wait while more keys are already there, up to a full group; a
  // redirected standard input is always "waiting", so only a full group or another key count.
  bool group_due() {
    if (line_.held.size() >= AnswerLine::kMaxHeld) return true;
    return state_.keys_from_terminal() && !keys_.key_waiting();
  }

  void show(const EditResult& result) {
    if (result.first_changed != EditResult::kNothing) {
      view_.redraw(line_.text, result.first_changed);
    }
    if (result.beep) os_console_write(screen_, output_, "\a");
  }

  std::string finish() {
    view_.place_cursor(line_.text, line_.text.size());
    if (!state_.output_on_screen()) output_.write(line_.text);
    return std::move(line_.text);
  }

  std::nullopt_t stop_at_break() {
    show(place_group(line_));
    view_.place_cursor(line_.text, line_.text.size());
    keys_.discard_waiting();
    restore_cursor();
    return std::nullopt;
  }

  void show_shape() {
    const CursorShape shape = line_.insert_mode ? CursorShape::Block : CursorShape::Underline;
    if (!shown_ || shape == shape_) return;
    screen_.set_cursor_shape(shape);
    shape_ = shape;
  }

  void restore_cursor() {
    if (!shown_) return;
    if (shape_ != CursorShape::Underline) screen_.set_cursor_shape(CursorShape::Underline);
    shape_ = CursorShape::Underline;
    screen_.show_cursor(true);
  }

  ConsoleKeys& keys_;
  Screen& screen_;
  StandardOutput& output_;
  const ConsoleState& state_;
  bool shown_;
  LineView view_;
  AnswerLine line_;
  CursorShape shape_ = CursorShape::Underline;  // the shape last set on the screen
};

}  // namespace

std::optional<std::string> edit_answer_line(const LineEditorPorts& ports) {
  LineEditor editor(ports);
  return editor.run();
}

std::string read_answer_line(Console& console) {
  std::optional<std::string> line =
      edit_answer_line({console.keys(), console.screen(), console.output()});
  if (line) return std::move(*line);
  console.os_console_write("*Break*");
  if (console.state().at_terminal()) wait_to_return_to_system(console);
  // Without that wait the screen's last row (the typing, or "*Break*" itself) may still be
  // open: the shell's prompt must not continue it.
  console.start_fresh_line();
  throw ProgramEnd{kBreakExitStatus};
}

}  // namespace sndconv
