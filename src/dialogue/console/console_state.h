#pragma once

#include <cstdint>

namespace sndconv {

// The console's cursor and the facts about the standard handles, one for the whole run.
struct ConsoleState {
  int row = 1;               // cursor row, 1..H-1
  int column = 1;            // cursor column, 1..W+1; W+1: the line is full and moves on first
  int stream_column = 1;     // column counter of a redirected standard output
  bool out_redirected = false;  // standard output is not the terminal
  bool in_redirected = false;   // standard input is not the terminal

  // Both handles are the terminal: a person types and reads there.
  bool at_terminal() const { return !in_redirected && !out_redirected; }
  // What the program prints goes to the screen, not to a redirected standard output.
  bool output_on_screen() const { return !out_redirected; }
  // Keys come from the terminal's keyboard, not from a redirected standard input.
  bool keys_from_terminal() const { return !in_redirected; }
  // An answer line is drawn on the screen: one of the handles at least is the terminal.
  bool answers_shown() const { return !(in_redirected && out_redirected); }
  // The typing is seen on the screen while what is printed goes to standard output.
  bool typing_shown_apart() const { return out_redirected && !in_redirected; }
};

}  // namespace sndconv
