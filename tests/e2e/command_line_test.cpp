// The program run with arguments: conversions in batches, their messages and exit statuses,
// the outputs that must never be left half-written, --copy against the dialogue's own bytes,
// --info, --to-wav, --help and --version.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "e2e/dialogue.h"
#include "e2e/output_files.h"
#include "e2e/run_program.h"
#include "e2e/tmux_session.h"
#include "support/encoded_fixture.h"
#include "support/flac_fixture.h"
#include "support/launch.h"
#include "support/sound_files.h"

namespace sndconv::e2e {
namespace {

using test_support::read_file;
using test_support::TempDirectory;
using test_support::write_file;

namespace fs = std::filesystem;

RunResult run_args(const TempDirectory& dir, std::vector<std::string> args) {
  return run_program(dir.path(), "", {std::move(args), {}});
}

// A second of a 8-bit mono tone at 11025 Hz.
std::string tone_wav() {
  std::string samples;
  for (int i = 0; i < 11025; ++i) {
    samples.push_back(static_cast<char>(128 + (i % 20 < 10 ? 40 : -40)));
  }
  return wav_file(1, 11025, samples);
}

// The dialogue's answers: a key for the first screen, then one line each.
std::string dialogue_answers(const std::vector<std::string_view>& lines) {
  std::string input = "x";
  for (const std::string_view line : lines) input += std::string(line) + "\r\n";
  return input;
}

TEST(CommandLine, BatchGoesOnPastAFailingFileAndEndsWithStatusOne) {
  TempDirectory dir;
  write_file(dir / "a.wav", tone_wav());
  write_file(dir / "b.wav", tone_wav());
  const RunResult run = run_args(dir, {"a.wav", "missing.wav", "b.wav"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "sndconv: missing.wav: No such file or directory\n");
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"a.snd", "a.wav", "b.snd", "b.wav"}));
  const std::string snd = read_file(dir / "a.snd");
  // 11025 Hz goes to 11000 Hz, the name is the file's, the length one more than the samples.
  ASSERT_EQ(snd.size(), 44U + 11000U);
  EXPECT_EQ(snd.substr(0, 44), snd_header("a", 11000, 11001));
}

TEST(CommandLine, SuccessIsSilentAndStatusZero) {
  TempDirectory dir;
  write_file(dir / "voice.wav", tone_wav());
  fs::create_directory(dir / "out");
  const RunResult run =
      run_args(dir, {"-d", "out", "-n", "caf\xC3\xA9", "-r", "5500", "voice.wav"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  const std::string snd = read_file(dir / "out/voice.snd");
  ASSERT_EQ(snd.size(), 44U + 5500U);
  EXPECT_EQ(snd.substr(0, 44), snd_header("caf\x82", 5500, 5501));
}

TEST(CommandLine, ExistingOutputIsRefusedWithoutForceAndReplacedWithIt) {
  TempDirectory dir;
  write_file(dir / "a.wav", tone_wav());
  write_file(dir / "a.snd", "precious");
  const RunResult refused = run_args(dir, {"a.wav"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, "sndconv: a.snd: File exists (-f replaces it)\n");
  EXPECT_EQ(read_file(dir / "a.snd"), "precious");
  fs::create_directory(dir / "folder.snd");
  const RunResult folder = run_args(dir, {"-f", "-o", "folder.snd", "a.wav"});
  EXPECT_EQ(folder.status, 1);
  EXPECT_EQ(folder.err, "sndconv: folder.snd: Is a directory\n");
  fs::remove(dir / "folder.snd");
  const RunResult forced = run_args(dir, {"-f", "a.wav"});
  EXPECT_EQ(forced.status, 0) << forced.err;
  EXPECT_EQ(read_file(dir / "a.snd").size(), 44U + 11000U);
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"a.snd", "a.wav"}));
}

