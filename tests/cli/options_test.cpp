/*
 * Runs argument lists through parse_options and checks either the Options or the UsageError that
 * comes back. Accepted lines go through parsed, which unwraps the result, so those tests can look
 * straight at fields. Refused lines sit in one table at the end, each with its exact message. No
 * file is opened, so the names in the lists are only text.
 */
#include "cli/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sndconv::cli {
namespace {

// Returns the Options of a line that should parse. A usage error is recorded as a failure and
// default Options are returned, so the calling test runs on; gtest's ASSERT macros cannot be used
// here because they need a function that returns void. std::get is reached only once a UsageError
// is ruled out, so it does not throw on one.
Options parsed(const std::vector<std::string>& arguments) {
  const auto result = parse_options(arguments);
  if (const auto* error = std::get_if<UsageError>(&result)) {
    ADD_FAILURE() << "usage error: " << error->message;
    return {};
  }
  return std::get<Options>(result);
}

TEST(Options, GnuStyleFormsGiveTheSameOptions) {
  // The forms cover clustered letters, attached and separate values, shortened long names and
  // options after the file name. In -fqr the r stands last because it takes the next argument as
  // its value. --forc is long enough to tell --force from --format, which --fo is not.
  const std::vector<std::vector<std::string>> forms = {
      {"-qf", "-r", "11000", "-o", "out.snd", "in.wav"},
      {"-q", "-f", "-r11000", "-oout.snd", "in.wav"},
      {"--quiet", "--force", "--rate=11000", "--output", "out.snd", "in.wav"},
      {"--qu", "--forc", "--ra", "11000", "--out=out.snd", "in.wav"},
      {"in.wav", "-fqr", "11000", "-o", "out.snd"},
  };
  for (const auto& form : forms) {
    const Options options = parsed(form);
    EXPECT_EQ(options.mode, Mode::Convert);
    EXPECT_TRUE(options.quiet && options.force);
    EXPECT_EQ(options.rate, 11000);
    EXPECT_EQ(options.output, "out.snd");
    EXPECT_EQ(options.files, std::vector<std::string>{"in.wav"});
  }
}

TEST(Options, DoubleDashEndsTheOptions) {
  // Were --rate=1 still read as an option here, its value would be refused and parsed would report
  // the error.
  const Options options = parsed({"-q", "--", "-f", "--rate=1"});
  EXPECT_FALSE(options.force);
  EXPECT_EQ(options.files, (std::vector<std::string>{"-f", "--rate=1"}));
}

TEST(Options, ModesAndTheirFiles) {
  EXPECT_EQ(parsed({"--info", "a.snd", "b.snd"}).mode, Mode::Info);
  // The word after -d is that option's value and not a second input.
  const Options wav = parsed({"--to-wav", "-d", "out", "-f", "a.snd"});
  EXPECT_EQ(wav.mode, Mode::ToWav);
  EXPECT_EQ(wav.directory, "out");
  // Help and version answer whatever else is on the line, even a wrong one.
  EXPECT_EQ(parsed({"--help", "-r", "7"}).mode, Mode::Help);
  // A conversion without a file ends in "no input files"; these modes need none.
  EXPECT_EQ(parsed({"--version"}).mode, Mode::Version);
  EXPECT_EQ(parsed({"-h"}).mode, Mode::Help);
  // "-" is a file name: standard input.
  EXPECT_EQ(parsed({"-q", "-"}).files, std::vector<std::string>{"-"});
  // --copy accepts a rate; it is --norm and --gain that it refuses, because they would change the
  // samples.
  EXPECT_EQ(parsed({"--copy", "-r", "5500", "x"}).copy, true);
}

TEST(Options, RatesInHertzOrInKilohertz) {
  // The k forms are fixed spellings of the same three rates: 5.5k is 5500, while 5k and 11K are
  // refused in the table of wrong lines.
  const std::pair<std::string, int> rates[] = {{"5500", 5500},  {"5.5k", 5500}, {"11000", 11000},
                                               {"11k", 11000},  {"22000", 22000}, {"22k", 22000}};
  for (const auto& [text, rate] : rates) EXPECT_EQ(parsed({"-r", text, "a"}).rate, rate) << text;
}

TEST(Options, LevelsInDecibels) {
  // --norm takes a value only after "=", so "a" is the input file here and the level falls back to
  // -0.1.
  EXPECT_EQ(parsed({"--norm", "a"}).norm_db, -0.1);
  EXPECT_EQ(parsed({"--norm=-3", "a"}).norm_db, -3.0);
  // A shortened name can carry a value too: --no is enough to mean --norm.
  EXPECT_EQ(parsed({"--no=-0.5", "a"}).norm_db, -0.5);
  // Zero is the top of the range for --norm, while --gain goes on to 60.
  EXPECT_EQ(parsed({"--norm=0", "a"}).norm_db, 0.0);
  EXPECT_EQ(parsed({"--gain=6", "a"}).gain_db, 6.0);
  // --gain requires a value, so it also takes the next argument, even one that begins with a minus
  // sign.
  EXPECT_EQ(parsed({"--gain", "-6.5", "a"}).gain_db, -6.5);
  EXPECT_EQ(parsed({"--gain=+3", "a"}).gain_db, 3.0);
  EXPECT_EQ(parsed({"--gain=-60", "a"}).gain_db, -60.0);  // the ends of the range
  EXPECT_EQ(parsed({"--gain=60", "a"}).gain_db, 60.0);
  const Options plain = parsed({"a"});
  EXPECT_FALSE(plain.norm_db || plain.gain_db);
}

TEST(Options, JobsAreAWholeNumberAndOtherwiseOnePerProcessor) {
  // Without -j the field stays empty, which leaves the choice of a number to the code that reads
  // the options.
  EXPECT_EQ(parsed({"a"}).jobs, std::nullopt);
  EXPECT_EQ(parsed({"-j4", "a"}).jobs, 4);
  EXPECT_EQ(parsed({"--jobs", "1", "a"}).jobs, 1);
  // The q is a flag of its own, and the j that ends the cluster takes 16 from the next argument.
  EXPECT_EQ(parsed({"-qj", "16", "a"}).jobs, 16);
  // This count passes and 99999999 is refused below, so the upper limit lies between the two.
  EXPECT_EQ(parsed({"--jo=1048576", "a"}).jobs, 1048576);
}

TEST(Options, VerboseLinesAndInfosFormat) {
  EXPECT_FALSE(parsed({"a"}).verbose);
  // -q and -v do not exclude each other.
  EXPECT_TRUE(parsed({"-qv", "a"}).verbose);
  EXPECT_TRUE(parsed({"--verb", "--to-wav", "a"}).verbose);
  EXPECT_EQ(parsed({"--info", "a"}).info_format, InfoFormat::Text);
  EXPECT_EQ(parsed({"--info", "--format=json", "a"}).info_format, InfoFormat::Json);
  // --format may come before --info, so whether it is allowed can be decided only after the whole
  // line has been read.
  EXPECT_EQ(parsed({"--format", "json", "--info", "a"}).info_format, InfoFormat::Json);
  // When --format is repeated, the last one counts.
  EXPECT_EQ(parsed({"--info", "--format=json", "--format=text", "a"}).info_format,
            InfoFormat::Text);
}

TEST(Options, NameIsStoredAsPcCodes) {
  // The mapping is done while parsing: the two UTF-8 bytes of the last letter arrive in the
  // Options as one code, 0x82.
  EXPECT_EQ(parsed({"-n", "caf\xC3\xA9", "in.wav"}).name, "caf\x82");
}

// Messages are compared in full, so a change to the parser's wording, down to the ranges and
// option lists it prints, has to be made here as well.
TEST(Options, WrongCommandLinesAreUsageErrors) {
  // The arguments leave out the program's name, so an empty list is a command line with nothing
  // after it.
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  };
  // Where a line could be faulted in two ways, its row fixes which fault is reported: in "--info
  // --format a" the a becomes the format, so the message is about the format and not about a lack
  // of files. The literal "\x9b" "1" is split because a hex escape would otherwise take in the 1
  // as another digit; its message shows the byte in octal, \233, followed by that 1.
  const std::vector<Case> cases = {
      {{}, "no input files"},
      {{"-q"}, "no input files"},
      {{"-r", "8000", "a"}, "invalid rate '8000' (5500, 11000 or 22000; or 5.5k, 11k, 22k)"},
      {{"-r", "022000", "a"}, "invalid rate '022000' (5500, 11000 or 22000; or 5.5k, 11k, 22k)"},
      {{"-r", "5k", "a"}, "invalid rate '5k' (5500, 11000 or 22000; or 5.5k, 11k, 22k)"},
      {{"-r", "11K", "a"}, "invalid rate '11K' (5500, 11000 or 22000; or 5.5k, 11k, 22k)"},
      {{"-x", "a"}, "invalid option -- 'x'"},
      {{"--bogus", "a"}, "unrecognized option '--bogus'"},
      {{"--force=yes", "a"}, "option '--force' doesn't allow an argument"},
      {{"a", "-r"}, "option requires an argument -- 'r'"},
      {{"a", "--name"}, "option '--name' requires an argument"},
      {{"-n", "elevenchars", "a"},
       "invalid name 'elevenchars' (at most 10 characters of the PC character set)"},
      {{"-n", "\xE2\x82\xAC", "a"},
       "invalid name '\xE2\x82\xAC' (at most 10 characters of the PC character set)"},
      // Values are echoed quoted, as names are: nothing of them reaches the terminal as a command.
      {{"-n", "a\tb", "a"}, "invalid name $'a\\tb' (at most 10 characters of the PC character set)"},
      {{"-r", "\x1b[2J", "a"},
       "invalid rate $'\\033[2J' (5500, 11000 or 22000; or 5.5k, 11k, 22k)"},
      {{"--gain=it's", "a"}, "invalid gain $'it\\'s' (dB from -60 to 60)"},
      {{"-j", "\x9b" "1", "a"}, "invalid number of jobs $'\\2331' (a whole number from 1)"},
      {{"--\x1b]0;x\a", "a"}, "unrecognized option $'--\\033]0;x\\a'"},
      {{"-\x07", "a"}, "invalid option -- $'\\a'"},
      // Empty names are no names.
      {{"-o", "", "a"}, "invalid output '' (a file name, or - for standard output)"},
      {{"--output=", "a"}, "invalid output '' (a file name, or - for standard output)"},
      {{"--to-wav", "-o", "", "a"}, "invalid output '' (a file name, or - for standard output)"},
      {{"--copy", "-o", "", "a"}, "invalid output '' (a file name, or - for standard output)"},
      {{"-d", "", "a"}, "invalid directory '' (a folder's name)"},
      {{"--name=", "a"}, "invalid name '' (1 to 10 characters of the PC character set)"},
      {{"-o", "x.snd", "a", "b"}, "-o names the output of a single input file"},
      {{"-o", "x.snd", "-d", "dir", "a"}, "-o and -d cannot be used together"},
      {{"--info", "-f", "a"}, "--info takes only file names (and -q, --format)"},
      {{"--info", "--copy", "a"}, "--info takes only file names (and -q, --format)"},
      {{"--to-wav", "-n", "x", "a"}, "--to-wav takes only -o, -d, -f and -q"},
      {{"--to-wav", "-r", "5500", "a"}, "--to-wav takes only -o, -d, -f and -q"},
      {{"--info", "--to-wav", "a"}, "--info and --to-wav cannot be used together"},
      {{"--norm=1", "a"}, "invalid level '1' for --norm (dB from -60 to 0)"},
      {{"--norm=-61", "a"}, "invalid level '-61' for --norm (dB from -60 to 0)"},
      {{"--norm=loud", "a"}, "invalid level 'loud' for --norm (dB from -60 to 0)"},
      {{"--norm=-3dB", "a"}, "invalid level '-3dB' for --norm (dB from -60 to 0)"},
      {{"--norm=nan", "a"}, "invalid level 'nan' for --norm (dB from -60 to 0)"},
      {{"--norm", "-3", "a"}, "invalid option -- '3'"},  // its value only after "="
      {{"--gain=61", "a"}, "invalid gain '61' (dB from -60 to 60)"},
      {{"--gain=-61", "a"}, "invalid gain '-61' (dB from -60 to 60)"},
      {{"--gain=1e1", "a"}, "invalid gain '1e1' (dB from -60 to 60)"},
      {{"--gain=++1", "a"}, "invalid gain '++1' (dB from -60 to 60)"},
      {{"--gain=", "a"}, "invalid gain '' (dB from -60 to 60)"},
      {{"--norm=", "a"}, "invalid level '' for --norm (dB from -60 to 0)"},
      {{"a", "--gain"}, "option '--gain' requires an argument"},
      {{"--norm", "--gain=1", "a"}, "--norm and --gain cannot be used together"},
      {{"--copy", "--gain=1", "a"},
       "--copy keeps the input's samples: it takes no --norm or --gain"},
      {{"--info", "--norm", "a"}, "--info takes only file names (and -q, --format)"},
      {{"--to-wav", "--gain=3", "a"}, "--to-wav takes only -o, -d, -f and -q"},
      {{"-j", "0", "a"}, "invalid number of jobs '0' (a whole number from 1)"},
      {{"-j", "-1", "a"}, "invalid number of jobs '-1' (a whole number from 1)"},
      {{"-j", "x", "a"}, "invalid number of jobs 'x' (a whole number from 1)"},
      {{"--jobs=", "a"}, "invalid number of jobs '' (a whole number from 1)"},
      {{"-j4k", "a"}, "invalid number of jobs '4k' (a whole number from 1)"},
      {{"-j", "99999999", "a"}, "invalid number of jobs '99999999' (a whole number from 1)"},
      {{"a", "-j"}, "option requires an argument -- 'j'"},
      {{"--fo", "a"}, "option '--fo' is ambiguous"},  // --force or --format
      {{"--info", "-v", "a"}, "--info takes only file names (and -q, --format)"},
      {{"--info", "--format=xml", "a"}, "invalid format 'xml' (text or json)"},
      {{"--format=json", "a"}, "--format is for --info"},
      {{"--info", "--format", "a"}, "invalid format 'a' (text or json)"},  // its value
      {{"--info", "--format"}, "option '--format' requires an argument"},
  };
  for (const Case& c : cases) {
    const auto result = parse_options(c.arguments);
    // The pointer leads into result, so result has to be a named variable that outlives it.
    const auto* error = std::get_if<UsageError>(&result);
    // This has to be an ASSERT: a line that parsed would leave error null, and the next check
    // reads through it.
    ASSERT_NE(error, nullptr) << c.message;
    EXPECT_EQ(error->message, c.message);
  }
}

}  // namespace
}  // namespace sndconv::cli
