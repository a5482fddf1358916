// The reader of the command line on the files FFmpeg reads first: those whose first bytes name
// one of its formats, and those no signature names. Each is opened as a conversion opens it,
// and read part by part as far as a bound: every read gives no more than it was asked for,
// ends with a reason or at a part's end, and a part's end leads on only to another shape; a
// count that is a fact is what the reads give; a refusal names the decoders that refused.
// The conversion of what a decoder gives is the command_line target's, whose inputs also
// reach every other decoder: so that neither target pays for the other's libraries, this one's
// process holds FFmpeg's and never opens libsndfile's Ogg (whose libraries leak on damaged
// files, each leak a scan of the whole process again), and that one's holds none of FFmpeg's.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "codec/format_signature.h"
#include "codec/sound_reader.h"
#include "convert/source_file.h"
#include "fuzz/fuzz_host.h"
#include "fuzz/fuzz_targets.h"
#include "support/memory_streams.h"

namespace sndconv::fuzz {

namespace {

// Enough frames to pass a few of any codec's blocks, few enough to keep the fuzzer quick.
constexpr std::size_t kMostFramesRead = 1 << 15;
constexpr std::size_t kBlockFrames = 1024;

bool read_first_by_ffmpeg(std::string_view data) {
  const std::size_t head = std::min(data.size(), codec::kSignatureBytes);
  const codec::FormatSignature* signature = codec::recognise_format(
      std::span(reinterpret_cast<const unsigned char*>(data.data()), head));
  return signature == nullptr || signature->first == codec::DecoderChoice::Ffmpeg;
}

void check_refusal(const codec::Refusal& refusal) {
  check(!refusal.not_installed, "FFmpeg's decoder is here, but was not found");
  const std::string& reasons = refusal.reason;
  check(reasons.find("FFmpeg: ") != std::string::npos ||
            reasons.find("libFLAC: ") != std::string::npos,
        "a refusal names not the decoder that was asked first");
}

void check_reads(codec::SoundReader& reader) {
  std::size_t frames = 0;
  int parts = 1;
  for (;;) {
    const codec::SoundInfo info = reader.info();
    check(info.channels >= 1 && info.rate >= 0, "a part of no channel or a rate below 0");
    check(info.declared_frames == 0 || info.declared_frames > info.frames,
          "a header's claim given that is no more than the frames");
    std::vector<float> block(kBlockFrames * static_cast<std::size_t>(info.channels));
    std::size_t part = 0;
    std::size_t count = 0;
    while (frames + part < kMostFramesRead &&
           (count = reader.read(block.data(), kBlockFrames)) > 0) {
      check(count <= kBlockFrames, "a read gave more frames than it was asked for");
      part += count;
    }
    frames += part;
    const codec::Damage damage = reader.damage();
    check(damage.frames >= 0 && damage.silent_seconds >= 0, "damage of less than nothing");
    if (frames >= kMostFramesRead) return;
    if (!reader.error().empty()) return;
    if (info.frames_known && info.frames_certain && parts == 1) {
      check(part == static_cast<std::size_t>(info.frames), "a count that is a fact is not");
    }
    if (!reader.next_part()) return;
    const codec::SoundInfo& next = reader.info();
    check(next.rate != info.rate || next.channels != info.channels,
          "a part that goes on at the same shape");
    ++parts;
  }
}

}  // namespace

void run_command_line_ffmpeg(std::string_view data) {
  if (!read_first_by_ffmpeg(data)) return;
  test_support::MemorySource source{std::string(data)};
  SourceFile file(source);
  codec::Refusal refusal;
  const std::unique_ptr<codec::SoundReader> reader = codec::SoundReader::open(file, refusal);
  if (!reader) {
    check_refusal(refusal);
    return;
  }
  check_reads(*reader);
}

}  // namespace sndconv::fuzz

#ifdef SNDCONV_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  sndconv::fuzz::run_command_line_ffmpeg(sndconv::fuzz::as_text(data, size));
  return 0;
}
#endif
