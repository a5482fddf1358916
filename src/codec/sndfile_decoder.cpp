#include "codec/sndfile_decoder.h"

#include <sndfile.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "codec/aiff_rate.h"
#include "codec/channel_layouts.h"
#include "codec/library_lock.h"
#include "codec/virtual_io.h"
#include "codec/wave_data_size.h"

namespace sndconv::codec {

namespace {

// What a program writing a WAV file to a pipe puts where it cannot know the data's size (all
// ones, or a little under 2 GiB): no length of the file's.
constexpr long long kPlaceholderSize = 0x7FFF0000;
// The bytes of one sample of a PCM or float format; 1 for the others.
int sf_info_sample_bytes(int format) {
  switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_16:
      return 2;
    case SF_FORMAT_PCM_24:
      return 3;
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT:
      return 4;
    case SF_FORMAT_DOUBLE:
      return 8;
    default:
      return 1;
  }
}

// A WAV file cut short: the library clips its data chunk to what is there and notes the
// chunk's declared size in its log ("data : 44000 (should be 19956)").
std::int64_t declared_frames(SNDFILE* handle, const SF_INFO& info, std::int64_t frames) {
  std::array<char, 8192> log{};
  sf_command(handle, SFC_GET_LOG_INFO, log.data(), static_cast<int>(log.size()));
  const std::string_view text(log.data());
  const std::size_t at = text.find("\ndata : ");
  if (at == std::string_view::npos) return 0;
  long long declared = 0;
  long long present = 0;
  if (std::sscanf(log.data() + at + 1, "data : %lld (should be %lld)", &declared, &present) != 2 ||
      present < 0 || declared <= present || declared >= kPlaceholderSize) {
    return 0;
  }
  // The bytes a frame takes: the chunk present is whole frames and at most a part of one;
  // where none is present, the sample's size as the format gives it (at least a byte).
  long long frame_bytes = frames > 0 ? present / frames : 0;
  if (frames <= 0) {
    const int width = sf_info_sample_bytes(info.format);
    frame_bytes = static_cast<long long>(info.channels) * width;
  }
  return frame_bytes > 0 ? std::max<std::int64_t>(1, declared / frame_bytes) : 0;
}

SampleFormat format_of(int format) {
  switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_U8:
      return SampleFormat::UnsignedEightBit;
    case SF_FORMAT_PCM_S8:
      return SampleFormat::SignedEightBit;
    default:
      return SampleFormat::Other;
  }
}

// The subtypes that decode to integers, never beyond full scale.
bool decodes_to_integers(int format) {
  switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_PCM_16:
    case SF_FORMAT_PCM_24:
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_ULAW:
    case SF_FORMAT_ALAW:
    case SF_FORMAT_IMA_ADPCM:
    case SF_FORMAT_MS_ADPCM:
    case SF_FORMAT_GSM610:
    case SF_FORMAT_DPCM_8:
    case SF_FORMAT_DPCM_16:
    case SF_FORMAT_ALAC_16:
    case SF_FORMAT_ALAC_20:
    case SF_FORMAT_ALAC_24:
    case SF_FORMAT_ALAC_32:
      return true;
    default:
      return false;
  }
}

// A place of libsndfile's channel map.
ChannelPlace place_of(int position) {
  switch (position) {
    case SF_CHANNEL_MAP_CENTER:
    case SF_CHANNEL_MAP_FRONT_CENTER:
      return ChannelPlace::Centre;
    case SF_CHANNEL_MAP_LFE:
      return ChannelPlace::LowFrequency;
    case SF_CHANNEL_MAP_REAR_CENTER:
    case SF_CHANNEL_MAP_REAR_LEFT:
    case SF_CHANNEL_MAP_REAR_RIGHT:
    case SF_CHANNEL_MAP_SIDE_LEFT:
    case SF_CHANNEL_MAP_SIDE_RIGHT:
      return ChannelPlace::Surround;
    default:
      return ChannelPlace::Front;
  }
}

