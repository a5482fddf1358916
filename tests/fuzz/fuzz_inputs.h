#pragma once
// The fuzz targets' inputs kept in the source tree: tests/fuzz/corpus/<target>/ (the seeds) and
// tests/fuzz/regressions/<target>/ (the inputs of faults the fuzzers found).

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace sndconv::fuzz {

inline std::filesystem::path inputs_directory(std::string_view kind, std::string_view target) {
  return std::filesystem::path(SNDCONV_FUZZ_INPUTS) / kind / target;
}

inline std::string read_input(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace sndconv::fuzz
