/*
 * Serves bytes by position from handle_: the input itself when it is a regular file, else a
 * scratch file filled from pipe_ as reads ask for more. read_some has take_from_pipe bring the
 * scratch file up to the end of the read, then gets the bytes through read_ahead and read_kept.
 * length_ is fixed for a file and grows for a pipe, and a pipe_ without a handle is the sign that
 * it is final. A reader that gives up going back calls keep_all(false) and then read_on_only,
 * after which new bytes go through read_on and are written nowhere.
 */
#include "cli/input_file.h"

#include <algorithm>
#include <limits>
#include <string>
#include <utility>

#include "cli/file_failure.h"
#include "platform/output_files.h"
#include "platform/pipe_wait.h"
#include "platform/standard_streams.h"

namespace sndconv::cli {

namespace {

constexpr platform::Handle kStandardInput = 0;
constexpr std::size_t kReadAhead = 1 << 18;

class NothingStops final : public StopCheck {
 public:
  int stop_status() override { return 0; }
};
// Lives as long as the program, since an InputFile holds no more than a reference to its stop
// check.
NothingStops nothing_stops;

}  // namespace

bool names_standard_stream(const std::string& path) { return path == "-"; }

InputFile::InputFile(const std::string& path, ProgressListener* progress, StopCheck& stop)
    : path_(path), progress_(progress), stop_(stop) {
  platform::Handle opened_handle = kStandardInput;
  bool owned = false;
  if (!names_standard_stream(path)) {
    const platform::OpenResult opened = platform::open_file(path, platform::Access::ReadOnly);
    if (!opened.ok()) fail_file(path, opened);
    opened_handle = opened.handle;
    owned = true;
  }
  // Asked of the open handle, not the path, so it is the file being read even if the path is
  // renamed meanwhile.
  identity_ = platform::identity_of(opened_handle);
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
  // owns_handle_ stays true here: the scratch file is closed even where the pipe is standard
  // input, which is not.
  handle_ = scratch.handle;
  scratch_ = true;
}

InputFile::InputFile(const std::string& path, ProgressListener* progress)
    : InputFile(path, progress, nothing_stops) {}

InputFile::~InputFile() {
  close();
  // close() lets go of handle_ alone, so a pipe not read to its end is still open here.
  if (owns_pipe_ && pipe_ != platform::kNoHandle) platform::close_file(pipe_);
}

// May take more than `wanted`: for 100 bytes it still asks the pipe for a block of 65536 and keeps
// all that comes.
void InputFile::take_from_pipe(std::uint64_t wanted) {
  if (pipe_ == platform::kNoHandle || length_ >= wanted) return;  // nothing to take
  // Bytes handed on as they came cannot be kept after them.
  if (read_on_only_) {
    throw FileFailure(path_, "its decoder went back in a pipe it said it read only onward");
  }
  constexpr std::size_t kPipeBlock = 1 << 16;
  std::string block(kPipeBlock, '\0');
  while (pipe_ != platform::kNoHandle && length_ < wanted) {
    const platform::TransferResult got = read_pipe(block);
    if (!got.ok()) fail_file(path_, got);
    if (got.count == 0) {
      if (owns_pipe_) platform::close_file(pipe_);
      pipe_ = platform::kNoHandle;
      break;
    }
    // Written at the old length_, which moves on after the write, so that here it does not count
    // bytes the scratch file failed to take.
    keep(length_, std::string_view(block.data(), got.count));
    length_ += got.count;
  }
}

// Both layouts put the first 16 MiB at the same offsets, a position below kPipeWindow being its
// own remainder, so until then the choice can change without moving a byte.
void InputFile::keep_all(bool all) {
  // A ring that has gone round holds no longer what a whole file would, nor a whole file past
  // the window what a ring would: each stays as it is; nor does a pipe handed on as it came.
  if (!scratch_ || length_ > kPipeWindow || read_on_only_) return;
  whole_ = all;
}

void InputFile::read_on_only() {
  // Without effect while the pipe is kept whole: keep_all(false) has to come first.
  if (!scratch_ || whole_ || read_on_only_) return;
  read_on_only_ = true;
  kept_to_ = length_;
}

std::size_t InputFile::read_on(std::span<char> buffer) {
  for (;;) {
    // What the pipe last gave, in as large a read as it would give, serves the small reads
    // of a decoder in turn.
    if (position_ >= held_from_ && position_ - held_from_ < held_size_) {
      // With 500 bytes held from 1000 and the position at 1200, the offset is 200 and at most 300
      // bytes are given; the next call asks the pipe again.
      const auto offset = static_cast<std::size_t>(position_ - held_from_);
      const std::size_t count = std::min(buffer.size(), held_size_ - offset);
      std::copy_n(held_.get() + offset, count, buffer.data());
      position_ += count;
      return count;
    }
    if (position_ < length_) {
      throw FileFailure(path_, "its decoder went back in a pipe it said it read only onward");
    }
    if (pipe_ == platform::kNoHandle) return 0;
    // A position past what the pipe has given: the bytes between are read and left.
    if (!held_) held_ = std::make_unique_for_overwrite<char[]>(kReadAhead);
    const platform::TransferResult got = read_pipe(std::span<char>(held_.get(), kReadAhead));
    if (!got.ok()) fail_file(path_, got);
    // Set before length_ moves on, so that it names the first byte of the new block. The block
    // before is overwritten, and a position in it is refused from now on.
    held_from_ = length_;
    held_size_ = got.count;
    if (got.count == 0) {
      if (owns_pipe_) platform::close_file(pipe_);
      pipe_ = platform::kNoHandle;
      return 0;
    }
    length_ += got.count;
  }
}

std::uint64_t InputFile::offset_of(std::uint64_t position) const {
  // In a ring, position 16 MiB + 5 lies at offset 5, over the byte that position 5 had.
  return whole_ ? position : position % kPipeWindow;
}

std::uint64_t InputFile::kept_from() const {
  // With 20 MiB given, a ring still holds the positions from 4 MiB on.
  return whole_ || length_ <= kPipeWindow ? 0 : length_ - kPipeWindow;
}

void InputFile::keep(std::uint64_t position, std::string_view bytes) {
  while (!bytes.empty()) {
    const std::uint64_t offset = offset_of(position);
    // A part ends where the ring does: 4096 bytes at 1000 before its end go in as 1000 there and
    // 3096 at offset 0.
    const std::size_t part =
        whole_ ? bytes.size()
               : static_cast<std::size_t>(std::min<std::uint64_t>(bytes.size(), kPipeWindow - offset));
    const platform::TransferResult kept = platform::write_file_at(
        handle_, static_cast<std::int64_t>(offset), bytes.substr(0, part));
    if (!kept.ok()) {
      // A ring needs no more than kPipeWindow, so the room needed is worked out for a whole pipe
      // alone.
      if (whole_ && kept.condition == platform::HostCondition::NoRoom) fail_kept_whole(kept);
      fail_file("a scratch file for " + path_, kept);
    }
    bytes.remove_prefix(part);
    position += part;
  }
}

platform::TransferResult InputFile::read_pipe(std::span<char> block) {
  int stopped = 0;
  const platform::TransferResult got =
      platform::read_when_ready(pipe_, block.data(), block.size(), [&] {
        stopped = stop_.stop_status();
        return stopped == 0;
      });
  // Looked at before the result, so that a wait cut short by a stop is not taken for the pipe's
  // end or a failure.
  if (stopped != 0) throw ProgramEnd{stopped};
  return got;
}

// The rest of the pipe is counted and dropped. A read that fails ends the count, and a stop leaves
// through read_pipe as ProgramEnd instead of this failure.
void InputFile::fail_kept_whole(const platform::HostStatus& status) {
  std::uint64_t total = length_;
  std::string block(1 << 16, '\0');
  for (;;) {
    const platform::TransferResult got = read_pipe(block);
    if (!got.ok() || got.count == 0) break;
    total += got.count;
  }
  constexpr std::uint64_t kMegabyte = 1000 * 1000;
  // Rounded up: 1,000,001 bytes are told as 2 MB.
  throw FileFailure(path_, "a pipe of this format is kept whole: " +
                               std::to_string((total + kMegabyte - 1) / kMegabyte) +
                               " MB needed in " + scratch_place() + " (" +
                               platform::host_text(status) + ")");
}

// The caller keeps `count` within length_, since past it a ring would give older bytes as if they
// were new. A short read ends the loop, and fewer bytes are returned.
std::size_t InputFile::read_kept(std::uint64_t position, char* into, std::size_t count) {
  if (position < kept_from()) {
    throw FileFailure(path_, "its decoder went back further than a pipe's last " +
                                 std::to_string(kPipeWindow >> 20) +
                                 " MiB, and a pipe cannot be read twice");
  }
  std::size_t done = 0;
  while (done < count) {
    const std::uint64_t offset = offset_of(position + done);
    const std::size_t part =
        whole_ ? count - done
               : static_cast<std::size_t>(std::min<std::uint64_t>(count - done, kPipeWindow - offset));
    const platform::TransferResult got =
        platform::read_file_at(handle_, static_cast<std::int64_t>(offset), into + done, part);
    if (!got.ok()) fail_file(path_, got);
    done += got.count;
    if (got.count < part) break;
  }
  return done;
}

const PositionedReads* InputFile::positioned_reads() const {
  // Nothing for a pipe even when it is kept whole and read to its end, nor for an input already
  // closed.
  if (scratch_ || handle_ == platform::kNoHandle) return nullptr;
  return this;
}

std::size_t InputFile::read_at(std::uint64_t position, std::span<char> buffer) const {
  std::size_t done = 0;
  while (done < buffer.size()) {
    const platform::TransferResult got = platform::read_file_at(
        handle_, static_cast<std::int64_t>(position + done), buffer.data() + done,
        buffer.size() - done);
    if (!got.ok()) fail_file(path_, got);
    if (got.count == 0) break;
    done += got.count;
  }
  return done;
}

std::uint64_t InputFile::length() {
  // A wish that no pipe fulfils, so its end is what stops the reading. In a ring this leaves just
  // the last 16 MiB to read; for a regular file it returns at once.
  take_from_pipe(std::numeric_limits<std::uint64_t>::max());
  return length_;
}

std::optional<std::uint64_t> InputFile::known_length() const {
  if (pipe_ != platform::kNoHandle) return std::nullopt;
  return length_;
}

std::optional<platform::MovedBytes> InputFile::move_into(platform::Handle to, std::uint64_t count,
                                                         StopCheck& stop) {
  if (handle_ == platform::kNoHandle) return platform::MovedBytes{};
  if (read_on_only_) return std::nullopt;
  take_from_pipe(position_ + count);
  if (!whole_) return std::nullopt;
  // A piece at a time, for the progress and a stop.
  constexpr std::uint64_t kPiece = platform::FileCopy::kMostAtOnce;
  platform::FileCopy copy(handle_, to);
  platform::MovedBytes moved;
  // A seek may have gone past the end, where the unsigned subtraction would wrap to a huge count.
  const std::uint64_t there = position_ < length_ ? length_ - position_ : 0;
  count = std::min(count, there);
  while (moved.count < count) {
    stop.end_if_stopped();
    const std::uint64_t piece = std::min(count - moved.count, kPiece);
    const platform::MovedBytes got = copy.move(static_cast<std::int64_t>(position_), piece);
    position_ += got.count;
    moved.count += got.count;
    if (progress_ != nullptr && length_ > 0 && pipe_ == platform::kNoHandle) {
      progress_->update(static_cast<double>(position_) / static_cast<double>(length_));
    }
    if (got.reading) fail_file(path_, got);
    if (!got.ok()) {
      // Copies the status part alone, so that moved.count keeps the sum of all pieces, the failed
      // one's bytes included.
      static_cast<platform::HostStatus&>(moved) = got;
      return moved;
    }
    if (got.count < piece) break;
  }
  return moved;
}

std::size_t InputFile::read_some(std::span<char> buffer) {
  if (buffer.empty() || handle_ == platform::kNoHandle) return 0;
  if (read_on_only_) {
    // With kept_to_ at 1000 and the position at 900, a read of 400 is cut to 100, and the next one
    // goes on in read_on.
    if (position_ >= kept_to_) return read_on(buffer);
    // What was kept before: read back up to where the pipe was handed on.
    buffer = buffer.first(static_cast<std::size_t>(
        std::min<std::uint64_t>(buffer.size(), kept_to_ - position_)));
  } else {
    take_from_pipe(position_ + buffer.size());
  }
  // read_ahead subtracts the position from length_ and relies on this check.
  if (position_ >= length_) return 0;
  const std::size_t got = read_ahead(buffer);
  position_ += got;
  // While the pipe is open length_ is just what has come so far, and a share of it would mean
  // nothing.
  if (progress_ != nullptr && length_ > 0 && pipe_ == platform::kNoHandle) {
    progress_->update(static_cast<double>(position_) / static_cast<double>(length_));
  }
  return got;
}

std::size_t InputFile::read_ahead(std::span<char> buffer) {
  const bool held = position_ >= ahead_start_ && position_ < ahead_start_ + ahead_size_;
  if (!held) {
    // A pipe's scratch file is read only as far as it holds yet (a ring holds older bytes
    // beyond that).
    const std::uint64_t there = length_ - position_;
    // A read as large as the block goes straight into the caller's buffer, saving a copy; the
    // block held stays valid for its own positions.
    if (buffer.size() >= kReadAhead) {
      const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), there));
      return read_kept(position_, buffer.data(), count);
    }
    // Of a file of 300000 bytes, the block at 0 holds 262144 and the one at 262144 the last 37856.
    const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(kReadAhead, there));
    if (!ahead_) ahead_ = std::make_unique_for_overwrite<char[]>(kReadAhead);
    ahead_start_ = position_;
    ahead_size_ = read_kept(position_, ahead_.get(), count);
    if (ahead_size_ == 0) return 0;
  }
  const auto offset = static_cast<std::size_t>(position_ - ahead_start_);
  const std::size_t count = std::min(buffer.size(), ahead_size_ - offset);
  std::copy_n(ahead_.get() + offset, count, buffer.data());
  return count;
}

void InputFile::close() {
  if (handle_ == platform::kNoHandle) return;
  // Cleared before the closing, so a second close, the destructor's too, finds nothing to do, and
  // later reads give 0 bytes.
  const platform::Handle handle = std::exchange(handle_, platform::kNoHandle);
  if (owns_handle_) platform::close_file(handle);  // nothing of an input is lost at its close
}

}  // namespace sndconv::cli
