/*
 * Makes the names a conversion needs: the name field of a sound's header, in PC character codes,
 * and the paths of output files. A name the user typed is refused when a character has no code or
 * it is too long, while one drawn from the input's path is mended with "_" and cut, so that it
 * always succeeds. Paths are handled as plain bytes and need not be UTF-8.
 */
#include "cli/names.h"

#include <vector>

#include "convert/snd_header.h"
#include "platform/cp437.h"
#include "platform/utf8.h"

namespace sndconv::cli {

namespace {

// The code points of UTF-8 text; nothing for bytes that are not UTF-8.
std::optional<std::vector<char32_t>> code_points(std::string_view text) {
  std::vector<char32_t> points;
  while (!text.empty()) {
    const platform::Utf8Character character = platform::decode_utf8(text);
    if (character.kind != platform::Utf8Character::Kind::Whole) return std::nullopt;
    points.push_back(character.code_point);
    text.remove_prefix(character.length);
  }
  return points;
}

std::optional<char> pc_code(char32_t point) {
  if (point >= 0x20 && point < 0x7F) return static_cast<char>(point);
  if (point < 0x80) return std::nullopt;  // control characters are not typed into a name
  const std::optional<unsigned char> code = platform::cp437_from_code_point(point);
  if (!code) return std::nullopt;
  return static_cast<char>(*code);
}

std::string_view file_name_of(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The file name without its last extension; a leading point does not start one.
std::string_view stem_of(std::string_view file_name) {
  const std::size_t point = file_name.rfind('.');
  // "a.tar.gz" gives "a.tar", and ".snd" stays whole.
  if (point == std::string_view::npos || point == 0) return file_name;
  return file_name.substr(0, point);
}

}  // namespace

std::optional<std::string> header_name_from_text(std::string_view text) {
  const std::optional<std::vector<char32_t>> points = code_points(text);
  // The limit counts characters, each one code in the header, not UTF-8 bytes: "é" is two bytes
  // but counts once. Empty text gives an empty name, not a refusal.
  if (!points || points->size() > SndHeader::kNameSize) return std::nullopt;
  std::string name;
  for (const char32_t point : *points) {
    const std::optional<char> code = pc_code(point);
    if (!code) return std::nullopt;
    name.push_back(*code);
  }
  return name;
}

std::string default_header_name(std::string_view input_path) {
  const std::string_view stem = stem_of(file_name_of(input_path));
  std::string name;
  const std::optional<std::vector<char32_t>> points = code_points(stem);
  if (!points) {
    // Not UTF-8: each byte on its own, the ASCII ones kept.
    for (const char byte : stem.substr(0, SndHeader::kNameSize)) {
      const auto code = static_cast<unsigned char>(byte);
      name.push_back(code >= 0x20 && code < 0x7F ? byte : '_');
    }
    return name;
  }
  for (const char32_t point : *points) {
    // Cut between whole characters, since the text is already decoded.
    if (name.size() == SndHeader::kNameSize) break;
    name.push_back(pc_code(point).value_or('_'));
  }
  return name;
}

std::string output_path_for(std::string_view input_path,
                            const std::optional<std::string>& directory,
                            std::string_view extension) {
  const std::string_view file_name = file_name_of(input_path);
  // The extension brings its own point: "in/voice.wav" with ".snd" becomes "in/voice.snd", or
  // "out/voice.snd" with the directory "out".
  const std::string new_name = std::string(stem_of(file_name)) + std::string(extension);
  if (directory) {
    // An empty directory gets no slash, which would turn the name into one at the root.
    if (directory->empty() || directory->back() == '/') return *directory + new_name;
    return *directory + "/" + new_name;
  }
  return std::string(input_path.substr(0, input_path.size() - file_name.size())) + new_name;
}

std::string numbered_path(std::string_view path, std::size_t number) {
  const std::string_view file_name = file_name_of(path);
  const std::string_view stem = stem_of(file_name);
  // For "out/voice.snd" this is 13 - 9 + 5 = 9, the end of "out/voice", so number 2 gives
  // "out/voice-2.snd". Without an extension the number comes last.
  const std::size_t stem_end = path.size() - file_name.size() + stem.size();
  return std::string(path.substr(0, stem_end)) + "-" + std::to_string(number) +
         std::string(path.substr(stem_end));
}

}  // namespace sndconv::cli
