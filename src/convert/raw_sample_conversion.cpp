#include <array>
#include <string_view>

#include "console/console.h"
#include "console/questions.h"
#include "convert/conversions.h"
#include "convert/snd_format.h"
#include "files/channels.h"

namespace sndconv {

namespace {

constexpr std::array<std::string_view, 6> kMenuLines{
    "RIFF based wave file not detected.",
    "Forming non RIFF based .snd file.",
    "Sample Rates Available:",
    "         1) 5500 samples/sec",
    "         2) 11000 samples/sec",
    "         3) 22000 samples/sec",
};
constexpr std::string_view kRatePrompt = "Please enter 1,2, or 3 for the sampling rate: ";

}  // namespace

// An answer inside 1..3 that is not a whole number matches none of them and is kept as it
// is; the header rounds it.
float rate_of_choice(float choice) {
  float rate = choice;
  if (rate == 1) rate = 5500;
  if (rate == 2) rate = 11000;
  if (rate == 3) rate = 22000;
  return rate;
}

void write_raw_snd(FileChannels& channels, std::string_view input_name,
                   std::string_view snd_name, std::string_view embed_name, float rate) {
  channels.open_input(input_name);
  channels.create_output(snd_name);
  const auto total = static_cast<float>(channels.file_length(kInputChannel));
  write_snd_header(channels, embed_name, rate, total);
  copy_sample_blocks(channels, total);
}

void convert_raw_samples(Console& console, FileChannels& channels, std::string_view input_name,
                         std::string_view snd_name, std::string_view embed_name) {
  float choice = 0;
  do {
    console.clear_screen();
    for (const std::string_view line : kMenuLines) console.print_line(line);
    choice = ask_number(console, kRatePrompt);
  } while (choice < 1 || choice > 3);
  write_raw_snd(channels, input_name, snd_name, embed_name, rate_of_choice(choice));
}

}  // namespace sndconv
