// The header frame of an MP3 file read from its bytes: the frames it counts and LAME's delay
// and padding, past an ID3 tag and a CRC, at every MPEG version's offset; anything else is no
// such frame.

#include "codec/mp3_info_frame.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace sndconv::codec {
namespace {

struct Frame {
  std::string header;     // the frame header's four bytes
  const char* tag = "Info";
  std::uint32_t flags = 15;  // frames, bytes, table of contents, quality
  const char* encoder = "LAME3.100";
  bool id3 = false;
};

// A header frame as an encoder writes it: 40 frames, a delay of 576 and a padding of 1404.
std::string bytes_of(const Frame& frame) {
  const auto b1 = static_cast<unsigned char>(frame.header[1]);
  const bool mpeg1 = ((b1 >> 3) & 3) == 3;
  const bool mono = (static_cast<unsigned char>(frame.header[3]) >> 6) == 3;
  const bool crc = (b1 & 1) == 0;  // the header says a CRC follows it
  std::string bytes = frame.header + std::string(crc ? 2 : 0, '\x55');
  bytes += std::string(mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17), '\0');
  bytes += frame.tag;
  const auto be32 = [](std::uint32_t v) {
    return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 8), static_cast<char>(v)};
  };
  bytes += be32(frame.flags);
  if ((frame.flags & 1) != 0) bytes += be32(40);
  if ((frame.flags & 2) != 0) bytes += be32(12345);
  if ((frame.flags & 4) != 0) bytes += std::string(100, '\x10');
  if ((frame.flags & 8) != 0) bytes += be32(57);
  bytes += std::string(frame.encoder) + std::string(9 - std::string(frame.encoder).size(), '\0');
  bytes += std::string(12, '\x7F');
  const std::uint32_t both = (576U << 12) | 1404U;
  bytes += be32(both).substr(1);
  bytes += std::string(200, '\0');
  // The tags between two joined files: the first's ID3v1 tag, the second's ID3v2 tag.
  if (frame.id3) {
    bytes = "TAG" + std::string(125, ' ') + std::string("ID3\x04\x00\x00\x00\x00\x00\x14", 10) +
            std::string(20, 'T') + bytes;
  }
  return bytes;
}

std::optional<Mp3InfoFrame> read(const std::string& bytes) {
  return read_mp3_info_frame(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

const std::string kMpeg1Stereo("\xFF\xFB\x90\x44", 4);
const std::string kMpeg1Mono("\xFF\xFB\x90\xC4", 4);
const std::string kMpeg1MonoCrc("\xFF\xFA\x90\xC4", 4);
const std::string kMpeg25Mono("\xFF\xE3\x18\xC4", 4);
const std::string kMpeg2Stereo("\xFF\xF3\x90\x44", 4);

TEST(Mp3InfoFrame, ReadsTheCountAndLamesDelayAndPaddingAtEachVersionsPlace) {
  struct Case {
    const char* name;
    Frame frame;
    int samples_per_frame;
  };
  const Case cases[] = {
      {"MPEG-1 stereo", {kMpeg1Stereo}, 1152},
      {"MPEG-1 mono", {kMpeg1Mono, "Xing"}, 1152},
      {"MPEG-1 mono with a CRC", {kMpeg1MonoCrc}, 1152},
      {"MPEG-2 stereo", {kMpeg2Stereo}, 576},
      {"MPEG-2.5 mono, FFmpeg's tag", {kMpeg25Mono, "Info", 15, "Lavc59.37"}, 576},
      {"behind ID3v1 and ID3v2 tags", {kMpeg1Stereo, "Info", 15, "LAME3.100", true}, 1152},
      {"the count alone among the fields", {kMpeg1Stereo, "Info", 1}, 1152},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto info = read(bytes_of(c.frame));
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->samples_per_frame, c.samples_per_frame);
    EXPECT_EQ(info->frames, 40);
    EXPECT_EQ(info->delay, 576);
    EXPECT_EQ(info->padding, 1404);
    EXPECT_EQ(info->sound_samples(), 40 * c.samples_per_frame - 576 - 1404);
  }
}

TEST(Mp3InfoFrame, WhatItDoesNotSayIsNotKnown) {
  // No count: the sound's length is not known.
  const auto uncounted = read(bytes_of({kMpeg1Stereo, "Info", 14}));
  ASSERT_TRUE(uncounted.has_value());
  EXPECT_EQ(uncounted->frames, -1);
  EXPECT_EQ(uncounted->delay, 576);
  EXPECT_EQ(uncounted->sound_samples(), -1);
  // An encoder not known to write LAME's tag: its bytes are not taken for a delay.
  const auto other = read(bytes_of({kMpeg1Stereo, "Info", 15, "GOGO"}));
  ASSERT_TRUE(other.has_value());
  EXPECT_EQ(other->frames, 40);
  EXPECT_EQ(other->delay, -1);
  EXPECT_EQ(other->sound_samples(), -1);
}

TEST(Mp3InfoFrame, AnythingElseIsNoHeaderFrame) {
  std::string sound = bytes_of({kMpeg1Stereo});
  sound.replace(4 + 32, 4, "\x12\x34\x56\x78");  // side information where the tag would be
  std::string spelt = bytes_of({kMpeg1Stereo});
  spelt[4 + 7] = '\x21';  // side information of a frame of sound, then bits that read "Info"
  const std::string cut = bytes_of({kMpeg1Stereo}).substr(0, 4 + 32 + 6);
  const std::pair<const char*, std::string> cases[] = {
      {"a frame of sound", sound},
      {"a frame of sound that spells the tag", spelt},
      {"layer II", bytes_of({std::string("\xFF\xFD\x90\x44", 4)})},
      {"no sync", bytes_of({std::string("\xFE\xFB\x90\x44", 4)})},
      {"the reserved version", bytes_of({std::string("\xFF\xEB\x90\x44", 4)})},
      {"its tag cut", cut},
      {"an ID3 tag alone", std::string("ID3\x04\x00\x00\x00\x00\x00\x14", 10) + std::string(20, 'T')},
      {"nothing", ""},
  };
  for (const auto& [name, bytes] : cases) {
    EXPECT_FALSE(read(bytes).has_value()) << name;
  }
}

}  // namespace
}  // namespace sndconv::codec
