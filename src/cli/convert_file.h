#pragma once
// A conversion: any sound file the decoders read, made a .snd file (mono, the player's rate,
// 8-bit with dither), its line and the warnings of what the conversion met.

namespace sndconv {
class WorkPool;
}  // namespace sndconv

namespace sndconv::cli {

struct FileWork;

// A long file's segments are spread over `pool`'s threads.
void convert_file(const FileWork& work, WorkPool& pool);

}  // namespace sndconv::cli
