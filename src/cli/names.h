#pragma once
// The names the command line makes: the output file's path and the name stored in the header.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace sndconv::cli {

// The header's name bytes for a typed UTF-8 name: each character as its PC character set
// code. Nothing when the name is longer than 10 characters or holds a character the set does
// not have (or a control character, or bytes that are not UTF-8).
std::optional<std::string> header_name_from_text(std::string_view text);

// The default header name: the file name of `input_path` without its last extension, its first
// 10 characters, a character with no PC code becoming '_'.
std::string default_header_name(std::string_view input_path);

// The output's path for `input_path`: `directory` (or the input's own directory) joined with
// the input's file name, its last extension replaced by `extension` (".snd").
std::string output_path_for(std::string_view input_path,
                            const std::optional<std::string>& directory,
                            std::string_view extension);

// The path of the `number`th of several outputs made for one: "out.wav" as "out-2.wav", the
// number before the file name's last extension.
std::string numbered_path(std::string_view path, std::size_t number);

}  // namespace sndconv::cli
