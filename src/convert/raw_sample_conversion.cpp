/*
 * Takes the input's length once, before anything is written, and hands the same float total to the
 * header and the block copy after it.
 */
#include "convert/raw_sample_conversion.h"

#include "convert/byte_stream.h"
#include "convert/sample_copy.h"
#include "convert/snd_header.h"

namespace sndconv {

void write_raw_snd(ByteSource& input, ByteSink& output, std::string_view embed_name, float rate,
                   StopCheck& stop) {
  const auto total = static_cast<float>(input.length());
  write_snd_header(output, embed_name, rate, total);
  copy_sample_blocks(input, output, total, stop);
}

}  // namespace sndconv
