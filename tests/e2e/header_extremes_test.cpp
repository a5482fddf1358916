// RIFF WAVE headers whose numbers lie beyond every range the program works in: each is
// refused with the same words as before, and nothing on the way converts a number that does
// not fit (the sanitizer build, which checks float-to-integer conversions, runs these).

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/dialogue.h"
#include "e2e/run_program.h"

namespace sndconv::e2e {
namespace {

using test_support::little_endian;
using test_support::TempDirectory;
using test_support::write_file;

// A mono or stereo 8-bit WAV whose rate field (bytes 24 to 27) holds `rate_field`.
std::string wav_with_rate_field(std::int16_t channels, std::uint32_t rate_field) {
  std::string samples;
  for (int i = 0; i < 1000; ++i) samples.push_back(static_cast<char>(i % 256));
  std::string wav = wav_file(channels, 8000, samples);
  wav.replace(24, 4, little_endian(rate_field, 4));
  return wav;
}

// 80000000h is the most negative rate: in whole thousands, doubled or not, far below what an
// integer holds. --copy reports that the header cannot hold it, and writes nothing.
TEST(HeaderExtremes, CopyOfTheMostNegativeRateDoesNotFitTheHeader) {
  for (const std::int16_t channels : {1, 2}) {
    TempDirectory dir;
    write_file(dir / "big.wav", wav_with_rate_field(channels, 0x80000000U));
    const RunResult run =
        run_program(dir.path(), "", {{"--copy", "-o", "out.snd", "big.wav"}, {}});
    EXPECT_EQ(run.status, 1) << channels;
    EXPECT_EQ(run.err,
              "sndconv: big.wav: its length or rate does not fit a .snd header (at most "
              "2,147,483,646 bytes)\n")
        << channels;
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(std::filesystem::exists(dir / "out.snd")) << channels;
  }
}

// The dialogue ends the same input in the report for code 6, overflow, a code it does not
// explain (the answers: the key that ends the first screen, then one line each).
TEST(HeaderExtremes, DialogueOfTheMostNegativeRateEndsInCodeSix) {
  TempDirectory dir;
  write_file(dir / "big.wav", wav_with_rate_field(1, 0x80000000U));
  const RunResult run = run_program(dir.path(), "xbig.wav\r\nout.snd\r\nbig\r\n");
  EXPECT_EQ(run.status, 6) << run.out;
  EXPECT_EQ(run.err, "sndconv: error 6\n");
}

}  // namespace
}  // namespace sndconv::e2e
