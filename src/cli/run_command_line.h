#pragma once
// The program run with arguments: no dialogue, each file converted, inspected or exported,
// messages on standard error in the usual form.

#include <string>
#include <vector>

namespace sndconv::cli {

// Gives the exit status: 0 when every file was done, 1 when any failed, 2 for a usage error,
// 128 + N after signal N.
int run_command_line(const std::vector<std::string>& arguments);

}  // namespace sndconv::cli
