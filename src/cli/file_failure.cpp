#include "cli/file_failure.h"

#include "cli/shown_name.h"
#include "failure/program_end.h"
#include "platform/output_files.h"
#include "platform/signals.h"

namespace sndconv::cli {

void fail_file(const std::string& subject, const platform::HostStatus& status) {
  // The host gives a call up only for a termination signal that has come.
  if (status.condition == platform::HostCondition::Interrupted) {
    throw ProgramEnd{signal_exit_status(platform::pending_termination_signal())};
  }
  throw FileFailure(subject, platform::host_text(status));
}

void fail_scratch_file(const std::string& subject, const platform::HostStatus& status) {
  if (status.condition == platform::HostCondition::Interrupted) fail_file(subject, status);
  const platform::ScratchDirectory directory = platform::scratch_directory();
  const std::string where = directory.from_environment
                                ? "$TMPDIR (" + shown_name(directory.path) + ")"
                                : shown_name(directory.path);
  throw FileFailure(subject,
                    "cannot make a scratch file in " + where + ": " + platform::host_text(status));
}

}  // namespace sndconv::cli
