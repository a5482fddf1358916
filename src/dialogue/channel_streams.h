#pragma once
// The dialogue's file channels as the core's byte source and sink: the input on channel 1
// (opened as the channels open an input, a missing file created empty), the output on
// channel 2. Every read, write and failure is the channels' own; nothing is closed unless
// asked, since the error reporter closes what a failure leaves open.

#include <cstdint>
#include <span>
#include <string_view>

#include "convert/byte_stream.h"

namespace sndconv {

class FileChannels;

class ChannelInput final : public ByteSource {
 public:
  ChannelInput(FileChannels& channels, std::string_view name);
  std::uint64_t length() override;
  void close() override;

 protected:
  std::size_t read_some(std::span<char> buffer) override;

 private:
  FileChannels& channels_;
};

class ChannelOutput final : public ByteSink {
 public:
  ChannelOutput(FileChannels& channels, std::string_view name);
  // A sequential channel cannot go back, and the dialogue never needs to: it is no
  // RewritableSink.
  void write(std::string_view bytes) override;
  void close() override;

 private:
  FileChannels& channels_;
};

}  // namespace sndconv
