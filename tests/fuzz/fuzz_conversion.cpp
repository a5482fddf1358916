// A whole run of the program on an arbitrary input file, answered from a script, in a fresh
// temp directory: the probe, then the RIFF WAVE or the raw path, then the reporter or the
// farewell. The input is never changed; the exit status is 0 with the .snd file the input
// calls for (header and copied bytes), or the code of a failure that input can cause, with the
// bytes written before it.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "dialogue/channels/channels.h"
#include "dialogue/console/console.h"
#include "dialogue/run_converter.h"
#include "fuzz/fuzz_host.h"
#include "fuzz/fuzz_targets.h"
#include "support/snd_bytes.h"
#include "support/temp_directory.h"
#include "support/whole_file.h"

namespace sndconv::fuzz {

namespace {

constexpr std::string_view kEmbedName = "fuzz";
constexpr int kRawRate = 11000;  // the menu's answer 2

std::int32_t field(std::string_view bytes, std::size_t offset, std::size_t width) {
  std::uint32_t value = 0;
  for (std::size_t i = width; i-- > 0;) {
    value = (value << 8) | static_cast<std::uint8_t>(bytes[offset + i]);
  }
  return width == 2 ? static_cast<std::int16_t>(value) : static_cast<std::int32_t>(value);
}

// The 44 header bytes for the embedded name "fuzz".
std::string snd_header(std::int32_t rate, std::int32_t length_field) {
  return test_support::snd_header(kEmbedName, rate, length_field);
}

// What the run leaves: its exit status, and the .snd file's bytes (nothing when none was made).
struct Expected {
  int status = 0;
  std::optional<std::string> snd;
};

// A value rounded to nearest, ties to even, when it lies in [low, high].
std::optional<std::int32_t> rounded(double value, double low, double high) {
  const double r = std::nearbyint(value);
  if (!(r >= low && r <= high)) return std::nullopt;
  return static_cast<std::int32_t>(r);
}

Expected expected_riff_wave(std::string_view input) {
  constexpr int kOverflow = 6;
  if (input.size() < 28) return {5, std::nullopt};  // the channel count or the rate is cut off
  const auto riff_size = static_cast<float>(field(input, 4, 4));
  const auto channel_count = static_cast<float>(field(input, 22, 2));
  auto rate = static_cast<float>(field(input, 24, 4));
  rate = static_cast<float>(std::floor(static_cast<double>(rate) / 1000.0) * 1000.0);
  if (channel_count > 1) rate = static_cast<float>(static_cast<double>(rate) * 2);
  if (rate > 22000) rate = 22000;

  std::string snd("\x1A\x00\x01\x00", 4);
  snd += kEmbedName;
  snd.append(10 - kEmbedName.size(), '\0');
  const std::optional<std::int32_t> rate_field = rounded(rate, -32768, 32767);
  if (!rate_field) return {kOverflow, snd};
  const std::optional<std::int32_t> length_field =
      rounded(static_cast<double>(riff_size) + 1.0, -2147483648.0, 2147483647.0);
  if (!length_field) return {kOverflow, snd_header(*rate_field, 0).substr(0, 32)};
  // Everything after the first "data" in the first 100 bytes, less the tag itself; without
  // one, everything after the first 3 bytes.
  const std::size_t found = input.substr(0, 100).find("data");
  const std::size_t skip = found == std::string_view::npos ? 3 : found + 4;
  return {0, snd_header(*rate_field, *length_field) + std::string(input.substr(skip))};
}

Expected expected_run(std::string_view input) {
  const bool riff_wave =
      input.size() >= 12 && input.substr(0, 4) == "RIFF" && input.substr(8, 4) == "WAVE";
  if (riff_wave) return expected_riff_wave(input);
  const auto length_field = static_cast<std::int32_t>(input.size()) + 1;
  return {0, snd_header(kRawRate, length_field) + std::string(input)};
}

// One directory for every run of the process: making and removing a directory per input
// cost the fuzzer more than the run itself. Each run starts it empty.
std::optional<test_support::TempDirectory> run_directory;

const test_support::TempDirectory& emptied_run_directory() {
  if (!run_directory) run_directory.emplace();
  for (const auto& entry : std::filesystem::directory_iterator(run_directory->path())) {
    std::filesystem::remove_all(entry.path());
  }
  return *run_directory;
}

}  // namespace

void run_conversion(std::string_view data) {
  const test_support::TempDirectory& directory = emptied_run_directory();
  const std::string input_name = (directory / "in.raw").string();
  const std::string snd_name = (directory / "out.snd").string();
  test_support::write_file(input_name, data);

  // A key for the first screen, the three names, the menu's rate choice.
  const std::string answers =
      "x" + input_name + "\r" + snd_name + "\r" + std::string(kEmbedName) + "\r2\r";
  FuzzConsoleSetup setup;
  setup.out_redirected = data.size() % 2 == 1;  // both ways of showing the dialogue
  FuzzConsole fuzz(setup, answers);
  int status = -1;
  {
    FileChannels channels;
    std::string note;
    status = run_converter(fuzz.console(), channels, note);
    check(!channels.is_open(kInputChannel) && !channels.is_open(kOutputChannel),
          "a channel is still open after the run");
  }
  fuzz.check_state();

  check(test_support::read_file_if_present(input_name) == std::string(data),
        "the input file was changed");
  const Expected expected = expected_run(data);
  check(status == expected.status, "the run ended with another status");
  check(test_support::read_file_if_present(snd_name) == expected.snd,
        "the .snd file does not hold the expected bytes");
  check(expected.snd.has_value() || status != 0, "a run ended well without a .snd file");
}

}  // namespace sndconv::fuzz

#ifdef SNDCONV_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  sndconv::fuzz::run_conversion(sndconv::fuzz::as_text(data, size));
  return 0;
}
#endif
