#pragma once
// The fuzz targets' inputs kept in the source tree: tests/fuzz/corpus/<target>/ (the seeds) and
// tests/fuzz/regressions/<target>/ (the inputs of faults the fuzzers found).

#include <filesystem>
#include <string_view>

namespace sndconv::fuzz {

inline std::filesystem::path inputs_directory(std::string_view kind, std::string_view target) {
  return std::filesystem::path(SNDCONV_FUZZ_INPUTS) / kind / target;
}

}  // namespace sndconv::fuzz
