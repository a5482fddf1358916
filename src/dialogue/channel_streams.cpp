#include "dialogue/channel_streams.h"

#include <algorithm>

#include "dialogue/channels/channels.h"

namespace sndconv {

ChannelInput::ChannelInput(FileChannels& channels, std::string_view name) : channels_(channels) {
  channels_.open_input(name);
}

// A channel's read is at most its largest: the core's larger reads come in pieces.
std::size_t ChannelInput::read_some(std::span<char> buffer) {
  return channels_.read_into(
      kInputChannel,
      buffer.first(std::min<std::size_t>(buffer.size(), FileChannels::kMostReadAtOnce)));
}

std::uint64_t ChannelInput::length() {
  return static_cast<std::uint64_t>(channels_.file_length(kInputChannel));
}

void ChannelInput::close() { channels_.close_channel(kInputChannel); }

ChannelOutput::ChannelOutput(FileChannels& channels, std::string_view name)
    : channels_(channels) {
  channels_.create_output(name);
}

void ChannelOutput::write(std::string_view bytes) { channels_.write_bytes(kOutputChannel, bytes); }

void ChannelOutput::close() { channels_.close_channel(kOutputChannel); }

}  // namespace sndconv
