#include "cli/shown_name.h"

#include <algorithm>
#include <cstdio>

#include "platform/utf8.h"

namespace sndconv::cli {

namespace {

// C0 and C1 controls and DEL.
bool is_control(char32_t point) { return point < 0x20 || (point >= 0x7F && point < 0xA0); }

bool is_plain(std::string_view name) {
  while (!name.empty()) {
    const platform::Utf8Character character = platform::decode_utf8(name);
    if (character.kind != platform::Utf8Character::Kind::Whole || is_control(character.code_point)) {
      return false;
    }
    name.remove_prefix(character.length);
  }
  return true;
}

std::string escaped_byte(unsigned char byte) {
  switch (byte) {
    case '\a': return "\\a";
    case '\b': return "\\b";
    case '\t': return "\\t";
    case '\n': return "\\n";
    case '\v': return "\\v";
    case '\f': return "\\f";
    case '\r': return "\\r";
    default: break;
  }
  char text[8];
  std::snprintf(text, sizeof text, "\\%03o", byte);
  return text;
}

// The shell's $'…' form: printable characters as they are (a quote and a backslash escaped),
// control characters and bytes that are not UTF-8 as escapes.
std::string dollar_quoted(std::string_view name) {
  std::string shown = "$'";
  while (!name.empty()) {
    const platform::Utf8Character character = platform::decode_utf8(name);
    const bool whole = character.kind == platform::Utf8Character::Kind::Whole;
    if (whole && !is_control(character.code_point)) {
      if (name[0] == '\'' || name[0] == '\\') shown += '\\';
      shown.append(name.substr(0, character.length));
      name.remove_prefix(character.length);
      continue;
    }
    // A control character's bytes, or the bytes that are not UTF-8, one by one.
    const std::size_t count = whole ? character.length : std::max<std::size_t>(character.length, 1);
    for (std::size_t i = 0; i < count; ++i) shown += escaped_byte(static_cast<unsigned char>(name[i]));
    name.remove_prefix(count);
  }
  return shown + "'";
}

}  // namespace

std::string shown_name(std::string_view name) {
  if (is_plain(name)) return std::string(name);
  return dollar_quoted(name);
}

std::string quoted_value(std::string_view value) {
  if (is_plain(value) && value.find('\'') == std::string_view::npos) {
    return "'" + std::string(value) + "'";
  }
  return dollar_quoted(value);
}

}  // namespace sndconv::cli
