#include "cli/standard_text.h"

#include "failure/program_end.h"
#include "platform/output_files.h"
#include "platform/signals.h"
#include "platform/standard_streams.h"

namespace sndconv::cli {

namespace {

constexpr int kFailed = 1;
// What is gathered before it is written, as the C library's streams gather a file's or a
// pipe's text: a reader of a long --info sees it as it comes, in few writes.
constexpr std::size_t kGathered = 4096;

}  // namespace

void put_message(std::string_view text) {
  static_cast<void>(platform::write_file(platform::kStandardErrorHandle, text));
}

void StandardOutput::put(std::string_view text) {
  if (!checked_terminal_) {
    terminal_ = platform::is_terminal(platform::kStandardOutputHandle);
    checked_terminal_ = true;
  }
  kept_ += text;
  if (terminal_ || kept_.size() >= kGathered) write_kept();
}

void StandardOutput::write_kept() {
  if (failed_.ok() && !kept_.empty()) {
    const platform::TransferResult written =
        platform::write_file(platform::kStandardOutputHandle, kept_);
    if (!written.ok()) failed_ = written;
  }
  kept_.clear();
}

int StandardOutput::finish() {
  write_kept();
  if (failed_.ok()) return 0;
  if (failed_ == platform::HostCondition::BrokenPipe) return platform::broken_pipe_exit_status();
  if (failed_ == platform::HostCondition::Interrupted) {
    return signal_exit_status(platform::pending_termination_signal());
  }
  return write_error(failed_);
}

int write_error(const platform::HostStatus& status) {
  put_message("sndconv: write error: " + platform::host_text(status) + "\n");
  return kFailed;
}

}  // namespace sndconv::cli
