/*
 * Copies a byte range from a seekable input into a WAV writer, one block at a time. The writer's
 * output goes through a SinkFile, so each writer call is followed by rethrow_failure(): a failure
 * kept there is raised before the library's own reason is looked at. The count of bytes copied so
 * far sets the next block's size, the progress and the end of the loop.
 */
#include "convert/sound_to_wav.h"

#include <algorithm>
#include <memory>
#include <string>

#include "codec/wav_writer.h"
#include "convert/byte_stream.h"
#include "convert/sink_file.h"
#include "convert/progress_listener.h"
#include "failure/failure.h"
#include "failure/stop_check.h"

namespace sndconv {

namespace {

constexpr std::size_t kCopyBlock = 65536;

}  // namespace

JobResult export_wav(SeekableSource& input, const SampleRange& range, ByteSink& output,
                     StopCheck& stop, ProgressListener* progress) {
  if (range.rate <= 0) {
    raise_failure_with(FailureKind::RateFieldInvalid, std::to_string(range.rate));
  }
  SinkFile file(output);
  std::string error;
  std::unique_ptr<codec::WavWriter> writer = codec::WavWriter::create(file, range.rate, error);
  file.rethrow_failure();
  if (!writer) raise_failure_with(FailureKind::CodecFailed, error);

  std::string block(kCopyBlock, '\0');
  JobResult result;
  result.rate = range.rate;
  input.seek(range.offset);
  while (result.sample_bytes < range.bytes) {
    stop.end_if_stopped();
    // The last block is cut to what is left: with full reads, 70000 bytes go as 65536, then 4464.
    const std::size_t wanted = static_cast<std::size_t>(
        std::min<std::uint64_t>(block.size(), range.bytes - result.sample_bytes));
    const std::size_t count = input.read(std::span(block).first(wanted));
    if (count == 0) break;
    const bool written = writer->write(std::string_view(block).substr(0, count), error);
    file.rethrow_failure();
    if (!written) raise_failure_with(FailureKind::CodecFailed, error);
    result.sample_bytes += count;
    if (progress != nullptr) {
      // No division by zero: the loop is entered only when range.bytes is above 0.
      progress->update(static_cast<double>(result.sample_bytes) / static_cast<double>(range.bytes));
    }
  }
  // The writer is closed before the output, which it may still write to through `file`.
  const bool closed = writer->close(error);
  file.rethrow_failure();
  if (!closed) raise_failure_with(FailureKind::CodecFailed, error);
  output.close();
  stop.end_if_stopped();
  return result;
}

}  // namespace sndconv
