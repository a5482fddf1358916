#pragma once
// The printed text of a number: a sign position ("-" or a blank), up to seven significant
// digits in plain or exponent form, and one trailing blank.

#include <string>

namespace sndconv {

std::string number_text(float value);

}  // namespace sndconv
