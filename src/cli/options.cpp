/*
 * Reads the command line in one pass over the arguments, then checks how the options go together.
 * Each option is looked up in `kOptions`, by letter or by long name, and `apply` stores its value
 * in a shared `Reading`. Mistakes do not stop the pass: the first message is kept there, and is
 * returned at the end unless --help or --version was given. The combination checks run last, since
 * options and file names may come in any order.
 */
#include "cli/options.h"

#include <array>
#include <charconv>
#include <cmath>
#include <string_view>

#include "cli/names.h"
#include "cli/shown_name.h"
#include "convert/player_rates.h"
#include "convert/sound_settings.h"

namespace sndconv::cli {

namespace {

// Ties a row of `kOptions` to its case in `apply`; a new option needs both.
enum class Id {
  Rate,
  Name,
  Output,
  Directory,
  Force,
  Copy,
  Quiet,
  Verbose,
  Format,
  Norm,
  Gain,
  Jobs,
  Info,
  ToWav,
  Help,
  Version
};

// A value of --norm when none is given: a peak just below full scale, at the highest the
// dither leaves room for.
constexpr double kDefaultNormDb = -0.1;

// `value_optional` matters only for a long option that also has `takes_value`; the short form does
// not look at it.
struct OptionSpec {
  Id id;
  char short_name;  // 0: long only
  std::string_view long_name;
  bool takes_value;
  bool value_optional = false;  // a long option's value, only after "="
};

constexpr std::array<OptionSpec, 16> kOptions{{
    {Id::Rate, 'r', "rate", true},
    {Id::Name, 'n', "name", true},
    {Id::Output, 'o', "output", true},
    {Id::Directory, 'd', "directory", true},
    {Id::Force, 'f', "force", false},
    {Id::Copy, 0, "copy", false},
    {Id::Quiet, 'q', "quiet", false},
    {Id::Verbose, 'v', "verbose", false},
    {Id::Format, 0, "format", true},
    {Id::Norm, 0, "norm", true, true},
    {Id::Gain, 0, "gain", true},
    {Id::Jobs, 'j', "jobs", true},
    {Id::Info, 0, "info", false},
    {Id::ToWav, 0, "to-wav", false},
    {Id::Help, 'h', "help", false},
    {Id::Version, 0, "version", false},
}};

// What one pass gathers. The mode options are kept as separate flags, because a single `mode`
// could not show that two of them were given together.
struct Reading {
  Options options;
  bool info = false;
  bool to_wav = false;
  bool help = false;
  bool version = false;
  bool format = false;
  std::optional<UsageError> error;
};

void fail(Reading& reading, std::string message) {
  // Only the first mistake is kept, so the order of the checks decides which message the user
  // sees.
  if (!reading.error) reading.error = UsageError{std::move(message)};
}

// A rate in Hz ("11000") or in kHz as sox writes them ("11k", "5.5k").
std::optional<int> parse_rate(std::string_view text) {
  for (const int rate : kPlayerRates) {
    // The kHz form is built in whole numbers: 5500 gives 5, then 5500 % 1000 / 100 = 5, so "5.5";
    // 11000 has no remainder and gives "11".
    std::string kilo = std::to_string(rate / 1000);
    if (rate % 1000 != 0) kilo += "." + std::to_string(rate % 1000 / 100);
    if (text == std::to_string(rate) || text == kilo + "k") return rate;
  }
  return std::nullopt;
}

// A level in dB: a decimal number, with its sign.
std::optional<double> parse_db(std::string_view text) {
  // std::from_chars takes a minus sign but not a plus, so one plus is removed first.
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty() || text.starts_with('+')) return std::nullopt;
  double value = 0;
  const auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
  // The end test refuses trailing text: "3dB" stops at the 'd', and "1e2" at the 'e', as the fixed
  // format reads no exponent. std::from_chars does accept "inf" and "nan", which the last test
  // refuses.
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

// A count of jobs: a whole number from 1, in decimal digits only.
std::optional<int> parse_jobs(std::string_view text) {
  constexpr int kMost = 1 << 20;
  // Seven digits make at most 9999999, so the sum below cannot overflow an int before it is
  // compared with `kMost`. Leading zeros count towards the seven.
  if (text.empty() || text.size() > 7) return std::nullopt;
  int value = 0;
  for (const char digit : text) {
    if (digit < '0' || digit > '9') return std::nullopt;
    value = value * 10 + (digit - '0');
  }
  if (value < 1 || value > kMost) return std::nullopt;
  return value;
}

// Stores one option's value, or sets its flag; `value` is empty for options that take none. An
// option given twice keeps its last value, but a mistake in the first one still stands.
void apply(Reading& reading, const OptionSpec& spec, const std::string& value) {
  Options& options = reading.options;
  switch (spec.id) {
    case Id::Rate:
      options.rate = parse_rate(value);
      if (!options.rate) {
        fail(reading, "invalid rate " + quoted_value(value) +
                          " (5500, 11000 or 22000; or 5.5k, 11k, 22k)");
      }
      break;
    case Id::Name:
      options.name = header_name_from_text(value);
      // Tested on the typed value, since an empty text converts successfully to an empty name.
      if (value.empty()) {
        fail(reading, "invalid name '' (1 to 10 characters of the PC character set)");
      } else if (!options.name) {
        fail(reading, "invalid name " + quoted_value(value) +
                          " (at most 10 characters of the PC character set)");
      }
      break;
    case Id::Output:
      options.output = value;
      if (value.empty()) fail(reading, "invalid output '' (a file name, or - for standard output)");
      break;
    case Id::Directory:
      options.directory = value;
      if (value.empty()) fail(reading, "invalid directory '' (a folder's name)");
      break;
    case Id::Force: options.force = true; break;
    case Id::Copy: options.copy = true; break;
    case Id::Quiet: options.quiet = true; break;
    case Id::Verbose: options.verbose = true; break;
    case Id::Format:
      // Noted apart because `info_format` is Text by default and cannot show whether --format was
      // given.
      reading.format = true;
      if (value == "text") {
        options.info_format = InfoFormat::Text;
      } else if (value == "json") {
        options.info_format = InfoFormat::Json;
      } else {
        fail(reading, "invalid format '" + value + "' (text or json)");
      }
      break;
    case Id::Norm:
      options.norm_db = parse_db(value);
      // Both ends are allowed: 0 passes and 0.5 is refused. After a mistake the default takes the
      // bad value's place, so the field never holds a level out of range; the recorded message
      // still refuses the command line.
      if (!options.norm_db || *options.norm_db > 0 || *options.norm_db < -kMostGainDb) {
        options.norm_db = kDefaultNormDb;
        fail(reading, "invalid level " + quoted_value(value) + " for --norm (dB from -60 to 0)");
      }
      break;
    case Id::Gain:
      options.gain_db = parse_db(value);
      if (!options.gain_db || std::fabs(*options.gain_db) > kMostGainDb) {
        options.gain_db = 0;
        fail(reading, "invalid gain " + quoted_value(value) + " (dB from -60 to 60)");
      }
      break;
    case Id::Jobs:
      options.jobs = parse_jobs(value);
      if (!options.jobs) {
        fail(reading, "invalid number of jobs " + quoted_value(value) + " (a whole number from 1)");
      }
      break;
    case Id::Info: reading.info = true; break;
    case Id::ToWav: reading.to_wav = true; break;
    case Id::Help: reading.help = true; break;
    case Id::Version: reading.version = true; break;
  }
}

// An option whose value may be left out, without it.
void apply_default(Reading& reading, const OptionSpec& spec) {
  if (spec.id == Id::Norm) reading.options.norm_db = kDefaultNormDb;
}

// Finds a long option by its full name or by a beginning that fits just one. "forc" gives force,
// while "fo" fits force and format and is ambiguous. A full match returns at once, so a name that
// is also the beginning of a longer one could still be reached. Gives nullptr after recording the
// mistake.
const OptionSpec* find_long(Reading& reading, std::string_view name) {
  const OptionSpec* found = nullptr;
  int prefixed = 0;
  for (const OptionSpec& spec : kOptions) {
    if (spec.long_name == name) return &spec;
    if (spec.long_name.starts_with(name)) {
      found = &spec;
      ++prefixed;
    }
  }
  if (prefixed == 1) return found;
  const std::string option = quoted_value("--" + std::string(name));
  fail(reading, prefixed == 0 ? "unrecognized option " + option
                              : "option " + option + " is ambiguous");
  return nullptr;
}

const OptionSpec* find_short(Reading& reading, char letter) {
  for (const OptionSpec& spec : kOptions) {
    if (spec.short_name == letter) return &spec;
  }
  fail(reading, "invalid option -- " + quoted_value(std::string(1, letter)));
  return nullptr;
}

// Reads arguments[index] (a long option); gives the index of the next argument to read.
std::size_t read_long(Reading& reading, const std::vector<std::string>& arguments,
                      std::size_t index) {
  const std::string_view text = std::string_view(arguments[index]).substr(2);
  const std::size_t equals = text.find('=');
  // Without "=", `equals` is npos and the whole text is the name.
  const OptionSpec* spec = find_long(reading, text.substr(0, equals));
  if (spec == nullptr) return index + 1;
  // Comes before the code that takes the next argument, so in "--norm a.wav" the second word stays
  // an input file. A level has to be joined, as in "--norm=-3".
  if (spec->value_optional && equals == std::string_view::npos) {
    apply_default(reading, *spec);
    return index + 1;
  }
  if (!spec->takes_value) {
    if (equals != std::string_view::npos) {
      fail(reading, "option '--" + std::string(spec->long_name) + "' doesn't allow an argument");
    }
    // Applied even after the complaint above, so "--help=x" still shows the help.
    apply(reading, *spec, {});
    return index + 1;
  }
  if (equals != std::string_view::npos) {
    apply(reading, *spec, std::string(text.substr(equals + 1)));
    return index + 1;
  }
  if (index + 1 >= arguments.size()) {
    fail(reading, "option '--" + std::string(spec->long_name) + "' requires an argument");
    return index + 1;
  }
  // The next argument is the value whatever it looks like: "--output --force" names a file
  // "--force". Both arguments are used up, hence index + 2.
  apply(reading, *spec, arguments[index + 1]);
  return index + 2;
}

// Reads a bundle letter by letter. Flags are applied as they come, and the first letter that takes
// a value ends the bundle: in "-qfr22000", q and f are set and r gets "22000". With nothing after
// the r, the next argument is its value and is skipped as well. An unknown letter drops the rest
// of the bundle.
std::size_t read_short(Reading& reading, const std::vector<std::string>& arguments,
                       std::size_t index) {
  const std::string& text = arguments[index];
  for (std::size_t at = 1; at < text.size(); ++at) {
    const OptionSpec* spec = find_short(reading, text[at]);
    if (spec == nullptr) return index + 1;
    if (!spec->takes_value) {
      apply(reading, *spec, {});
      continue;
    }
    if (at + 1 < text.size()) {
      apply(reading, *spec, text.substr(at + 1));
      return index + 1;
    }
    if (index + 1 >= arguments.size()) {
      fail(reading, std::string("option requires an argument -- '") + text[at] + "'");
      return index + 1;
    }
    apply(reading, *spec, arguments[index + 1]);
    return index + 2;
  }
  return index + 1;
}

// The checks between options, once they are all read.
void check_combination(Reading& reading) {
  Options& options = reading.options;
  if (reading.info && reading.to_wav) fail(reading, "--info and --to-wav cannot be used together");
  // These test whether the options were given, not their values, so "--gain=0" counts as a level
  // too.
  const bool levels = options.norm_db || options.gain_db;
  if (reading.info) {
    options.mode = Mode::Info;
    if (options.output || options.directory || options.force || options.copy || options.rate ||
        options.name || levels || options.verbose) {
      fail(reading, "--info takes only file names (and -q, --format)");
    }
  }
  if (reading.format && !reading.info) fail(reading, "--format is for --info");
  if (reading.to_wav) {
    options.mode = Mode::ToWav;
    if (options.copy || options.rate || options.name || levels) {
      fail(reading, "--to-wav takes only -o, -d, -f and -q");
    }
  }
  if (options.norm_db && options.gain_db) {
    fail(reading, "--norm and --gain cannot be used together");
  }
  if (options.copy && levels) {
    fail(reading, "--copy keeps the input's samples: it takes no --norm or --gain");
  }
  if (options.output && options.directory) fail(reading, "-o and -d cannot be used together");
  if (options.output && options.files.size() > 1) {
    fail(reading, "-o names the output of a single input file");
  }
  // Checked last, so that a wrong option is reported ahead of a missing file name.
  if (options.files.empty()) fail(reading, "no input files");
}

}  // namespace

std::variant<Options, UsageError> parse_options(const std::vector<std::string>& arguments) {
  Reading reading;
  bool options_ended = false;
  std::size_t index = 0;
  while (index < arguments.size()) {
    const std::string& argument = arguments[index];
    // A lone "-" is standard input, not an option. After "--" each argument is a file name, even
    // one that starts with a dash.
    if (options_ended || argument == "-" || !argument.starts_with("-")) {
      reading.options.files.push_back(argument);
      ++index;
    } else if (argument == "--") {
      options_ended = true;
      ++index;
    } else if (argument.starts_with("--")) {
      index = read_long(reading, arguments, index);
    } else {
      index = read_short(reading, arguments, index);
    }
  }
  // --help and --version answer whatever else the line holds, as other tools do.
  if (reading.help) reading.options.mode = Mode::Help;
  else if (reading.version) reading.options.mode = Mode::Version;
  // Returns before the combination checks and the error, so neither a missing file name nor an
  // earlier mistake hides the answer.
  if (reading.help || reading.version) return reading.options;
  check_combination(reading);
  if (reading.error) return *reading.error;
  return reading.options;
}

}  // namespace sndconv::cli
