#pragma once
// The copy of an input's bytes, unchanged, after the .snd header: the dialogue's two copy
// conversions and the command line's --copy.

namespace sndconv {

class ByteSink;
class ByteSource;
class StopCheck;

// Samples are copied in blocks of this size, through one buffer that the copy owns: each block
// is read into it and written out from it.
constexpr int kSampleBlockSize = 1024;

// Copies `count` bytes from the input's position to the output in 1024-byte blocks, then
// closes the input and the output. A stop ends the copy between blocks, and after the closes
// (a last write that a signal gave up is not a finished file).
void copy_sample_blocks(ByteSource& input, ByteSink& output, float count, StopCheck& stop);

}  // namespace sndconv
