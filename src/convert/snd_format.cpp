#include "convert/snd_format.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "convert/number_model.h"
#include "errors/program_end.h"
#include "files/channels.h"

namespace sndconv {

namespace {

std::string little_endian(std::uint32_t value, std::size_t width) {
  std::string bytes;
  for (std::size_t i = 0; i < width; ++i) {
    bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFFU));
  }
  return bytes;
}

void write_zeros(FileChannels& channels, std::size_t count) {
  channels.write_bytes(kOutputChannel, std::string(count, '\0'));
}

// A termination signal stops the copy between blocks, with 128 + its number.
void end_if_terminated(const FileChannels& channels) {
  if (const int signal_number = channels.termination_signal(); signal_number != 0) {
    throw ProgramEnd{128 + signal_number};
  }
}

}  // namespace

void write_snd_header(FileChannels& channels, std::string_view embed_name, float rate,
                      float length_value) {
  channels.write_bytes(kOutputChannel, SndHeader::kLeadIn);
  channels.write_bytes(kOutputChannel, embed_name);
  if (embed_name.size() < SndHeader::kNameSize) {
    write_zeros(channels, SndHeader::kNameSize - embed_name.size());
  }
  const auto rate_field = static_cast<std::uint16_t>(to_int16(rate));
  channels.write_bytes(kOutputChannel, little_endian(rate_field, 2));
  channels.write_bytes(kOutputChannel, SndHeader::kAfterRate);
  write_zeros(channels, SndHeader::kZerosAfterMarker);
  // The + 1 is formed in double, so a length of 2^24 is not rounded back by the float.
  const double length_field = static_cast<double>(length_value) + 1.0;
  channels.write_bytes(kOutputChannel,
                       little_endian(static_cast<std::uint32_t>(to_int32(length_field)), 4));
  write_zeros(channels, SndHeader::kZerosAfterLength);
}

void copy_sample_blocks(FileChannels& channels, float count) {
  const auto block_count = static_cast<float>(integer_part(static_cast<double>(count) / kSampleBlockSize));
  const auto remainder =
      static_cast<float>(static_cast<double>(count) - static_cast<double>(block_count) * kSampleBlockSize);
  for (float block = 1; block <= block_count; block = static_cast<float>(block + 1.0)) {
    end_if_terminated(channels);
    channels.write_bytes(kOutputChannel, channels.read_bytes(kInputChannel, kSampleBlockSize));
  }
  if (remainder != 0) {
    const auto bytes = static_cast<int>(std::nearbyint(static_cast<double>(remainder)));
    channels.write_bytes(kOutputChannel, channels.read_bytes(kInputChannel, bytes));
  }
  channels.close_channel(kInputChannel);
  channels.close_channel(kOutputChannel);
  // A last write that the signal gave up is not a finished file.
  end_if_terminated(channels);
}

}  // namespace sndconv
