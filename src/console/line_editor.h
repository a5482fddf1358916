#pragma once
// Reading the line that answers a question: typed and edited where the prompt ended.

#include <string>

namespace sndconv {

class Console;

// Returns the typed line when Enter is pressed. Break (Ctrl-C, Ctrl-Break, the byte 3 from a
// redirected standard input, or a Break held from the key wait before) ends the program with
// ProgramEnd{130} after "*Break*"; a redirected standard input that ends before the line does
// fails with ErrorCode 62.
std::string read_answer_line(Console& console);

}  // namespace sndconv
