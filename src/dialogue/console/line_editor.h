#pragma once
// Reading the line that answers a question: typed and edited where the prompt ended.

#include <optional>
#include <string>

#include "dialogue/console/console_keys.h"
#include "dialogue/console/screen.h"
#include "dialogue/console/standard_output.h"

namespace sndconv {

class Console;

// What the line editor works with: the keys, the screen it draws the line on (its grid and
// cursor), and standard output, which is given the finished line when it is redirected.
struct LineEditorPorts {
  ConsoleKeys& keys;
  Screen& screen;
  StandardOutput& output;
};

// The typed line when Enter is pressed; nothing at a Break (Ctrl-C, Ctrl-Break, the byte 3
// from a redirected standard input, or a Break held from the key wait before), once the line
// is drawn whole, the cursor is after it in its usual shape and the keys typed ahead are
// dropped. A redirected standard input that ends before the line does fails with ErrorCode 62.
std::optional<std::string> edit_answer_line(const LineEditorPorts& ports);

// The line as edit_answer_line reads it; a Break ends the program with ProgramEnd{130}
// after "*Break*" (and, at a terminal, the wait to return to the system), the screen's cursor
// left in column 1.
std::string read_answer_line(Console& console);

}  // namespace sndconv
