#include "platform/stdout_stream.h"

#include "platform/fd_write.h"

namespace sndconv::platform {

namespace {

constexpr int kStandardOutput = 1;
constexpr int kStandardError = 2;

}  // namespace

void StdoutStream::write(std::string_view bytes) {
  // Failures are not reported: the console's rules say the bytes are simply lost.
  static_cast<void>(write_all(kStandardOutput, bytes));
}

void StderrStream::write(std::string_view bytes) {
  static_cast<void>(write_all(kStandardError, bytes));
}

}  // namespace sndconv::platform
