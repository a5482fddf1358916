#include "cli/failure_message.h"

#include "cli/names.h"
#include "convert/sound_conversion.h"

namespace sndconv::cli {

namespace {

std::string with_detail(std::string text, const Failure& failure) {
  if (!failure.detail().empty()) text += ": " + failure.detail();
  return text;
}

std::string too_long() {
  return "too long for a .snd file (at most " + with_thousands(kMostSampleBytes) + " samples)";
}

std::string conversion_text(const Failure& failure) {
  switch (failure.code()) {
    case ErrorCode::BadFileMode:
      return "not a sound file it can decode; raw 8-bit samples: --copy -r RATE";
    case ErrorCode::IllegalFunctionCall:
      return with_detail("its rate cannot be converted", failure);
    case ErrorCode::Overflow:
      return too_long();
    default:
      return with_detail("the conversion failed", failure);
  }
}

std::string copy_text(const Failure& failure) {
  switch (failure.code()) {
    case ErrorCode::IllegalFunctionCall:
      return "its RIFF WAVE header is cut short";
    case ErrorCode::Overflow:
      return "its length or rate does not fit a .snd header (at most " +
             with_thousands(kMostSampleBytes) + " bytes)";
    default:
      return with_detail("the copy failed", failure);
  }
}

std::string reading_text(const Failure& failure) {
  switch (failure.code()) {
    case ErrorCode::BadFileMode:
      return "not a DeskMate sound file";
    case ErrorCode::IllegalFunctionCall:
      return "its rate field (" + failure.detail() + ") is no rate a WAV file can have";
    default:
      return with_detail("cannot be read back", failure);
  }
}

}  // namespace

std::string failure_text(const Failure& failure, Task task) {
  switch (task) {
    case Task::Convert:
      return conversion_text(failure);
    case Task::Copy:
      return copy_text(failure);
    case Task::Info:
    case Task::ToWav:
      return reading_text(failure);
  }
  return with_detail("failed", failure);
}

}  // namespace sndconv::cli
