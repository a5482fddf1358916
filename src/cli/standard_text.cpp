#include "cli/standard_text.h"

#include <cerrno>
#include <cstdio>

#include "platform/output_files.h"

namespace sndconv::cli {

namespace {

constexpr int kFailed = 1;

}  // namespace

void put_message(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stderr); }

void put_output(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); }

int write_error(const platform::HostStatus& status) {
  put_message("sndconv: write error: " + platform::host_text(status) + "\n");
  return kFailed;
}

int flush_output() {
  if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) return 0;
  const platform::HostStatus status = platform::status_from_errno(errno);
  if (status == platform::HostCondition::BrokenPipe) return platform::broken_pipe_exit_status();
  return write_error(status);
}

}  // namespace sndconv::cli