// The file's own channel map, else the order its format fixes.
std::vector<ChannelPlace> channel_places(SNDFILE* handle, const SF_INFO& info) {
  std::vector<int> map(static_cast<std::size_t>(info.channels));
  const auto size = static_cast<int>(map.size() * sizeof(int));
  if (sf_command(handle, SFC_GET_CHANNEL_MAP_INFO, map.data(), size) == SF_TRUE) {
    std::vector<ChannelPlace> places;
    for (const int position : map) places.push_back(place_of(position));
    return places;
  }
  const int subtype = info.format & SF_FORMAT_SUBMASK;
  if ((info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_FLAC) {
    return fixed_order_places(ChannelOrder::Wave, info.channels);
  }
  if (subtype == SF_FORMAT_VORBIS || subtype == SF_FORMAT_OPUS) {
    return fixed_order_places(ChannelOrder::Vorbis, info.channels);
  }
  return {};
}

// The header's rate, 0 where it gives none: for AIFF, where the library makes a rate under
// 1 Hz (0 among them) 1 Hz, the field itself says.
int rate_of(VirtualFile& bytes, const SF_INFO& info) {
  if (info.samplerate < 1) return 0;
  if (info.samplerate == 1 && (info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_AIFF) {
    const std::optional<double> field = aiff_rate_field(bytes);
    if (field && !(*field >= 1)) return 0;
  }
  return info.samplerate;
}

// A container of fixed-size samples, whose count the library makes of the bytes there.
bool counts_bytes(int format) {
  switch (format & SF_FORMAT_TYPEMASK) {
    case SF_FORMAT_FLAC:
    case SF_FORMAT_OGG:
    case SF_FORMAT_MPEG:
      return false;
    default:
      break;
  }
  switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_PCM_16:
    case SF_FORMAT_PCM_24:
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT:
    case SF_FORMAT_DOUBLE:
    case SF_FORMAT_ULAW:
    case SF_FORMAT_ALAW:
      return true;
    default:
      return false;
  }
}

struct Handle {
  SNDFILE* file = nullptr;
  ~Handle() {
    if (file != nullptr) sf_close(file);
  }
};

// The library reckons a file's chunks from its length, and reads on toward it: it is handed
// only bytes that are all there are (a pipe read to its end), never a length made up for a
// stream that has not ended, which its parser of a cut header would walk toward for ever.
SNDFILE* open_virtual(VirtualFile& bytes, SF_INFO& sf_info, std::string& error) {
  if (bytes.length() == kLengthNotKnown && bytes.seek(0, SeekOrigin::End) < 0) {
    error = "the input could not be read";
    return nullptr;
  }
  if (bytes.seek(0, SeekOrigin::Start) != 0) {
    error = "the input could not be read";
    return nullptr;
  }
  sf_info = SF_INFO{};
  const std::lock_guard<std::mutex> one_open_at_a_time(sndfile_open_lock());
  SNDFILE* file = sf_open_virtual(&virtual_io_for_files(), SFM_READ, &sf_info, &bytes);
  if (file == nullptr) error = sf_strerror(nullptr);
  return file;
}

// The samples of a container that holds them as plain numbers, one after another from the
// data's start to its end: the encoding, or nothing for the other files.
std::optional<PlainEncoding> plain_encoding(int format) {
  switch (format & SF_FORMAT_TYPEMASK) {
    case SF_FORMAT_WAV:
    case SF_FORMAT_WAVEX:
    case SF_FORMAT_W64:
    case SF_FORMAT_RF64:
    case SF_FORMAT_AIFF:
    case SF_FORMAT_AU:
    case SF_FORMAT_CAF:
      break;
    default:
      return std::nullopt;
  }
  switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_U8:
      return PlainEncoding::Unsigned8;
    case SF_FORMAT_PCM_S8:
      return PlainEncoding::Signed8;
    case SF_FORMAT_PCM_16:
      return PlainEncoding::Signed16;
    case SF_FORMAT_PCM_24:
      return PlainEncoding::Signed24;
    case SF_FORMAT_PCM_32:
      return PlainEncoding::Signed32;
    case SF_FORMAT_FLOAT:
      return PlainEncoding::Float32;
    case SF_FORMAT_DOUBLE:
      return PlainEncoding::Float64;
    default:
      return std::nullopt;
  }
}

