/*
 * Builds failures as the conversion core reports them, passes each through dialogue_code and
 * compares the numbered code that comes back. Several failures share one code, so a code alone
 * does not tell which failure it came from.
 */
#include "dialogue/report/dialogue_code.h"

#include <gtest/gtest.h>

#include "convert/snd_contents.h"

namespace sndconv {
namespace {

// The codes the dialogue shows for what the core says went wrong (its own devices' failures
// carry theirs).
TEST(DialogueCode, EachKindGetsTheDialoguesNumberedCode) {
  // The pair stores a plain Failure, so a SndFormFailure row keeps only what its Failure part
  // holds. That part must still tell the faults apart, since CutShort, Compressed and LinkLoop
  // each expect a different code.
  const std::pair<Failure, ErrorCode> cases[] = {
      {Failure(FailureKind::FieldCutShort), ErrorCode::IllegalFunctionCall},
      {Failure(FailureKind::RateRefused, "ratio"), ErrorCode::IllegalFunctionCall},
      {Failure(FailureKind::RateFieldInvalid, "0"), ErrorCode::IllegalFunctionCall},
      {Failure(FailureKind::FieldOverflow), ErrorCode::Overflow},
      {Failure(FailureKind::TooLong), ErrorCode::Overflow},
      {Failure(FailureKind::NotDecodable, "unknown format"), ErrorCode::BadFileMode},
      {Failure(FailureKind::NotSnd), ErrorCode::BadFileMode},
      {Failure(FailureKind::CodecFailed, "write error"), ErrorCode::DeviceIoError},
      {SndFormFailure(SndFault::CutShort, 0, 10, 44), ErrorCode::InputPastEndOfFile},
      {SndFormFailure(SndFault::DataOutside, 1, 200, 50), ErrorCode::InputPastEndOfFile},
      {SndFormFailure(SndFault::Compressed, 0, 1), ErrorCode::BadFileMode},
      {SndFormFailure(SndFault::UnknownCompression, 0, 9), ErrorCode::BadFileMode},
      {SndFormFailure(SndFault::LinkLoop, 2, 0x72), ErrorCode::BadRecordNumber},
      {SndFormFailure(SndFault::NoDescriptors, 0, 0), ErrorCode::BadRecordNumber},
  };
  for (const auto& [failure, code] : cases) {
    EXPECT_EQ(dialogue_code(failure), code) << failure.what();
  }
}

}  // namespace
}  // namespace sndconv
