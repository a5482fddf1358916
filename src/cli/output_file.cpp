#include "cli/output_file.h"

#include <utility>

#include "cli/file_failure.h"
#include "ending/program_end.h"
#include "platform/output_files.h"
#include "platform/signals.h"

namespace sndconv::cli {

OutputFile::OutputFile(std::string final_path, const std::string& input_path, bool replace)
    : final_path_(std::move(final_path)), replace_(replace) {
  const auto output_identity = platform::identity_of_path(final_path_);
  if (output_identity && output_identity == platform::identity_of_path(input_path)) {
    throw FileFailure(final_path_, "is the input file itself");
  }
  if (platform::is_directory(final_path_)) throw FileFailure(final_path_, "Is a directory");
  if (!replace_ && platform::path_exists(final_path_)) {
    throw FileFailure(final_path_, "File exists (-f replaces it)");
  }
  platform::TemporaryFile temporary = platform::create_temporary_beside(final_path_);
  if (!temporary.error.empty()) throw FileFailure(final_path_, temporary.error);
  temporary_path_ = std::move(temporary.path);
  handle_ = temporary.handle;
}

OutputFile::~OutputFile() {
  if (committed_) return;
  if (handle_ != platform::kNoHandle) platform::close_handle(handle_);
  platform::remove_file(temporary_path_);
}

void OutputFile::write(std::string_view bytes) {
  const std::string error = platform::write_all_bytes(handle_, bytes);
  if (!error.empty()) throw FileFailure(final_path_, error);
}

void OutputFile::write_at(std::int64_t offset, std::string_view bytes) {
  const std::string error = platform::write_bytes_at(handle_, offset, bytes);
  if (!error.empty()) throw FileFailure(final_path_, error);
}

void OutputFile::close_handle() {
  if (handle_ == platform::kNoHandle) return;
  const std::string error = platform::close_handle(std::exchange(handle_, platform::kNoHandle));
  if (!error.empty()) throw FileFailure(final_path_, error);
}

void OutputFile::commit() {
  close_handle();
  // The last moment a signal can still keep the output from appearing.
  check_stop_signal();
  const std::string error = platform::rename_into_place(temporary_path_, final_path_, replace_);
  if (!error.empty()) {
    // Made by someone else while this one was converted.
    if (platform::is_directory(final_path_)) throw FileFailure(final_path_, "Is a directory");
  if (!replace_ && platform::path_exists(final_path_)) {
      throw FileFailure(final_path_, "File exists (-f replaces it)");
    }
    throw FileFailure(final_path_, error);
  }
  committed_ = true;
}

void check_stop_signal() {
  if (platform::take_break_request()) throw ProgramEnd{kBreakExitStatus};
  if (const int signal_number = platform::pending_termination_signal(); signal_number != 0) {
    throw ProgramEnd{signal_exit_status(signal_number)};
  }
}

}  // namespace sndconv::cli
