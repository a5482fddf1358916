#pragma once
// libsndfile keeps the reason a file failed to open in one place for the whole process (read
// back by sf_strerror(NULL)): opens that run at once in several threads hold this lock, so
// that each reads its own reason.

#include <mutex>

namespace sndconv::codec {

std::mutex& sndfile_open_lock();

}  // namespace sndconv::codec
