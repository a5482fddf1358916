#pragma once
// What the fuzz targets run the console on: keys made of the fuzz bytes as a redirected
// standard input (through the program's own reader of one) or a terminal's keyboard delivers
// them, a display that checks every drawing
// call against the grid's bounds, and a check that fails loudly. The same pieces serve the
// replay of the fuzz inputs in the unit tests.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dialogue/console/console.h"
#include "dialogue/device_failure/device_failure.h"
#include "failure/program_end.h"
#include "platform/console_ports.h"
#include "platform/key_decoder.h"
#include "platform/key_input.h"

namespace sndconv::fuzz {

// A property of the program that a fuzz input broke. Nothing in the targets catches it: under
// libFuzzer it ends the run as a crash, in the unit tests it fails the test.
class CheckFailed : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

inline void check(bool holds, const char* what) {
  if (!holds) throw CheckFailed(what);
}

// Keys made of fuzz bytes. Every key delivered is logged.
class FuzzKeys : public platform::KeyInput {
 public:
  // The bytes have all been taken: from now on the input has ended.
  virtual bool ended() const = 0;
  // The keys delivered since the last call.
  std::string take_log() {
    std::string log;
    log.swap(log_);
    return log;
  }

 protected:
  platform::InputEvent deliver(std::string key) {
    log_ += key;
    return {platform::InputEventKind::Key, std::move(key)};
  }

 private:
  std::string log_;
};

// The bytes of a redirected standard input, read by the program's own reader of one
// (platform::RedirectedKeys) from an in-memory file that holds them: one key a byte, a lone
// line feed as a carriage return and then the line feed, and at the end the end of input,
// again and again.
class RedirectedFuzzKeys final : public FuzzKeys {
 public:
  explicit RedirectedFuzzKeys(std::string_view bytes) : fd_(file_of(bytes)), keys_(fd_) {}
  ~RedirectedFuzzKeys() override { ::close(fd_); }
  RedirectedFuzzKeys(const RedirectedFuzzKeys&) = delete;
  RedirectedFuzzKeys& operator=(const RedirectedFuzzKeys&) = delete;

  platform::InputEvent next_event() override {
    platform::InputEvent event = keys_.next_event();
    if (event.kind == platform::InputEventKind::EndOfInput) {
      ended_ = true;
      return event;
    }
    check(event.kind == platform::InputEventKind::Key, "a redirected input gave no key");
    return deliver(std::move(event.key));
  }
  bool key_waiting() override { return keys_.key_waiting(); }
  void discard_waiting() override { keys_.discard_waiting(); }
  bool ended() const override { return ended_; }

 private:
  static int file_of(std::string_view bytes) {
    const int fd = ::memfd_create("fuzz-keys", MFD_CLOEXEC);
    check(fd >= 0, "no in-memory file for the keys");
    while (!bytes.empty()) {
      const ssize_t put = ::write(fd, bytes.data(), bytes.size());
      check(put > 0, "the keys' in-memory file refuses them");
      bytes.remove_prefix(static_cast<std::size_t>(put));
    }
    check(::lseek(fd, 0, SEEK_SET) == 0, "the keys' in-memory file does not rewind");
    return fd;
  }

  int fd_;
  platform::RedirectedKeys keys_;
  bool ended_ = false;
};

// The bytes a terminal's keyboard sends, all typed at once: escape sequences become the
// program's keys through the key decoder (a sequence cut short by the end as after the wait
// for its rest), every key is already waiting while bytes are left, and the end of the bytes
// is a terminal that has hung up. Ctrl-C is left out: at a terminal its Break waits for a
// key after a pause, which the line editor's fuzzing has no use for.
class KeyboardKeys final : public FuzzKeys {
 public:
  explicit KeyboardKeys(std::string_view bytes) : bytes_(bytes) {}

  platform::InputEvent next_event() override {
    while (!bytes_.empty()) {
      platform::DecodedKey decoded = platform::decode_key(bytes_, true);
      if (decoded.status == platform::DecodeStatus::Incomplete) {
        decoded = platform::decode_key(bytes_, false);
      }
      check(decoded.length > 0 && decoded.length <= bytes_.size(),
            "the key decoder took no bytes or more than there are");
      bytes_.remove_prefix(decoded.length);
      if (decoded.status != platform::DecodeStatus::Key) continue;
      check(decoded.key.size() == 1 || (decoded.key.size() == 2 && decoded.key[0] == '\0'),
            "the key decoder gave a key of another form");
      if (decoded.key == "\x03") continue;
      return deliver(std::move(decoded.key));
    }
    return {platform::InputEventKind::EndOfInput, {}};
  }
  bool key_waiting() override { return !bytes_.empty(); }
  void discard_waiting() override { bytes_ = {}; }
  bool ended() const override { return bytes_.empty(); }

 private:
  std::string_view bytes_;
};

// Checks that the console never draws outside its W x H cells; the grid is the truth, so the
// drawing itself is not kept.
class CheckingDisplay final : public platform::Display {
 public:
  CheckingDisplay(int width, int height) : width_(width), height_(height) {}

