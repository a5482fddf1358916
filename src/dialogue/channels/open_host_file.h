#pragma once
// The opening of a host file for a channel, with the create and the repeated opens it may
// need, its refusals raised as the dialogue's failure codes.

#include <string>

#include "dialogue/channels/open_mode.h"
#include "platform/host_files.h"

namespace sndconv {

// Opens an existing file with the access of `mode`: read-only, write-only, read-write. A missing
// file is created in SequentialWrite and Binary mode, and Binary falls back to write-only and
// then read-only access when refused. Raises the code of the host's answer.
platform::Handle open_host_file(const std::string& path, OpenMode mode);

}  // namespace sndconv
