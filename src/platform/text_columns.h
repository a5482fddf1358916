#pragma once
// The columns a terminal gives text: each character's width as wcwidth tells it (2 for a wide
// East Asian character, 0 for a combining mark) in UTF-8, whatever the user's locale says;
// 1 for a byte that is not UTF-8 (a terminal shows a mark for it) and for a character
// wcwidth does not know.

#include <cstddef>
#include <string_view>
#include <vector>

namespace sndconv::platform {

struct TextPiece {
  std::size_t length;  // bytes: one character's, or one byte that is not UTF-8
  int columns;
};

// `text` as its characters, in order, each with its width.
std::vector<TextPiece> text_pieces(std::string_view text);

// The columns all of `text` takes.
int text_columns(std::string_view text);

}  // namespace sndconv::platform
