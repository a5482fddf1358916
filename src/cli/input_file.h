#pragma once
// An input file of the command line as the core's byte source: opened read-only ("-" is
// standard input), read by position. A pipe or a terminal cannot be read by position: what it
// gives is kept in an unnamed scratch file as it is read, so that the decoder can go back, and
// it is read on only as far as asked (its length is known once its end is reached). The
// scratch file keeps the whole pipe, unless the reader says it only reads on: then it keeps
// the last kPipeWindow bytes, written round in a ring, and a read further back fails. A pipe's
// wait for its bytes, and a FIFO's for its writer, ends when the run is to stop. Each read of
// a file of known length moves the progress line.

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <string>

#include "convert/byte_stream.h"
#include "convert/progress_listener.h"
#include "failure/stop_check.h"
#include "platform/file_copy.h"
#include "platform/host_files.h"

namespace sndconv::cli {

// How far back a pipe read only onward is kept.
inline constexpr std::uint64_t kPipeWindow = std::uint64_t{16} << 20;

class InputFile final : public SeekableSource, private PositionedReads {
 public:
  // FileFailure (the host's reason) when the input cannot be opened or read; ProgramEnd when
  // `stop` ends a wait for a pipe's bytes.
  InputFile(const std::string& path, ProgressListener* progress, StopCheck& stop);
  // A regular file, which no read waits for: nothing stops it.
  InputFile(const std::string& path, ProgressListener* progress);
  ~InputFile() override;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // A pipe is read to its end first.
  std::uint64_t length() override;
  std::optional<std::uint64_t> known_length() const override;
  bool keeps_all() const override { return whole_; }
  void keep_all(bool all) override;
  void read_on_only() override;
  void close() override;
  void seek(std::uint64_t position) override { position_ = position; }
  // A regular file's: each read by position a call of its own, which moves nothing, and no
  // progress line.
  const PositionedReads* positioned_reads() const override;
  std::uint64_t position() const override { return position_; }

  // The file the input is (device and inode), to refuse it as an output.
  const std::optional<platform::FileIdentity>& identity() const { return identity_; }

  // Moves up to `count` bytes from the position on into `to` at its position, by the host
  // and never through this program, where a file holds them at their own places (the file's
  // own, or a pipe's kept whole, read on first as far as that); the position and the progress
  // move on as a read's would. Gives how many, fewer only where the input ends (a failure to
  // read is this input's; a failure to write is given back, its count moved); nothing where
  // the bytes are not so held (a pipe kept only a window back).
  std::optional<platform::MovedBytes> move_into(platform::Handle to, std::uint64_t count,
                                                StopCheck& stop);

 protected:
  std::size_t read_some(std::span<char> buffer) override;
  std::size_t read_at(std::uint64_t position, std::span<char> buffer) const override;

 private:
  // A pipe's bytes straight from the pipe, kept nowhere, once its reader only reads on.
  std::size_t read_on(std::span<char> buffer);
  // Reads the pipe on until the scratch file holds `wanted` bytes or the pipe ends.
  void take_from_pipe(std::uint64_t wanted);
  // What the pipe has given into `block` (0 at its end), waiting for it until the run is to
  // stop (ProgramEnd).
  platform::TransferResult read_pipe(std::span<char> block);
  // Bytes from `position_` on, read ahead in large blocks: a decoder asks for a few
  // kilobytes at a time, and one system call for each would cost more than the decoding.
  std::size_t read_ahead(std::span<char> buffer);
  // The input's bytes at `position` as the file or the scratch file holds them (a ring's
  // parts in turn), and their keeping.
  std::size_t read_kept(std::uint64_t position, char* into, std::size_t count);
  void keep(std::uint64_t position, std::string_view bytes);
  // Where a position's byte is in the scratch file, and the first position still kept.
  std::uint64_t offset_of(std::uint64_t position) const;
  std::uint64_t kept_from() const;
  // A pipe kept whole that the scratch folder has no room for: read on to its end to say how
  // much room it needs.
  [[noreturn]] void fail_kept_whole(const platform::HostStatus& status);

  std::string path_;
  ProgressListener* progress_;
  StopCheck& stop_;
  platform::Handle handle_ = platform::kNoHandle;  // what is read by position
  bool owns_handle_ = true;                        // standard input is not closed
  platform::Handle pipe_ = platform::kNoHandle;    // a pipe not yet read to its end
  bool owns_pipe_ = true;
  std::uint64_t length_ = 0;  // of a pipe: what it has given so far
  bool scratch_ = false;      // a pipe's bytes are kept in a scratch file
  bool whole_ = true;         // every byte kept (a file's always are)
  // Once a pipe's reader only reads on: the bytes before kept_to_ are in the scratch file,
  // and those after it were handed on as they came.
  bool read_on_only_ = false;
  std::uint64_t kept_to_ = 0;
  std::unique_ptr<char[]> held_;  // what the pipe last gave then: `held_size_` from `held_from_`
  std::size_t held_size_ = 0;
  std::uint64_t held_from_ = 0;
  std::uint64_t position_ = 0;
  std::optional<platform::FileIdentity> identity_;
  std::unique_ptr<char[]> ahead_;  // bytes read ahead: `ahead_size_` from `ahead_start_` on
  std::size_t ahead_size_ = 0;
  std::uint64_t ahead_start_ = 0;
};

// "-" names standard input (as an input) or standard output (as an output).
bool names_standard_stream(const std::string& path);

}  // namespace sndconv::cli
