#pragma once
// Reading a .snd file back: its header's fields (--info) and its samples as a WAV file
// (--to-wav).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "cli/conversion_job.h"

namespace sndconv::cli {

struct SndFields {
  std::string name;  // the name field up to its first 0 byte, PC character set codes
  int rate = 0;      // signed 16 bits
  std::int32_t length_field = 0;
};

// The fields of a header's 44 bytes; nothing when `bytes` does not begin with the header's
// fixed bytes (or is shorter than a header).
std::optional<SndFields> parse_snd_header(std::string_view bytes);

// --info's line for a file: its name field, rate, length field, sample bytes and duration.
std::string describe_snd(std::string_view path, const SndFields& fields,
                         std::uint64_t sample_bytes);

// Reads `path`'s header and sample count (FileFailure when it is not a .snd file).
struct SndFile {
  SndFields fields;
  std::uint64_t sample_bytes = 0;
};
SndFile open_snd_file(const std::string& path);

// Writes `job.input`'s samples, unchanged, as an 8-bit unsigned mono WAV at its header's rate.
ConversionResult export_wav(const ConversionJob& job);

}  // namespace sndconv::cli
