#pragma once
// What the core reads from and writes to. Each front end hands the core adapters of its own:
// the dialogue its file channels, the command line a read-only descriptor and its output file.
// A failure is raised by the adapter in its front end's terms and passes through the core.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace sndconv {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // `buffer.size()` bytes from the position on; fewer only where the input ends. The one way
  // every caller reads, so that none has to loop over short reads of its own.
  std::size_t read(std::span<char> buffer) {
    std::size_t done = 0;
    while (done < buffer.size()) {
      const std::size_t got = read_some(buffer.subspan(done));
      if (got == 0) break;
      done += got;
    }
    return done;
  }
  // The whole length in bytes.
  virtual std::uint64_t length() = 0;
  // Done with the input: a failure to close is raised here.
  virtual void close() = 0;

 protected:
  // At least one byte of `buffer` unless the input has ended (0 then), and as many as come
  // at once: a window of bytes read ahead, a pipe's block.
  virtual std::size_t read_some(std::span<char> buffer) = 0;
};

// Reads of a file at any position, by any number of threads at once, none of them moving the
// position of the source they come from or any other read of it.
class PositionedReads {
 public:
  // `buffer.size()` bytes from `position` on; fewer only where the input ends.
  virtual std::size_t read_at(std::uint64_t position, std::span<char> buffer) const = 0;

 protected:
  ~PositionedReads() = default;
};

// A source that can be read anywhere: what the codec needs to decode a sound file, and what a
// .snd file with links inside it needs.
class SeekableSource : public ByteSource {
 public:
  // Where the source is a file that many threads may read at once (not a pipe): its reads by
  // position, which live as long as the source.
  virtual const PositionedReads* positioned_reads() const { return nullptr; }
  virtual void seek(std::uint64_t position) = 0;
  virtual std::uint64_t position() const = 0;
  // The length when it is known without reading on (a pipe's is known only at its end).
  virtual std::optional<std::uint64_t> known_length() const = 0;
  // Whether every byte read is kept to be read again (a file's always is), and the telling: a
  // pipe read only onward keeps no more than a window of its last bytes.
  virtual bool keeps_all() const { return true; }
  virtual void keep_all(bool /*all*/) {}
  // Its reader only reads on from here: a pipe's bytes need not be kept to be read again.
  virtual void read_on_only() {}
};

class StopCheck;

class ByteSink {
 public:
  virtual ~ByteSink() = default;
  // Appends `bytes`.
  virtual void write(std::string_view bytes) = 0;
  // Appends up to `count` bytes of `input` from its position on, moved the fastest way this
  // sink has (the host's own copy from file to file), and gives how many: fewer only where
  // the input ends. A stop that `stop` tells ends it between large pieces. Nothing where the
  // sink has no way of its own, and the caller copies the bytes itself.
  virtual std::optional<std::uint64_t> append_from(ByteSource& /*input*/, std::uint64_t /*count*/,
                                                   StopCheck& /*stop*/) {
    return std::nullopt;
  }
  // Done with the output: the last bytes are stored or their failure raised here.
  virtual void close() = 0;
};

// A sink that can go back over what it has written: what a conversion whose length is known
// only at the end writes its header into last (the dialogue's channels cannot go back).
class RewritableSink : public ByteSink {
 public:
  // Writes over bytes already written.
  virtual void write_at(std::uint64_t offset, std::string_view bytes) = 0;
};

}  // namespace sndconv
