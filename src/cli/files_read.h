#pragma once
// The files a run reads, each with the name it was given, found before any job starts: an
// output written through a descriptor the shell opened (`-o -`, /dev/fd/3) may be one of them
// ("sndconv -o - in.wav >>in.wav"), and is then refused before a byte is written.

#include <optional>
#include <string>
#include <vector>

#include "platform/host_files.h"

namespace sndconv::cli {

struct FileRead {
  std::string name;  // as given: "-" for standard input
  platform::FileIdentity identity;
};
using FilesRead = std::vector<FileRead>;

// "-" is standard input's file; an input that is not there is left out (its job fails).
FilesRead files_read_by(const std::vector<std::string>& inputs);

// The input of `read` that is the file `identity`, if any.
std::optional<std::string> input_named_by(const FilesRead& read,
                                          const platform::FileIdentity& identity);

}  // namespace sndconv::cli
