#pragma once
// What a directory holds, by name: what an output left behind is told by this.

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace sndconv::test_support {

// The names in `dir`, sorted.
inline std::vector<std::string> names_in(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    names.push_back(entry.path().filename());
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace sndconv::test_support
