#include "convert/probe.h"

#include <string>

#include "files/channels.h"

namespace sndconv {

namespace {

constexpr int kHeadSize = 52;  // more than the 12 bytes looked at

// The bytes `head` holds at [offset, offset + tag size), compared length included, so a
// short head never matches.
bool holds_tag(const std::string& head, std::size_t offset, std::string_view tag) {
  if (offset >= head.size()) return false;
  return std::string_view(head).substr(offset, tag.size()) == tag;
}

}  // namespace

int probe_riff_wave(FileChannels& channels, std::string_view name) {
  channels.open_input(name);
  const std::string head = channels.read_bytes(kInputChannel, kHeadSize);
  const bool is_riff = holds_tag(head, 0, "RIFF");
  const int result = is_riff && holds_tag(head, 8, "WAVE") ? 1 : 0;
  channels.close_channel(kInputChannel);
  return result;
}

}  // namespace sndconv
