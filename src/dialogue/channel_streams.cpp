#include "dialogue/channel_streams.h"

#include "dialogue/channels/channels.h"
#include "dialogue/device_failure/device_failure.h"

namespace sndconv {

ChannelInput::ChannelInput(FileChannels& channels, std::string_view name) : channels_(channels) {
  channels_.open_input(name);
}

std::size_t ChannelInput::read_some(std::span<char> buffer) {
  return channels_.read_into(kInputChannel, buffer);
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

// Fails before touching the channel, with code 54, for which the reporter's table has no words.
void ChannelOutput::write_at(std::uint64_t, std::string_view) {
  raise_failure(ErrorCode::BadFileMode);
}

void ChannelOutput::close() { channels_.close_channel(kOutputChannel); }

}  // namespace sndconv
