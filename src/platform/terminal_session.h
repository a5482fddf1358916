#pragma once
// The program's terminal on Linux: which terminal is the screen, its size, the raw mode
// of the keyboard, and putting the terminal back at the end.

#include <memory>

#include "platform/console_ports.h"

namespace sndconv::platform {

class TerminalSession {
 public:
  // Looks at the standard handles once. The screen is the terminal on standard output, else
  // the terminal on standard input, else there is none (the grid lives in memory only). Its
  // size is taken now, 80 by 25 where it cannot be told. A terminal on standard input is put
  // into raw mode, its settings saved first; a fatal signal puts them back too. A terminal
  // that cannot be put into raw mode is read as a redirected standard input.
  static std::unique_ptr<TerminalSession> open();

  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  const ConsolePorts& ports() const { return ports_; }

  // Puts the terminal back: its saved settings, no scroll region, the cursor visible in the
  // terminal's own shape, the speaker silent. The screen keeps what the program showed, and
  // the cursor stays where it is. Only the first call acts.
  void restore();

 private:
  struct Parts;
  explicit TerminalSession(std::unique_ptr<Parts> parts);

  std::unique_ptr<Parts> parts_;
  ConsolePorts ports_;
};

}  // namespace sndconv::platform
