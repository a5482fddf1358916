#pragma once
// A fresh directory under the system's temp directory for one test, removed with all it holds
// at the end; it can also be the working directory while it lives, for tests that name their
// files by bare names.

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

namespace sndconv::test_support {

enum class WorkingDirectory { Unchanged, Inside };

class TempDirectory {
 public:
  explicit TempDirectory(WorkingDirectory working = WorkingDirectory::Unchanged)
      : TempDirectory(std::filesystem::temp_directory_path(), working) {}
  // One inside `parent` (another file system than the temp directory's, say).
  explicit TempDirectory(const std::filesystem::path& parent,
                         WorkingDirectory working = WorkingDirectory::Unchanged) {
    std::string pattern = (parent / "sndconv-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    if (working == WorkingDirectory::Inside) {
      previous_ = std::filesystem::current_path();
      std::filesystem::current_path(path_);
    }
  }
  ~TempDirectory() {
    std::error_code ignored;
    if (!previous_.empty()) std::filesystem::current_path(previous_, ignored);
    // A test may have taken the owner's rights away; without them nothing inside would go.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  TempDirectory(const TempDirectory&) = delete;
  TempDirectory& operator=(const TempDirectory&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;  // empty unless the directory was entered
};

}  // namespace sndconv::test_support
