#pragma once
// The program's file channels, numbered 1 to 255. Every failure is raised as a Failure with its
// code; a failed open leaves the channel closed.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "dialogue/channels/file_channel.h"
#include "dialogue/channels/open_mode.h"
#include "dialogue/channels/screen_device.h"
#include "dialogue/device_failure/device_failure.h"

namespace sndconv {

constexpr int kInputChannel = 1;
constexpr int kOutputChannel = 2;
constexpr int kLastChannel = 255;

class FileChannels {
 public:
  // `console` receives what is written to SCRN: and CONS:; without one they are unavailable.
  explicit FileChannels(ScreenDevice* console = nullptr);
  // Closes what is still open, writing out its buffer; failures are not reported here.
  ~FileChannels();
  FileChannels(const FileChannels&) = delete;
  FileChannels& operator=(const FileChannels&) = delete;

  void open(std::string_view name, int channel, OpenMode mode);
  // Opens `name` on the input channel in SequentialRead mode and closes it again at once.
  void check_readable(std::string_view name);
  // Binary mode on the input channel, at position 0; a missing file is created empty.
  void open_input(std::string_view name);
  // SequentialWrite on the output channel. The old bytes go at the first flush, not now.
  void create_output(std::string_view name);

  std::int32_t file_length(int channel);
  // Up to `count` bytes (0 to 32767) from the channel's position on; fewer at the end.
  std::string read_bytes(int channel, int count);
  // The same into the caller's buffer (its size is the count); gives the number of bytes read.
  std::size_t read_into(int channel, std::span<char> buffer);
  void write_bytes(int channel, std::string_view bytes);
  // Writes out the buffer and closes; a channel that is not open is left alone. A failure is
  // raised only once the channel is closed.
  void close_channel(int channel);
  // Closes every open channel, then raises the first failure met.
  void close_all();
  bool is_open(int channel) const;

  // The number of a termination signal that has arrived, or 0. From then on a write that
  // would wait (a pipe whose reader stopped reading) drops its bytes instead.
  int termination_signal() const;

 private:
  struct FlushFailure {
    ErrorCode code;
    bool closes_channel;  // the medium took fewer bytes than asked
  };

  FileChannel& open_record(int channel);
  // An open channel that may be read (52 when not open, 62 when open for writing).
  FileChannel& readable_record(int channel);
  void open_device(const ResolvedName& resolved, int channel, OpenMode mode);
  void refuse_same_file(const ResolvedName& resolved) const;
  std::optional<FlushFailure> flush(FileChannel& record);
  void flush_or_raise(int channel);
  std::optional<ErrorCode> close_record(std::unique_ptr<FileChannel> record);

  ScreenDevice* console_;
  std::array<std::unique_ptr<FileChannel>, kLastChannel + 1> channels_;  // [0] unused
};

}  // namespace sndconv