TEST(CommandLine, TheInputIsNeverItsOwnOutput) {
  TempDirectory dir;
  write_file(dir / "a.snd", tone_wav());
  const std::string snd = snd_header("b", 11000, 2) + "x";
  write_file(dir / "b.snd", snd);
  fs::create_symlink("a.snd", dir / "link.snd");
  for (const std::vector<std::string>& args : {std::vector<std::string>{"-f", "a.snd"},
                                               {"-f", "-o", "link.snd", "a.snd"},
                                               {"-f", "--copy", "a.snd"},
                                               {"--to-wav", "-f", "-o", "b.snd", "b.snd"}}) {
    const RunResult run = run_args(dir, args);
    EXPECT_EQ(run.status, 1) << args.back();
    EXPECT_NE(run.err.find(": is the input file itself\n"), std::string::npos) << run.err;
  }
  EXPECT_EQ(read_file(dir / "a.snd"), tone_wav());
  EXPECT_EQ(read_file(dir / "b.snd"), snd);
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"a.snd", "b.snd", "link.snd"}));
}

// Nor through a descriptor the shell opened on an input, whatever its mode (appending, read and
// write), nor --info's standard output: refused before a byte is written, named by the input,
// while another input's job goes on.
TEST(CommandLine, NoDescriptorOutputIsAnInput) {
  TempDirectory dir;
  write_file(dir / "in.wav", tone_wav());
  const std::string snd = snd_header("b", 11000, 2) + "x";
  write_file(dir / "b.snd", snd);
  fs::create_symlink("/proc/self/fd", dir / "fd");
  fs::create_directory(dir / "out");
  const std::pair<std::string, std::string> cases[] = {
      {"-o - in.wav >>in.wav", "in.wav"},
      {"-f in.wav -o fd/3 3<>in.wav", "in.wav"},
      {"- <in.wav 1<>in.wav", "-"},
      {"--copy -o - in.wav 1<>in.wav", "in.wav"},
      {"--to-wav -o - b.snd >>b.snd", "b.snd"},
      // --info's lines are an output too.
      {"--info b.snd >>b.snd", "b.snd"},
      {"--info - <b.snd 1<>b.snd", "-"},
      // Another job's input: that job still writes its own output.
      {"-q -d out - in.wav <b.snd 1<>in.wav", "in.wav"},
  };
  for (const auto& [args, input] : cases) {
    SCOPED_TRACE(args);
    const RunResult run = run_shell(dir, "$SNDCONV " + args);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "sndconv: " + input + ": the output is the input file itself\n");
    EXPECT_TRUE(read_file(dir / "in.wav") == tone_wav());
    EXPECT_EQ(read_file(dir / "b.snd"), snd);
  }
  EXPECT_EQ(names_in(dir / "out"), std::vector<std::string>{"in.snd"});
}

TEST(CommandLine, UndecodableInputNamesTheWayOutAndLeavesNothing) {
  TempDirectory dir;
  write_file(dir / "raw.bin", pattern_bytes(3000));
  fs::create_directory(dir / "folder.wav");
  const RunResult run = run_args(dir, {"raw.bin", "folder.wav"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "sndconv: raw.bin: no decoder here reads this file (libsndfile: not one of "
                     "its formats; FFmpeg: not a format it knows)\n"
                     "to take its bytes as 8-bit samples, use --copy -r RATE\n"
                     "sndconv: folder.wav: Is a directory\n");
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"folder.wav", "raw.bin"}));
}

TEST(CommandLine, UsageErrorsEndWithStatusTwoAndAHint) {
  TempDirectory dir;
  const std::vector<std::vector<std::string>> cases = {{"-o", "x.snd", "a.wav", "b.wav"},
                                                       {"-r", "44100", "a.wav"},
                                                       {"--bogus"},
                                                       {"-q"},
                                                       {"-j", "0", "a.wav"},
                                                       {"-j", "-1", "a.wav"},
                                                       {"-j", "x", "a.wav"}};
  for (const auto& args : cases) {
    const RunResult run = run_args(dir, args);
    EXPECT_EQ(run.status, 2) << args[0];
    EXPECT_TRUE(run.err.starts_with("sndconv: ")) << run.err;
    EXPECT_TRUE(run.err.ends_with("\nTry 'sndconv --help' for more information.\n")) << run.err;
    EXPECT_EQ(run.out, "");
  }
  EXPECT_TRUE(names_in(dir.path()).empty());
}

