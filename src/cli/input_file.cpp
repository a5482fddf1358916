/*
 * Offers one source readable at any position over two kinds of input. A regular file is read in
 * place through `handle_` and its length is fixed at opening. Anything else stays in `pipe_` and
 * is copied into a scratch file, which `handle_` then names, so `length_` grows with the copying.
 * A read first has the pipe copied as far as the request reaches, then serves bytes through the
 * read-ahead buffer and moves `position_`. `pipe_` equal to kNoHandle is what marks `length_` as
 * final.
 */
#include "cli/input_file.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "cli/file_failure.h"
#include "platform/output_files.h"
#include "platform/pipe_wait.h"

namespace sndconv::cli {

namespace {

constexpr platform::Handle kStandardInput = 0;
constexpr std::size_t kReadAhead = 1 << 18;

class NothingStops final : public StopCheck {
 public:
  int stop_status() override { return 0; }
};
NothingStops nothing_stops;

}  // namespace

bool names_standard_stream(const std::string& path) { return path == "-"; }

InputFile::InputFile(const std::string& path, ProgressListener* progress, StopCheck& stop)
    : path_(path), progress_(progress), stop_(stop) {
  platform::Handle opened_handle = kStandardInput;
  bool owned = false;
  if (!names_standard_stream(path)) {
    const platform::OpenResult opened = platform::open_for_reading(path);
    if (!opened.ok()) fail_file(path, opened);
    opened_handle = opened.handle;
    owned = true;
  }
  identity_ = platform::identity_of(opened_handle);
  // The kind of handle decides here, not the name: standard input redirected from a regular file
  // has a size too, and needs no scratch file.
  if (const std::optional<std::uint64_t> size = platform::regular_file_size(opened_handle)) {
    handle_ = opened_handle;
    owns_handle_ = owned;
    length_ = *size;
    return;
  }
  pipe_ = opened_handle;
  owns_pipe_ = owned;
  platform::NewFile scratch = platform::create_scratch_file();
  if (!scratch.ok()) fail_scratch_file(path, scratch);
  handle_ = scratch.handle;
}

InputFile::InputFile(const std::string& path, ProgressListener* progress)
    : InputFile(path, progress, nothing_stops) {}

InputFile::~InputFile() {
  close();
  if (owns_pipe_ && pipe_ != platform::kNoHandle) platform::close_file(pipe_);
}

void InputFile::take_from_pipe(std::uint64_t wanted) {
  if (pipe_ == platform::kNoHandle || length_ >= wanted) return;  // nothing to take
  constexpr std::size_t kPipeBlock = 1 << 16;
  std::string block(kPipeBlock, '\0');
  // Each read asks for a whole block, so `length_` can pass `wanted`: for 70000 bytes, two full
  // blocks leave 131072.
  while (pipe_ != platform::kNoHandle && length_ < wanted) {
    int stopped = 0;
    const platform::TransferResult got =
        platform::read_when_ready(pipe_, block.data(), block.size(), [&] {
          stopped = stop_.stop_status();
          return stopped == 0;
        });
    // Tested before the result, so that a stop ends the run with its own status and is not taken
    // for a failed read or the pipe's end.
    if (stopped != 0) throw ProgramEnd{stopped};
    if (!got.ok()) fail_file(path_, got);
    if (got.count == 0) {
      if (owns_pipe_) platform::close_file(pipe_);
      pipe_ = platform::kNoHandle;
      break;
    }
    // Writing at `length_` appends, and `length_` grows only after the write succeeded, so it
    // never counts bytes the scratch file lacks.
    const platform::TransferResult kept = platform::write_file_at(
        handle_, static_cast<std::int64_t>(length_), std::string_view(block.data(), got.count));
    if (!kept.ok()) fail_file("a scratch file for " + path_, kept);
    length_ += got.count;
  }
}

std::uint64_t InputFile::length() {
  // No pipe reaches this many bytes, so the copying ends only at the pipe's end.
  take_from_pipe(std::numeric_limits<std::uint64_t>::max());
  return length_;
}

std::optional<std::uint64_t> InputFile::known_length() const {
  if (pipe_ != platform::kNoHandle) return std::nullopt;
  return length_;
}

std::size_t InputFile::read_some(std::span<char> buffer) {
  if (buffer.empty() || handle_ == platform::kNoHandle) return 0;
  take_from_pipe(position_ + buffer.size());
  if (position_ >= length_) return 0;
  const std::size_t got = read_ahead(buffer);
  position_ += got;
  // While the pipe is open, `length_` is only what has arrived, and a fraction of it would say
  // nothing about the whole.
  if (progress_ != nullptr && length_ > 0 && pipe_ == platform::kNoHandle) {
    progress_->update(static_cast<double>(position_) / static_cast<double>(length_));
  }
  return got;
}

std::size_t InputFile::read_ahead(std::span<char> buffer) {
  const auto read_at = [this](std::uint64_t position, char* into, std::size_t count) {
    const platform::TransferResult got =
        platform::read_file_at(handle_, static_cast<std::int64_t>(position), into, count);
    if (!got.ok()) fail_file(path_, got);
    return got.count;
  };
  // A seek need not empty the buffer, since each read compares the position with the block's
  // bounds.
  const bool held = position_ >= ahead_start_ && position_ < ahead_start_ + ahead_size_;
  if (!held) {
    if (buffer.size() >= kReadAhead) return read_at(position_, buffer.data(), buffer.size());
    // A pipe's scratch file is read ahead only as far as it holds yet.
    const auto count =
        static_cast<std::size_t>(std::min<std::uint64_t>(kReadAhead, length_ - position_));
    // Allocated at the first small read; an input read only in large pieces never needs it.
    if (!ahead_) ahead_ = std::make_unique_for_overwrite<char[]>(kReadAhead);
    ahead_start_ = position_;
    ahead_size_ = read_at(position_, ahead_.get(), count);
    if (ahead_size_ == 0) return 0;
  }
  const auto offset = static_cast<std::size_t>(position_ - ahead_start_);
  // A request that crosses the block's end is cut short: with 262144 bytes held from 0, 4096 asked
  // at 262000 give 144.
  const std::size_t count = std::min(buffer.size(), ahead_size_ - offset);
  std::copy_n(ahead_.get() + offset, count, buffer.data());
  return count;
}

void InputFile::close() {
  if (handle_ == platform::kNoHandle) return;
  // Cleared before closing, so that the destructor's call after an explicit close does nothing.
  const platform::Handle handle = std::exchange(handle_, platform::kNoHandle);
  if (owns_handle_) platform::close_file(handle);  // nothing of an input is lost at its close
}

}  // namespace sndconv::cli
