// Whole runs of the program with answers from a redirected standard input: the exact bytes
// of its standard output and of the .snd file it writes.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "e2e/dialogue.h"
#include "e2e/run_program.h"

namespace sndconv::e2e {
namespace {

using test_support::read_file;
using test_support::TempDirectory;
using test_support::write_file;

// The key that ends the first screen's wait, then one CR LF line per answer.
std::string answers(std::initializer_list<std::string_view> lines) {
  // The key has no line end of its own, so the first answer follows it directly. An empty string
  // in the list still adds its CR LF and so stands for an empty answer. A RIFF WAVE input needs
  // three answers; one that reaches the rate menu needs a fourth.
  std::string input = "x";
  for (const std::string_view line : lines) {
    input += line;
    input += "\r\n";
  }
  return input;
}

std::string start(std::string_view input, std::string_view snd, std::string_view embed) {
  // Both kinds of input share this output up to the check line. After it comes either rate_menu()
  // or riff_report(), so a test appends the one its input leads to.
  return kFirstScreen + name_questions(input, snd, embed) + kChecking;
}

TEST(RawConversion, WholeInputFollowsTheHeaderAtTheChosenRate) {
  struct Case {
    std::size_t size;
    std::string choice;
    std::int16_t rate;
  };
  // The sizes sit around the 512-byte pieces of the copy: 0 has no piece at all, 1024 is exactly
  // two, 1500 ends in a piece of 476 and 2049 leaves a single byte after four full ones.
  const Case cases[] = {
      {0, "1", 5500},    {0, "3", 22000},   {1500, "1", 5500},  {1500, "2", 11000},
      {1500, "3", 22000}, {2049, "2", 11000}, {2049, "3", 22000}, {1024, "1", 5500},
  };
  for (const Case& c : cases) {
    TempDirectory dir;
    const std::string samples = pattern_bytes(c.size);
    write_file(dir / "in.raw", samples);
    const RunResult run = run_program(dir.path(), answers({"in.raw", "out.snd", "beep", c.choice}));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, start("in.raw", "out.snd", "beep") + rate_menu(c.choice) + kFarewell);
    // The length in the header is one more than the number of samples: 1500 bytes give 1501, and
    // an empty input gives a header alone with length 1.
    EXPECT_EQ(read_file(dir / "out.snd"),
              snd_header("beep", c.rate, static_cast<std::int32_t>(c.size) + 1) + samples)
        << c.size << " bytes at choice " << c.choice;
  }
}

TEST(RawConversion, AnswersOutsideTheMenuBringItBack) {
  TempDirectory dir;
  write_file(dir / "in.raw", "abc");
  // Four answers outside 1 to 3 come before the valid "2", the empty one among them. Each brings
  // back the whole menu, not just its last line, so the expected output holds five menus.
  const RunResult run =
      run_program(dir.path(), answers({"in.raw", "out.snd", "n", "0", "4", "-1", "", "2"}));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, start("in.raw", "out.snd", "n") + rate_menu("0") + rate_menu("4") +
                         rate_menu("-1") + rate_menu("") + rate_menu("2") + kFarewell);
  EXPECT_EQ(read_file(dir / "out.snd"), snd_header("n", 11000, 4) + "abc");
}

TEST(RawConversion, NonWholeAnswerInsideTheMenuIsRoundedByTheHeader) {
  TempDirectory dir;
  write_file(dir / "in.raw", "abc");
  // 2.5 lies between 1 and 3, so the menu accepts it, yet it is none of the three choices. The
  // answer itself then ends up in the rate field, as 2, instead of 11000 or 22000.
  const RunResult run = run_program(dir.path(), answers({"in.raw", "out.snd", "n", "2.5"}));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(read_file(dir / "out.snd"), snd_header("n", 2, 4) + "abc");
}

