/*
 * Turns a Failure into the words shown after the file's name. failure_text looks at the facts
 * first: a failure that carries SndFormFacts goes to form_text whatever its kind, and the rest are
 * chosen by kind. Kinds without a case fall to task_text, which words them by what was being done.
 * The texts hold no subject of their own, because do_file passes it to message beside them.
 */
#include "cli/failure_message.h"

#include <variant>

#include "cli/info_line.h"
#include "cli/shown_numbers.h"
#include "convert/decode_failure.h"
#include "convert/snd_contents.h"
#include "convert/sound_conversion.h"

namespace sndconv::cli {

namespace {

// An empty detail leaves the text as it is, so that no message ends in a bare colon.
std::string with_detail(std::string text, const Failure& failure) {
  if (!failure.detail().empty()) text += ": " + failure.detail();
  return text;
}

std::string too_long() {
  return "too long for a .snd file (at most " + with_thousands(kMostSampleBytes) + " samples)";
}

// A file no decoder reads, or none decodes a sample of.
std::string decode_text(const Failure& failure) {
  const auto* decoding = std::get_if<DecodeFacts>(&failure.facts());
  // A failure of this kind that carries no DecodeFacts gets the general words, with its detail if
  // it has one.
  if (decoding == nullptr) return with_detail("not a sound file it can decode", failure);
  switch (decoding->fault) {
    case DecodeFault::NothingDecoded:
      return "no sample of it could be decoded (" + failure.detail() + ")";
    case DecodeFault::NoRate:
      return "its rate (0 Hz) is none a sound file has";
    case DecodeFault::KnownFormat:
      return "no decoder here reads this file (" + failure.detail() + ")";
    case DecodeFault::NotInstalled:
      return "no decoder here reads this file (" + failure.detail() +
             "): install the package sndconv-ffmpeg";
    case DecodeFault::UnknownFormat:
      break;
  }
  // The line break makes this a message of two lines, the second a hint that the bytes can still
  // be taken raw.
  return "no decoder here reads this file (" + failure.detail() +
         ")\nto take its bytes as 8-bit samples, use --copy -r RATE";
}

// What failed when the kind has no words of its own.
std::string task_text(const Failure& failure, Task task) {
  switch (task) {
    case Task::Convert:
      return with_detail("the conversion failed", failure);
    case Task::Copy:
      return with_detail("the copy failed", failure);
    // Both share the text after the switch. There is no default here, so a compiler can warn when
    // a new Task is left out.
    case Task::Info:
    case Task::ToWav:
      break;
  }
  return with_detail("cannot be read back", failure);
}

std::string sample_text(std::size_t sample) { return "sample " + std::to_string(sample); }

std::string number(std::uint64_t value) { return with_thousands(value); }

// "its own descriptor", "sample 2's descriptor": the one a fault's limit names.
std::string descriptor_named(const SndFormFacts& form) {
  // Equal numbers mean the sample runs into its own descriptor: for sample 2, limit 2 gives "its
  // own descriptor" and limit 3 gives "sample 3's descriptor".
  if (form.limit == form.sample) return "its own descriptor";
  return sample_text(form.limit) + "'s descriptor";
}

// A sound file whose layout does not add up, or that cannot be made a WAV.
std::string form_text(const SndFormFacts& form, const Failure& failure) {
  const std::string sample = sample_text(form.sample);
  // What value and limit mean changes with the fault: for CutShort, limit is the bytes needed and
  // value the bytes there; for DataOutside, limit is the data's length and value its offset.
  // Whoever fills SndFormFacts has to keep to the pairing that the fault's case reads.
  switch (form.fault) {
    case SndFault::CutShort:
      return "cut short: its header needs " + number(form.limit) + " bytes, the file has " +
             number(form.value);
    case SndFault::UnknownCompression:
      return "its compression field (" + number(form.value) + ") is none the sound program uses";
    case SndFault::NoteCount:
      return "its count of notes (" + number(form.value) + ") is not 1 to 16";
    case SndFault::NoDescriptors:
      return "its count of samples is 0";
    case SndFault::TooManyDescriptors:
      // A nonzero sample puts the blame on the links, and value is not shown; with sample 0 it is
      // the stated count that is too high, and value is that count.
      if (form.sample != 0) return "its links lead to more than 255 samples";
      return "its count of samples (" + number(form.value) + ") is more than 255";
    case SndFault::LinkBack:
      return sample + " links back into the header (offset " + number(form.value) + ")";
    case SndFault::LinkOutside:
      return sample + " links to offset " + number(form.value) + ", past the file's end";
    case SndFault::LinkLoop:
      return "its links loop: " + sample + " links back to the sample at offset " +
             number(form.value);
    case SndFault::LinkIntoDescriptor:
      return sample + " links into " + descriptor_named(form) + " (offset " + number(form.value) +
             ")";
    case SndFault::CountDisagrees:
      return "its count of samples (" + number(form.limit) + ") is not the number linked (" +
             number(form.value) + ")";
    case SndFault::DataOutside:
      return sample + "'s data (" + number(form.limit) + " bytes at offset " + number(form.value) +
             ") goes past the file's end";
    case SndFault::DataInHeader:
      return sample + "'s data begin inside the header (offset " + number(form.value) + ")";
    case SndFault::DataInDescriptor:
      return sample + "'s data (at offset " + number(form.value) + ") lie over " +
             descriptor_named(form);
    case SndFault::Compressed:
      // Here value holds the compression's code, cast back to its enum to be named.
      return "compressed with the sound program's " +
             std::string(compression_word(static_cast<SndCompression>(form.value))) +
             " compression, which cannot be decoded";
    case SndFault::TooLongForWav:
      // Sample 0 means that no single sample is named: the text then begins with "its", and for
      // sample 2 with "sample 2's".
      return (form.sample == 0 ? std::string("its") : sample + "'s") + " " + number(form.value) +
             " sample bytes are too many for a WAV file (at most " + number(form.limit) + ")";
    case SndFault::NotesNotKnown:
      return "an instrument file of " + number(form.value) +
             " notes: the layout of the note records after the first is not known, so its "
             "samples cannot be told apart";
  }
  // Reached only by a fault that no case above names.
  return with_detail("cannot be read back", failure);
}

}  // namespace

std::string failure_text(const Failure& failure, Task task) {
  // Tested before the kind, so that a fault in the layout gets its exact words even where the kind
  // has a text of its own, such as NotSnd.
  if (const auto* form = std::get_if<SndFormFacts>(&failure.facts())) {
    return form_text(*form, failure);
  }
  switch (failure.kind()) {
    case FailureKind::NotDecodable:
      return decode_text(failure);
    case FailureKind::RateRefused:
      return with_detail("its rate cannot be converted", failure);
    case FailureKind::TooLong:
      return too_long();
    case FailureKind::FieldCutShort:
      return "its RIFF WAVE header is cut short";
    case FailureKind::FieldOverflow:
      return "its length or rate does not fit a .snd header (at most " +
             with_thousands(kMostSampleBytes) + " bytes)";
    case FailureKind::NotSnd:
      return "not a DeskMate sound file";
    case FailureKind::RateFieldInvalid:
      return "its rate field (" + failure.detail() + ") is no rate a WAV file can have";
    case FailureKind::File:
      // The detail of this kind is the reason given to FileFailure, already worded for the user,
      // so it is passed on as it is.
      return failure.detail();
    // A kind added without a case ends here, with the task's words and the failure's detail.
    default:
      return task_text(failure, task);
  }
}

}  // namespace sndconv::cli
