#pragma once
// Real files for the file tests: a fresh directory that is also the working directory, and
// forked children for the cases that change the process (limits, user).

#include <grp.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <system_error>

#include "ending/error_code.h"

namespace sndconv::files_test {

class TempDirectory {
 public:
  TempDirectory() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "sndconv-files-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
  }
  ~TempDirectory() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  TempDirectory(const TempDirectory&) = delete;
  TempDirectory& operator=(const TempDirectory&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
};

inline void write_file(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every byte value once, 0 to 255.
inline std::string all_byte_values() {
  std::string bytes;
  for (int value = 0; value < 256; ++value) bytes.push_back(static_cast<char>(value));
  return bytes;
}

// The code of the failure `step` raises, or 0.
inline int failure_code(const std::function<void()>& step) {
  try {
    step();
  } catch (const Failure& failure) {
    return code_number(failure.code());
  }
  return 0;
}

enum class User { Same, Unprivileged };

// Runs `body` in a forked child and gives its result (0 to 255), or -1 if the child did not end
// by itself. As User::Unprivileged the child drops root's rights first (to nobody), so that file
// permissions hold; a user without them is already bound by permissions.
inline int run_in_child(const std::function<int()>& body, User user = User::Same) {
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    if (user == User::Unprivileged && geteuid() == 0) {
      constexpr gid_t kNobodyGroup = 65534;
      constexpr uid_t kNobody = 65534;
      if (setgroups(0, nullptr) != 0 || setgid(kNobodyGroup) != 0 || setuid(kNobody) != 0) {
        _exit(254);
      }
    }
    int result = 255;
    try {
      result = body();
    } catch (...) {
      result = 253;
    }
    _exit(result);
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

}  // namespace sndconv::files_test