TEST(RawConversion, RiffFileOfAnotherFormIsCopiedWhole) {
  TempDirectory dir;
  // In a RIFF file the form type takes bytes 8 to 11, after the "RIFF" tag and the four size
  // bytes. Replacing those four leaves a well-formed file that is not WAVE.
  std::string avi = wav_file(1, 8000, pattern_bytes(100));
  avi.replace(8, 4, "AVI ");
  // The explicit length is needed because the literal holds zero bytes, at which the one-argument
  // constructor would stop.
  const std::string short_riff("RIFF\x04\x00\x00\x00WAV", 11);  // too short to hold WAVE
  ASSERT_EQ(short_riff.size(), 11u);
  std::string no_riff = wav_file(1, 8000, pattern_bytes(20));
  no_riff.replace(0, 4, "riff");  // the tags are compared with their letter case
  std::string wavx = wav_file(1, 8000, pattern_bytes(20));
  wavx.replace(8, 4, "WAVx");  // all four bytes of the form count
  for (const std::string& input : {avi, short_riff, no_riff, wavx,
                                   std::string("RIFF\0\0\0\0wave", 12), std::string("")}) {
    SCOPED_TRACE(input.substr(0, 12));
    write_file(dir / "in.avi", input);
    // The empty third answer also shows that a sound may have no embedded name: it is accepted and
    // the run goes on to the menu.
    const RunResult run = run_program(dir.path(), answers({"in.avi", "o.snd", "", "1"}));
    EXPECT_EQ(run.status, 0);
    // These inputs are copied from byte 0, RIFF tag included, because the header is cut off just
    // for RIFF WAVE files.
    EXPECT_EQ(read_file(dir / "o.snd"),
              snd_header("", 5500, static_cast<std::int32_t>(input.size()) + 1) + input);
  }
}

// A whole number below ten million as the program prints it: sign position, digits, blank.
std::string whole(long value) {
  // The blank or minus sign comes first and a blank always follows: 8000 becomes " 8000 " and -1
  // becomes "-1 ". The texts around it add their own blanks, so two in a row in the output are
  // expected.
  return (value < 0 ? "-" : " ") + std::to_string(value < 0 ? -value : value) + " ";
}

std::string riff_report(std::int32_t riff_size, int channels, int shown_rate) {
  std::string out = "The file is RIFF.\r\n";
  out += "Sample length is " + whole(riff_size) + "bytes.\r\n";
  out += "Number of channels used: " + whole(channels) + "\r\n";
  // Counts of 0 and -1 get no stereo line, the same as mono.
  if (channels > 1) out += " (stereo)\r\n";
  out += "Sample rate is " + whole(shown_rate) + "samples per second.\r\n";
  out += "\r\n";
  return out;
}

TEST(RiffConversion, HeaderIsDroppedUpToTheDataTagAndTheRateComesFromIt) {
  struct Case {
    std::int16_t channels;
    std::int32_t rate_field;
    int shown_rate;
    std::int16_t written_rate;
  };
  // The rate field is first rounded down to a whole thousand, which is the rate shown: 22999 gives
  // 22000, and -1 gives -1000, not 0. For more than one channel it is then doubled, and the result
  // is held to 22000 at most. So stereo 5500 is shown as 5000 and written as 10000, while stereo
  // 11025 reaches 22000 and mono 44100 comes down to it.
  const Case cases[] = {
      {1, 8000, 8000, 8000},    {1, 22050, 22000, 22000}, {2, 22999, 22000, 22000},
      {2, 11025, 11000, 22000}, {2, 5500, 5000, 10000},   {1, 44100, 44000, 22000},
      {0, 8000, 8000, 8000},    {-1, 11000, 11000, 11000}, {1, -1, -1000, -1000},
  };
  for (const Case& c : cases) {
    TempDirectory dir;
    // In this layout "data" stands at bytes 36 to 39, its length at 40 to 43 and the samples from
    // 44 on. Copying starts right after the tag, hence the substr(40) below.
    const std::string wav = wav_file(c.channels, c.rate_field, pattern_bytes(3000));
    write_file(dir / "in.wav", wav);
    const RunResult run = run_program(dir.path(), answers({"in.wav", "out.snd", "wavy"}));
    // This equals the size field that wav_file() stores, everything after the first eight bytes:
    // 3044 bytes give 3036. The .snd length is taken from it, so it is 3037 although 3004 bytes
    // follow the header.
    const auto riff_size = static_cast<std::int32_t>(wav.size() - 8);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, start("in.wav", "out.snd", "wavy") +
                           riff_report(riff_size, c.channels, c.shown_rate) + kFarewell)
        << c.channels << " channels at " << c.rate_field;
    // The data chunk's four length bytes stay in front of the samples.
    EXPECT_EQ(read_file(dir / "out.snd"),
              snd_header("wavy", c.written_rate, riff_size + 1) + wav.substr(40));
  }
}

