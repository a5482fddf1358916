#pragma once
// The program's questions: a prompt, a typed line, and the answer made of it. A line that is
// no valid answer gets "Redo from start" and the same question again.

#include <string>
#include <string_view>

namespace sndconv {

class Console;

// The prompt is shown exactly as given. Both return only with a valid answer.
std::string ask_text(Console& console, std::string_view prompt);
float ask_number(Console& console, std::string_view prompt);

}  // namespace sndconv