// --copy writes what the dialogue writes for the same answers: a RIFF WAVE file by its header,
// raw samples at the rate of the menu's answer.
TEST(CommandLine, CopyGivesTheDialoguesBytes) {
  struct Case {
    std::string input;
    std::string bytes;
    std::string menu_answer;  // empty for a RIFF WAVE input
    std::vector<std::string> rate_args;
  };
  const Case cases[] = {
      {"in.wav",
       wav_file(2, 22050, pattern_bytes(5000), "LIST" + little_endian(4, 4) + "abcd"),
       "",
       {}},
      {"in.raw", pattern_bytes(3000), "2", {"-r", "11000"}},
      {"in.raw", pattern_bytes(100), "1", {"-r", "5500"}},
  };
  for (const Case& c : cases) {
    TempDirectory dir;
    write_file(dir / c.input, c.bytes);
    std::vector<std::string_view> lines{c.input, "dialogue.snd", "abc"};
    if (!c.menu_answer.empty()) lines.push_back(c.menu_answer);
    const RunResult dialogue = run_program(dir.path(), dialogue_answers(lines));
    ASSERT_EQ(dialogue.status, 0) << dialogue.out;

    std::vector<std::string> args{"--copy", "-n", "abc", "-o", "copy.snd"};
    args.insert(args.end(), c.rate_args.begin(), c.rate_args.end());
    args.push_back(c.input);
    const RunResult copy = run_args(dir, args);
    EXPECT_EQ(copy.status, 0) << copy.err;
    EXPECT_EQ(read_file(dir / "copy.snd"), read_file(dir / "dialogue.snd")) << c.input;
  }
}

TEST(CommandLine, CopyOfRawSamplesNeedsARate) {
  TempDirectory dir;
  write_file(dir / "in.raw", pattern_bytes(10));
  const RunResult run = run_args(dir, {"--copy", "in.raw"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "sndconv: in.raw: not a RIFF WAVE file: raw samples need -r RATE\n");
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"in.raw"});
}

TEST(CommandLine, InfoShowsTheHeaderOfADialoguesFile) {
  TempDirectory dir;
  write_file(dir / "in.raw", pattern_bytes(79640));
  const std::string answers = dialogue_answers({"in.raw", "voice.snd", "voice", "3"});
  ASSERT_EQ(run_program(dir.path(), answers).status, 0);
  write_file(dir / "text.snd", "hello");
  const RunResult run = run_args(dir, {"--info", "voice.snd", "text.snd", "gone.snd"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "voice.snd: name \"voice\", 22000 Hz, 79,640 sample bytes, 3.62 s\n");
  EXPECT_EQ(run.err, "sndconv: text.snd: not a DeskMate sound file\n"
                     "sndconv: gone.snd: No such file or directory\n");
}

// --format=json: one object a line for each file read, the failures on standard error as
// for the text.
TEST(CommandLine, InfoAsJsonIsOneObjectPerFile) {
  TempDirectory dir;
  write_file(dir / "s.snd", snd_header("s", 11000, 4) + "\x01\x80\xFF");
  write_file(dir / "text.snd", "hello");
  const RunResult run = run_args(dir, {"--info", "--format=json", "s.snd", "text.snd", "s.snd"});
  EXPECT_EQ(run.status, 1);
  const std::string object =
      R"({"file":"s.snd","form":"older","kind":"sound file","instrument":0,"name":"s",)"
      R"("rate":11000,"compression":"none","note_count":1,"notes":[{"length_field":4}],)"
      R"("sample_bytes":3,"duration":0.00027272727272727274})";
  EXPECT_EQ(run.out, object + "\n" + object + "\n");
  EXPECT_EQ(run.err, "sndconv: text.snd: not a DeskMate sound file\n");
}

// -v: each file's line, with its peak, on standard error wherever it goes (here a pipe), in
// the files' order whether they are done one at a time or at once, and with -q too.
TEST(CommandLine, VerboseGivesEachFilesLineAnywhere) {
  TempDirectory dir;
  // 8-bit mono at a player's rate: copied as it is, so its peak is its own, 40 steps of 128.
  std::string samples;
  for (int i = 0; i < 11000; ++i) samples.push_back(static_cast<char>(i % 20 < 10 ? 168 : 88));
  write_file(dir / "a.wav", wav_file(1, 11000, samples));
  write_file(dir / "b.wav", wav_file(1, 11000, samples));
  write_file(dir / "s.snd", snd_header("s", 11000, 4) + "\x01\x80\xFF");
  const std::string lines =
      "a.wav -> a.snd: 11000 Hz, 1.00 s, 11,000 bytes, peak -10.1 dBFS, read by libsndfile\n"
      "sndconv: gone.wav: No such file or directory\n"
      "b.wav -> b.snd: 11000 Hz, 1.00 s, 11,000 bytes, peak -10.1 dBFS, read by libsndfile\n";
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-v", "a.wav", "gone.wav", "b.wav"},
        std::vector<std::string>{"-fvj2", "a.wav", "gone.wav", "b.wav"},
        std::vector<std::string>{"-f", "--verbose", "-q", "-j1", "a.wav", "gone.wav", "b.wav"}}) {
    const RunResult run = run_args(dir, args);
    EXPECT_EQ(run.status, 1) << args[0];
    EXPECT_EQ(run.err, lines) << args[0];
  }
  // A copy's samples are its input's bytes; an export's peak is its sound's.
  const RunResult copy = run_args(dir, {"-v", "--copy", "-o", "c.snd", "a.wav"});
  EXPECT_EQ(copy.err, "a.wav -> c.snd: 11000 Hz, 1.00 s, 11,004 bytes, peak 0.0 dBFS\n");
  const RunResult wav = run_args(dir, {"-v", "--to-wav", "s.snd"});
  EXPECT_EQ(wav.err, "s.snd -> s.wav: 11000 Hz, 0.00 s, 3 bytes, peak -0.1 dBFS\n");
  write_file(dir / "quiet.snd", snd_header("q", 5500, 3) + "\x80\x80");
  EXPECT_EQ(run_args(dir, {"-v", "--to-wav", "quiet.snd"}).err,
            "quiet.snd -> quiet.wav: 5500 Hz, 0.00 s, 2 bytes, peak -inf dBFS\n");
}

