#pragma once
// What the console needs of its host: a screen to draw its grid on, keys, standard output
// and a tone. Plain C++: the terminal implementation lives in the platform's .cpp files, and
// the tests drive the console through their own versions of these interfaces.

#include <chrono>
#include <string>
#include <string_view>

namespace sndconv::platform {

enum class CursorShape { Underline, Block };

// A screen showing the console's grid. Rows and columns count from 1. Calls are collected
// and reach the terminal only at flush(), in one write.
class Display {
 public:
  virtual ~Display() = default;
  // Shows `cells` (code page 437 codes, 0 and 32 both blank) in consecutive cells of one row,
  // starting at `column`; the caller never passes the row's end.
  virtual void put_cells(int row, int column, std::string_view cells) = 0;
  // Moves rows 1..last_row up by one row and blanks last_row; the rows below stay.
  virtual void scroll_up(int last_row) = 0;
  // Blanks every row.
  virtual void clear_all() = 0;
  virtual void move_cursor(int row, int column) = 0;
  virtual void show_cursor(bool visible) = 0;
  virtual void set_cursor_shape(CursorShape shape) = 0;
  // Rings the terminal's bell.
  virtual void bell() = 0;
  virtual void flush() = 0;
};

enum class InputEventKind {
  Key,         // `key` holds one byte, or two: 0 and a scan code
  Break,       // Ctrl-Break (SIGINT on this host)
  EndOfInput,  // a redirected standard input has ended
  Resize,      // the terminal changed its size: the screen should be drawn again
  Terminate,   // a termination signal (SIGTERM, SIGHUP, SIGQUIT): the program must end
};

struct InputEvent {
  InputEventKind kind = InputEventKind::Key;
  std::string key;
  int signal_number = 0;  // of Terminate
};

// Keys from the keyboard, or bytes from a redirected standard input.
class KeyInput {
 public:
  virtual ~KeyInput() = default;
  // Blocks (without using the CPU) until something happens. Once a termination signal has
  // arrived, every call gives Terminate.
  virtual InputEvent next_event() = 0;
  // A key can be taken at once, without waiting.
  virtual bool key_waiting() = 0;
  // Drops every key already typed.
  virtual void discard_waiting() = 0;
};

// Standard output as a byte stream. Write failures are ignored: the bytes are lost.
class OutputStream {
 public:
  virtual ~OutputStream() = default;
  virtual void write(std::string_view bytes) = 0;
};

// The tone generator: a square wave of 1193180 / timer_divisor Hz. start() returns at once;
// the tone stops by itself after `length`, or at stop().
class Speaker {
 public:
  virtual ~Speaker() = default;
  virtual void start(int timer_divisor, std::chrono::microseconds length) = 0;
  virtual void stop() = 0;
};

// The ports the console is given at start: its size, the redirections and the interfaces
// above. Missing pieces are null: no display means the screen exists only in memory.
struct ConsolePorts {
  int width = 80;
  int height = 25;
  bool out_redirected = false;
  bool in_redirected = false;
  Display* display = nullptr;
  KeyInput* keys = nullptr;
  OutputStream* out = nullptr;
  OutputStream* diagnostics = nullptr;  // standard error
  Speaker* speaker = nullptr;
};

}  // namespace sndconv::platform
