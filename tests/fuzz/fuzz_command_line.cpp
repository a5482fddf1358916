// The command line's real conversion and --info on an arbitrary input file. The conversion
// either fails with its message and leaves nothing behind, or makes a .snd file whose header
// tells its own length; --info either reads a header that is there or refuses the file. The
// input is never changed.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "cli/file_failure.h"
#include "cli/progress.h"
#include "cli/snd_file.h"
#include "cli/sound_conversion.h"
#include "convert/snd_format.h"
#include "fuzz/fuzz_host.h"
#include "fuzz/fuzz_targets.h"
#include "support/temp_directory.h"
#include "support/whole_file.h"

namespace sndconv::fuzz {

namespace {

std::size_t entries_in(const std::filesystem::path& directory) {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(directory)) {
    ++count;
  }
  return count;
}

void check_conversion(const test_support::TempDirectory& directory, const std::string& input,
                      std::string_view data) {
  const std::string output = (directory / "out.snd").string();
  cli::Progress quiet(false, "");
  // The first byte picks the rate, so that each of the three is tried.
  const int rates[] = {5500, 11000, 22000};
  const int rate = data.empty() ? 22000 : rates[static_cast<unsigned char>(data[0]) % 3];
  try {
    const cli::ConversionResult result =
        cli::convert_sound_file({input, output, "fuzz", rate, false}, quiet);
    const std::optional<std::string> snd = test_support::read_file_if_present(output);
    check(snd.has_value(), "a conversion ended well without its output");
    const auto fields = cli::parse_snd_header(*snd);
    check(fields.has_value(), "the output does not begin with a header");
    check(fields->rate == rate && fields->name == "fuzz", "the header has other fields");
    check(snd->size() == SndHeader::kSize + result.sample_bytes, "the sample count is wrong");
    check(fields->length_field == static_cast<std::int64_t>(result.sample_bytes) + 1,
          "the length field is not one more than the samples");
  } catch (const cli::FileFailure& failure) {
    check(failure.subject() == input || failure.subject() == output,
          "a failure names another file");
    check(entries_in(directory.path()) == 1, "a failed conversion left a file behind");
  }
}

void check_info(const std::string& input, std::string_view data) {
  try {
    const cli::SndFile snd = cli::open_snd_file(input);
    check(data.size() >= SndHeader::kSize && snd.sample_bytes == data.size() - SndHeader::kSize,
          "the sample count is not what follows the header");
    check(!cli::describe_snd(input, snd.fields, snd.sample_bytes).empty(), "no info line");
  } catch (const cli::FileFailure& failure) {
    check(!cli::parse_snd_header(data).has_value(), "a file with a header was refused");
  }
}

}  // namespace

void run_command_line(std::string_view data) {
  test_support::TempDirectory directory;
  const std::string input = (directory / "in.bin").string();
  test_support::write_file(input, data);
  check_conversion(directory, input, data);
  std::filesystem::remove(directory / "out.snd");
  check_info(input, data);
  check(test_support::read_file_if_present(input) == std::string(data),
        "the input file was changed");
}

}  // namespace sndconv::fuzz

#ifdef SNDCONV_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  sndconv::fuzz::run_command_line(sndconv::fuzz::as_text(data, size));
  return 0;
}
#endif
