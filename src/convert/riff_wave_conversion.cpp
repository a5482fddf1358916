#include "convert/riff_wave_conversion.h"

#include <string>

#include "convert/byte_stream.h"
#include "convert/float_fields.h"
#include "convert/player_rates.h"
#include "convert/sample_copy.h"
#include "convert/snd_header.h"
#include "failure/failure.h"

namespace sndconv {

namespace {

constexpr std::size_t kHeaderBytes = 100;
// Places in a canonical RIFF WAVE header; read there whatever chunks the file really holds.
constexpr std::size_t kRiffSizeOffset = 4;
constexpr std::size_t kChannelsOffset = 22;
constexpr std::size_t kRateOffset = 24;
// The highest rate the player plays.
constexpr double kHighestRate = kPlayerRates.back();

// Reads and drops `count` bytes; a negative count is no count.
void skip_bytes(ByteSource& input, int count) {
  if (count < 0) raise_failure(FailureKind::FieldCutShort);
  std::string skipped(static_cast<std::size_t>(count), '\0');
  input.read(skipped);
}

}  // namespace

RiffWaveFacts read_riff_wave_facts(ByteSource& input) {
  RiffWaveFacts facts;
  facts.header.resize(kHeaderBytes);
  facts.header.resize(input.read(facts.header));
  facts.riff_size = int32_from_bytes(facts.header, kRiffSizeOffset);
  facts.channel_count = int16_from_bytes(facts.header, kChannelsOffset);
  const float rate = int32_from_bytes(facts.header, kRateOffset);
  facts.header_rate =
      static_cast<float>(integer_part(static_cast<double>(rate) / 1000.0) * 1000.0);
  // The player plays mono: a stereo file is played at twice the rate.
  const double multiplier = facts.channel_count > 1 ? 2 : 1;
  facts.snd_rate = static_cast<float>(static_cast<double>(facts.header_rate) * multiplier);
  if (facts.snd_rate > kHighestRate) facts.snd_rate = static_cast<float>(kHighestRate);
  return facts;
}

void write_riff_wave_snd(ByteSource& input, ByteSink& output, std::string_view embed_name,
                         const RiffWaveFacts& facts, StopCheck& stop) {
  write_snd_header(output, embed_name, facts.snd_rate, facts.riff_size);
  const auto data_pos = static_cast<float>(find_position(facts.header, "data"));
  const auto total = static_cast<float>(input.length());
  const auto count =
      static_cast<float>(static_cast<double>(total) - (static_cast<double>(data_pos) + 3));
  // Skips up to and including the "data" tag; the chunk's 4 length bytes after the tag stay
  // and begin the copied samples.
  const double skip = static_cast<double>(total) - static_cast<double>(count);
  skip_bytes(input, to_int16(skip));
  copy_sample_blocks(input, output, count, stop);
}

}  // namespace sndconv
