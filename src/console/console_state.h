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
};

}  // namespace sndconv