// The names people have on Linux: long, with underscores, blanks and hyphens.
TEST(RiffConversion, LongLinuxNamesConvert) {
  struct Case {
    std::string input;
    std::string snd;
  };
  const Case cases[] = {
      {"recording.wav", "my_recording.snd"},
      {"sub dir/Hello_World_01.WAV", "sub dir/greeting_message.snd"},
      {"drum-loop.wav", "LONGFILENAME.SND"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    TempDirectory dir;
    // Made for every case, though just the second uses it; the program is not expected to create a
    // directory for its output.
    std::filesystem::create_directory(dir / "sub dir");
    const std::string wav = wav_file(1, 11025, pattern_bytes(2000));
    write_file(dir / c.input, wav);
    const RunResult run = run_program(dir.path(), answers({c.input, c.snd, "voice"}));
    const auto riff_size = static_cast<std::int32_t>(wav.size() - 8);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, start(c.input, c.snd, "voice") + riff_report(riff_size, 1, 11000) +
                           kFarewell);
    // An 8-bit PCM file that converts without failure leaves standard error empty.
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(read_file(dir / c.snd), snd_header("voice", 11000, riff_size + 1) + wav.substr(40));
  }
}

TEST(RiffConversion, DataTagBeyondTheFirstHundredBytesSkipsOnlyThree) {
  TempDirectory dir;
  // The extra chunk takes 108 bytes from offset 36, which moves the data tag to offset 144.
  const std::string list = "LIST" + little_endian(100, 4) + std::string(100, 'L');
  const std::string wav = wav_file(1, 11025, pattern_bytes(500), list);
  write_file(dir / "in.wav", wav);
  const RunResult run = run_program(dir.path(), answers({"in.wav", "out.snd", "x"}));
  EXPECT_EQ(run.status, 0);
  const auto riff_size = static_cast<std::int32_t>(wav.size() - 8);
  // The copy starts at the second "F" of "RIFF", so nearly the whole header lands among the
  // samples. The rate and length still come from the header fields, as when the tag is found.
  EXPECT_EQ(read_file(dir / "out.snd"), snd_header("x", 11000, riff_size + 1) + wav.substr(3));
}

TEST(RiffConversion, OnlyTheFirstHundredBytesAreSearchedForTheDataTag) {
  // "data" ending at byte 99 is found; one byte later it is not, and only 3 bytes are skipped.
  struct Case {
    std::size_t tag_offset;
    std::size_t copy_from;
  };
  for (const Case c : {Case{96, 100}, Case{97, 3}}) {
    TempDirectory dir;
    std::string wav = wav_file(1, 8000, "") + std::string(200, 'z');
    // The real tag at offset 36 has to go, or the search would stop there before reaching the one
    // under test.
    wav.replace(36, 4, "junk");
    wav.replace(c.tag_offset, 4, "data");
    write_file(dir / "in.wav", wav);
    const RunResult run = run_program(dir.path(), answers({"in.wav", "out.snd", "t"}));
    EXPECT_EQ(run.status, 0);
    // The header length is 37, from the size field of 36 that was stored before the 200 bytes were
    // appended. It shows that the program uses the field and not the size of the file.
    EXPECT_EQ(read_file(dir / "out.snd"),
              snd_header("t", 8000, static_cast<std::int32_t>(wav_file(1, 8000, "").size() - 7)) +
                  wav.substr(c.copy_from))
        << "tag at " << c.tag_offset;
  }
}

