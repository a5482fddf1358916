#include "codec/sound_reader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "codec/decoder.h"
#include "codec/ffmpeg_plugin.h"
#include "codec/flac_decoder.h"
#include "codec/format_signature.h"
#include "codec/ogg_chain.h"
#include "codec/pcm_stream_decoder.h"
#include "codec/sndfile_decoder.h"

namespace sndconv::codec {

namespace {

using Opener = std::unique_ptr<Decoder> (*)(VirtualFile&, Refusal&);

// The decoders, in the order a refusal names them.
struct DecoderEntry {
  DecoderChoice choice;
  const char* name;
  Opener open;
};
constexpr std::array<DecoderEntry, 3> kDecoders{{
    {DecoderChoice::Sndfile, "libsndfile", open_with_sndfile_chained},
    {DecoderChoice::Ffmpeg, "FFmpeg", open_with_ffmpeg_plugin},
    {DecoderChoice::Flac, "libFLAC", open_with_flac},
}};

std::size_t index_of(DecoderChoice choice) {
  for (std::size_t i = 0; i < kDecoders.size(); ++i) {
    if (kDecoders[i].choice == choice) return i;
  }
  return kDecoders.size();
}

// The format the file's first bytes name, or nothing. FLAC behind an ID3 tag is FLAC still:
// its library looks past the tag.
const FormatSignature* signature_of(VirtualFile& bytes) {
  if (looks_like_flac(bytes)) {
    constexpr std::array<unsigned char, 4> kMarker{'f', 'L', 'a', 'C'};
    return recognise_format(kMarker);
  }
  std::array<unsigned char, kSignatureBytes> head{};
  if (bytes.seek(0, SeekOrigin::Start) != 0) return nullptr;
  const std::int64_t got = bytes.read(head.data(), static_cast<std::int64_t>(head.size()));
  if (got <= 0) return nullptr;
  return recognise_format(std::span<const unsigned char>(head.data(), static_cast<std::size_t>(got)));
}

// A decoder that opened the file but gives not one frame of a file that has some.
bool decodes_nothing(Decoder& decoder) {
  const SoundInfo& info = decoder.info();
  std::vector<float> frame(static_cast<std::size_t>(info.channels));
  std::string error;
  if (decoder.read(frame.data(), 1, error) == 1) return false;
  // A trial read without a frame is excused only when the file is known to be empty: no frames,
  // none declared, no error.
  return !(info.frames_known && info.frames == 0 && info.declared_frames == 0 && error.empty());
}

// How much of a pipe the decoder of `choice` needs kept: all of it for libsndfile, which is
// handed it only at its end, and for a format whose decoder goes back anywhere; a window for
// the others, which read on (libFLAC, FFmpeg's streams).
bool keeps_all_for(DecoderChoice choice, const FormatSignature* signature) {
  if (choice == DecoderChoice::Sndfile) return true;
  return choice == DecoderChoice::Ffmpeg && signature != nullptr && signature->needs_whole;
}

std::unique_ptr<Decoder> open_from_start(VirtualFile& bytes, Refusal& refusal, Opener open) {
  if (bytes.seek(0, SeekOrigin::Start) != 0) {
    refusal.reason = "the input could not be read";
    return nullptr;
  }
  return open(bytes, refusal);
}

}  // namespace

SoundReader::SoundReader(std::unique_ptr<Decoder> decoder, const char* decoder_name)
    : decoder_(std::move(decoder)), decoder_name_(decoder_name) {}

SoundReader::~SoundReader() = default;

const SoundInfo& SoundReader::info() const { return decoder_->info(); }

std::unique_ptr<SoundReader> SoundReader::open(VirtualFile& bytes, Refusal& refusal) {
  const auto reader = [](std::unique_ptr<Decoder> decoder, std::size_t index) {
    const char* name = index < kDecoders.size() ? kDecoders[index].name : "sndconv's PCM reader";
    return std::unique_ptr<SoundReader>(new SoundReader(std::move(decoder), name));
  };
  // A file no signature names is FFmpeg's alone: its probe is bounded, and it opens nothing
  // but the input to explain a file it does not know.
  const FormatSignature* signature = signature_of(bytes);
  // A pipe of plain samples is read as it comes, by the reader of them; any other header is
  // the first decoder's.
  if (bytes.length() == kLengthNotKnown && signature != nullptr &&
      signature->on_a_pipe == DecoderChoice::PcmStream) {
    bytes.keep_all(false);
    Refusal not_plain;
    if (std::unique_ptr<Decoder> decoder = open_from_start(bytes, not_plain, open_pcm_stream)) {
      // Its reader never goes back: the pipe's samples need no scratch file.
      bytes.read_on_only();
      return reader(std::move(decoder), kDecoders.size());
    }
  }
  const auto keep_for = [&](std::size_t index) {
    bytes.keep_all(keeps_all_for(kDecoders[index].choice, signature));
  };
  const std::size_t first = index_of(signature != nullptr ? signature->first : DecoderChoice::Ffmpeg);
  const std::size_t second = index_of(signature != nullptr ? signature->second : DecoderChoice::None);
  std::array<Refusal, kDecoders.size()> refusals;
  for (Refusal& each : refusals) each.reason = "not one of its formats";
  const Opener open_first = kDecoders[first].open;
  std::array<bool, kDecoders.size()> tried{};
  tried[first] = true;
  bool first_opened = false;
  keep_for(first);
  if (std::unique_ptr<Decoder> decoder = open_from_start(bytes, refusals[first], open_first)) {
    if (second == kDecoders.size() || !decodes_nothing(*decoder)) {
      if (decoder->rewind()) return reader(std::move(decoder), first);
      decoder = open_from_start(bytes, refusals[first], open_first);
      if (decoder) return reader(std::move(decoder), first);
    } else {
      first_opened = true;
      refusals[first].reason = "decodes no sample of it";
    }
  }
  // A file surely of the first's format is no other's to try.
  if (refusals[first].final) {
    refusal.reason = std::string(kDecoders[first].name) + ": " + refusals[first].reason;
    refusal.recognised = true;
    return nullptr;
  }
  if (second < kDecoders.size()) {
    tried[second] = true;
    keep_for(second);
    if (std::unique_ptr<Decoder> decoder =
            open_from_start(bytes, refusals[second], kDecoders[second].open)) {
      return reader(std::move(decoder), second);
    }
  }
  // What the first makes of it after all: its own reason for the samples it does not give.
  if (first_opened) {
    keep_for(first);
    if (std::unique_ptr<Decoder> decoder = open_from_start(bytes, refusals[first], open_first)) {
      return reader(std::move(decoder), first);
    }
  }
  // FLAC frames without the stream's header, or behind bytes of something else, in a file no
  // decoder knew: read from the first valid frame.
  const std::size_t flac = index_of(DecoderChoice::Flac);
  const bool known = std::any_of(refusals.begin(), refusals.end(),
                                 [](const Refusal& each) { return each.recognised; });
  if (!known && !tried[flac]) {
    tried[flac] = true;
    keep_for(flac);
    if (std::unique_ptr<Decoder> decoder = open_from_start(bytes, refusals[flac], open_with_flac)) {
      return reader(std::move(decoder), flac);
    }
  }
  // libsndfile and FFmpeg are named always; libFLAC only where it found FLAC in the file.
  refusal.reason.clear();
  for (std::size_t i = 0; i < kDecoders.size(); ++i) {
    if (kDecoders[i].choice == DecoderChoice::Flac && !refusals[i].recognised) continue;
    if (!refusal.reason.empty()) refusal.reason += "; ";
    refusal.reason += std::string(kDecoders[i].name) + ": " + refusals[i].reason;
    refusal.recognised = refusal.recognised || refusals[i].recognised;
  }
  refusal.not_installed = refusals[index_of(DecoderChoice::Ffmpeg)].not_installed;
  return nullptr;
}

std::unique_ptr<SoundReader> SoundReader::open(VirtualFile& bytes, std::string& error) {
  Refusal refusal;
  std::unique_ptr<SoundReader> reader = open(bytes, refusal);
  if (!reader) error = refusal.reason;
  return reader;
}

std::size_t SoundReader::read(float* samples, std::size_t frames) {
  return decoder_->read(samples, frames, error_);
}

bool SoundReader::next_part() { return decoder_->next_part(); }

Damage SoundReader::damage() const { return decoder_->damage(); }

std::optional<PlainSamples> SoundReader::plain_samples() { return decoder_->plain_samples(); }

std::size_t SoundReader::read_raw(unsigned char* bytes, std::size_t count) {
  return decoder_->read_raw(bytes, count, error_);
}

}  // namespace sndconv::codec