// 16-bit PCM in a container that holds it as it is: its samples are read as they are and
// scaled here, in a loop the compiler vectorises. The library's own conversion to floats
// takes several times as long, for the same values (the scale, a power of two, is exact).
bool reads_shorts(int format) { return plain_encoding(format) == PlainEncoding::Signed16; }

// The frames at each end of the data that the library's samples and those made of the bytes
// are compared over before the bytes are taken for the library's.
constexpr std::int64_t kComparedFrames = 256;

class SndfileDecoder final : public Decoder {
 public:
  SndfileDecoder(SNDFILE* file, SoundInfo info, bool shorts, std::unique_ptr<UnsizedData> unsized,
                 VirtualFile& bytes, std::optional<PlainEncoding> plain)
      : unsized_(std::move(unsized)),
        info_(std::move(info)),
        shorts_(shorts),
        bytes_(bytes),
        plain_(plain) {
    handle_.file = file;
  }
  const SoundInfo& info() const override { return info_; }
  std::size_t read(float* samples, std::size_t frames, std::string& error) override {
    if (!shorts_) {
      return done(sf_readf_float(handle_.file, samples, static_cast<sf_count_t>(frames)), error);
    }
    constexpr float kScale = 1.0F / 32768.0F;
    read_shorts_.resize(frames * static_cast<std::size_t>(info_.channels));
    const sf_count_t got =
        sf_readf_short(handle_.file, read_shorts_.data(), static_cast<sf_count_t>(frames));
    const std::size_t count =
        got > 0 ? static_cast<std::size_t>(got) * read_shorts_.size() / frames : 0;
    for (std::size_t i = 0; i < count; ++i)
      samples[i] = static_cast<float>(read_shorts_[i]) * kScale;
    return done(got, error);
  }
  std::size_t read_raw(unsigned char* bytes, std::size_t count, std::string& error) override {
    return done(sf_read_raw(handle_.file, bytes, static_cast<sf_count_t>(count)), error);
  }
  bool rewind() override { return sf_seek(handle_.file, 0, SEEK_SET) == 0; }

  std::optional<PlainSamples> plain_samples() override {
    if (!plain_ || unsized_ || info_.frames < 1 || bytes_.length() == kLengthNotKnown) {
      return std::nullopt;
    }
    PlainSamples plain;
    plain.frames = info_.frames;
    plain.channels = info_.channels;
    plain.encoding = *plain_;
    // Whether the bytes are in the other order than this machine's.
    const bool swapped = sf_command(handle_.file, SFC_RAW_DATA_NEEDS_ENDSWAP, nullptr, 0) == SF_TRUE;
    plain.big_endian = (std::endian::native == std::endian::big) != swapped;
    // The data's start: where the library's seek to the first frame puts the file. Taken only
    // where a seek near the end lands where the frames' size says, and the library's samples
    // at both ends are those made of the bytes there, bit for bit.
    std::optional<PlainSamples> found;
    if (sf_seek(handle_.file, 0, SEEK_SET) == 0) {
      plain.offset = bytes_.tell();
      const auto data_bytes = static_cast<std::int64_t>(plain.frame_bytes()) * plain.frames;
      if (plain.offset >= 0 && plain.offset + data_bytes <= bytes_.length() && agrees_at(plain, 0) &&
          agrees_at(plain, std::max<std::int64_t>(0, plain.frames - kComparedFrames))) {
        found = plain;
      }
    }
    sf_seek(handle_.file, 0, SEEK_SET);
    return found;
  }