  void put_cells(int row, int column, std::string_view cells) override {
    check(row >= 1 && row <= height_, "put_cells: row outside the screen");
    check(column >= 1 && !cells.empty() &&
              column + static_cast<long>(cells.size()) - 1 <= width_,
          "put_cells: cells outside the row");
  }
  void scroll_up(int last_row) override {
    check(last_row >= 1 && last_row < height_, "scroll_up: not the text area");
    ++scrolls_;
  }
  void clear_all() override {}
  void move_cursor(int row, int column) override {
    check(row >= 1 && row <= height_ && column >= 1 && column <= width_,
          "move_cursor: outside the screen");
  }
  void show_cursor(bool) override {}
  void set_cursor_shape(platform::CursorShape) override {}
  void bell() override {}
  void flush() override {}

  // How often the text area has scrolled.
  long scrolls() const { return scrolls_; }

 private:
  int width_;
  int height_;
  long scrolls_ = 0;
};

class CollectedOutput final : public platform::OutputStream {
 public:
  void write(std::string_view bytes) override { bytes_.append(bytes); }
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

// The console's shape, where its keys come from and whether standard output is redirected.
struct FuzzConsoleSetup {
  int width = 80;
  int height = 25;
  bool out_redirected = false;
  bool with_display = true;
  bool keyboard = false;  // keys from a terminal's keyboard, not a redirected standard input
};

// A console whose keys are made of `keys`.
class FuzzConsole {
 public:
  FuzzConsole(const FuzzConsoleSetup& setup, std::string_view keys)
      : redirected_keys_(keys),
        keyboard_keys_(keys),
        display_(setup.width, setup.height),
        keys_(setup.keyboard ? static_cast<FuzzKeys&>(keyboard_keys_) : redirected_keys_),
        console_(host(setup)) {}
  FuzzConsole(const FuzzConsole&) = delete;
  FuzzConsole& operator=(const FuzzConsole&) = delete;

  Console& console() { return console_; }
  FuzzKeys& keys() { return keys_; }
  const CheckingDisplay& display() const { return display_; }
  const std::string& out() const { return out_.bytes(); }

  // The console's cursor is where the console may put it.
  void check_state() const {
    const ConsoleState& state = console_.state();
    check(state.row >= 1 && state.row <= console_.screen().text_rows(), "cursor row outside the text area");
    check(state.column >= 1 && state.column <= console_.screen().width() + 1, "cursor column out of range");
    check(state.stream_column >= 1 && state.stream_column <= 255, "stream column out of range");
  }

 private:
  platform::ConsolePorts host(const FuzzConsoleSetup& setup) {
    platform::ConsolePorts h;
    h.width = setup.width;
    h.height = setup.height;
    h.out_redirected = setup.out_redirected;
    h.in_redirected = !setup.keyboard;
    h.display = setup.with_display ? &display_ : nullptr;
    h.keys = &keys_;
    h.out = &out_;
    return h;
  }

  RedirectedFuzzKeys redirected_keys_;
  KeyboardKeys keyboard_keys_;
  CheckingDisplay display_;
  FuzzKeys& keys_;
  CollectedOutput out_;
  Console console_;
};

// Asks again and again until the keys end the run, in one of the two ways an answer may end
// the program: the input ends inside it (62), or a Break key comes.
template <typename AskOnce>
void answer_until_the_end(FuzzConsole& fuzz, AskOnce ask_once) {
  constexpr char kBreak = 3;
  try {
    for (;;) ask_once();
  } catch (const DeviceFailure& failure) {
    check(failure.code() == ErrorCode::InputPastEndOfFile,
          "an answer failed with another code");
    check(fuzz.keys().ended(), "input past end of file before the input ended");
  } catch (const ProgramEnd& end) {
    check(end.exit_status == 130, "Break ended with a status other than 130");
    const std::string keys = fuzz.keys().take_log();
    check(!keys.empty() && keys.back() == kBreak, "the program ended without a Break key");
  }
  fuzz.check_state();
}

// The first byte of an input picks the console; the rest are the keys. Widths and heights are
// among those a terminal can give the program (1..254 columns, 2..256 rows).
inline FuzzConsoleSetup setup_from_byte(std::uint8_t byte) {
  constexpr int kWidths[] = {80, 40, 1, 2, 7, 8, 9, 254};
  constexpr int kHeights[] = {25, 2, 3, 50};
  FuzzConsoleSetup setup;
  setup.width = kWidths[byte & 7U];
  setup.height = kHeights[(byte >> 3U) & 3U];
  setup.out_redirected = (byte & 0x20U) != 0;
  setup.with_display = (byte & 0x40U) == 0;
  setup.keyboard = (byte & 0x80U) != 0;
  return setup;
}

// The pieces of `keys` between line ends (CR or LF): the lines a script would answer with.
inline std::vector<std::string_view> script_lines(std::string_view keys) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= keys.size(); ++i) {
    if (i == keys.size() || keys[i] == '\r' || keys[i] == '\n') {
      lines.push_back(keys.substr(start, i - start));
      start = i + 1;
    }
  }
  return lines;
}

inline std::string_view as_text(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

}  // namespace sndconv::fuzz
