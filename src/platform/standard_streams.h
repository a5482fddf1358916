#pragma once
// The standard streams as the command line finds them: what standard output is as a place to
// write a file, whether a descriptor is open or a terminal, and standard error's terminal for
// the progress lines.

#include <cstdint>
#include <optional>

#include "platform/host_files.h"

namespace sndconv::platform {

constexpr Handle kStandardInputHandle = 0;
constexpr Handle kStandardOutputHandle = 1;
constexpr Handle kStandardErrorHandle = 2;

// An open descriptor (standard output) as a place to write a file: a regular file it can
// write anywhere in (then `start` is where the output begins), or only one after the other (a
// pipe, a terminal, a file it appends to).
struct DescriptorPlace {
  bool seekable = false;
  std::int64_t start = 0;
};
DescriptorPlace examine_descriptor(Handle handle);

// The descriptor is a terminal.
bool is_terminal(Handle handle);

// Standard error is a terminal: progress lines are wanted there.
bool standard_error_is_terminal();

// $TERM names a terminal that cannot move its cursor back ("dumb"), or names none.
bool terminal_is_dumb();

// The terminal's width in columns on standard error, or nothing when it is no terminal.
std::optional<int> standard_error_columns();

// The descriptor is open (a closed standard output is a failure for the modes that write it).
bool is_open_handle(Handle handle);
// Whether an open handle was opened for writing (not read-only).
bool is_open_for_writing(Handle handle);

}  // namespace sndconv::platform
