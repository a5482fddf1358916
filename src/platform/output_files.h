#pragma once
// Outputs by path: what is at an output's path (its links followed), a new file made unnamed
// beside its final name (or hidden, where the file system cannot) and put in place once
// complete, a device or FIFO opened to be written as it is, scratch files, and the host's
// words for what can go wrong on the way. Every call gives a HostStatus: the condition and
// the host's own text for messages.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/host_files.h"

namespace sndconv::platform {

// Reads the file mode creation mask once, before any job starts, for the mode of every new
// output: the jobs then change nothing of the process (the mask is set to learn it only where
// /proc cannot tell it, and only here).
void read_creation_mask();

// A new empty file with no name in `directory` (O_TMPFILE), or, where the file system cannot
// make one, a hidden named one (".sndconv-PLACE-PID-XXXXXX", PLACE this machine's boot id and
// PID namespace), whose name is then in `hidden_path`.
struct NewFile : HostStatus {
  Handle handle = kNoHandle;
  std::string hidden_path;  // empty for an unnamed file
};
NewFile create_file_in(const std::string& directory);
// The same, beside `final_path` (in its directory).
NewFile create_file_beside(const std::string& final_path);
// An unnamed scratch file in the temporary directory ($TMPDIR, else /tmp).
NewFile create_scratch_file();
// Where scratch files are made, for messages.
struct ScratchDirectory {
  std::string path;
  bool from_environment = false;  // $TMPDIR's
};
ScratchDirectory scratch_directory();

// Copies everything from `from`'s position to `to`'s. The status names the side that failed.
struct CopyStatus : HostStatus {
  bool reading = false;  // the failure was the read's
};
CopyStatus copy_all(Handle from, Handle to);

// What is at an output's path, its symbolic links followed as the kernel follows them.
enum class PathKind {
  Missing,
  RegularFile,
  Directory,
  Socket,
  Special,     // a device or a FIFO
  Descriptor,  // a name of one of this process's descriptors (/dev/stdout, /dev/fd/N)
};
// The one file an output is, whatever the path's spelling: its folder and its name there.
struct OutputKey {
  FileIdentity directory;
  std::string name;
  bool operator==(const OutputKey&) const = default;
};
// Fails (ELOOP) for a chain of links longer than the kernel follows.
struct OutputPlace : HostStatus {
  PathKind kind = PathKind::Missing;
  std::string target;  // the path the bytes go to: the last name of a chain of links
  std::optional<FileIdentity> identity;
  std::optional<OutputKey> key;   // nothing when the folder is not there
  Handle descriptor = kNoHandle;  // a Descriptor's
};
OutputPlace examine_output(const std::string& path);

// Gives the new file the mode of the file at `old_path`, and its owner and group where this
// user may. Failures are ignored: the file gets what the host allows.
void keep_mode_and_owner(Handle handle, const std::string& old_path);

// How a new file is put in place.
struct Placing {
  bool replace = false;  // an existing file at the final path is replaced, not refused (EEXIST)
  bool sync = true;      // the bytes reach the medium first, and a replacement's directory after
};

// Puts a complete new file at `final_path`: an unnamed one by linking it, a hidden one by
// renaming it. With `placing.replace`, an unnamed file is linked under a hidden name
// (".sndconv-PLACE-PID-N") and renamed over the old one in one step: no call puts an unnamed file in
// the place of a name.
HostStatus put_into_place(const NewFile& file, const std::string& final_path, Placing placing);

// Removes from `directory` the hidden files of this program's that a process of this machine
// and PID namespace which no longer runs left there (killed between the hidden name and the
// rename, or while it wrote a hidden file), so that nothing of an ended run stays past the
// next run in that folder. Names made elsewhere (a shared folder) are left alone.
void clear_leftovers_in(const std::string& directory);

// The two ways a hidden named file goes into place: a rename (that refuses an existing name
// without `replace`), and, where a file system has no such rename, a hard link and the
// removal of `from`.
HostStatus rename_named_into_place(const std::string& from, const std::string& to, bool replace);
HostStatus link_named_into_place(const std::string& from, const std::string& to);

// Opens a device, FIFO or socket for writing, as it is.
OpenResult open_special_for_writing(const std::string& path);

// The write failed because its reader has gone (EPIPE).
bool is_broken_pipe(const HostStatus& status);
// The exit status of a program whose output's reader has gone: as if SIGPIPE had ended it.
int broken_pipe_exit_status();
// The name was already taken (EEXIST).
bool is_existing_name(const HostStatus& status);
// A chain of symbolic links too long to follow (ELOOP).
bool is_link_loop(const HostStatus& status);
// The status of a call on a closed descriptor (EBADF).
HostStatus closed_handle_status();

void remove_file(const std::string& path);

}  // namespace sndconv::platform
