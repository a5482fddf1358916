#pragma once
// One conversion, as both front ends describe it: the dialogue from its three answers, the
// command line from a file argument and its options.

#include <cstdint>
#include <optional>
#include <string>

namespace sndconv {

struct Job {
  std::string input;        // the input's name, as given
  std::string output;       // the output's name (the .snd file, or the WAV of an export)
  std::string header_name;  // the name stored in the .snd header: PC character set bytes
  std::optional<int> rate;  // the output's rate; nothing: chosen from the input
};

// What a finished job made.
struct JobResult {
  int rate = 0;
  std::uint64_t sample_bytes = 0;
  std::uint64_t clipped = 0;  // samples beyond full scale, clamped
};

}  // namespace sndconv
