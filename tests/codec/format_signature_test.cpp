// The recogniser of formats: every file libsndfile writes in a format it knows by its first
// bytes goes back to libsndfile, but for FLAC (libFLAC's) and MPEG audio (FFmpeg's first);
// the formats libsndfile does not know go to FFmpeg alone, and a head too short for a
// signature matches none.

#include "codec/format_signature.h"

#include <sndfile.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "support/temp_directory.h"

namespace sndconv::codec {
namespace {

const FormatSignature* recognise(const std::string& head) {
  return recognise_format(std::span<const unsigned char>(
      reinterpret_cast<const unsigned char*>(head.data()), head.size()));
}

// The first bytes of a short file libsndfile writes in `format` (empty if it writes none).
std::string head_written(const std::filesystem::path& path, int major) {
  for (const int sub : {SF_FORMAT_PCM_16, SF_FORMAT_PCM_S8, SF_FORMAT_VORBIS,
                        SF_FORMAT_MPEG_LAYER_III, SF_FORMAT_ALAW, SF_FORMAT_GSM610}) {
    SF_INFO info{};
    info.samplerate = 8000;
    info.channels = 1;
    info.format = major | sub;
    if (sf_format_check(&info) == 0) continue;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) return {};
    const std::vector<short> samples(800, 100);
    sf_write_short(file, samples.data(), static_cast<sf_count_t>(samples.size()));
    sf_close(file);
    std::ifstream in(path, std::ios::binary);
    std::string head(kSignatureBytes, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(in.gcount()));
    return head;
  }
  return {};
}

TEST(FormatSignature, EveryFormatLibsndfileWritesWithASignatureIsItsOwn) {
  // Its formats with no signature: the table leaves them out.
  const std::set<int> unsigned_formats{SF_FORMAT_RAW, SF_FORMAT_HTK, SF_FORMAT_MAT4,
                                       SF_FORMAT_MPC2K, SF_FORMAT_SD2};
  test_support::TempDirectory dir;
  int count = 0;
  sf_command(nullptr, SFC_GET_FORMAT_MAJOR_COUNT, &count, sizeof count);
  int checked = 0;
  for (int i = 0; i < count; ++i) {
    SF_FORMAT_INFO major{};
    major.format = i;
    sf_command(nullptr, SFC_GET_FORMAT_MAJOR, &major, sizeof major);
    const std::string head = head_written(dir / ("f" + std::to_string(i)), major.format);
    if (head.empty()) continue;
    const FormatSignature* signature = recognise(head);
    if (unsigned_formats.count(major.format) != 0) {
      EXPECT_TRUE(signature == nullptr || signature->first != DecoderChoice::Sndfile)
          << major.name;
      continue;
    }
    ++checked;
    ASSERT_NE(signature, nullptr) << major.name;
    if (major.format == SF_FORMAT_FLAC) {
      EXPECT_EQ(signature->first, DecoderChoice::Flac) << major.name;
      EXPECT_EQ(signature->second, DecoderChoice::Ffmpeg) << major.name;
    } else if (major.format == SF_FORMAT_MPEG) {
      EXPECT_EQ(signature->first, DecoderChoice::Ffmpeg) << major.name;
      EXPECT_EQ(signature->second, DecoderChoice::Sndfile) << major.name;
    } else {
      EXPECT_EQ(signature->first, DecoderChoice::Sndfile) << major.name;
      EXPECT_EQ(signature->second, DecoderChoice::Ffmpeg) << major.name;
      EXPECT_FALSE(signature->needs_whole) << major.name;
    }
  }
  EXPECT_GE(checked, 15);
}

TEST(FormatSignature, OtherFormatsAreFfmpegsAlone) {
  struct Case {
    std::string head;
    const char* format;  // nullptr: no signature
    bool needs_whole;
    bool sndfile_next = false;  // libsndfile may try it after FFmpeg
  };
  const Case cases[] = {
      {std::string("RIFF\x24\x10\0\0AVI LIST", 16), "AVI", false},
      {std::string("BW64\xFF\xFF\xFF\xFFWAVEds64", 16), "BW64", false},
      {std::string("\0\0\0\x20" "ftypM4A \0\0\0\0", 16), "MP4", true},
      {std::string("\0\0\0\x08wide\0\0\0\0mdat", 16), "QuickTime", true},
      {"\x1A\x45\xDF\xA3\x9F\x42\x86\x81", "Matroska or WebM", false},
      {"\x30\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9", "ASF (WMA)", false},
      // ADTS's sync has layer 0, which no MPEG audio frame has.
      {"\xFF\xF1\x50\x80", "AAC (ADTS)", false},
      {"\xFF\xFB\x90\x64", "MPEG audio layer III", true, true},
      // Too short for its second part, or a form no decoder here reads.
      {"RIFF\x24\x10\0\0WAV", nullptr, false},
      {std::string("FORM\0\0\0\x10MAUD", 12), nullptr, false},
      {"plain text, and more of it", nullptr, false},
      {"", nullptr, false},
  };
  for (const Case& c : cases) {
    const FormatSignature* signature = recognise(c.head);
    if (c.format == nullptr) {
      EXPECT_EQ(signature, nullptr) << c.head;
      continue;
    }
    ASSERT_NE(signature, nullptr) << c.format;
    EXPECT_EQ(signature->format, c.format);
    EXPECT_EQ(signature->first, DecoderChoice::Ffmpeg) << c.format;
    EXPECT_EQ(signature->second, c.sndfile_next ? DecoderChoice::Sndfile : DecoderChoice::None)
        << c.format;
    EXPECT_EQ(signature->needs_whole, c.needs_whole) << c.format;
  }
}

}  // namespace
}  // namespace sndconv::codec
