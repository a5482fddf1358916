/*
 * Both public functions first take the header off the front of the input, which leaves the source
 * at the first sample byte. One then works out the sample size from the total length, while the
 * other streams what is left through a WAV writer into the caller's sink. That streaming runs
 * until a read gives nothing.
 */
#include "convert/snd_reading.h"

#include <memory>
#include <string>

#include "codec/wav_writer.h"
#include "convert/byte_stream.h"
#include "convert/codec_files.h"
#include "ending/error_code.h"
#include "ending/stop_check.h"

namespace sndconv {

namespace {

constexpr std::size_t kCopyBlock = 65536;

// The header at the start of `input`.
SndFields read_header(ByteSource& input) {
  std::string header(SndHeader::kSize, '\0');
  std::size_t got = 0;
  // A read may give fewer bytes than asked, so reading goes on until the header is full or the
  // input ends. The resize below then keeps zero padding out of the parser's view.
  while (got < header.size()) {
    const std::size_t more = input.read(std::span(header).subspan(got));
    if (more == 0) break;
    got += more;
  }
  header.resize(got);
  const std::optional<SndFields> fields = parse_snd_header(header);
  if (!fields) raise_failure(ErrorCode::BadFileMode);
  return *fields;
}

}  // namespace

SndFile read_snd_file(ByteSource& input) {
  const SndFields fields = read_header(input);
  const std::uint64_t length = input.length();
  // The lengths are unsigned: without the test, an input shorter than a header would wrap to a
  // huge size.
  return SndFile{fields, length > SndHeader::kSize ? length - SndHeader::kSize : 0};
}

JobResult export_wav(ByteSource& input, ByteSink& output, StopCheck& stop) {
  const SndFields fields = read_header(input);
  if (fields.rate <= 0) {
    raise_failure_with(ErrorCode::IllegalFunctionCall, std::to_string(fields.rate));
  }
  SinkFile file(output);
  std::string error;
  std::unique_ptr<codec::WavWriter> writer = codec::WavWriter::create(file, fields.rate, error);
  // Checked before the writer's own result, so that a failure kept by the file is raised in
  // preference to DeviceIoError.
  file.rethrow_failure();
  if (!writer) raise_failure_with(ErrorCode::DeviceIoError, error);

  std::string block(kCopyBlock, '\0');
  JobResult result;
  result.rate = fields.rate;
  for (;;) {
    stop.end_if_stopped();
    const std::size_t count = input.read(block);
    if (count == 0) break;
    const bool written = writer->write(std::string_view(block).substr(0, count), error);
    file.rethrow_failure();
    if (!written) raise_failure_with(ErrorCode::DeviceIoError, error);
    result.sample_bytes += count;
  }
  const bool closed = writer->close(error);
  file.rethrow_failure();
  if (!closed) raise_failure_with(ErrorCode::DeviceIoError, error);
  output.close();
  // A stop asked for during the final writes still ends the job here.
  stop.end_if_stopped();
  return result;
}

}  // namespace sndconv
