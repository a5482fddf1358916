#pragma once
// Terminal input bytes into the program's keys. This is the one place that knows the
// escape sequences a terminal sends; everything above sees a key of one byte (its character
// code) or of two bytes, 0 and the key's PC scan code.

#include <cstddef>
#include <string>
#include <string_view>

namespace sndconv::platform {

enum class DecodeStatus {
  Key,         // the first `length` bytes are the key in `key`
  Swallowed,   // the first `length` bytes are no key we know: they are dropped
  Incomplete,  // the bytes may begin a longer sequence whose rest has not come yet
};

struct DecodedKey {
  DecodeStatus status = DecodeStatus::Incomplete;
  std::size_t length = 0;
  std::string key;
};

// Decodes the first key in `bytes`. `more_may_follow` is true while the rest of a sequence
// can still be on its way; once the short wait after an unfinished sequence is over it is
// false, and then a lone ESC is the Esc key and a sequence cut short is dropped. With
// `more_may_follow` false the result is never Incomplete unless `bytes` is empty.
//
// Keys from the keyboard differ from bytes of a file in three ways: DEL (127), which is what
// terminals send for the Backspace key, is Backspace (8); the byte 0 (Ctrl-2, Ctrl-Space) is
// the PC's Ctrl-2 key (0, 3); and a UTF-8 character is the code page 437 code of its glyph,
// or dropped when the set has no such glyph.
DecodedKey decode_key(std::string_view bytes, bool more_may_follow);

}  // namespace sndconv::platform
