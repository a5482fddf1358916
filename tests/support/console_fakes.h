#pragma once
// Test versions of the console's ports: scripted keys, captured standard output, a display
// that keeps what it was asked to draw, and a speaker that records its tones.

#include <chrono>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "platform/console_ports.h"

namespace sndconv::test_support {

class ScriptedKeys : public platform::KeyInput {
 public:
  // A key of one byte, or the two-byte form of a named key (0, scan code).
  void key(std::string bytes) { push({platform::InputEventKind::Key, std::move(bytes)}); }
  void text(const std::string& chars) {
    for (const char c : chars) key(std::string(1, c));
  }
  void scan(int code) { key(std::string{'\0', static_cast<char>(code)}); }
  void brk() { push({platform::InputEventKind::Break, {}}); }
  void terminate(int signal_number) {
    push({platform::InputEventKind::Terminate, {}, signal_number});
  }
  void resize() { push({platform::InputEventKind::Resize, {}}); }
  // The next scripted event is typed later: until it is taken, no key counts as waiting
  // (and discard_waiting stops before it).
  void gap() { gap_before_next_ = true; }

  platform::InputEvent next_event() override {
    if (events_.empty()) return {platform::InputEventKind::EndOfInput, {}};
    platform::InputEvent event = events_.front().event;
    events_.pop_front();
    return event;
  }
  bool key_waiting() override {
    return !events_.empty() && !events_.front().after_gap &&
           events_.front().event.kind == platform::InputEventKind::Key;
  }
  void discard_waiting() override {
    while (key_waiting()) events_.pop_front();
  }
  std::size_t left() const { return events_.size(); }

 private:
  struct Scripted {
    platform::InputEvent event;
    bool after_gap;
  };
  void push(platform::InputEvent event) {
    events_.push_back({std::move(event), gap_before_next_});
    gap_before_next_ = false;
  }

  std::deque<Scripted> events_;
  bool gap_before_next_ = false;
};

class CapturedOutput : public platform::OutputStream {
 public:
  void write(std::string_view bytes) override { bytes_.append(bytes); }
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

// Counts what it is asked to draw; the console's grid is what tests look at.
class RecordingDisplay : public platform::Display {
 public:
  void put_cells(int, int, std::string_view cells) override { cells_drawn += cells.size(); }
  void scroll_up(int) override { ++scrolls; }
  void clear_all() override { ++clears; }
  void move_cursor(int row, int column) override { cursor = {row, column}; }
  void show_cursor(bool visible) override { cursor_visible = visible; }
  void set_cursor_shape(platform::CursorShape s) override {
    shape = s;
    shapes.push_back(s);
  }
  void bell() override { ++bells; }
  void flush() override { ++flushes; }

  std::size_t cells_drawn = 0;
  int scrolls = 0;
  int clears = 0;
  int bells = 0;
  int flushes = 0;
  std::pair<int, int> cursor{1, 1};
  bool cursor_visible = true;
  platform::CursorShape shape = platform::CursorShape::Underline;
  std::vector<platform::CursorShape> shapes;  // every shape set, in order
};

class RecordingSpeaker : public platform::Speaker {
 public:
  void start(int divisor, std::chrono::microseconds length) override {
    tones.emplace_back(divisor, length);
  }
  void stop() override { ++stops; }

  std::vector<std::pair<int, std::chrono::microseconds>> tones;
  int stops = 0;
};

// The console's ports, made of the pieces above.
struct FakeHost {
  ScriptedKeys keys;
  CapturedOutput out;
  CapturedOutput diagnostics;  // standard error
  RecordingDisplay display;
  RecordingSpeaker speaker;

  platform::ConsolePorts host(int width = 80, int height = 25, bool out_redirected = false,
                             bool in_redirected = false) {
    platform::ConsolePorts h;
    h.width = width;
    h.height = height;
    h.out_redirected = out_redirected;
    h.in_redirected = in_redirected;
    h.display = &display;
    h.keys = &keys;
    h.out = &out;
    h.diagnostics = &diagnostics;
    h.speaker = &speaker;
    return h;
  }
};

// The text of a grid row with trailing blanks removed.
template <typename Grid>
std::string row_text(const Grid& grid, int row) {
  std::string text = grid.row_bytes(row);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

}  // namespace sndconv::test_support
