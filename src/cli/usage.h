#pragma once
// The texts of --help and --version.

#include <string_view>

namespace sndconv::cli {

std::string_view help_text();
std::string_view version_text();

}  // namespace sndconv::cli
