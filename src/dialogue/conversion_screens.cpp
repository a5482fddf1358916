/*
 * Carries out the two conversions of the dialogue: one reports the facts of a RIFF header and
 * copies the samples, the other asks for a rate first. Both finish their screen output before they
 * open the channels for the copy, then hand input, output and a stop check to a writer. The RIFF
 * path opens its input twice, because the facts gathered in the first pass feed the report, the
 * writer and the closing note.
 */
#include "dialogue/conversion_screens.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "convert/job.h"
#include "convert/player_rates.h"
#include "convert/raw_sample_conversion.h"
#include "convert/riff_wave_conversion.h"
#include "convert/wave_sample_form.h"
#include "dialogue/channel_streams.h"
#include "dialogue/channels/channels.h"
#include "dialogue/console/console.h"
#include "dialogue/console/questions.h"
#include "dialogue/copy_note.h"
#include "platform/signals.h"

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

// An answer inside 1..3 that is not a whole number matches none of them and is kept as it
// is; the header rounds it.
float rate_of_choice(float choice) {
  // The answer 2 matches at i = 1 and gives kPlayerRates[1]; 2.5 matches no entry and goes on as
  // the rate 2.5.
  for (std::size_t i = 0; i < kPlayerRates.size(); ++i) {
    if (choice == static_cast<float>(i + 1)) return static_cast<float>(kPlayerRates[i]);
  }
  return choice;
}

RiffWaveFacts riff_wave_facts(FileChannels& channels, const Job& job) {
  ChannelInput input(channels, job.input);
  const RiffWaveFacts facts = read_riff_wave_facts(input);
  // Closed before returning, because convert_riff_wave opens the same name again for the copy.
  input.close();
  return facts;
}

}  // namespace

std::string convert_riff_wave(Console& console, FileChannels& channels, const Job& job) {
  const RiffWaveFacts facts = riff_wave_facts(channels, job);
  console.print_text("Sample length is ");
  console.print_number(facts.riff_size);
  console.print_line("bytes.");
  console.print_text("Number of channels used: ");
  console.print_number(facts.channel_count);
  // The line ends before the stereo remark, which therefore stands on its own line, and does so
  // for every count above 1.
  console.end_line();
  if (facts.channel_count > 1) console.print_line(" (stereo)");
  console.print_text("Sample rate is ");
  console.print_number(facts.header_rate);
  console.print_line("samples per second.");
  console.print_line("");
  ChannelInput input(channels, job.input);
  ChannelOutput output(channels, job.output);
  // During the conversion only a termination signal stops the program.
  platform::SignalStopCheck stop(false);
  write_riff_wave_snd(input, output, job.header_name, facts, stop);
  // Works on the header kept from the first pass. Without a form there is no note, and copy_note
  // itself returns an empty string for playable samples.
  const std::optional<WaveSampleForm> form = wave_sample_form(facts.header);
  return form ? copy_note(job.input, *form) : std::string();
}

void convert_raw_samples(Console& console, FileChannels& channels, const Job& job) {
  float choice = 0;
  do {
    console.clear_screen();
    for (const std::string_view line : kMenuLines) console.print_line(line);
    // An answer outside 1..3 clears the screen and shows the whole menu again; the output is not
    // opened until an answer is accepted.
    choice = ask_number(console, kRatePrompt);
  } while (choice < 1 || choice > 3);
  ChannelInput input(channels, job.input);
  ChannelOutput output(channels, job.output);
  platform::SignalStopCheck stop(false);
  write_raw_snd(input, output, job.header_name, rate_of_choice(choice), stop);
}

}  // namespace sndconv
