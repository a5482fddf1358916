#pragma once
// One input file of the command line and what to make of it.

#include <cstdint>
#include <optional>
#include <string>

namespace sndconv::cli {

struct ConversionJob {
  std::string input;
  std::string output;
  std::string header_name;  // PC character set bytes, at most 10
  std::optional<int> rate;  // nothing: chosen from the input
  bool replace = false;
};

struct ConversionResult {
  int rate = 0;
  std::uint64_t sample_bytes = 0;
  std::uint64_t clipped = 0;
};

}  // namespace sndconv::cli