// -v names what decoded each file, by name and through a pipe (where a WAV of plain samples
// is read as it comes by the program's own reader); without -v nothing names it.
TEST(CommandLine, VerboseNamesTheDecoderThatReadTheFile) {
  TempDirectory dir;
  const std::vector<float> tone = test_support::sine_frames(22050, 1, 0.2);
  test_support::write_frames(dir / "a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 22050, 1, tone);
  write_file(dir / "a.flac", test_support::encode_flac({16, 22050, 1, 1024}, tone).bytes);
  test_support::write_encoded((dir / "a.mp3").string(), {"mp3", "libmp3lame", 22050, 1}, tone);
  const std::pair<const char*, const char*> cases[] = {
      {"$SNDCONV -fv a.wav", "read by libsndfile\n"},
      {"cat a.wav | $SNDCONV -fv -o a.snd -", "read by sndconv\x27s PCM reader\n"},
      {"$SNDCONV -fv a.flac", "read by libFLAC\n"},
      {"cat a.flac | $SNDCONV -fv -o a.snd -", "read by libFLAC\n"},
      {"$SNDCONV -fv a.mp3", "read by FFmpeg\n"},
      {"cat a.mp3 | $SNDCONV -fv -o a.snd -", "read by FFmpeg\n"},
  };
  for (const auto& [command, words] : cases) {
    const RunResult verbose = run_shell(dir, command);
    EXPECT_EQ(verbose.status, 0) << command << ": " << verbose.err;
    EXPECT_TRUE(verbose.err.ends_with(std::string(" dBFS, ") + words))
        << command << ": " << verbose.err;
    std::string plain_command = command;
    plain_command.replace(plain_command.find(" -fv"), 4, " -f");
    const RunResult plain = run_shell(dir, plain_command);
    EXPECT_EQ(plain.status, 0) << plain_command;
    EXPECT_EQ(plain.err, "") << plain_command;
  }
}

TEST(CommandLine, ToWavWritesBesideTheInputOrIntoADirectory) {
  TempDirectory dir;
  write_file(dir / "s.snd", snd_header("s", 11000, 4) + "\x01\x80\xFF");
  fs::create_directory(dir / "wavs");
  EXPECT_EQ(run_args(dir, {"--to-wav", "s.snd"}).status, 0);
  EXPECT_EQ(run_args(dir, {"--to-wav", "-d", "wavs", "s.snd"}).status, 0);
  const std::string wav = read_file(dir / "s.wav");
  EXPECT_EQ(wav, read_file(dir / "wavs/s.wav"));
  // An 8-bit mono WAV at the header's rate with the three bytes unchanged.
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  EXPECT_EQ(wav.substr(22, 2), little_endian(1, 2));
  EXPECT_EQ(wav.substr(24, 4), little_endian(11000, 4));
  EXPECT_EQ(wav.substr(34, 2), little_endian(8, 2));
  EXPECT_TRUE(wav.ends_with(std::string("\x01\x80\xFF", 3)) ||
              wav.find(std::string("data") + little_endian(3, 4) + "\x01\x80\xFF") !=
                  std::string::npos);
}

TEST(CommandLine, HelpFitsEightyColumnsAndNamesNoMadeUpAddress) {
  TempDirectory dir;
  const RunResult help = run_args(dir, {"--help"});
  EXPECT_EQ(help.status, 0);
  std::size_t start = 0;
  while (start < help.out.size()) {
    const std::size_t end = help.out.find('\n', start);
    EXPECT_LE(end - start, 80U) << help.out.substr(start, end - start);
    start = end + 1;
  }
  EXPECT_EQ(help.out.find('@'), std::string::npos) << help.out;
  EXPECT_NE(help.out.find("  -v, --verbose "), std::string::npos) << help.out;
  const RunResult version = run_args(dir, {"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_TRUE(version.out.starts_with("sndconv 1.3.0\nCopyright (c) 2026 Sorvo\nLicense MIT"))
      << version.out;
}

// What goes to standard output fails when it cannot be written: --help, --version, and --info
// after a file that failed on its own.
TEST(CommandLine, WhatGoesToAFullOrClosedOutputFails) {
  TempDirectory dir;
  write_file(dir / "bad.snd", "not a header");
  write_file(dir / "good.snd", snd_header("good", 11000, 1) + "\x80");
  const std::pair<std::string, std::function<void()>> outputs[] = {
      {"No space left on device", [] { dup2(open("/dev/full", O_WRONLY), 1); }},
      {"Bad file descriptor", [] { close(1); }},
  };
  const std::pair<std::vector<std::string>, std::string> runs[] = {
      {{"--help"}, ""},
      {{"--version"}, ""},
      {{"--info", "bad.snd", "good.snd"}, "sndconv: bad.snd: not a DeskMate sound file\n"},
  };
  for (const auto& [reason, redirect] : outputs) {
    for (const auto& [args, before] : runs) {
      const RunResult run = run_program(dir.path(), "", {args, redirect});
      EXPECT_EQ(run.status, 1) << args.front() << " " << reason;
      // A closed output is found before any file is read.
      const std::string first = reason == "Bad file descriptor" ? "" : before;
      EXPECT_EQ(run.err, first + "sndconv: write error: " + reason + "\n");
    }
  }
}

// A conversion stopped by a signal: the input comes from a pipe that the test holds open, so
// the program is surely in the middle of its file when the signal comes.
TEST(CommandLine, SignalDuringAConversionLeavesNoFileBehind) {
  for (const int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
    TempDirectory dir;
    write_file(dir / "old.snd", "kept");
    ASSERT_EQ(mkfifo((dir / "in.wav").c_str(), 0600), 0);
    // Read-write: the pipe has a writer at once, and never a reader-less write.
    const int feed = open((dir / "in.wav").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(feed, 0);
    // Half of a file's samples: the conversion goes on as far as they go, and waits there.
    const std::string head = wav_file(1, 22000, std::string(40000, '\x80')).substr(0, 20044);
    ASSERT_EQ(write(feed, head.data(), head.size()), static_cast<ssize_t>(head.size()));

    const pid_t pid = start_program_quietly(dir.path(), {"-q", "-f", "-o", "old.snd", "in.wav"});
    // Waits for the output, unnamed while it is made: the conversion has begun.
    bool started = false;
    for (int tries = 0; tries < 500 && !started; ++tries) {
      started = unnamed_files_of(pid, dir.path()) > 0;
      if (!started) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(started);
    kill(pid, signal_number);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    close(feed);  // the end of the input: the program would now finish its file
    int raw = 0;
    waitpid(pid, &raw, 0);
    EXPECT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 128 + signal_number);
    EXPECT_EQ(read_file(dir / "old.snd"), "kept");
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"in.wav", "old.snd"}));
  }
}

// The peak resident memory of the program run with `args` in `dir`, in KiB.
long peak_memory_of(const TempDirectory& dir, const std::vector<std::string>& args) {
  // A sanitizer build keeps freed blocks in a quarantine: they are not the program's memory.
  const char* sanitizer = std::getenv("ASAN_OPTIONS");
  const std::string sanitizer_options =
      (sanitizer != nullptr ? std::string(sanitizer) + ":" : "") + "quarantine_size_mb=0";
  const pid_t pid = test_support::launch_program(
      SNDCONV_BINARY, {.dir = dir.path(), .args = args, .in_child = [&sanitizer_options] {
                         setenv("ASAN_OPTIONS", sanitizer_options.c_str(), 1);
                       }});
  int raw = 0;
  struct rusage usage {};
  if (pid < 0 || wait4(pid, &raw, 0, &usage) != pid || !WIFEXITED(raw) || WEXITSTATUS(raw) != 0) {
    return -1;
  }
  return usage.ru_maxrss;
}

// A file at a rate of a few Hz grows 5500-fold: its memory must not grow with its length all
// the same (4000 frames at 1 Hz are 22 million output samples, 88 MB as floats in one block).
TEST(CommandLine, MemoryDoesNotGrowWithALengthThatTheRateMultiplies) {
  TempDirectory dir;
  write_file(dir / "short.wav", wav_file(1, 1, pattern_bytes(1000)));
  write_file(dir / "long.wav", wav_file(1, 1, pattern_bytes(4000)));
  const long short_kib = peak_memory_of(dir, {"-q", "-r", "5500", "short.wav"});
  const long long_kib = peak_memory_of(dir, {"-q", "-r", "5500", "long.wav"});
  ASSERT_GT(short_kib, 0);
  ASSERT_GT(long_kib, 0);
  EXPECT_LT(long_kib - short_kib, 16 * 1024);
  EXPECT_EQ(read_file(dir / "long.snd").size(), 44U + 4000U * 5500U);
}

class CommandLineTerminal : public TerminalTest {};

// On a terminal each file gets its line, its names quoted where they must be; -q keeps them
// away.
TEST_F(CommandLineTerminal, EachFileGetsALineUnlessQuiet) {
  TempDirectory dir;
  write_file(dir / "a.wav", tone_wav());
  write_file(dir / "b.wav", tone_wav());
  // The lines go where standard error goes: to the terminal with standard output elsewhere,
  // nowhere with standard error elsewhere. A copy counts its samples, not its header. A name
  // with a control byte is quoted, as in messages.
  write_file(dir / "e\x1b[2J.wav", tone_wav());
  TmuxSession session(program() + " a.wav b.wav >/dev/null && " + program() + " -q -f a.wav && " +
                          program() + " -f a.wav 2>/dev/null && " + program() +
                          " --copy -o c.snd a.wav && " + program() +
                          " \"$(printf 'e\\033[2J.wav')\"",
                      {80, 25, dir.path()});
  ASSERT_EQ(session.wait_for_exit(), 0);
  std::vector<std::string> rows = session.rows();
  EXPECT_EQ(rows[0], "a.wav -> a.snd: 11000 Hz, 1.00 s, 11,000 bytes");
  EXPECT_EQ(rows[1], "b.wav -> b.snd: 11000 Hz, 1.00 s, 11,000 bytes");
  // The RIFF WAVE copy keeps the 4 bytes of the data chunk's length among its samples.
  EXPECT_EQ(rows[2], "a.wav -> c.snd: 11000 Hz, 1.00 s, 11,029 bytes");
  EXPECT_EQ(rows[3], "$'e\\033[2J.wav' -> $'e\\033[2J.snd': 11000 Hz, 1.00 s, 11,000 bytes");
  EXPECT_EQ(rows[4], "");
}

// A file done within half a second never shows a bar: the terminal gets its line and nothing
// else (every byte the program sends is recorded, not just the final screen).
TEST_F(CommandLineTerminal, AQuickFileShowsNoBar) {
  TempDirectory dir;
  write_file(dir / "a.wav", tone_wav());
  const std::string command = "cd '" + dir.path().string() +
                              "' && TERM=xterm-256color script -qfc '" + program() +
                              " a.wav' typescript >/dev/null 2>&1 </dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::string sent = read_file(dir / "typescript");
  EXPECT_NE(sent.find("a.wav -> a.snd: 11000 Hz, 1.00 s, 11,000 bytes"), std::string::npos) << sent;
  EXPECT_EQ(sent.find('%'), std::string::npos) << sent;  // the bar's share
  EXPECT_EQ(sent.find('\x1b'), std::string::npos) << sent;
}

// slow.wav in a directory: a pipe that gets a WAV of two seconds of 22000 Hz samples over about
// two seconds, and ends when the feeding does.
class SlowWav {
 public:
  explicit SlowWav(const TempDirectory& dir) {
    if (mkfifo((dir / "slow.wav").c_str(), 0600) != 0) throw std::runtime_error("no pipe");
    // Close-on-exec: a writer left in the tmux server would keep the input from ending.
    feed_ = open((dir / "slow.wav").c_str(), O_RDWR | O_CLOEXEC);
    if (feed_ < 0) throw std::runtime_error("the pipe does not open");
  }
  ~SlowWav() {
    if (feeder_.joinable()) feeder_.join();
    if (feed_ >= 0) close(feed_);
  }
  SlowWav(const SlowWav&) = delete;
  SlowWav& operator=(const SlowWav&) = delete;

  void start() {
    feeder_ = std::thread([feed = std::exchange(feed_, -1)] {
      const std::string wav = wav_file(1, 22000, std::string(44000, '\x80'));
      for (std::size_t at = 0; at < wav.size(); at += 2200) {
        const std::string part = wav.substr(at, 2200);
        if (write(feed, part.data(), part.size()) != static_cast<ssize_t>(part.size())) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
      close(feed);
    });
  }
  void wait() { feeder_.join(); }

 private:
  int feed_ = -1;
  std::thread feeder_;
};

// A file that takes longer than half a second shows a bar, and its line takes the bar's place.
TEST_F(CommandLineTerminal, ASlowFileShowsAProgressBarInItsLinesPlace) {
  TempDirectory dir;
  SlowWav input(dir);
  TmuxSession session(program() + " slow.wav", {80, 25, dir.path()});
  input.start();
  const bool bar_shown = session.wait_for_text("slow.wav -> slow.snd [");
  input.wait();
  EXPECT_TRUE(bar_shown);
  ASSERT_EQ(session.wait_for_exit(), 0);
  const std::vector<std::string> rows = session.rows();
  EXPECT_EQ(rows[0], "slow.wav -> slow.snd: 22000 Hz, 2.00 s, 44,000 bytes");
  EXPECT_EQ(rows[1], "");
}

// A terminal that $TERM says cannot move its cursor back (or that it does not name) never gets a
// bar, however slow the file: -v's line alone.
TEST_F(CommandLineTerminal, ADumbTerminalGetsNoBar) {
  for (const std::string term : {"TERM=dumb", "TERM=", "env -u TERM"}) {
    TempDirectory dir;
    SlowWav input(dir);
    input.start();
    const std::string command = "cd '" + dir.path().string() + "' && " + term +
                                " script -qfc '" + program() +
                                " -v slow.wav' typescript >/dev/null 2>&1 </dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << term;
    input.wait();
    const std::string sent = read_file(dir / "typescript");
    EXPECT_NE(sent.find("slow.wav -> slow.snd: 22000 Hz, 2.00 s, 44,000 bytes"), std::string::npos)
        << term << ": " << sent;
    EXPECT_EQ(sent.find("slow.wav -> slow.snd ["), std::string::npos) << term << ": " << sent;
    EXPECT_EQ(sent.find('\x1b'), std::string::npos) << term << ": " << sent;
  }
}

// A file stopped while its bar shows: the bar goes, and what comes next starts in column 1.
TEST_F(CommandLineTerminal, AStoppedFileTakesItsBarAway) {
  TempDirectory dir;
  SlowWav input(dir);
  TmuxSession session(program() + " slow.wav; echo ended", {80, 25, dir.path()});
  input.start();
  const bool bar_shown = session.wait_for_text("slow.wav -> slow.snd [");
  session.signal_program(SIGTERM);
  const bool ended = session.wait_for_text("ended");
  input.wait();
  EXPECT_TRUE(bar_shown);
  EXPECT_TRUE(ended);
  EXPECT_EQ(session.rows()[0], "ended");
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"slow.wav"});
}

}  // namespace
}  // namespace sndconv::e2e
