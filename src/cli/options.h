#pragma once
// The command line's options, read in the usual GNU way: short options that bundle (-qf),
// a short option's value joined or next (-r22000, -r 22000), long options with "=" or the
// next argument (--rate=22000, --rate 22000), unambiguous abbreviations (--forc), and "--"
// ending the options.

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "cli/glyphs.h"

namespace sndconv::cli {

enum class Mode { Convert, Info, ToWav, Help, Version };

// How --info writes: the lines for a reader, or one JSON object per file for a script.
enum class InfoFormat { Text, Json };

struct Options {
  Mode mode = Mode::Convert;
  std::optional<int> rate;
  std::optional<std::string> name;  // the bytes stored in the header, already checked
  std::optional<std::string> output;
  std::optional<std::string> directory;
  bool force = false;
  bool copy = false;
  bool quiet = false;
  bool verbose = false;  // each file's line on standard error, wherever it goes
  InfoFormat info_format = InfoFormat::Text;
  std::optional<double> norm_db;  // --norm: the peak's level, dBFS
  std::optional<double> gain_db;  // --gain
  std::optional<int> jobs;        // files done at once; nothing: one per processor
  std::vector<std::string> files;
  Glyphs glyphs = Glyphs::Ascii;  // not an option: the locale's, for the texts
};

// What makes the command line wrong, as the message's text after "sndconv: ".
struct UsageError {
  std::string message;
};

std::variant<Options, UsageError> parse_options(const std::vector<std::string>& arguments);

}  // namespace sndconv::cli
