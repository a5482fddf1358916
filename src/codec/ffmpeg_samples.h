#pragma once
// A decoded FFmpeg frame as interleaved float frames of a fixed channel count, full scale ±1.

extern "C" {
#include <libavutil/frame.h>
}

#include <vector>

namespace sndconv::codec {

// Appends the frame's samples to `out` with `channels` channels. A frame of another count (a
// stream whose channels change) gives each of them the mean of its own, so the mix-down's
// mean is kept. False for a sample format it does not know.
bool append_frame(const AVFrame& frame, int channels, std::vector<float>& out);

// Whether samples of `format` (packed or planar) are integers, never beyond full scale.
bool holds_integers(int format);

}  // namespace sndconv::codec
