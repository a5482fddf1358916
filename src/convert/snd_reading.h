#pragma once
// Reading a .snd file back: its header's fields, and its samples as a WAV file to listen to.

#include <cstdint>

#include "convert/job.h"
#include "convert/snd_format.h"

namespace sndconv {

class ByteSink;
class ByteSource;
class StopCheck;

struct SndFile {
  SndFields fields;
  std::uint64_t sample_bytes = 0;  // the bytes after the header
};

// The header at the input's start and the bytes after it. BadFileMode when the input does not
// begin with a .snd header.
SndFile read_snd_file(ByteSource& input);

// Writes the samples after the header, unchanged, as an 8-bit unsigned mono WAV at the
// header's rate into `output` (written from its start, then closed). BadFileMode as above;
// IllegalFunctionCall when the rate field is no rate a WAV file can have; DeviceIoError, with
// the library's reason, when the WAV cannot be written.
JobResult export_wav(ByteSource& input, ByteSink& output, StopCheck& stop);

}  // namespace sndconv
