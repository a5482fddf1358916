/*
 * Reads the header of a .snd file, and either describes the file or copies the samples after the
 * header into a WAV file. open_snd_file and export_wav both go through read_header, which leaves
 * the stream at the first sample; the byte count or the copy carries on from there. The length
 * field is reported but does not decide how many samples there are: what follows the header up to
 * the end of the input counts.
 */
#include "cli/snd_file.h"

#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>

#include "cli/file_failure.h"
#include "cli/names.h"
#include "cli/output_file.h"
#include "codec/wav_writer.h"
#include "convert/float_fields.h"
#include "convert/snd_format.h"
#include "platform/cp437.h"
#include "platform/output_files.h"

namespace sndconv::cli {

namespace {

constexpr std::size_t kMarkerOffset = SndHeader::kRateOffset + 2;
constexpr std::size_t kCopyBlock = 65536;
constexpr const char* kNotSnd = "not a DeskMate sound file";

std::ifstream open_for_reading(const std::string& path) {
  if (const auto reason = platform::unreadable_reason(path)) throw FileFailure(path, *reason);
  std::ifstream in(path, std::ios::binary);
  if (!in) throw FileFailure(path, "cannot be read");
  return in;
}

// The name's codes as the PC shows them.
std::string shown_name(std::string_view codes) {
  std::string shown;
  for (const char code : codes) shown += platform::cp437_to_utf8(static_cast<unsigned char>(code));
  return shown;
}

// The header at the start of `in`; FileFailure when there is none.
SndFields read_header(std::ifstream& in, const std::string& path) {
  std::string header(SndHeader::kSize, '\0');
  in.read(header.data(), static_cast<std::streamsize>(header.size()));
  // A short input leaves fewer than 44 bytes here, which parse_snd_header refuses.
  header.resize(static_cast<std::size_t>(in.gcount()));
  const std::optional<SndFields> fields = parse_snd_header(header);
  if (!fields) throw FileFailure(path, kNotSnd);
  return *fields;
}

// The bytes after the header: from the file's size, or counted by reading them where there is
// no size (a pipe).
std::uint64_t sample_bytes_after_header(std::ifstream& in, const std::string& path) {
  std::error_code no_size;
  const std::uintmax_t size = std::filesystem::file_size(path, no_size);
  // A size under 44 cannot be right once a whole header was read, so such an input is counted by
  // reading too.
  if (!no_size && size >= SndHeader::kSize) return size - SndHeader::kSize;
  in.ignore(std::numeric_limits<std::streamsize>::max());
  return static_cast<std::uint64_t>(in.gcount());
}

}  // namespace

std::optional<SndFields> parse_snd_header(std::string_view bytes) {
  // Comes first because the reads below are at fixed offsets within the header.
  if (bytes.size() < SndHeader::kSize) return std::nullopt;
  if (bytes.substr(0, SndHeader::kLeadIn.size()) != SndHeader::kLeadIn ||
      bytes.substr(kMarkerOffset, SndHeader::kAfterRate.size()) != SndHeader::kAfterRate) {
    return std::nullopt;
  }
  SndFields fields;
  const std::string_view name = bytes.substr(SndHeader::kNameOffset, SndHeader::kNameSize);
  // With no 0 byte, find gives npos and the whole field is the name.
  fields.name = std::string(name.substr(0, name.find('\0')));
  fields.rate = static_cast<int>(int16_from_bytes(bytes, SndHeader::kRateOffset));
  std::uint32_t length = 0;
  // The field has its lowest byte first, so the loop runs from the last byte down: 01 02 00 00
  // gives 0x0201, which is 513.
  for (std::size_t i = 4; i-- > 0;) {
    length = (length << 8) | static_cast<unsigned char>(bytes[SndHeader::kLengthOffset + i]);
  }
  fields.length_field = static_cast<std::int32_t>(length);
  return fields;
}

std::string describe_snd(std::string_view path, const SndFields& fields,
                         std::uint64_t sample_bytes) {
  std::string line = std::string(path) + ": name \"" + shown_name(fields.name) + "\", " +
                     std::to_string(fields.rate) + " Hz, length field " +
                     std::to_string(fields.length_field) + ", " + with_thousands(sample_bytes) +
                     " sample bytes, ";
  // A sample is one byte, so 22000 bytes at 11000 Hz are 2.00 s. A rate of 0 or below gives no
  // meaningful quotient.
  if (fields.rate > 0) {
    line += seconds_text(static_cast<double>(sample_bytes) / fields.rate) + " s";
  } else {
    line += "no duration at that rate";
  }
  return line;
}

SndFile open_snd_file(const std::string& path) {
  std::ifstream in = open_for_reading(path);
  const SndFields fields = read_header(in, path);
  return SndFile{fields, sample_bytes_after_header(in, path)};
}

ConversionResult export_wav(const ConversionJob& job) {
  // One reading from the header to the end: a pipe can be read only once.
  std::ifstream in = open_for_reading(job.input);
  const SndFields fields = read_header(in, job.input);
  // Refused before the OutputFile is made, so a bad rate begins no output.
  if (fields.rate <= 0) {
    throw FileFailure(job.input, "its rate field (" + std::to_string(fields.rate) +
                                     ") is no rate a WAV file can have");
  }
  OutputFile output(job.output, job.input, job.replace);
  output.close_handle();
  std::string error;
  // The writer works on the temporary file by its path. Declared after `output`, it is destroyed
  // first when a later step throws.
  std::unique_ptr<codec::WavWriter> writer =
      codec::WavWriter::create(output.temporary_path(), fields.rate, error);
  if (!writer) throw FileFailure(job.output, error);

  std::string block(kCopyBlock, '\0');
  ConversionResult result{fields.rate, 0, 0};
  // The last, short read ends the stream but still brings bytes to write: 100,000 bytes come as
  // 65,536 and then 34,464, after which the loop ends.
  while (in) {
    check_stop_signal();
    in.read(block.data(), static_cast<std::streamsize>(block.size()));
    const auto count = static_cast<std::size_t>(in.gcount());
    if (count == 0) break;
    if (!writer->write(std::string_view(block).substr(0, count), error)) {
      throw FileFailure(job.output, error);
    }
    result.sample_bytes += count;
  }
  // Reaching the end sets eof and fail but not bad. Without this test a read error would pass for
  // the end, and a cut-off WAV would be committed.
  if (in.bad()) throw FileFailure(job.input, "a read failed");
  if (!writer->close(error)) throw FileFailure(job.output, error);
  output.commit();
  return result;
}

}  // namespace sndconv::cli
