#include "cli/file_failure.h"

#include "ending/program_end.h"
#include "platform/signals.h"

namespace sndconv::cli {

void fail_file(const std::string& subject, const platform::HostStatus& status) {
  // The host gives a call up only for a termination signal that has come.
  if (status.condition == platform::HostCondition::Interrupted) {
    throw ProgramEnd{signal_exit_status(platform::pending_termination_signal())};
  }
  throw FileFailure(subject, platform::host_text(status));
}

}  // namespace sndconv::cli
