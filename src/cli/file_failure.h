#pragma once
// A file of the command line that cannot be done: it fails with this message, and the others
// go on. A Failure of the kind File, its subject in its FileFacts, caught with the core's by the
// command line's loop over the files, which reports it about its subject.

#include <string>

#include "failure/failure.h"
#include "platform/host_files.h"

namespace sndconv::cli {

class FileFailure : public Failure {
 public:
  // `subject` is the file the message is about; `reason` what went wrong with it.
  FileFailure(std::string subject, std::string reason)
      : Failure(FailureKind::File, std::move(reason), FileFacts{std::move(subject)}) {}
  const std::string& subject() const { return std::get<FileFacts>(facts()).subject; }
};

// A host call on `subject` that failed: the file fails with the host's words. A call given up
// because a termination signal has come ends the program instead (ProgramEnd).
[[noreturn]] void fail_file(const std::string& subject, const platform::HostStatus& status);

// The same for a scratch file that could not be made: the message names where it was to be
// ($TMPDIR's folder, say, that does not exist), not only the host's words.
[[noreturn]] void fail_scratch_file(const std::string& subject, const platform::HostStatus& status);

// Where scratch files are made, for messages: "/tmp", or "$TMPDIR ('/scratch')".
std::string scratch_place();

}  // namespace sndconv::cli