TEST(RiffConversion, ShortRiffWaveFilesFailWithCodeFiveBeforeTheOutputExists) {
  // The channel count takes bytes 22 and 23 and the rate bytes 24 to 27, so 28 bytes are the least
  // that can be read. 23 cuts the channel count, 24 ends just before the rate and 27 lacks its
  // last byte. With 12 the file is just long enough to count as RIFF WAVE.
  for (const std::size_t size : {12U, 20U, 23U, 24U, 27U}) {
    TempDirectory dir;
    const std::string wav = wav_file(1, 8000, "").substr(0, size);
    write_file(dir / "in.wav", wav);
    const RunResult run = run_program(dir.path(), answers({"in.wav", "out.snd", "x"}));
    EXPECT_EQ(run.status, 5) << size << " bytes";
    // All three fields are read before anything of the report is printed.
    EXPECT_EQ(run.out, start("in.wav", "out.snd", "x") + "The file is RIFF.\r\n" +
                           unexplained_report(5));
    EXPECT_FALSE(std::filesystem::exists(dir / "out.snd"));
  }
}

TEST(RiffConversion, RateBelowTheSixteenBitRangeLeavesFourteenBytes) {
  TempDirectory dir;
  // High rates are held to 22000, but there is no such limit downwards: -40000 stays as it is and
  // does not fit a 16-bit field, whose least value is -32768.
  write_file(dir / "in.wav", wav_file(1, -40000, pattern_bytes(10)));
  const RunResult run = run_program(dir.path(), answers({"in.wav", "out.snd", "abc"}));
  EXPECT_EQ(run.status, 6);
  EXPECT_TRUE(run.out.ends_with(unexplained_report(6))) << run.out;
  EXPECT_EQ(read_file(dir / "out.snd"), snd_header("abc", 0, 0).substr(0, 14));
}

TEST(Failures, MissingInputIsReportedBeforeTheCheckLine) {
  TempDirectory dir;
  // All three questions are asked before the input is opened, so the missing file is noticed after
  // the last answer.
  const RunResult run = run_program(dir.path(), answers({"nothere.wav", "out.snd", "x"}));
  EXPECT_EQ(run.status, 53);
  EXPECT_EQ(run.out, kFirstScreen + name_questions("nothere.wav", "out.snd", "x") +
                         explained_report(53, "file not found"));
  // Standard output is not the terminal: the failure is told on standard error too.
  EXPECT_EQ(run.err, "sndconv: error 53: file not found\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "out.snd"));
}

TEST(Failures, EmptyInputNameIsCode52) {
  TempDirectory dir;
  const RunResult run = run_program(dir.path(), answers({"", "out.snd", "x"}));
  EXPECT_EQ(run.status, 52);
  EXPECT_TRUE(run.out.ends_with(explained_report(52, "bad filename/number"))) << run.out;
}

TEST(Failures, SameFileInOtherLetterCaseIsRefusedAndLeftUntouched) {
  TempDirectory dir;
  const std::string wav = wav_file(1, 8000, pattern_bytes(200));
  write_file(dir / "a.wav", wav);
  // Names that differ in letter case pass the comparison that asks again for equal names; the
  // refusal comes later, as error 55. The input must survive it, which the last check confirms.
  const RunResult run = run_program(dir.path(), answers({"a.wav", "A.WAV", "x"}));
  // On this host a.wav and A.WAV are two names, but one file for the program.
  EXPECT_EQ(run.status, 55);
  EXPECT_TRUE(run.out.ends_with(unexplained_report(55))) << run.out;
  EXPECT_EQ(run.err, "sndconv: error 55\n");  // no words for a code the table lacks
  EXPECT_EQ(read_file(dir / "a.wav"), wav);
}

TEST(Failures, SameNameTwiceAsksTheQuestionsAgain) {
  TempDirectory dir;
  write_file(dir / "in.raw", "abc");
  // The equal names are noticed after the third question, so the first round needs an answer there
  // too. The second round repeats the instruction screen but not the first one.
  const RunResult run =
      run_program(dir.path(), answers({"in.raw", "in.raw", "x", "in.raw", "out.snd", "y", "1"}));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, kFirstScreen + name_questions("in.raw", "in.raw", "x") +
                         name_questions("in.raw", "out.snd", "y") + kChecking + rate_menu("1") +
                         kFarewell);
  EXPECT_EQ(read_file(dir / "out.snd"), snd_header("y", 5500, 4) + "abc");
}

