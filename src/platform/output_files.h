#pragma once
// The command line's files: outputs made in a temporary file beside their final name and
// renamed into place when complete, and the host's reasons (its own error texts) when a file
// cannot be used.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/host_files.h"

namespace sndconv::platform {

// A new, empty file in the directory of `final_path`, readable as a created file would be
// (0666 less the umask). `error` is empty on success.
struct TemporaryFile {
  std::string path;
  Handle handle = kNoHandle;
  std::string error;
};
TemporaryFile create_temporary_beside(const std::string& final_path);

// Writes every byte at the handle's position, or at `offset`. Empty text on success, else the
// host's reason.
std::string write_all_bytes(Handle handle, std::string_view bytes);
std::string write_bytes_at(Handle handle, std::int64_t offset, std::string_view bytes);
// Closes the handle; the host's reason when the last bytes could not be stored.
std::string close_handle(Handle handle);

// Renames `from` to `to`. Without `replace`, an existing `to` is left alone and refused.
// Empty text on success, else the host's reason.
std::string rename_into_place(const std::string& from, const std::string& to, bool replace);

// The same without `replace`, by a hard link and the removal of `from`: for file systems whose
// rename cannot refuse to replace.
std::string link_into_place(const std::string& from, const std::string& to);

void remove_file(const std::string& path);

// Why `path` cannot be read as a file ("No such file or directory", "Is a directory"), or
// nothing when it can.
std::optional<std::string> unreadable_reason(const std::string& path);

// Something of any kind is at `path` (a dangling symbolic link too).
bool path_exists(const std::string& path);

// `path` is a directory (following symbolic links).
bool is_directory(const std::string& path);

// Standard error is a terminal: progress lines are wanted there.
bool standard_error_is_terminal();

}  // namespace sndconv::platform
