/*
 * Resolves each input name to the identity of the file behind it, so that a file reached later by
 * another name or an open descriptor can be matched to the name the user gave.
 */
#include "cli/files_read.h"

#include <algorithm>

#include "cli/input_file.h"
#include "platform/standard_streams.h"

namespace sndconv::cli {

FilesRead files_read_by(const std::vector<std::string>& inputs) {
  FilesRead read;
  for (const std::string& input : inputs) {
    const std::optional<platform::FileIdentity> identity =
        names_standard_stream(input) ? platform::identity_of(platform::kStandardInputHandle)
                                     : platform::identity_of_path(input);
    if (identity) read.push_back({input, *identity});
  }
  return read;
}

std::optional<std::string> input_named_by(const FilesRead& read,
                                          const platform::FileIdentity& identity) {
  const auto found = std::find_if(read.begin(), read.end(),
                                  [&](const FileRead& file) { return file.identity == identity; });
  // Where one file was given under two names, the earlier input's name is found.
  if (found == read.end()) return std::nullopt;
  return found->name;
}

}  // namespace sndconv::cli
