#include "codec/mp3_info_frame.h"

#include <algorithm>
#include <cstring>

namespace sndconv::codec {

namespace {

std::uint32_t big_endian(const unsigned char* at, int bytes) {
  std::uint32_t value = 0;
  for (int i = 0; i < bytes; ++i) value = (value << 8) | at[i];
  return value;
}

bool tag_is(const unsigned char* at, const char* name) { return std::memcmp(at, name, 4) == 0; }

}  // namespace

std::int64_t Mp3InfoFrame::sound_samples() const {
  if (frames < 0 || delay < 0 || padding < 0) return -1;
  const std::int64_t samples = frames * samples_per_frame - delay - padding;
  return samples > 0 ? samples : 0;
}

std::size_t id3v2_length(const unsigned char* bytes, std::size_t size) {
  if (size < 10 || std::memcmp(bytes, "ID3", 3) != 0) return 0;
  std::size_t length = 0;
  for (std::size_t i = 6; i < 10; ++i) length = (length << 7) | (bytes[i] & 0x7F);
  const bool footer = (bytes[5] & 0x10) != 0;
  return 10 + length + (footer ? 10 : 0);
}

std::optional<Mp3InfoFrame> read_mp3_info_frame(const unsigned char* bytes, std::size_t size) {
  constexpr std::size_t kId3v1Length = 128;
  std::size_t at = size >= kId3v1Length && std::memcmp(bytes, "TAG", 3) == 0 ? kId3v1Length : 0;
  at += id3v2_length(bytes + at, size - at);
  if (at + 4 > size) return std::nullopt;
  const unsigned char* header = bytes + at;
  if (header[0] != 0xFF || (header[1] & 0xE0) != 0xE0) return std::nullopt;
  const int version = (header[1] >> 3) & 3;  // 3: MPEG-1, 2: MPEG-2, 0: MPEG-2.5
  const int layer = (header[1] >> 1) & 3;    // 1: layer III
  if (version == 1 || layer != 1) return std::nullopt;
  const bool mpeg1 = version == 3;
  const bool mono = (header[3] >> 6) == 3;
  const bool checked = (header[1] & 1) == 0;  // a CRC follows the header
  // The tag follows the frame's side information (after the CRC, or where an encoder left
  // the CRC out of this frame, as FFmpeg reads it, without).
  const std::size_t side = at + 4 + (mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17));
  const auto tag_at = [&](std::size_t tag) {
    return tag + 8 <= size && (tag_is(bytes + tag, "Xing") || tag_is(bytes + tag, "Info"));
  };
  const std::size_t tag = checked && tag_at(side + 2) ? side + 2 : side;
  if (!tag_at(tag)) return std::nullopt;
  // Such a frame holds no sound: its side information is zeros, which tells it from a frame
  // of sound whose bits happen to spell a tag.
  if (!std::all_of(header + 4 + (tag > side ? 2 : 0), bytes + tag,
                   [](unsigned char byte) { return byte == 0; })) {
    return std::nullopt;
  }
  Mp3InfoFrame info;
  info.samples_per_frame = mpeg1 ? 1152 : 576;
  const std::uint32_t flags = big_endian(bytes + tag + 4, 4);
  std::size_t field = tag + 8;
  if ((flags & 1) != 0) {
    if (field + 4 > size) return info;
    info.frames = big_endian(bytes + field, 4);
    field += 4;
  }
  field += ((flags & 2) != 0 ? 4 : 0) + ((flags & 4) != 0 ? 100 : 0) + ((flags & 8) != 0 ? 4 : 0);
  // LAME's tag: its encoder's name (of nine bytes) and, 21 bytes on, the delay and padding in
  // twelve bits each. Only the encoders known to write it are believed, as FFmpeg believes them.
  if (field + 24 > size) return info;
  const unsigned char* encoder = bytes + field;
  if (tag_is(encoder, "LAME") || tag_is(encoder, "Lavf") || tag_is(encoder, "Lavc")) {
    const std::uint32_t both = big_endian(encoder + 21, 3);
    info.delay = static_cast<int>(both >> 12);
    info.padding = static_cast<int>(both & 0xFFF);
  }
  return info;
}

}  // namespace sndconv::codec
