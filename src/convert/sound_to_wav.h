#pragma once
// A sound of a .snd file as a WAV file to listen to: its samples copied unchanged.

#include "convert/job.h"
#include "convert/snd_contents.h"

namespace sndconv {

class ByteSink;
class ProgressListener;
class SeekableSource;
class StopCheck;

// Writes `range.bytes` bytes from `range.offset` of the input, unchanged, as an 8-bit
// unsigned mono WAV at `range.rate` into `output` (written from its start, then closed),
// telling `progress` (if any) how far it has come. RateFieldInvalid, with the rate, when
// it is no rate a WAV file can have; CodecFailed, with the library's reason, when the WAV
// cannot be written. An input that ends early ends the samples there.
JobResult export_wav(SeekableSource& input, const SampleRange& range, ByteSink& output,
                     StopCheck& stop, ProgressListener* progress = nullptr);

}  // namespace sndconv
