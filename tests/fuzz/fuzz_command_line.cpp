// The command line's work on arbitrary input bytes, through the core in memory (no process,
// no file system): the real conversion either fails with one of its codes before writing
// anything, or makes a .snd file whose header tells its own length; --info either reads a
// file of either form whose layout adds up or refuses it; --to-wav writes each sound's bytes.
// The files FFmpeg reads first are the command_line_ffmpeg target's: in this one's process
// FFmpeg knows no format, so that it holds none of FFmpeg's libraries, whose data every leak
// check would scan.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <memory>
#include <vector>

#include "cli/info_line.h"
#include "codec/decoder.h"
#include "codec/ffmpeg_plugin_entry.h"
#include "codec/sound_reader.h"
#include "convert/source_file.h"
#include "convert/snd_header.h"
#include "convert/snd_contents.h"
#include "convert/sound_conversion.h"
#include "convert/sound_to_wav.h"
#include "failure/stop_check.h"
#include "fuzz/fuzz_host.h"
#include "fuzz/fuzz_targets.h"
#include "support/memory_streams.h"
#include "support/snd_bytes.h"
#include "support/wav_data.h"

namespace sndconv::fuzz {

namespace {

using test_support::NeverStop;

// An input of a few frames at a few Hz asks for millions of samples and a resampler whose
// filter takes long to design: right, and tested elsewhere, but too slow for the fuzzer to go
// on finding things.
constexpr double kMostFuzzedOutput = 1 << 14;
constexpr double kMostFuzzedRatio = 64;

// The output the conversion would make, in samples, as the decoder reckons the input (0 when
// it cannot decode it), and the rates' ratio. Of an input whose length the decoder does not
// know, the frames are counted as far as that limit.
struct Reckoned {
  double samples = 0;
  double ratio = 1;
};
Reckoned reckoned_output(std::string_view data, int rate) {
  test_support::MemorySource source{std::string(data)};
  SourceFile file(source);
  std::string error;
  const std::unique_ptr<codec::SoundReader> reader = codec::SoundReader::open(file, error);
  if (!reader) return {};
  const codec::SoundInfo& info = reader->info();
  if (info.rate < 1) return {};  // the conversion refuses it
  const double ratio = static_cast<double>(rate) / info.rate;
  if (info.frames_known) {
    return {static_cast<double>(std::max(info.frames, info.declared_frames)) * ratio, ratio};
  }
  std::vector<float> block(1024 * static_cast<std::size_t>(info.channels));
  double frames = 0;
  while (frames * ratio <= kMostFuzzedOutput) {
    const std::size_t count = reader->read(block.data(), 1024);
    if (count == 0) break;
    frames += static_cast<double>(count);
  }
  return {frames * ratio, ratio};
}

void check_conversion(std::string_view data) {
  // The first byte picks the rate, so that each of the three is tried.
  const int rates[] = {5500, 11000, 22000};
  const int rate = data.empty() ? 22000 : rates[static_cast<unsigned char>(data[0]) % 3];
  const Reckoned reckoned = reckoned_output(data, rate);
  if (reckoned.samples > kMostFuzzedOutput || reckoned.ratio > kMostFuzzedRatio) return;
  test_support::MemorySource source{std::string(data)};
  test_support::MemorySink sink;
  NeverStop go_on;
  try {
    const SoundResult result =
        convert_sound(source, sink, Job{"in", "out", "fuzz", rate}, go_on);
    const auto fields = test_support::snd_header_fields(sink.bytes);
    check(fields.has_value(), "the output does not begin with a header");
    check(fields->rate == rate && fields->name == "fuzz", "the header has other fields");
    check(sink.bytes.size() == SndHeader::kSize + result.sample_bytes,
          "the sample count is wrong");
    check(fields->length_field == static_cast<std::int64_t>(result.sample_bytes) + 1,
          "the length field is not one more than the samples");
    check(sink.closed, "the output was not closed");
  } catch (const Failure& failure) {
    const FailureKind kind = failure.kind();
    check(kind == FailureKind::NotDecodable || kind == FailureKind::TooLong ||
              kind == FailureKind::RateRefused || kind == FailureKind::CodecFailed,
          "a conversion failed with a kind it does not give");
    if (kind == FailureKind::NotDecodable) check(sink.bytes.empty(), "an undecodable input wrote");
  }
}

// What a file's contents say holds together: every sound with data inside the file (an empty
// one's offset points at nothing read), no more than the forms allow, and the header this
// program writes always read as what it wrote.
void check_contents(std::string_view data, const SndContents& contents) {
  check(!contents.notes.empty() && contents.notes.size() <= kMostDescriptors,
        "a number of sounds no form has");
  for (const SndNote& note : contents.notes) {
    check(note.data_bytes == 0 ||
              (note.data_offset <= data.size() && data.size() - note.data_offset >= note.data_bytes),
          "a sound's data is outside the file");
  }
  if (contents.form == SndForm::Newer) {
    check(contents.notes.size() == contents.note_count, "not every descriptor was read");
  } else {
    check(contents.notes.size() == 1 && contents.note_count >= 1 && contents.note_count <= 16,
          "an older form's notes are miscounted");
  }
  const std::size_t expected =
      is_plain_sound_file(contents)
          ? 1
          : 1 + contents.notes.size() + (contents.notes.size() < contents.note_count ? 2 : 0);
  for (const cli::Glyphs glyphs : {cli::Glyphs::Unicode, cli::Glyphs::Ascii}) {
    const std::vector<std::string> lines = cli::describe_snd("in.snd", contents, glyphs);
    check(lines.size() == expected, "--info has a line too many or too few");
    for (const std::string& line : lines) {
      check(line.starts_with("in.snd: "), "a line of no file");
      if (glyphs == cli::Glyphs::Ascii) {
        check(std::all_of(line.begin(), line.end(),
                          [](char c) { return static_cast<unsigned char>(c) < 0x80; }),
              "a line for a locale of ASCII holds other bytes");
      }
    }
  }
}

// Each sound exported holds exactly the bytes of its range, at the file's rate.
void check_export(std::string_view data, const SndContents& contents) {
  std::vector<SampleRange> sounds;
  try {
    sounds = exportable_sounds(contents);
  } catch (const Failure&) {
    check(contents.compression != SndCompression::None ||
              contents.notes.size() < contents.note_count || contents.rate <= 0,
          "an exportable file was refused");
    return;
  }
  check(sounds.size() == contents.notes.size(), "a sound was left out of the export");
  test_support::MemorySource source{std::string(data)};
  NeverStop go_on;
  for (const SampleRange& range : sounds) {
    test_support::MemorySink sink;
    const JobResult result = export_wav(source, range, sink, go_on);
    check(result.sample_bytes == range.bytes && result.rate == contents.rate,
          "the export's sample count or rate is wrong");
    const auto wav = test_support::read_wav_data(sink.bytes);
    // An empty sound's offset may lie anywhere: it holds nothing.
    const std::string_view bytes =
        range.bytes == 0 ? std::string_view() : data.substr(range.offset, range.bytes);
    check(wav.has_value() && wav->rate == contents.rate && wav->samples == bytes,
          "the WAV does not hold the sound's bytes");
  }
}

void check_reading(std::string_view data) {
  const std::optional<test_support::SndHeaderFields> header = test_support::snd_header_fields(data);
  try {
    test_support::MemorySource source{std::string(data)};
    const SndContents contents = read_snd_contents(source);
    if (header) {
      check(is_plain_sound_file(contents) && contents.rate == header->rate &&
                contents.notes[0].data_offset == SndHeader::kSize &&
                contents.notes[0].data_bytes == data.size() - SndHeader::kSize &&
                contents.notes[0].length_field == header->length_field,
            "this program's header was read otherwise");
    }
    check_contents(data, contents);
    check_export(data, contents);
  } catch (const SndFormFailure&) {
    check(!header, "a file with this program's header was refused");
  } catch (const Failure& failure) {
    check(failure.kind() == FailureKind::NotSnd && !header,
          "a file of neither form failed otherwise");
    check(data.size() < 3 || data[0] != '\x1A' || static_cast<unsigned char>(data[1]) > 2 ||
              data[2] == 0 || static_cast<unsigned char>(data[2]) > 16,
          "an older form's start was not taken as one");
  }
}

}  // namespace

void run_command_line(std::string_view data) {
  check_conversion(data);
  check_reading(data);
}

}  // namespace sndconv::fuzz

#ifdef SNDCONV_LIBFUZZER
// FFmpeg as the reader reaches it (codec/ffmpeg_plugin.cpp): one that reads no format.
extern "C" sndconv::codec::Decoder* sndconv_ffmpeg_open(sndconv::codec::VirtualFile*,
                                                        sndconv::codec::Refusal* refusal) {
  refusal->reason = "not a format it knows";
  return nullptr;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  sndconv::fuzz::run_command_line(sndconv::fuzz::as_text(data, size));
  return 0;
}
#endif
