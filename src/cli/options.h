#pragma once
// The command line's options, read in the usual GNU way: short options that bundle (-qf),
// a short option's value joined or next (-r22000, -r 22000), long options with "=" or the
// next argument (--rate=22000, --rate 22000), unambiguous abbreviations (--for), and "--"
// ending the options.

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "cli/glyphs.h"

namespace sndconv::cli {

enum class Mode { Convert, Info, ToWav, Help, Version };

struct Options {
  Mode mode = Mode::Convert;
  std::optional<int> rate;
  std::optional<std::string> name;  // the bytes stored in the header, already checked
  std::optional<std::string> output;
  std::optional<std::string> directory;
  bool force = false;
  bool copy = false;
  bool quiet = false;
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
