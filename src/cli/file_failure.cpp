#include "cli/file_failure.h"

#include "platform/signals.h"

namespace sndconv::cli {

void fail_file(const std::string& subject, const platform::HostStatus& status) {
  if (status.condition == platform::HostCondition::Interrupted) {
    platform::SignalStopCheck(true).end_if_stopped();
  }
  throw FileFailure(subject, platform::host_text(status));
}

}  // namespace sndconv::cli
