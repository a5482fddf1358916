#include "cli/failure_message.h"

#include <gtest/gtest.h>

#include <string>

#include "cli/file_failure.h"
#include "convert/decode_failure.h"
#include "convert/snd_contents.h"

namespace sndconv::cli {
namespace {

// The command line's words for each kind, whatever task it was doing, and the task's own
// words where a kind has none.
TEST(FailureMessage, EachKindHasTheCommandLinesWords) {
  struct Case {
    Failure failure;
    Task task;
    std::string words;
  };
  const Case cases[] = {
      {Failure(FailureKind::RateRefused, "bad ratio"), Task::Convert,
       "its rate cannot be converted: bad ratio"},
      {Failure(FailureKind::TooLong), Task::Convert,
       "too long for a .snd file (at most 2,147,483,646 samples)"},
      {Failure(FailureKind::FieldCutShort), Task::Copy, "its RIFF WAVE header is cut short"},
      {Failure(FailureKind::FieldOverflow), Task::Copy,
       "its length or rate does not fit a .snd header (at most 2,147,483,646 bytes)"},
      {Failure(FailureKind::FieldOverflow), Task::Convert,
       "its length or rate does not fit a .snd header (at most 2,147,483,646 bytes)"},
      {Failure(FailureKind::NotSnd), Task::Info, "not a DeskMate sound file"},
      {Failure(FailureKind::RateFieldInvalid, "-3"), Task::ToWav,
       "its rate field (-3) is no rate a WAV file can have"},
      {Failure(FailureKind::CodecFailed, "disk trouble"), Task::Convert,
       "the conversion failed: disk trouble"},
      {Failure(FailureKind::CodecFailed, "disk trouble"), Task::Copy,
       "the copy failed: disk trouble"},
      {Failure(FailureKind::CodecFailed, "disk trouble"), Task::ToWav,
       "cannot be read back: disk trouble"},
      {Failure(FailureKind::CodecFailed, "disk trouble"), Task::Info,
       "cannot be read back: disk trouble"},
      {FileFailure("out.snd", "File exists (-f replaces it)"), Task::Convert,
       "File exists (-f replaces it)"},
      // A file no decoder takes is worded by how none took it.
      {DecodeFailure(DecodeFault::KnownFormat, "libsndfile: no; FFmpeg: no"), Task::Convert,
       "no decoder here reads this file (libsndfile: no; FFmpeg: no)"},
      {DecodeFailure(DecodeFault::UnknownFormat, "libsndfile: no; FFmpeg: no"), Task::Convert,
       "no decoder here reads this file (libsndfile: no; FFmpeg: no)\n"
       "to take its bytes as 8-bit samples, use --copy -r RATE"},
      {DecodeFailure(DecodeFault::NothingDecoded, "cut"), Task::Convert,
       "no sample of it could be decoded (cut)"},
      // A .snd file's layout is worded by its fault.
      {SndFormFailure(SndFault::NoDescriptors, 0, 0), Task::Info, "its count of samples is 0"},
  };
  // Each is held as a plain Failure: what a kind knows beyond its detail goes with every copy.
  for (const Case& c : cases) {
    EXPECT_EQ(failure_text(c.failure, c.task), c.words);
  }
}

// The faults whose words name a sample, its own descriptor or another's.
TEST(FailureMessage, FormFaultsSayWhichSample) {
  const std::pair<Failure, std::string> cases[] = {
      {SndFormFailure(SndFault::LinkIntoDescriptor, 3, 226, 3),
       "sample 3 links into its own descriptor (offset 226)"},
      {SndFormFailure(SndFault::LinkIntoDescriptor, 3, 128, 1),
       "sample 3 links into sample 1's descriptor (offset 128)"},
      {SndFormFailure(SndFault::DataInDescriptor, 2, 1150, 2),
       "sample 2's data (at offset 1,150) lie over its own descriptor"},
      {SndFormFailure(SndFault::NoteCount, 0, 17), "its count of notes (17) is not 1 to 16"},
      {SndFormFailure(SndFault::TooLongForWav, 0, 5000000000, kMostWavBytes),
       "its 5,000,000,000 sample bytes are too many for a WAV file (at most 4,294,967,252)"},
      {SndFormFailure(SndFault::TooLongForWav, 4, 5000000000, kMostWavBytes),
       "sample 4's 5,000,000,000 sample bytes are too many for a WAV file (at most "
       "4,294,967,252)"},
  };
  for (const auto& [failure, words] : cases) EXPECT_EQ(failure_text(failure, Task::ToWav), words);
}

}  // namespace
}  // namespace sndconv::cli