TEST(Failures, FullMediumDuringTheCopyIsDiskFullAndKeepsWhatWasAccepted) {
  TempDirectory dir;
  const std::string samples = pattern_bytes(5000);
  write_file(dir / "in.raw", samples);
  RunOptions options;
  options.in_child = [] {
    // A write beyond the file size limit raises SIGXFSZ, which by default ends the process. With
    // the signal ignored the write fails instead, and the program can report it.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{2000, 2000};
    setrlimit(RLIMIT_FSIZE, &limit);
  };
  const RunResult run =
      run_program(dir.path(), answers({"in.raw", "out.snd", "x", "1"}), options);
  EXPECT_EQ(run.status, 61);
  EXPECT_TRUE(run.out.ends_with(explained_report(61, "disk full"))) << run.out;
  EXPECT_EQ(run.err, "sndconv: error 61: disk full\n");
  // Written in pieces of 512: three fit under the limit, the fourth is cut at 2000 bytes.
  const std::string expected = (snd_header("x", 5500, 5001) + samples).substr(0, 2000);
  // The header keeps the full length of 5001 although the file stops at 2000 bytes: it is written
  // before the copy and not corrected after the failure.
  EXPECT_EQ(read_file(dir / "out.snd"), expected);
}

TEST(Failures, FailedWriteOutAfterAReportGetsTheFatalReport) {
  // The rate fails after 14 header bytes; they are written out only when the program ends,
  // and the medium takes 10 of them.
  TempDirectory dir;
  write_file(dir / "in.wav", wav_file(1, -40000, pattern_bytes(10)));
  RunOptions options;
  options.in_child = [] {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{10, 10};
    setrlimit(RLIMIT_FSIZE, &limit);
  };
  const RunResult run = run_program(dir.path(), answers({"in.wav", "out.snd", "abc"}), options);
  // The later failure decides the status: 61 replaces the 6 of the rate error, though both reports
  // are printed, in the order they happened.
  EXPECT_EQ(run.status, 61);
  EXPECT_TRUE(run.out.ends_with(
      unexplained_report(6) +
      "\r\nDisk full in line No line number in module SNDCONV  at address 003D:0002\r\n"))
      << run.out;
  // Each report has its line; the fatal one names the failure as the report does.
  EXPECT_EQ(run.err, "sndconv: error 6\nsndconv: error 61: Disk full\n");
  EXPECT_EQ(read_file(dir / "out.snd"), snd_header("abc", 0, 0).substr(0, 10));
}

TEST(Arguments, HelpAndVersionPrint) {
  TempDirectory dir;
  const RunResult help = run_program(dir.path(), "", {{"--help"}, {}});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("Usage: sndconv"), std::string::npos);
  const RunResult version = run_program(dir.path(), "", {{"--version"}, {}});
  EXPECT_EQ(version.status, 0);
  // With start position 0, rfind can match at the very beginning alone, so this checks a prefix;
  // find would accept the text anywhere.
  EXPECT_EQ(version.out.rfind("sndconv ", 0), 0U);
}

TEST(Arguments, EmptyInputEndsAtTheKeyWaitWithStatusZero) {
  TempDirectory dir;
  // An input that ends at the key wait is a normal end, unlike one that ends inside an answer,
  // which is error 62.
  const RunResult run = run_program(dir.path(), "");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, kFirstScreen);
}

}  // namespace
}  // namespace sndconv::e2e
