#include "codec/sound_reader.h"

#include <array>
#include <utility>
#include <vector>

#include "codec/decoder.h"
#include "codec/ffmpeg_decoder.h"
#include "codec/flac_decoder.h"
#include "codec/sndfile_decoder.h"

namespace sndconv::codec {

namespace {

// MPEG audio (an ID3 tag, or a frame's sync and a layer): read by FFmpeg first.
bool looks_like_mpeg_audio(VirtualFile& bytes) {
  std::array<unsigned char, 3> head{};
  if (bytes.seek(0, SeekOrigin::Start) != 0 || bytes.read(head.data(), 3) != 3) return false;
  if (head[0] == 'I' && head[1] == 'D' && head[2] == '3') return true;
  return head[0] == 0xFF && (head[1] & 0xE0) == 0xE0 && (head[1] & 0x06) != 0;
}

// A decoder that opened the file but gives not one frame of a file that has some.
bool decodes_nothing(Decoder& decoder) {
  const SoundInfo& info = decoder.info();
  std::vector<float> frame(static_cast<std::size_t>(info.channels));
  std::string error;
  if (decoder.read(frame.data(), 1, error) == 1) return false;
  return !(info.frames_known && info.frames == 0 && info.declared_frames == 0 && error.empty());
}

std::unique_ptr<Decoder> open_from_start(VirtualFile& bytes, Refusal& refusal,
                                         std::unique_ptr<Decoder> (*open)(VirtualFile&, Refusal&)) {
  if (bytes.seek(0, SeekOrigin::Start) != 0) {
    refusal.reason = "the input could not be read";
    return nullptr;
  }
  return open(bytes, refusal);
}

}  // namespace

SoundReader::SoundReader(std::unique_ptr<Decoder> decoder) : decoder_(std::move(decoder)) {}

SoundReader::~SoundReader() = default;

const SoundInfo& SoundReader::info() const { return decoder_->info(); }

std::unique_ptr<SoundReader> SoundReader::open(VirtualFile& bytes, OpenRefusal& refusal) {
  const auto reader = [](std::unique_ptr<Decoder> decoder) {
    return std::unique_ptr<SoundReader>(new SoundReader(std::move(decoder)));
  };
  // FLAC by its own library first: it reads every depth and shape of it, and damage.
  const bool flac = looks_like_flac(bytes);
  Refusal flac_refusal;
  if (flac) {
    if (std::unique_ptr<Decoder> decoder = open_from_start(bytes, flac_refusal, open_with_flac)) {
      return reader(std::move(decoder));
    }
    if (flac_refusal.final) {
      refusal.reasons = "libFLAC: " + flac_refusal.reason;
      refusal.known_format = true;
      return nullptr;
    }
  }
  const bool mpeg = looks_like_mpeg_audio(bytes);
  Refusal sndfile;
  bool sndfile_opened = false;
  if (!mpeg) {
    if (std::unique_ptr<Decoder> decoder = open_from_start(bytes, sndfile, open_with_sndfile)) {
      if (!decodes_nothing(*decoder)) {
        if (decoder->rewind()) return reader(std::move(decoder));
        decoder = open_from_start(bytes, sndfile, open_with_sndfile);
        if (decoder) return reader(std::move(decoder));
      }
      sndfile_opened = true;
      sndfile.reason = "decodes no sample of it";
    }
  }
  Refusal ffmpeg;
  if (std::unique_ptr<Decoder> decoder = open_from_start(bytes, ffmpeg, open_with_ffmpeg)) {
    return reader(std::move(decoder));
  }
  // What libsndfile makes of it after all: its own reason for the samples it does not give.
  if (mpeg || sndfile_opened) {
    if (std::unique_ptr<Decoder> decoder = open_from_start(bytes, sndfile, open_with_sndfile)) {
      return reader(std::move(decoder));
    }
  }
  // FLAC frames without the stream's header, or behind bytes of something else: read from
  // the first valid frame.
  if (!flac && !sndfile.recognised && !ffmpeg.recognised) {
    if (std::unique_ptr<Decoder> decoder = open_from_start(bytes, flac_refusal, open_with_flac)) {
      return reader(std::move(decoder));
    }
  }
  refusal.reasons = "libsndfile: " + sndfile.reason + "; FFmpeg: " + ffmpeg.reason;
  // libFLAC is named only where it found FLAC in the file.
  if (flac_refusal.recognised) refusal.reasons += "; libFLAC: " + flac_refusal.reason;
  refusal.known_format = sndfile.recognised || ffmpeg.recognised || flac_refusal.recognised;
  return nullptr;
}

std::unique_ptr<SoundReader> SoundReader::open(VirtualFile& bytes, std::string& error) {
  OpenRefusal refusal;
  std::unique_ptr<SoundReader> reader = open(bytes, refusal);
  if (!reader) error = refusal.reasons;
  return reader;
}

std::size_t SoundReader::read(float* samples, std::size_t frames) {
  return decoder_->read(samples, frames, error_);
}

bool SoundReader::next_part() { return decoder_->next_part(); }

Damage SoundReader::damage() const { return decoder_->damage(); }

std::size_t SoundReader::read_raw(unsigned char* bytes, std::size_t count) {
  return decoder_->read_raw(bytes, count, error_);
}

}  // namespace sndconv::codec
