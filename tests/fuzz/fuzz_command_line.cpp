// The command line's work on arbitrary input bytes, through the core in memory (no process,
// no file system): the real conversion either fails with one of its codes before writing
// anything, or makes a .snd file whose header tells its own length; --info either reads a
// header that is there or refuses the bytes; --to-wav writes a WAV of the samples after it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <algorithm>
#include <memory>

#include "cli/info_line.h"
#include "codec/sound_reader.h"
#include "convert/codec_files.h"
#include "convert/snd_format.h"
#include "convert/snd_reading.h"
#include "convert/sound_conversion.h"
#include "ending/stop_check.h"
#include "fuzz/fuzz_host.h"
#include "fuzz/fuzz_targets.h"
#include "support/memory_streams.h"

namespace sndconv::fuzz {

namespace {

struct NeverStop final : StopCheck {
  int stop_status() override { return 0; }
};

// The output the conversion would make, in samples, as the decoder reckons the input (0 when
// it cannot decode it), and the rates' ratio.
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
  const double ratio = static_cast<double>(rate) / info.rate;
  return {static_cast<double>(std::max(info.frames, info.declared_frames)) * ratio, ratio};
}

// An input of a few frames at a few Hz asks for millions of samples and a resampler whose
// filter takes long to design: right, and tested elsewhere, but too slow for the fuzzer to go
// on finding things.
constexpr double kMostFuzzedOutput = 1 << 14;
constexpr double kMostFuzzedRatio = 64;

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
    const auto fields = parse_snd_header(sink.bytes);
    check(fields.has_value(), "the output does not begin with a header");
    check(fields->rate == rate && fields->name == "fuzz", "the header has other fields");
    check(sink.bytes.size() == SndHeader::kSize + result.sample_bytes,
          "the sample count is wrong");
    check(fields->length_field == static_cast<std::int64_t>(result.sample_bytes) + 1,
          "the length field is not one more than the samples");
    check(sink.closed, "the output was not closed");
  } catch (const Failure& failure) {
    const ErrorCode code = failure.code();
    check(code == ErrorCode::BadFileMode || code == ErrorCode::Overflow ||
              code == ErrorCode::IllegalFunctionCall || code == ErrorCode::DeviceIoError,
          "a conversion failed with a code it does not give");
    if (code == ErrorCode::BadFileMode) check(sink.bytes.empty(), "an undecodable input wrote");
  }
}

void check_reading(std::string_view data) {
  const bool has_header = parse_snd_header(data).has_value();
  try {
    test_support::MemorySource source{std::string(data)};
    const SndFile snd = read_snd_file(source);
    check(has_header, "bytes without a header were read as a .snd file");
    check(snd.sample_bytes == data.size() - SndHeader::kSize,
          "the sample count is not what follows the header");
    check(!cli::describe_snd("in.snd", snd).empty(), "no info line");
  } catch (const Failure&) {
    check(!has_header, "a file with a header was refused");
  }
  try {
    test_support::MemorySource source{std::string(data)};
    test_support::MemorySink sink;
    NeverStop go_on;
    const JobResult result = export_wav(source, sink, go_on);
    check(has_header && result.sample_bytes == data.size() - SndHeader::kSize,
          "the export's sample count is wrong");
    check(sink.bytes.size() >= result.sample_bytes + 44, "the WAV is shorter than its samples");
  } catch (const Failure&) {
    check(!has_header || parse_snd_header(data)->rate <= 0, "an export of a .snd file failed");
  }
}

}  // namespace

void run_command_line(std::string_view data) {
  check_conversion(data);
  check_reading(data);
}

}  // namespace sndconv::fuzz

#ifdef SNDCONV_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  sndconv::fuzz::run_command_line(sndconv::fuzz::as_text(data, size));
  return 0;
}
#endif
