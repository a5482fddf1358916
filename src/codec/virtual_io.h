#pragma once
// libsndfile's virtual I/O table over a VirtualFile. Only the codec's own files include this.

#include <sndfile.h>

#include "codec/virtual_file.h"

namespace sndconv::codec {

SF_VIRTUAL_IO& virtual_io_for_files();

}  // namespace sndconv::codec
