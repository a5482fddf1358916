#include "cli/failure_message.h"

#include "cli/info_line.h"
#include "cli/shown_numbers.h"
#include "convert/decode_failure.h"
#include "convert/snd_forms.h"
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

std::string decode_text(const DecodeFailure& failure) {
  switch (failure.kind()) {
    case DecodeFailure::Kind::NothingDecoded:
      return "no sample of it could be decoded (" + failure.detail() + ")";
    case DecodeFailure::Kind::KnownFormat:
      return "no decoder here reads this file (" + failure.detail() + ")";
    case DecodeFailure::Kind::UnknownFormat:
      break;
  }
  return "no decoder here reads this file (" + failure.detail() +
         ")\nto take its bytes as 8-bit samples, use --copy -r RATE";
}

std::string conversion_text(const Failure& failure) {
  if (const auto* decoding = dynamic_cast<const DecodeFailure*>(&failure)) {
    return decode_text(*decoding);
  }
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

std::string sample_text(std::size_t sample) { return "sample " + std::to_string(sample); }

std::string number(std::uint64_t value) { return with_thousands(value); }

// A sound file whose layout does not add up, or that cannot be made a WAV.
std::string form_text(const SndFormFailure& failure) {
  const std::string sample = sample_text(failure.sample());
  switch (failure.fault()) {
    case SndFault::CutShort:
      return "cut short: its header needs " + number(failure.limit()) + " bytes, the file has " +
             number(failure.value());
    case SndFault::UnknownCompression:
      return "its compression field (" + number(failure.value()) +
             ") is none the sound program uses";
    case SndFault::NoDescriptors:
      return "its count of samples is 0";
    case SndFault::TooManyDescriptors:
      if (failure.sample() != 0) return "its links lead to more than 255 samples";
      return "its count of samples (" + number(failure.value()) + ") is more than 255";
    case SndFault::LinkBack:
      return sample + " links back into the header (offset " + number(failure.value()) + ")";
    case SndFault::LinkOutside:
      return sample + " links to offset " + number(failure.value()) + ", past the file's end";
    case SndFault::LinkLoop:
      return "its links loop: " + sample + " links back to the sample at offset " +
             number(failure.value());
    case SndFault::LinkIntoDescriptor:
      return sample + " links into another sample's descriptor (offset " + number(failure.value()) +
             ")";
    case SndFault::CountDisagrees:
      return "its count of samples (" + number(failure.limit()) + ") is not the number linked (" +
             number(failure.value()) + ")";
    case SndFault::DataOutside:
      return sample + "'s data (" + number(failure.limit()) + " bytes at offset " +
             number(failure.value()) + ") goes past the file's end";
    case SndFault::Compressed:
      return "compressed with the sound program's " +
             std::string(compression_word(static_cast<SndCompression>(failure.value()))) +
             " compression, which cannot be decoded";
    case SndFault::NotesNotKnown:
      return "an instrument file of " + number(failure.value()) +
             " notes: the layout of the note records after the first is not known, so its "
             "samples cannot be told apart";
  }
  return with_detail("cannot be read back", failure);
}

std::string reading_text(const Failure& failure) {
  if (const auto* form = dynamic_cast<const SndFormFailure*>(&failure)) return form_text(*form);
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
