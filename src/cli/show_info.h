#pragma once
// --info: what a DeskMate sound file holds, as lines for a reader or one JSON object, on
// standard output.

namespace sndconv::cli {

struct FileWork;

void show_info(const FileWork& work);

}  // namespace sndconv::cli
