#pragma once
// The fuzz targets, one function each: libFuzzer calls them with its inputs, and the unit tests
// replay the seed and regression inputs through them. Each runs the program's code on `data`,
// takes the program's own ways of ending (its failures, ProgramEnd) as outcomes, and throws
// CheckFailed when a property of the outcome does not hold.

#include <string_view>

namespace sndconv::fuzz {

// Lines typed through read_answer_line from the bytes of a redirected standard input or of a
// terminal's keyboard (the first byte picks which, the screen's size and whether standard
// output is redirected).
void run_line_editor(std::string_view data);
// Text answers: the conversion of each line of the keys, and ask_text fed with them (the first
// byte picks the console as for the line editor).
void run_text_answer(std::string_view data);
// Number answers: the conversion of each line of the keys, and ask_number fed with them; each
// answer printed and read back.
void run_number_answer(std::string_view data);
// resolve_file_name on a typed name (the first byte picks the working directory).
void run_file_name(std::string_view data);
// A whole run of the program with `data` as the input file, in a fresh temp directory.
void run_conversion(std::string_view data);
// The command line's real conversion and --info with `data` as the input file (in the fuzzer,
// FFmpeg knows no format; in the unit tests' replay, FFmpeg's decoder is there).
void run_command_line(std::string_view data);
// The reader's opening and reading of `data` where FFmpeg is its first decoder.
void run_command_line_ffmpeg(std::string_view data);

}  // namespace sndconv::fuzz
