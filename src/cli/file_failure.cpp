/*
 * Turns a failed host call into an exception: ProgramEnd when a termination signal interrupted it,
 * otherwise a FileFailure with the host's words. do_file catches both, marking the file failed for
 * the one and keeping the exit status for the other.
 */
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

std::string scratch_place() {
  const platform::ScratchDirectory directory = platform::scratch_directory();
  if (!directory.from_environment) return shown_name(directory.path);
  return "$TMPDIR (" + shown_name(directory.path) + ")";
}

void fail_scratch_file(const std::string& subject, const platform::HostStatus& status) {
  // fail_file throws ProgramEnd for this condition, so a stop is not reported as a fault of the
  // scratch folder.
  if (status.condition == platform::HostCondition::Interrupted) fail_file(subject, status);
  throw FileFailure(subject, "cannot make a scratch file in " + scratch_place() + ": " +
                                 platform::host_text(status));
}

}  // namespace sndconv::cli
