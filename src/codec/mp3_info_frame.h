#pragma once
// The frame an MP3 encoder writes ahead of a file's sound (a Xing or Info frame, with LAME's
// tag after it): how many frames of sound follow, the encoder's delay before the sound and its
// padding after it. FFmpeg's demuxer reads the first file's; files joined behind it (`cat
// a.mp3 b.mp3`) bring their own in the middle of the stream, where it sees only one more frame.

#include <cstddef>
#include <cstdint>
#include <optional>

namespace sndconv::codec {

// The samples a layer III decoder puts out before the first it was given.
constexpr int kMp3DecoderDelay = 529;

struct Mp3InfoFrame {
  int samples_per_frame = 0;
  std::int64_t frames = -1;  // the frames of sound after it; -1 where it does not say
  int delay = -1;            // the encoder's, in samples; -1 without LAME's tag
  int padding = -1;

  // The samples of the sound it heads, -1 where it does not say (no count or no LAME tag).
  std::int64_t sound_samples() const;
  // The samples its frames decode to, delays and padding and all; -1 without a count.
  std::int64_t decoded_samples() const { return frames < 0 ? -1 : frames * samples_per_frame; }
};

// The bytes of an ID3v2 tag at the start of `bytes`, 0 without one.
std::size_t id3v2_length(const unsigned char* bytes, std::size_t size);

// What the frame at the start of `bytes` (after the ID3 tags that end one file and begin the
// next, an ID3v1 tag then an ID3v2 tag, where they come first) says, where it is a layer III
// frame holding a Xing or Info tag; nothing otherwise.
std::optional<Mp3InfoFrame> read_mp3_info_frame(const unsigned char* bytes, std::size_t size);

}  // namespace sndconv::codec
