#pragma once
// --to-wav: every sound of a DeskMate sound file as a WAV file of its own.

namespace sndconv::cli {

struct FileWork;

// The sounds of the job's input as WAV files: one at the job's output, or for several the
// outputs numbered from 1 ("drums-1.wav", "drums-2.wav"...). Each appears only once complete,
// and its line goes into the report; one that fails stops the file there (those before it
// stay). Each output goes where the plan says (one found only as the input is read is
// refused where another input writes it); -v puts each sound's peak in its line.
void export_sounds(const FileWork& work);

}  // namespace sndconv::cli
