#pragma once
// What a sound's header says of its length is a hint, believed only as far as the bytes bear
// it out: an Ogg page's granule, a FLAC total, a container's duration can say anything. A
// count made of samples whose bytes are there (PCM of a file's known length) is certain; any
// other is used for the progress and to tell an input that ends early, never to refuse one.
// Whether the output passes a .snd file's limit is known for certain only from frames that
// decode: where a claim passes it, or the input's bytes come out so dense that they could,
// the frames are counted before any more output is made of them.

#include <cstdint>

namespace sndconv::codec {
struct SoundInfo;
}

namespace sndconv {

// The frames the input's header claims, the larger of its counts, trusted by its decoder or
// not (0: none given).
std::int64_t claimed_frames(const codec::SoundInfo& info);

// The output samples `frames` of input at `input_rate` make at `output_rate`, as the
// resampler makes them for a whole input.
double output_of(std::int64_t frames, int input_rate, int output_rate);

// Whether `frames` of input at `input_rate` make more output at `output_rate` than a .snd
// file holds.
bool makes_too_long(std::int64_t frames, int input_rate, int output_rate);

// Whether `output` samples made of `bytes_read` bytes of input are more to a byte than any
// ordinary coding of sound makes: digital silence, or a file made to look like it, which a
// few kilobytes can hold hours of. A decoder reads ahead of what it decodes, so the judgement
// comes out right only for output much longer than the decoder's buffers hold.
bool denser_than_sound(double output, std::uint64_t bytes_read);

}  // namespace sndconv
