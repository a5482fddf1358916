#pragma once
// Numbers as the command line shows them to people.

#include <cstdint>
#include <string>
#include <string_view>

namespace sndconv::cli {

// 79640 as "79,640".
std::string with_thousands(std::uint64_t value);

// Seconds with two decimals: "3.62".
std::string seconds_text(double seconds);

// A length of time as a person reads it: "12.50 s", "3 min 20 s", "9 h 12 min".
std::string duration_text(double seconds);

// A count and its noun, `one` for 1 and `many` for the rest: "1 sample", "2,048 samples".
std::string counted(std::uint64_t count, std::string_view one, std::string_view many);

}  // namespace sndconv::cli
