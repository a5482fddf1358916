#include "cli/snd_file.h"

#include <fstream>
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

}  // namespace

std::optional<SndFields> parse_snd_header(std::string_view bytes) {
  if (bytes.size() < SndHeader::kSize) return std::nullopt;
  if (bytes.substr(0, SndHeader::kLeadIn.size()) != SndHeader::kLeadIn ||
      bytes.substr(kMarkerOffset, SndHeader::kAfterRate.size()) != SndHeader::kAfterRate) {
    return std::nullopt;
  }
  SndFields fields;
  const std::string_view name = bytes.substr(SndHeader::kNameOffset, SndHeader::kNameSize);
  fields.name = std::string(name.substr(0, name.find('\0')));
  fields.rate = static_cast<int>(int16_from_bytes(bytes, SndHeader::kRateOffset));
  std::uint32_t length = 0;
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
  if (fields.rate > 0) {
    line += seconds_text(static_cast<double>(sample_bytes) / fields.rate) + " s";
  } else {
    line += "no duration at that rate";
  }
  return line;
}

SndFile open_snd_file(const std::string& path) {
  std::ifstream in = open_for_reading(path);
  std::string header(SndHeader::kSize, '\0');
  in.read(header.data(), static_cast<std::streamsize>(header.size()));
  header.resize(static_cast<std::size_t>(in.gcount()));
  const std::optional<SndFields> fields = parse_snd_header(header);
  if (!fields) throw FileFailure(path, kNotSnd);
  in.seekg(0, std::ios::end);
  const auto size = static_cast<std::uint64_t>(in.tellg());
  return SndFile{*fields, size - SndHeader::kSize};
}

ConversionResult export_wav(const ConversionJob& job) {
  const SndFile snd = open_snd_file(job.input);
  if (snd.fields.rate <= 0) {
    throw FileFailure(job.input, "its rate field (" + std::to_string(snd.fields.rate) +
                                     ") is no rate a WAV file can have");
  }
  OutputFile output(job.output, job.input, job.replace);
  output.close_handle();
  std::string error;
  std::unique_ptr<codec::WavWriter> writer =
      codec::WavWriter::create(output.temporary_path(), snd.fields.rate, error);
  if (!writer) throw FileFailure(job.output, error);

  std::ifstream in = open_for_reading(job.input);
  in.seekg(static_cast<std::streamoff>(SndHeader::kSize));
  std::string block(kCopyBlock, '\0');
  ConversionResult result{snd.fields.rate, 0, 0};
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
  if (in.bad()) throw FileFailure(job.input, "a read failed");
  if (!writer->close(error)) throw FileFailure(job.output, error);
  output.commit();
  return result;
}

}  // namespace sndconv::cli
