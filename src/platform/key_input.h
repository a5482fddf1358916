#pragma once
// Where keys come from: the keyboard of a terminal in raw mode, or a redirected standard
// input read byte by byte. Both wait in poll() and wake for the signals the program acts on.

#include <string>

#include "platform/console_ports.h"

namespace sndconv::platform {

// A terminal's keyboard on `fd`, already in raw mode with VMIN and VTIME 0. Escape
// sequences become keys through the key decoder; SIGINT is the Break event and SIGWINCH the
// Resize event.
class TerminalKeys final : public KeyInput {
 public:
  explicit TerminalKeys(int fd);

  InputEvent next_event() override;
  bool key_waiting() override;
  void discard_waiting() override;

 private:
  // Takes a key from the bytes read so far; dropped sequences are skipped.
  bool take_key(bool more_may_follow, std::string& key);
  // Reads what the terminal has; false when it has ended (hung up, closed).
  bool read_available();

  int fd_;
  std::string bytes_;  // read, not yet decoded
  bool ended_ = false;
};

// A standard input that is not a terminal, on `fd`. Each byte is the key of its own code, and
// no byte is read before it is asked for: the program's later readers find the rest. A line
// feed that does not follow a carriage return comes as a carriage return and then the line
// feed, so that files with bare line feeds end their lines as CR LF files do.
class RedirectedKeys final : public KeyInput {
 public:
  explicit RedirectedKeys(int fd);

  InputEvent next_event() override;
  bool key_waiting() override;
  void discard_waiting() override;

 private:
  int fd_;
  bool after_carriage_return_ = false;
  bool line_feed_due_ = false;  // the line feed after a carriage return put before it
  bool ended_ = false;
};

}  // namespace sndconv::platform
