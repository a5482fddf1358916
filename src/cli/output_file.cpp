/*
 * Turns the sink's writes into an output that counts only once commit() succeeds. The constructor
 * picks one of three ways from what stands at the path: a new file beside the target, a scratch
 * file copied out at the end, or the descriptor itself. From then on write(), append_from() and
 * write_at() work on file_.handle alone, and the kind matters again only in commit() and the
 * destructor. Small writes wait in buffer_, so whatever reaches the handle another way must flush
 * first to keep the bytes in order.
 */
#include "cli/output_file.h"

#include <algorithm>
#include <set>
#include <utility>

#include "cli/file_failure.h"
#include "cli/input_file.h"
#include "convert/sample_copy.h"
#include "failure/program_end.h"
#include "platform/signals.h"
#include "platform/standard_streams.h"

namespace sndconv::cli {

namespace {

constexpr std::size_t kBufferSize = 1 << 16;

}  // namespace

platform::OutputPlace examine_output_path(const std::string& path) {
  // The empty place is never looked at: the constructor tests the name for a standard stream
  // before it reads `place`.
  if (names_standard_stream(path)) return {};
  return platform::examine_output(path);
}

// `path` is copied, not moved, into the other constructor: arguments have no fixed order of
// evaluation, so a move could empty it before examine_output_path reads it.
OutputFile::OutputFile(std::string path, const std::optional<platform::FileIdentity>& input,
                       platform::Placing placing, const FilesRead& read)
    : OutputFile(path, examine_output_path(path), input, placing, read) {}

OutputFile::OutputFile(std::string path, const platform::OutputPlace& place,
                       const std::optional<platform::FileIdentity>& input,
                       platform::Placing placing, const FilesRead& read)
    : path_(std::move(path)), placing_(placing) {
  if (names_standard_stream(path_)) {
    write_to_descriptor(platform::kStandardOutputHandle, input, read);
    return;
  }
  if (place == platform::HostCondition::LinkLoop)
    throw FileFailure(path_, "too many levels of symbolic links");
  target_ = place.target;
  switch (place.kind) {
    case platform::PathKind::Descriptor:
      // Written as "-" is, never replaced: the descriptor's file is whatever it is appended to.
      write_to_descriptor(place.descriptor, input, read);
      return;
    case platform::PathKind::Directory:
      throw FileFailure(path_, "Is a directory");
    case platform::PathKind::Socket:
      throw FileFailure(path_, "is a socket");
    case platform::PathKind::RegularFile:
      // The first test matters: two empty optionals compare equal, so an unknown identity on both
      // sides would pass for the same file. This comes before the test of `replace`, so -f cannot
      // get round it.
      if (place.identity && place.identity == input) {
        throw FileFailure(path_, "is the input file itself");
      }
      if (!placing_.replace) throw FileFailure(path_, "File exists (-f replaces it)");
      replaces_existing_ = true;
      break;
    case platform::PathKind::Special: {
      // Opened now rather than in commit(), so that a device that cannot be opened fails the job
      // before any conversion.
      const platform::OpenResult opened = platform::open_special_for_writing(target_);
      if (!opened.ok()) fail(opened);
      kind_ = Kind::Spooled;
      destination_ = opened.handle;
      owns_destination_ = true;
      break;
    }
    // Reached even when the place's status is not ok, a link loop aside; if creating the file then
    // fails, that status becomes the message.
    case platform::PathKind::Missing:
      break;
  }
  // Beside the target means on its file system, which linking or renaming into place needs. A
  // spooled output is copied instead, so its scratch file may be anywhere.
  file_ = kind_ == Kind::Spooled ? platform::create_scratch_file()
                                 : platform::create_file_beside(target_);
  if (!file_.ok() && kind_ == Kind::Spooled) fail_scratch_file(path_, file_);
  if (!file_.ok()) {
    // A relative name in a working directory that was removed: the host's word for it
    // ("Operation not permitted", "No such file or directory") would not say why.
    if (kind_ == Kind::Beside && !target_.starts_with('/') && !platform::working_directory()) {
      throw FileFailure(path_, "the working directory no longer exists");
    }
    fail(file_);
  }
}

void OutputFile::write_to_descriptor(platform::Handle descriptor,
                                     const std::optional<platform::FileIdentity>& input,
                                     const FilesRead& read) {
  descriptor_output_ = true;
  if (!platform::is_open_handle(descriptor)) fail(platform::closed_handle_status());
  if (!platform::is_open_for_writing(descriptor)) {
    throw FileFailure(descriptor == platform::kStandardOutputHandle ? "standard output" : path_,
                      "not open for writing");
  }
  // A file's bytes are not for a terminal to show: they could be taken as its commands.
  if (platform::is_terminal(descriptor)) {
    throw FileFailure(path_, descriptor == platform::kStandardOutputHandle
                                 ? "standard output is a terminal; give -o FILE"
                                 : "is a terminal");
  }
  // The shell may have opened an input for it (">>in.wav", "1<>in.wav"): appended to or
  // written over, the input would be lost as it is read.
  if (const std::optional<platform::FileIdentity> file =
          platform::identity_of_stored_file(descriptor)) {
    if (const std::optional<std::string> name = input_named_by(read, *file)) {
      throw FileFailure(*name, "the output is the input file itself");
    }
    // Still needed after the search of `read`, which is empty by default. `file` holds a value
    // here, so an empty `input` cannot match it.
    if (file == input) throw FileFailure(path_, "is the input file itself");
  }
  const platform::DescriptorPlace place = platform::examine_descriptor(descriptor);
  // Seekable means the header can be rewritten where it stands, so no scratch file is needed. The
  // output may begin partway into the file: with start_ at 100, write_at(4, ...) lands at 104.
  if (place.seekable) {
    kind_ = Kind::DescriptorInPlace;
    file_.handle = descriptor;
    start_ = place.start;
    return;
  }
  kind_ = Kind::Spooled;
  // owns_destination_ stays false, so the destructor leaves the caller's descriptor open.
  destination_ = descriptor;
  file_ = platform::create_scratch_file();
  if (!file_.ok()) fail_scratch_file(path_, file_);
}

// Bytes still in buffer_ are dropped, not written: an output that was not committed is not wanted.
// In place, file_.handle is the caller's descriptor and must stay open.
OutputFile::~OutputFile() {
  if (kind_ == Kind::DescriptorInPlace) return;
  if (file_.handle != platform::kNoHandle) platform::close_file(file_.handle);
  if (!committed_ && !file_.hidden_path.empty()) platform::remove_file(file_.hidden_path);
  if (owns_destination_) platform::close_file(destination_);
}

// Only a descriptor output ends quietly on a broken pipe; a FIFO opened by its name reports it as
// a failure of that file.
void OutputFile::fail(const platform::HostStatus& status) const {
  // A reader that has gone ends the program quietly, as a pipe's writer ends.
  if (descriptor_output_ && status == platform::HostCondition::BrokenPipe) {
    throw ProgramEnd{platform::broken_pipe_exit_status()};
  }
  fail_file(names_standard_stream(path_) ? "standard output" : path_, status);
}

void OutputFile::flush() {
  if (buffer_.empty()) return;
  const platform::TransferResult put = platform::write_file(file_.handle, buffer_);
  // Emptied before the result is looked at, so that a later flush does not write the bytes of a
  // failed one again.
  buffer_.clear();
  if (!put.ok()) fail(put);
}

void OutputFile::write(std::string_view bytes) {
  size_ += bytes.size();
  // With 65,000 bytes held and 1,000 more coming, 66,000 is over 65,536, so the held ones go out
  // first. A block of kBufferSize or more therefore always finds the buffer empty and can go
  // straight to the file in its right order.
  if (buffer_.size() + bytes.size() > kBufferSize) flush();
  if (bytes.size() >= kBufferSize) {
    const platform::TransferResult put = platform::write_file(file_.handle, bytes);
    if (!put.ok()) fail(put);
    return;
  }
  buffer_.append(bytes);
}

std::optional<std::uint64_t> OutputFile::append_from(ByteSource& input, std::uint64_t count,
                                                     StopCheck& stop) {
  // The host moves bytes directly to the handle, so those held in the buffer must be there before
  // them.
  flush();
  if (auto* file = dynamic_cast<InputFile*>(&input)) {
    if (const std::optional<platform::MovedBytes> moved = file->move_into(file_.handle, count, stop)) {
      // Counted here because these bytes bypass write(), and before the failure test, so size_
      // includes what a failed move did transfer.
      size_ += moved->count;
      if (!moved->ok()) fail(*moved);
      return moved->count;
    }
  }
  return copy_in_large_blocks(input, *this, count, stop);
}

void OutputFile::write_at(std::uint64_t offset, std::string_view bytes) {
  // Held bytes flushed later could overwrite the ones put here.
  flush();
  // Rewriting 20 bytes at offset 0 of a 1,000-byte output leaves 1,000; at offset 990 it makes
  // 1,010.
  size_ = std::max<std::uint64_t>(size_, offset + bytes.size());
  const platform::TransferResult put =
      platform::write_file_at(file_.handle, start_ + static_cast<std::int64_t>(offset), bytes);
  if (!put.ok()) fail(put);
}

// The handle stays open, since commit() still has to copy or place the file.
void OutputFile::close() { flush(); }

void OutputFile::commit(StopCheck& stop) {
  flush();
  // The last moment a stop can still keep the output from appearing.
  stop.end_if_stopped();
  switch (kind_) {
    case Kind::DescriptorInPlace:
      break;
    case Kind::Spooled: {
      // Writing left the scratch file's position at its end; the copy has to start from the first
      // byte.
      const platform::SeekResult rewound =
          platform::seek_file(file_.handle, 0, platform::SeekFrom::Start);
      if (!rewound.ok()) fail(rewound);
      const platform::CopyStatus copied = platform::copy_all(file_.handle, destination_);
      if (!copied.ok()) fail(copied);
      break;
    }
    case Kind::Beside: {
      // Done before the file gets its name, so that it does not appear there with another mode or
      // owner.
      if (replaces_existing_) platform::keep_mode_and_owner(file_.handle, target_);
      const platform::HostStatus placed = platform::put_into_place(file_, target_, placing_);
      if (!placed.ok()) {
        // Made by someone else while this one was converted.
        if (!placing_.replace && placed == platform::HostCondition::NameTaken) {
          throw FileFailure(path_, "File exists (-f replaces it)");
        }
        fail(placed);
      }
      break;
    }
  }
  // Set last: after a throw above, the destructor still removes the hidden file.
  committed_ = true;
}

void clear_leftovers_beside(const std::vector<platform::OutputPlace>& places) {
  // A set, so that a folder holding several outputs is cleared once.
  std::set<std::string> folders;
  for (const platform::OutputPlace& place : places) {
    // Only beside a regular file, or one to be made: a device's folder (/dev) is no place of
    // this program's files.
    if (place.kind == platform::PathKind::RegularFile ||
        (place.kind == platform::PathKind::Missing && place.ok())) {
      folders.insert(platform::directory_of(place.target));
    }
  }
  for (const std::string& folder : folders) platform::clear_leftovers_in(folder);
}

}  // namespace sndconv::cli
