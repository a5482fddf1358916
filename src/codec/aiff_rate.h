#pragma once
// The rate an AIFF or AIFF-C file's COMM chunk holds, read from its bytes: libsndfile gives
// 1 Hz for a rate of 0 (and for any under 1), which is no rate but a damaged header.

#include <optional>

#include "codec/virtual_file.h"

namespace sndconv::codec {

// The rate field as the number it codes (an 80-bit extended float), or nothing where the
// file's first chunks hold no COMM chunk. The file's position is left as it was.
std::optional<double> aiff_rate_field(VirtualFile& bytes);

}  // namespace sndconv::codec
