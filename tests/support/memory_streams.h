#pragma once
// The core's byte source and sink over bytes in memory, and a stop check that never stops:
// what a test hands the core in place of a front end's files and signals, when the bytes
// themselves are what it checks.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "convert/byte_stream.h"
#include "failure/stop_check.h"

namespace sndconv::test_support {

// `most_at_once` bytes at most by each read of its own: the short reads a pipe or a window
// of bytes read ahead gives. Read by position too, as a file is, unless `by_position` is false.
class MemorySource final : public SeekableSource, private PositionedReads {
 public:
  explicit MemorySource(std::string bytes, std::size_t most_at_once = SIZE_MAX)
      : bytes_(std::move(bytes)), most_at_once_(most_at_once) {}
  std::optional<std::uint64_t> known_length() const override {
    if (!length_shown) return std::nullopt;
    return bytes_.size();
  }
  std::uint64_t length() override { return bytes_.size(); }
  void close() override { closed = true; }
  void seek(std::uint64_t position) override { position_ = position; }
  std::uint64_t position() const override { return position_; }
  const PositionedReads* positioned_reads() const override { return by_position ? this : nullptr; }

  bool closed = false;
  // False: the length is not known before the end is read, as a pipe's.
  bool length_shown = true;
  bool by_position = true;
  mutable std::atomic<std::uint64_t> read_by_position{0};  // the bytes read so, by any thread

 protected:
  std::size_t read_some(std::span<char> buffer) override {
    if (position_ >= bytes_.size()) return 0;
    const std::size_t count = std::min({buffer.size(), bytes_.size() - position_, most_at_once_});
    std::copy_n(bytes_.data() + position_, count, buffer.data());
    position_ += count;
    return count;
  }
  std::size_t read_at(std::uint64_t position, std::span<char> buffer) const override {
    if (position >= bytes_.size()) return 0;
    const std::size_t count = std::min<std::size_t>(buffer.size(), bytes_.size() - position);
    std::copy_n(bytes_.data() + position, count, buffer.data());
    read_by_position += count;
    return count;
  }

 private:
  std::string bytes_;
  std::size_t most_at_once_;
  std::size_t position_ = 0;
};

class MemorySink final : public RewritableSink {
 public:
  void write(std::string_view bytes) override { this->bytes.append(bytes); }
  void write_at(std::uint64_t offset, std::string_view bytes) override {
    if (this->bytes.size() < offset + bytes.size()) this->bytes.resize(offset + bytes.size());
    std::copy(bytes.begin(), bytes.end(),
              this->bytes.begin() + static_cast<std::ptrdiff_t>(offset));
  }
  void close() override { closed = true; }

  std::string bytes;
  bool closed = false;
};

class NeverStop final : public StopCheck {
 public:
  int stop_status() override { return 0; }
};

}  // namespace sndconv::test_support
