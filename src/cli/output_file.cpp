#include "cli/output_file.h"

#include <algorithm>
#include <utility>

#include "cli/file_failure.h"
#include "cli/input_file.h"
#include "ending/program_end.h"
#include "platform/signals.h"

namespace sndconv::cli {

namespace {

constexpr std::size_t kBufferSize = 1 << 16;

}  // namespace

OutputFile::OutputFile(std::string path, const std::optional<platform::FileIdentity>& input,
                       bool replace)
    : path_(std::move(path)), replace_(replace) {
  if (names_standard_stream(path_)) {
    const platform::StandardOutputPlace place = platform::examine_standard_output();
    if (!platform::is_open_handle(platform::kStandardOutputHandle)) {
      fail(platform::closed_handle_status());
    }
    if (place.seekable) {
      kind_ = Kind::StandardOutputInPlace;
      file_.handle = platform::kStandardOutputHandle;
      start_ = place.start;
      return;
    }
    kind_ = Kind::Spooled;
    destination_ = platform::kStandardOutputHandle;
  } else {
    const platform::OutputPlace place = platform::examine_output(path_);
    target_ = place.target;
    if (place.kind == platform::PathKind::Directory) throw FileFailure(path_, "Is a directory");
    if (place.kind == platform::PathKind::RegularFile) {
      if (place.identity && place.identity == input) {
        throw FileFailure(path_, "is the input file itself");
      }
      if (!replace_) throw FileFailure(path_, "File exists (-f replaces it)");
      replaces_existing_ = true;
    }
    if (place.kind == platform::PathKind::Special) {
      const platform::OpenResult opened = platform::open_special_for_writing(target_);
      if (!opened.ok()) fail(opened);
      kind_ = Kind::Spooled;
      destination_ = opened.handle;
    }
  }
  file_ = kind_ == Kind::Spooled ? platform::create_scratch_file()
                                 : platform::create_file_beside(target_);
  if (!file_.ok()) fail(file_);
}

OutputFile::~OutputFile() {
  if (kind_ == Kind::StandardOutputInPlace) return;
  if (file_.handle != platform::kNoHandle) platform::close_file(file_.handle);
  if (!committed_ && !file_.hidden_path.empty()) platform::remove_file(file_.hidden_path);
  if (destination_ != platform::kNoHandle && destination_ != platform::kStandardOutputHandle) {
    platform::close_file(destination_);
  }
}

void OutputFile::fail(const platform::HostStatus& status) const {
  // A reader that has gone ends the program quietly, as a pipe's writer ends.
  if (names_standard_stream(path_) && platform::is_broken_pipe(status)) {
    throw ProgramEnd{platform::broken_pipe_exit_status()};
  }
  fail_file(names_standard_stream(path_) ? "standard output" : path_, status);
}

void OutputFile::flush() {
  if (buffer_.empty()) return;
  const platform::TransferResult put = platform::write_file(file_.handle, buffer_);
  buffer_.clear();
  if (!put.ok()) fail(put);
}

void OutputFile::write(std::string_view bytes) {
  size_ += bytes.size();
  if (buffer_.size() + bytes.size() > kBufferSize) flush();
  if (bytes.size() >= kBufferSize) {
    const platform::TransferResult put = platform::write_file(file_.handle, bytes);
    if (!put.ok()) fail(put);
    return;
  }
  buffer_.append(bytes);
}

void OutputFile::write_at(std::uint64_t offset, std::string_view bytes) {
  flush();
  size_ = std::max<std::uint64_t>(size_, offset + bytes.size());
  const platform::TransferResult put = platform::write_file_at(
      file_.handle, start_ + static_cast<std::int64_t>(offset), bytes);
  if (!put.ok()) fail(put);
}

void OutputFile::close() { flush(); }

void OutputFile::commit(StopCheck& stop) {
  flush();
  // The last moment a stop can still keep the output from appearing.
  stop.end_if_stopped();
  switch (kind_) {
    case Kind::StandardOutputInPlace:
      break;
    case Kind::Spooled: {
      const platform::SeekResult rewound =
          platform::seek_file(file_.handle, 0, platform::SeekFrom::Start);
      if (!rewound.ok()) fail(rewound);
      const platform::CopyStatus copied = platform::copy_all(file_.handle, destination_);
      if (!copied.ok()) fail(copied);
      break;
    }
    case Kind::Beside: {
      if (replaces_existing_) platform::keep_mode_and_owner(file_.handle, target_);
      const platform::HostStatus placed = platform::put_into_place(file_, target_, replace_);
      if (!placed.ok()) {
        // Made by someone else while this one was converted.
        if (!replace_ && platform::is_existing_name(placed)) {
          throw FileFailure(path_, "File exists (-f replaces it)");
        }
        fail(placed);
      }
      break;
    }
  }
  committed_ = true;
}

}  // namespace sndconv::cli
