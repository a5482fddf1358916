#pragma once
// The copy of an input's bytes, unchanged, after the .snd header: the dialogue's two copy
// conversions and the command line's --copy.

#include <cstddef>
#include <cstdint>

namespace sndconv {

class ByteSink;
class ByteSource;
class StopCheck;

// Samples are copied in blocks of this size, through one buffer that the copy owns: each block
// is read into it and written out from it.
constexpr int kSampleBlockSize = 1024;

// Copies `count` bytes from the input's position to the output in 1024-byte blocks, then
// closes the input and the output. A stop ends the copy between blocks, and after the closes
// (a last write that a signal gave up is not a finished file). An output with a faster way
// of its own (ByteSink::append_from) takes the same bytes by it.
void copy_sample_blocks(ByteSource& input, ByteSink& output, float count, StopCheck& stop);

// The buffer of a copy that is not held to the blocks: large enough that the reads and
// writes cost little beside the bytes' own move.
constexpr std::size_t kLargeCopyBlock = std::size_t{1} << 20;

// Appends up to `count` bytes of `input` from its position on to `output` through one buffer
// of kLargeCopyBlock bytes, and gives how many: fewer only where the input ends. A stop ends
// it between blocks.
std::uint64_t copy_in_large_blocks(ByteSource& input, ByteSink& output, std::uint64_t count,
                                   StopCheck& stop);

}  // namespace sndconv
