#pragma once
// --copy: the dialogue's own conversion of the same input and answers (a RIFF WAVE file's
// samples as they are, or any file's bytes as 8-bit samples at -r's rate), into a .snd file.

namespace sndconv::cli {

struct FileWork;

void copy_file(const FileWork& work);

}  // namespace sndconv::cli
