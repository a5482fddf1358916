#pragma once
// What the program's outputs leave in a directory, seen from outside: the names there, the
// outputs it is making (unnamed until complete), and a FIFO fed slowly as a long input.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "support/directory_names.h"

namespace sndconv::e2e {

using test_support::names_in;

// The files process `pid` holds in `dir` that have no name yet (outputs being made), or
// hidden temporary ones where the file system cannot make unnamed files.
inline int unnamed_files_of(pid_t pid, const std::filesystem::path& dir) {
  int count = 0;
  std::error_code gone;
  for (const auto& entry :
       std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", gone)) {
    const std::string target = std::filesystem::read_symlink(entry.path(), gone).string();
    if (target.starts_with(dir.string() + "/") &&
        (target.ends_with("(deleted)") || target.find("/.sndconv-") != std::string::npos)) {
      ++count;
    }
  }
  return count;
}

// Process `pid` holds the file at `path` open.
inline bool holds_file(pid_t pid, const std::filesystem::path& path) {
  std::error_code gone;
  for (const auto& entry :
       std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", gone)) {
    if (std::filesystem::read_symlink(entry.path(), gone) == path) return true;
  }
  return false;
}

// Writes `bytes` into the FIFO at `path` in pieces of `piece` bytes, one every 100 ms, then
// closes it: an input that takes its time.
inline std::thread feed_slowly(const std::filesystem::path& path, std::string bytes,
                               std::size_t piece = 2200) {
  return std::thread([path, bytes = std::move(bytes), piece] {
    const int feed = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (feed < 0) return;
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
      const std::size_t size = std::min(piece, bytes.size() - at);
      if (write(feed, bytes.data() + at, size) != static_cast<ssize_t>(size)) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    close(feed);
  });
}

}  // namespace sndconv::e2e
