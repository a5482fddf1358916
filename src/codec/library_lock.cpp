#include "codec/library_lock.h"

namespace sndconv::codec {

namespace {

// The library's own state is process-wide; so is the lock that guards it.
std::mutex open_lock;

}  // namespace

std::mutex& sndfile_open_lock() { return open_lock; }

}  // namespace sndconv::codec
