#pragma once
// The host's file services, reached by handle: open, create, close, read, write, move the
// position, cut, device information. Every host error number is turned here, once, into a
// HostCondition; callers never see an errno.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sndconv::platform {

// What happened, in the host's own terms (the file channels map these onto their failure codes
// in dialogue/channels/, the command line shows the host's text).
enum class HostCondition {
  None,
  NoSuchFile,          // the last component does not exist
  NoSuchDirectory,     // a directory on the way does not exist, or is not a directory
  NotPermitted,        // permissions, or a directory where a file was wanted
  Busy,                // the file is in use (a running program, a busy device)
  ReadOnlyFileSystem,  // the file system is mounted read-only
  NoDescriptorLeft,    // the process or the system has no descriptor left
  NameUnusable,        // a name or path too long, or too many symbolic links
  NoDevice,            // no device behind the node
  NoRoomForName,       // a create refused because the medium or the quota is full
  NoRoom,              // a write that could not store every byte: no room, quota, size limit
  NoMedium,            // no medium in the drive
  WrongMedium,         // a medium of the wrong type
  InputOutputError,    // the device reported an input/output error
  NotSeekable,         // the handle has no file position
  Interrupted,         // a read or write that would wait, given up because the program is ending
  Other,
};

enum class Access { ReadOnly, WriteOnly, ReadWrite };

enum class SeekFrom { Start, Current, End };

using Handle = int;
constexpr Handle kNoHandle = -1;

// What a host call came to: the condition the program acts on, and the host's own error
// number, kept for its text in messages. Every host call's result is one of these.
struct HostStatus {
  HostCondition condition = HostCondition::None;
  int error_number = 0;  // 0 when the condition was not the host's own (Interrupted)
  bool ok() const { return condition == HostCondition::None; }
  bool operator==(HostCondition other) const { return condition == other; }
};

// The host's own words for a failed call ("No space left on device").
std::string host_text(const HostStatus& status);

// A status from a host error number.
HostStatus status_from_errno(int error_number);

// A result of one of the kinds below that came to `status`, its other fields empty.
template <typename Result>
Result failing_with(const HostStatus& status) {
  Result result;
  static_cast<HostStatus&>(result) = status;
  return result;
}

struct OpenResult : HostStatus {
  Handle handle = kNoHandle;  // kNoHandle unless the call succeeded
};

struct TransferResult : HostStatus {
  std::size_t count = 0;  // bytes read or written before the condition, if any
};

struct SeekResult : HostStatus {
  std::int64_t position = 0;  // the new position, from the start of the file
};

// The same file, whichever name reaches it.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

// Opens an existing file. A directory is refused (EISDIR, NotPermitted): neither the file
// channels nor an input can use one. Never blocks waiting for a device or a pipe's other end.
OpenResult open_file(const std::string& path, Access access);

// Makes the file if it is missing (an existing file keeps its bytes), write-only access.
OpenResult create_file(const std::string& path);

// The program's one close. After EINTR the descriptor is closed all the same on this host.
HostStatus close_file(Handle handle);

// Reads up to `count` bytes at the handle's position; fewer at the end of the file.
TransferResult read_file(Handle handle, char* buffer, std::size_t count);

// Reads up to `count` bytes from `position` on, in one call that neither uses nor moves the
// handle's position; fewer at the end of the file. NotSeekable for a pipe.
TransferResult read_file_at(Handle handle, std::int64_t position, char* buffer,
                            std::size_t count);

// The program's one write-everything loop: writes every byte at the handle's position (or at
// `offset`, leaving the position alone), on through short writes and interruptions. A count
// below `bytes.size()` with NoRoom means the medium took no more; with Interrupted, that
// a termination signal has arrived and the rest would have waited.
TransferResult write_file(Handle handle, std::string_view bytes);
TransferResult write_file_at(Handle handle, std::int64_t offset, std::string_view bytes);

// Cuts a regular file at the handle's position; other kinds of file are left as they are.
HostStatus cut_file(Handle handle);

SeekResult seek_file(Handle handle, std::int64_t offset, SeekFrom from);

// The host says the handle is a device (a terminal, /dev/null), not a file.
bool is_character_device(Handle handle);

// A regular file's size, or nothing for a pipe, a terminal, a device.
std::optional<std::uint64_t> regular_file_size(Handle handle);

std::optional<FileIdentity> identity_of(Handle handle);
// The identity of a file a write through `handle` changes for good: a regular file's or a
// block device's; nothing for a pipe, a socket, a terminal or another character device.
std::optional<FileIdentity> identity_of_stored_file(Handle handle);
// The file a path reaches, following symbolic links; nothing if it does not exist.
std::optional<FileIdentity> identity_of_path(const std::string& path);
// Whether `path` names a directory (by any links): a failure (NoSuchFile, NotADirectory...)
// where it does not.
HostStatus directory_status(const std::string& path);

// The directory a path's last component lives in: "." for a bare name, "/" at the root.
std::string directory_of(const std::string& path);

// The names in a directory, "." and ".." left out; nothing when it cannot be listed.
std::optional<std::vector<std::string>> names_in_directory(const std::string& directory);

// The process's working directory, or nothing when the host cannot give it (it was removed).
std::optional<std::string> working_directory();

}  // namespace sndconv::platform
