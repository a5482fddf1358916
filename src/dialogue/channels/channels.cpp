#include "dialogue/channels/channels.h"

#include <algorithm>
#include <iterator>
#include <new>
#include <utility>

#include "dialogue/channels/built_in_devices.h"
#include "dialogue/channels/file_name.h"
#include "dialogue/channels/host_failures.h"
#include "dialogue/channels/open_host_file.h"
#include "failure/program_end.h"
#include "platform/signals.h"

namespace sndconv {

namespace {

using platform::HostCondition;

constexpr int kMaxReadCount = 32767;
constexpr std::int64_t kPositionLimit = std::int64_t{1} << 31;
constexpr char kEndOfFileByte = 0x1A;  // dropped on character devices

bool valid_channel(int channel) { return channel >= 1 && channel <= kLastChannel; }

void check_channel_number(int channel) {
  if (!valid_channel(channel)) raise_failure(ErrorCode::BadFileNameOrNumber);
}

std::unique_ptr<FileChannel> new_record(OpenMode mode, const std::string& canonical_name) {
  std::unique_ptr<FileChannel> record;
  try {
    record = std::make_unique<FileChannel>();
    record->buffer.reserve(mode == OpenMode::Binary ? 1 : kSequentialBufferSize);
    record->canonical_name = canonical_name;
  } catch (const std::bad_alloc&) {
    raise_failure(ErrorCode::OutOfMemory);
  }
  record->mode = mode;
  record->buffer_size = mode == OpenMode::Binary ? 1 : kSequentialBufferSize;
  return record;
}

// Closes a handle that is given up after a failure: the failure is what gets reported.
void abandon_handle(platform::Handle handle) {
  if (handle != platform::kNoHandle) platform::close_file(handle);
}

}  // namespace

FileChannels::FileChannels(ScreenDevice* console) : console_(console) {}

FileChannels::~FileChannels() {
  for (std::unique_ptr<FileChannel>& slot : channels_) {
    if (slot) close_record(std::move(slot));
  }
}

void FileChannels::open(std::string_view name, int channel, OpenMode mode) {
  const ResolvedName resolved = resolve_file_name(name);
  check_channel_number(channel);
  if (channels_[channel]) raise_failure(ErrorCode::FileAlreadyOpen);
  if (resolved.is_device()) {
    open_device(resolved, channel, mode);
    return;
  }
  std::unique_ptr<FileChannel> record = new_record(mode, resolved.canonical_name);
  if (mode == OpenMode::SequentialWrite) refuse_same_file(resolved);

  record->handle = open_host_file(resolved.host_path, mode);
  if (platform::is_character_device(record->handle)) {
    record->character_device = true;
    if (platform::set_raw_mode(record->handle, platform::RawFor::Device, record->saved_terminal) !=
        HostCondition::None) {
      abandon_handle(record->handle);
      raise_failure(ErrorCode::DeviceIoError);
    }
    if (mode != OpenMode::Binary) record->buffer_size = 1;
  } else if (mode == OpenMode::SequentialWrite) {
    record->cut_pending = true;
  }
  record->identity = platform::identity_of(record->handle);
  channels_[channel] = std::move(record);
}

void FileChannels::open_device(const ResolvedName& resolved, int channel, OpenMode mode) {
  check_device_open(resolved.device, resolved.device_text, mode);
  if (is_serial_port(resolved.device)) {
    for (const std::unique_ptr<FileChannel>& other : channels_) {
      if (other && other->device == resolved.device) raise_failure(ErrorCode::FileAlreadyOpen);
    }
  }
  std::unique_ptr<FileChannel> record = new_record(mode, resolved.canonical_name);
  record->device = resolved.device;
  record->buffer_size = 1;
  const bool screen =
      resolved.device == DeviceCode::Screen || resolved.device == DeviceCode::Console;
  if (screen && console_ == nullptr) raise_failure(ErrorCode::DeviceUnavailable);
  record->handle = open_port(resolved.device, mode, record->saved_terminal);
  // The ports are the host's character devices, and take their rules (0x1A is dropped).
  record->character_device = record->handle != platform::kNoHandle;
  channels_[channel] = std::move(record);
}

// Refuses to open for writing a file that is open already: by its canonical name, or, for a
// file that exists, as the same host file reached by another name (a link, another case).
void FileChannels::refuse_same_file(const ResolvedName& resolved) const {
  const std::optional<platform::FileIdentity> target =
      platform::identity_of_path(resolved.host_path);
  for (const std::unique_ptr<FileChannel>& other : channels_) {
    if (!other || other->device != DeviceCode::HostName) continue;
    if (other->canonical_name == resolved.canonical_name ||
        (target && other->identity == target)) {
      raise_failure(ErrorCode::FileAlreadyOpen);
    }
  }
}

void FileChannels::check_readable(std::string_view name) {
  open(name, kInputChannel, OpenMode::SequentialRead);
  close_channel(kInputChannel);
}

void FileChannels::open_input(std::string_view name) {
  open(name, kInputChannel, OpenMode::Binary);
}

void FileChannels::create_output(std::string_view name) {
  open(name, kOutputChannel, OpenMode::SequentialWrite);
}

FileChannel& FileChannels::open_record(int channel) {
  check_channel_number(channel);
  if (!channels_[channel]) raise_failure(ErrorCode::BadFileNameOrNumber);
  return *channels_[channel];
}

std::int32_t FileChannels::file_length(int channel) {
  FileChannel& record = open_record(channel);
  if (is_device(record)) {
    return record.mode == OpenMode::Binary ? static_cast<std::int32_t>(record.device_extent) : 1;
  }
  if (record.mode == OpenMode::SequentialWrite) flush_or_raise(channel);
  // Three moves: where it is, the end, and back again.
  const platform::SeekResult here =
      platform::seek_file(record.handle, 0, platform::SeekFrom::Current);
  if (here.condition != HostCondition::None) raise_failure(ErrorCode::BadRecordNumber);
  const platform::SeekResult end = platform::seek_file(record.handle, 0, platform::SeekFrom::End);
  if (end.condition != HostCondition::None) raise_failure(ErrorCode::BadRecordNumber);
  const platform::SeekResult back =
      platform::seek_file(record.handle, here.position, platform::SeekFrom::Start);
  if (back.condition != HostCondition::None) raise_failure(ErrorCode::BadRecordNumber);
  if (end.position >= kPositionLimit) raise_failure(ErrorCode::BadRecordNumber);
  return static_cast<std::int32_t>(end.position);
}

FileChannel& FileChannels::readable_record(int channel) {
  FileChannel& record = open_record(channel);
  if (record.mode == OpenMode::SequentialWrite) raise_failure(ErrorCode::InputPastEndOfFile);
  return record;
}

std::string FileChannels::read_bytes(int channel, int count) {
  // The channel's own faults come before a bad count.
  readable_record(channel);
  if (count < 0 || count > kMaxReadCount) raise_failure(ErrorCode::IllegalFunctionCall);
  std::string bytes;
  try {
    bytes.resize(static_cast<std::size_t>(count));
  } catch (const std::bad_alloc&) {
    raise_failure(ErrorCode::OutOfStringSpace);
  }
  bytes.resize(read_into(channel, bytes));
  return bytes;
}

std::size_t FileChannels::read_into(int channel, std::span<char> buffer) {
  FileChannel& record = readable_record(channel);
  if (buffer.size() > static_cast<std::size_t>(kMaxReadCount)) {
    raise_failure(ErrorCode::IllegalFunctionCall);
  }
  if (buffer.empty()) return 0;
  // The keyboard belongs to the console: a channel cannot take keys from it.
  if (record.handle == platform::kNoHandle) raise_failure(ErrorCode::DeviceIoError);

  // A device has no position: it is read where it stands. A file is read at the channel's
  // own position, which a pipe does not have.
  const platform::TransferResult got =
      is_device(record)
          ? platform::read_file(record.handle, buffer.data(), buffer.size())
          : platform::read_file_at(record.handle, record.position, buffer.data(), buffer.size());
  if (got.condition == HostCondition::NotSeekable) raise_failure(ErrorCode::BadRecordNumber);
  if (got.condition == HostCondition::Interrupted) {
    throw ProgramEnd{signal_exit_status(platform::pending_termination_signal())};
  }
  if (got.condition != HostCondition::None) {
    raise_failure(transfer_failure_code(got.condition, is_device(record)));
  }
  const std::int64_t start = record.position;
  record.position += static_cast<std::int64_t>(got.count);
  if (record.position >= kPositionLimit) raise_failure(ErrorCode::BadRecordNumber);
  if (record.character_device && record.mode == OpenMode::Binary) {
    record.device_extent =
        std::max(record.device_extent, start + static_cast<std::int64_t>(buffer.size()));
  }
  return got.count;
}

void FileChannels::write_bytes(int channel, std::string_view bytes) {
  FileChannel& record = open_record(channel);
  if (record.mode == OpenMode::SequentialRead) raise_failure(ErrorCode::BadFileMode);
  if (bytes.empty()) return;
  if (record.mode == OpenMode::Binary) raise_failure(ErrorCode::BadFileMode);
  // The buffer is flushed when a byte comes for a full buffer, so a piece that fills it
  // stays held until the next byte or the close.
  while (!bytes.empty()) {
    if (record.buffer.size() >= record.buffer_size) flush_or_raise(channel);
    const std::string_view piece = bytes.substr(0, record.buffer_size - record.buffer.size());
    bytes.remove_prefix(piece.size());
    if (record.character_device) {
      std::copy_if(piece.begin(), piece.end(), std::back_inserter(record.buffer),
                   [](char byte) { return byte != kEndOfFileByte; });
    } else {
      record.buffer.append(piece);
    }
  }
  if (is_device(record)) flush_or_raise(channel);
}

std::optional<FileChannels::FlushFailure> FileChannels::flush(FileChannel& record) {
  const bool device = is_device(record);
  if (record.cut_pending) {
    record.cut_pending = false;
    const HostCondition cut = platform::cut_file(record.handle).condition;
    if (cut != HostCondition::None) {
      record.buffer.clear();
      return FlushFailure{transfer_failure_code(cut, device), false};
    }
  }
  if (record.buffer.empty()) return std::nullopt;
  if (record.handle == platform::kNoHandle) {
    console_->write(record.buffer);
    record.buffer.clear();
    return std::nullopt;
  }
  const platform::TransferResult put = platform::write_file(record.handle, record.buffer);
  const std::size_t asked = record.buffer.size();
  record.buffer.clear();
  // The program is ending by a signal: what would have waited is dropped, not a failure.
  if (put.condition == HostCondition::Interrupted) return std::nullopt;
  if (put.count < asked &&
      (put.condition == HostCondition::None || put.condition == HostCondition::NoRoom)) {
    return FlushFailure{device ? ErrorCode::DeviceIoError : ErrorCode::DiskFull, true};
  }
  if (put.condition != HostCondition::None) {
    return FlushFailure{transfer_failure_code(put.condition, device), false};
  }
  return std::nullopt;
}

void FileChannels::flush_or_raise(int channel) {
  const std::optional<FlushFailure> failure = flush(*channels_[channel]);
  if (!failure) return;
  // A full medium closes the channel; its buffered bytes are lost.
  if (failure->closes_channel) close_record(std::move(channels_[channel]));
  raise_failure(failure->code);
}

std::optional<ErrorCode> FileChannels::close_record(std::unique_ptr<FileChannel> record) {
  std::optional<ErrorCode> failure;
  if (record->mode == OpenMode::SequentialWrite) {
    if (const std::optional<FlushFailure> flushed = flush(*record)) failure = flushed->code;
  }
  if (record->handle != platform::kNoHandle) {
    if (record->saved_terminal) platform::restore_terminal(record->handle, *record->saved_terminal);
    const HostCondition closed = platform::close_file(record->handle).condition;
    if (closed != HostCondition::None && !failure) {
      failure = transfer_failure_code(closed, is_device(*record));
    }
  }
  return failure;
}

void FileChannels::close_channel(int channel) {
  check_channel_number(channel);
  if (!channels_[channel]) return;
  if (const std::optional<ErrorCode> failure = close_record(std::move(channels_[channel]))) {
    raise_failure(*failure);
  }
}

void FileChannels::close_all() {
  std::optional<ErrorCode> first;
  for (std::unique_ptr<FileChannel>& slot : channels_) {
    if (!slot) continue;
    const std::optional<ErrorCode> failure = close_record(std::move(slot));
    if (!first) first = failure;
  }
  if (first) raise_failure(*first);
}

int FileChannels::termination_signal() const { return platform::pending_termination_signal(); }

bool FileChannels::is_open(int channel) const {
  return valid_channel(channel) && channels_[channel] != nullptr;
}

}  // namespace sndconv
