#include "convert/probe.h"

#include <array>
#include <string_view>

#include "convert/byte_stream.h"

namespace sndconv {

namespace {

constexpr std::size_t kHeadSize = 52;  // more than the 12 bytes looked at

// The bytes `head` holds at [offset, offset + tag size), compared length included, so a
// short head never matches.
bool holds_tag(std::string_view head, std::size_t offset, std::string_view tag) {
  if (offset >= head.size()) return false;
  return head.substr(offset, tag.size()) == tag;
}

}  // namespace

int probe_riff_wave(ByteSource& input) {
  std::array<char, kHeadSize> buffer{};
  const std::string_view head(buffer.data(), input.read(buffer));
  return holds_tag(head, 0, "RIFF") && holds_tag(head, 8, "WAVE") ? 1 : 0;
}

}  // namespace sndconv
