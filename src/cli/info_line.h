#pragma once
// --info's line for a .snd file.

#include <string>
#include <string_view>

#include "convert/snd_reading.h"

namespace sndconv::cli {

// Its name field, rate, length field, sample bytes and duration.
std::string describe_snd(std::string_view path, const SndFile& file);

}  // namespace sndconv::cli
