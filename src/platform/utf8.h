#pragma once
// The program's one UTF-8 decoder: the character at the start of some bytes.

#include <cstddef>
#include <string_view>

namespace sndconv::platform {

struct Utf8Character {
  enum class Kind {
    Whole,     // a character: `length` bytes, `code_point`
    Invalid,   // not UTF-8: `length` is the bytes before the one that breaks it (at least 1)
    CutShort,  // a lead byte whose continuation is not all there: `length` bytes are
  };
  Kind kind = Kind::Invalid;
  char32_t code_point = 0;
  std::size_t length = 0;
};

// Leads 0xC2-0xF4 with their continuation bytes; `bytes` must not be empty.
Utf8Character decode_utf8(std::string_view bytes);

}  // namespace sndconv::platform
