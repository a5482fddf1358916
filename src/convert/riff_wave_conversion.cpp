#include <string>

#include "console/console.h"
#include "convert/conversions.h"
#include "convert/float_fields.h"
#include "convert/snd_format.h"
#include "files/channels.h"

namespace sndconv {

namespace {

constexpr int kHeaderBytes = 100;
// Places in a canonical RIFF WAVE header; read there whatever chunks the file really holds.
constexpr std::size_t kRiffSizeOffset = 4;
constexpr std::size_t kChannelsOffset = 22;
constexpr std::size_t kRateOffset = 24;
constexpr double kHighestRate = 22000;

}  // namespace

RiffWaveFacts read_riff_wave_facts(FileChannels& channels, std::string_view input_name) {
  RiffWaveFacts facts;
  channels.open_input(input_name);
  facts.header = channels.read_bytes(kInputChannel, kHeaderBytes);
  facts.riff_size = int32_from_bytes(facts.header, kRiffSizeOffset);
  facts.channel_count = int16_from_bytes(facts.header, kChannelsOffset);
  const float rate = int32_from_bytes(facts.header, kRateOffset);
  facts.header_rate =
      static_cast<float>(integer_part(static_cast<double>(rate) / 1000.0) * 1000.0);
  // The player plays mono: a stereo file is played at twice the rate.
  const double multiplier = facts.channel_count > 1 ? 2 : 1;
  facts.snd_rate = static_cast<float>(static_cast<double>(facts.header_rate) * multiplier);
  if (facts.snd_rate > kHighestRate) facts.snd_rate = static_cast<float>(kHighestRate);
  channels.close_channel(kInputChannel);
  return facts;
}

void write_riff_wave_snd(FileChannels& channels, std::string_view input_name,
                         std::string_view snd_name, std::string_view embed_name,
                         const RiffWaveFacts& facts) {
  channels.open_input(input_name);
  channels.create_output(snd_name);
  write_snd_header(channels, embed_name, facts.snd_rate, facts.riff_size);
  const auto data_pos = static_cast<float>(find_position(facts.header, "data"));
  const auto total = static_cast<float>(channels.file_length(kInputChannel));
  const auto count = static_cast<float>(static_cast<double>(total) - (static_cast<double>(data_pos) + 3));
  // Skips up to and including the "data" tag; the chunk's 4 length bytes after the tag stay
  // and begin the copied samples.
  const double skip = static_cast<double>(total) - static_cast<double>(count);
  channels.read_bytes(kInputChannel, static_cast<int>(to_int16(skip)));
  copy_sample_blocks(channels, count);
}

void convert_riff_wave(Console& console, FileChannels& channels, std::string_view input_name,
                       std::string_view snd_name, std::string_view embed_name) {
  const RiffWaveFacts facts = read_riff_wave_facts(channels, input_name);
  console.print_text("Sample length is ");
  console.print_number(facts.riff_size);
  console.print_line("bytes.");
  console.print_text("Number of channels used: ");
  console.print_number(facts.channel_count);
  console.end_line();
  if (facts.channel_count > 1) console.print_line(" (stereo)");
  console.print_text("Sample rate is ");
  console.print_number(facts.header_rate);
  console.print_line("samples per second.");
  console.print_line("");
  write_riff_wave_snd(channels, input_name, snd_name, embed_name, facts);
}

}  // namespace sndconv