 private:
  // Whether the library's samples from `frame` on are those made of the bytes where `plain`
  // puts them. The file is left where the library left it.
  bool agrees_at(const PlainSamples& plain, std::int64_t frame) {
    const auto count = static_cast<std::size_t>(std::min(kComparedFrames, plain.frames - frame));
    const std::int64_t at = plain.offset + frame * static_cast<std::int64_t>(plain.frame_bytes());
    if (sf_seek(handle_.file, frame, SEEK_SET) != frame || bytes_.tell() != at) return false;
    const std::size_t samples = count * static_cast<std::size_t>(plain.channels);
    std::vector<float> decoded(samples);
    std::string error;
    if (read(decoded.data(), count, error) != count) return false;
    const std::int64_t after = bytes_.tell();
    std::vector<unsigned char> raw(count * plain.frame_bytes());
    const auto size = static_cast<std::int64_t>(raw.size());
    const bool got = bytes_.seek(at, SeekOrigin::Start) == at && bytes_.read(raw.data(), size) == size;
    if (bytes_.seek(after, SeekOrigin::Start) != after || !got) return false;
    std::vector<float> made(samples);
    plain_to_floats(plain.encoding, plain.big_endian, raw.data(), samples, made.data());
    return std::memcmp(decoded.data(), made.data(), samples * sizeof(float)) == 0;
  }

  std::size_t done(sf_count_t got, std::string& error) {
    if (got > 0) return static_cast<std::size_t>(got);
    if (sf_error(handle_.file) != SF_ERR_NO_ERROR) error = sf_strerror(handle_.file);
    return 0;
  }

  std::unique_ptr<UnsizedData> unsized_;  // the bytes the library reads, if not the file's own
  Handle handle_;
  SoundInfo info_;
  bool shorts_;
  std::vector<short> read_shorts_;
  VirtualFile& bytes_;
  std::optional<PlainEncoding> plain_;
};

}  // namespace

std::unique_ptr<Decoder> open_with_sndfile(VirtualFile& bytes, Refusal& refusal) {
  // A WAV's data size of 0 with samples after it reads as a size not known.
  std::unique_ptr<UnsizedData> unsized;
  const std::int64_t empty_size_at = empty_data_size_at(bytes);
  if (empty_size_at >= 0) unsized = std::make_unique<UnsizedData>(bytes, empty_size_at);
  SF_INFO sf_info{};
  Handle handle;
  handle.file = open_virtual(unsized ? *unsized : bytes, sf_info, refusal.reason);
  if (handle.file == nullptr) {
    // Its words for a file whose first bytes it knew nothing of.
    refusal.recognised = refusal.reason.find("not recognised") == std::string::npos &&
                         refusal.reason.find("nknown format") == std::string::npos;
    return nullptr;
  }
  refusal.recognised = true;
  if (sf_info.channels < 1) {
    refusal.reason = "the file has no channels";
    return nullptr;
  }
  // Floats from integer formats are scaled to ±1; a float file's own values pass as they are.
  sf_command(handle.file, SFC_SET_NORM_FLOAT, nullptr, SF_TRUE);
  auto frames = static_cast<std::int64_t>(sf_info.frames);
  const bool known = frames != SF_COUNT_MAX;
  if (!known) frames = 0;
  SoundInfo info{rate_of(bytes, sf_info),
                 sf_info.channels,
                 frames,
                 known,
                 known ? declared_frames(handle.file, sf_info, frames) : 0,
                 format_of(sf_info.format),
                 channel_places(handle.file, sf_info),
                 known && bytes.length() != kLengthNotKnown && counts_bytes(sf_info.format)};
  info.data_size_zero = unsized != nullptr;
  info.integer_samples = decodes_to_integers(sf_info.format);
  return std::make_unique<SndfileDecoder>(std::exchange(handle.file, nullptr), std::move(info),
                                          reads_shorts(sf_info.format), std::move(unsized), bytes,
                                          plain_encoding(sf_info.format));
}

}  // namespace sndconv::codec
