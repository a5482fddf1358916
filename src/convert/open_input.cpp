#include "convert/open_input.h"

#include "convert/byte_stream.h"
#include "convert/decode_failure.h"

namespace sndconv {

namespace {

std::unique_ptr<codec::SoundReader> open_reader(SourceFile& file) {
  codec::Refusal refusal;
  std::unique_ptr<codec::SoundReader> reader = codec::SoundReader::open(file, refusal);
  file.rethrow_failure();
  if (!reader) {
    const DecodeFault fault = refusal.not_installed ? DecodeFault::NotInstalled
                              : refusal.recognised  ? DecodeFault::KnownFormat
                                                    : DecodeFault::UnknownFormat;
    throw DecodeFailure(fault, refusal.reason);
  }
  // No sound has no rate: a header that says 0 is damaged, whatever its length would make.
  if (reader->info().rate < 1) throw DecodeFailure(DecodeFault::NoRate, "");
  return reader;
}

SeekableSource& from_start(SeekableSource& input) {
  input.seek(0);
  return input;
}

}  // namespace

OpenInput::OpenInput(SeekableSource& input) : file(from_start(input)), reader(open_reader(file)) {}

}  // namespace sndconv
