#pragma once
// Whole files written and read back in one call.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

namespace sndconv::test_support {

// Replaces the file's contents with `bytes`.
inline void write_file(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The file's bytes, or nothing when it cannot be opened (for a check that an empty file and a
// missing one differ).
inline std::optional<std::string> read_file_if_present(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The file's bytes; empty when it cannot be opened.
inline std::string read_file(const std::filesystem::path& path) {
  return read_file_if_present(path).value_or("");
}

}  // namespace sndconv::test_support
