#include "platform/text_columns.h"

#include <locale.h>
#include <wchar.h>

#include <algorithm>

#include "platform/utf8.h"

namespace sndconv::platform {

namespace {

// The widths of UTF-8's characters, made once and never changed: each measure takes it for
// its own thread only (uselocale), so that the process's locale is never touched.
const locale_t kUtf8 = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));

}  // namespace

std::vector<TextPiece> text_pieces(std::string_view text) {
  std::vector<TextPiece> pieces;
  const locale_t before = kUtf8 != nullptr ? ::uselocale(kUtf8) : nullptr;
  while (!text.empty()) {
    const Utf8Character character = decode_utf8(text);
    if (character.kind != Utf8Character::Kind::Whole) {
      pieces.push_back({1, 1});
      text.remove_prefix(1);
      continue;
    }
    const int width = kUtf8 != nullptr ? ::wcwidth(static_cast<wchar_t>(character.code_point)) : 1;
    pieces.push_back({character.length, width < 0 ? 1 : width});
    text.remove_prefix(character.length);
  }
  if (before != nullptr) ::uselocale(before);
  return pieces;
}

int text_columns(std::string_view text) {
  int columns = 0;
  for (const TextPiece& piece : text_pieces(text)) columns += piece.columns;
  return columns;
}

}  // namespace sndconv::platform
