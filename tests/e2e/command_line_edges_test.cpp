// The command line's inputs and outputs at their edges: pipes and "-" read as files are,
// outputs that are devices, FIFOs, links or standard output, replaced files that keep their
// mode, two inputs of one run that would make one output, names that hold control bytes, a
// standard output that goes away, and warnings that say what happened.

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "e2e/dialogue.h"
#include "e2e/output_files.h"
#include "e2e/run_program.h"
#include "e2e/tmux_session.h"
#include "support/snd_bytes.h"

namespace sndconv::e2e {
namespace {

using test_support::read_file;
using test_support::snd_header;
using test_support::TempDirectory;
using test_support::write_file;

namespace fs = std::filesystem;

RunResult run_args(const TempDirectory& dir, std::vector<std::string> args,
                   std::function<void()> in_child = {}) {
  return run_program(dir.path(), "", {std::move(args), std::move(in_child)});
}

// Half a second of a 16-bit stereo tone at 22050 Hz, as a RIFF WAVE file.
std::string stereo_wav() {
  std::string samples;
  for (int i = 0; i < 11025; ++i) {
    const auto value = static_cast<std::int16_t>(8000 * ((i / 25) % 2 == 0 ? 1 : -1));
    for (int channel = 0; channel < 2; ++channel) {
      samples += test_support::little_endian(static_cast<std::uint16_t>(value), 2);
    }
  }
  return test_support::wave_file({.channels = 2, .rate = 22050, .bits = 16}, samples);
}

// Every mode reads a pipe and "-" as it reads the same file by name: the same bytes out.
TEST(CommandLineEdges, EveryModeReadsAPipeAndStandardInputAsAFile) {
  TempDirectory dir;
  write_file(dir / "in.wav", stereo_wav());
  write_file(dir / "in.raw", pattern_bytes(3000));
  write_file(dir / "in.snd", snd_header("x", 11000, 4) + "abcd");
  struct Mode {
    std::string options;
    std::string input;
    std::string output;  // empty: the mode writes standard output
  };
  const Mode modes[] = {
      {"-n t", "in.wav", "out.snd"},
      {"--copy -n t", "in.wav", "out.snd"},
      {"--copy -n t -r 5500", "in.raw", "out.snd"},
      {"--to-wav", "in.snd", "out.wav"},
      {"--info", "in.snd", ""},
  };
  for (const Mode& mode : modes) {
    const std::string to = mode.output.empty() ? "" : " -o " + mode.output;
    std::vector<std::string> results;
    for (const std::string& source :
         {"$SNDCONV " + mode.options + to + " " + mode.input,
          "cat " + mode.input + " | $SNDCONV " + mode.options + to + " -",
          "cat " + mode.input + " | $SNDCONV " + mode.options + to + " /dev/stdin",
          "$SNDCONV " + mode.options + to + " - <" + mode.input}) {
      const RunResult run = run_shell(dir, source);
      EXPECT_EQ(run.status, 0) << source << ": " << run.err;
      if (mode.output.empty()) {
        results.push_back(run.out.substr(run.out.find(':')));  // past the input's name
      } else {
        results.push_back(read_file(dir / mode.output));
        fs::remove(dir / mode.output);
      }
    }
    for (const std::string& result : results) EXPECT_EQ(result, results[0]) << mode.options;
    EXPECT_FALSE(results[0].empty()) << mode.options;
  }
  // Standard input has no name: the header takes the output's, or none when that is "-" too.
  ASSERT_EQ(run_shell(dir, "cat in.wav | $SNDCONV -o voice.snd -").status, 0);
  EXPECT_EQ(read_file(dir / "voice.snd").substr(4, 10), std::string("voice\0\0\0\0\0", 10));
  const RunResult both = run_shell(dir, "cat in.wav | $SNDCONV -o - -");
  EXPECT_EQ(both.out.substr(4, 10), std::string(10, '\0'));
}

// A device, a FIFO or a link as the output: the device stays a device and the link a link,
// with or without -f; /dev/null takes the output of any user.
TEST(CommandLineEdges, OutputsThatAreNotRegularFilesAreWrittenInPlace) {
  TempDirectory dir;
  write_file(dir / "in.wav", stereo_wav());
  const bool root = geteuid() == 0;
  if (root) {
    ASSERT_EQ(mknod((dir / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
    for (const std::string force : {"", "-f"}) {
      std::vector<std::string> args{"-o", "null", "in.wav"};
      if (!force.empty()) args.insert(args.begin(), force);
      const RunResult run = run_args(dir, args);
      EXPECT_EQ(run.status, 0) << run.err;
      EXPECT_TRUE(fs::is_character_file(dir / "null")) << force;
    }
  }
  // An ordinary user, where the test can be one: as root, when that user may run the program
  // where it was built (a checkout in a private home directory is out of its reach).
  fs::permissions(dir.path(), fs::perms(0755));
  fs::permissions(dir / "in.wav", fs::perms(0644));
  const auto become_nobody = [] {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(123);
  };
  if (!root || nobody_may_run_the_program_in(dir.path(), become_nobody)) {
    const RunResult as_user = run_args(dir, {"-o", "/dev/null", "in.wav"},
                                       root ? become_nobody : std::function<void()>{});
    EXPECT_EQ(as_user.status, 0) << as_user.err;
  }
  EXPECT_TRUE(fs::is_character_file("/dev/null"));

  const RunResult to_file = run_args(dir, {"-o", "file.snd", "in.wav"});
  ASSERT_EQ(to_file.status, 0) << to_file.err;
  const std::string expected = read_file(dir / "file.snd");
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  std::string through_fifo;
  std::thread reader([&] { through_fifo = read_file(dir / "fifo"); });
  const RunResult to_fifo = run_args(dir, {"-o", "fifo", "in.wav"});
  reader.join();
  EXPECT_EQ(to_fifo.status, 0) << to_fifo.err;
  EXPECT_EQ(through_fifo, expected);

  // A device or FIFO that takes no more fails the file: a full device, and a FIFO whose reader
  // leaves before the output (more than a pipe holds) is through.
  // As root, a node of its own: a fault that replaced devices would replace the system's.
  std::string full = "/dev/full";
  if (root) {
    full = "full";
    ASSERT_EQ(mknod((dir / full).c_str(), S_IFCHR | 0666, makedev(1, 7)), 0);
  }
  const RunResult to_full = run_args(dir, {"-o", full, "in.wav"});
  EXPECT_EQ(to_full.status, 1);
  EXPECT_EQ(to_full.err, "sndconv: " + full + ": No space left on device\n");
  write_file(dir / "long.wav", wav_file(1, 22000, std::string(100000, '\x80')));
  std::thread leaver([&] { ::close(::open((dir / "fifo").c_str(), O_RDONLY)); });
  const RunResult reader_left = run_args(dir, {"-o", "fifo", "long.wav"});
  leaver.join();
  EXPECT_EQ(reader_left.status, 1);
  EXPECT_EQ(reader_left.err, "sndconv: fifo: Broken pipe\n");

  write_file(dir / "target.snd", "old");
  fs::create_symlink("target.snd", dir / "link.snd");
  const RunResult to_link = run_args(dir, {"-f", "-o", "link.snd", "in.wav"});
  EXPECT_EQ(to_link.status, 0) << to_link.err;
  EXPECT_TRUE(fs::is_symlink(dir / "link.snd"));
  EXPECT_EQ(read_file(dir / "target.snd"), expected);
  const RunResult refused = run_args(dir, {"-o", "link.snd", "in.wav"});
  EXPECT_EQ(refused.err, "sndconv: link.snd: File exists (-f replaces it)\n");
}

// A new output has the mode of any file the user makes (0666 less the umask), and is made in
// its own directory, which may be on another file system than the working one.
TEST(CommandLineEdges, ANewOutputIsMadeWhereItGoesWithTheUsualMode) {
  TempDirectory dir;
  write_file(dir / "in.wav", stereo_wav());
  const RunResult run = run_args(dir, {"-o", "new.snd", "in.wav"}, [] { umask(027); });
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(fs::status(dir / "new.snd").permissions(), fs::perms(0640));
  // Unsynced, the same bytes and mode.
  const RunResult unsynced =
      run_args(dir, {"--no-sync", "-o", "unsynced.snd", "in.wav"}, [] { umask(027); });
  EXPECT_EQ(unsynced.status, 0) << unsynced.err;
  EXPECT_EQ(read_file(dir / "unsynced.snd"), read_file(dir / "new.snd"));
  EXPECT_EQ(fs::status(dir / "unsynced.snd").permissions(), fs::perms(0640));
  // Another file system: a tmpfs of the test's own over a folder of its scratch folder, in a
  // mount namespace of its own, where one may be made (as root); no system path is written.
  constexpr const char* kOwnMounts = "unshare --mount --propagation private";
  if (geteuid() == 0 && run_shell(dir, std::string(kOwnMounts) + " true").status == 0) {
    fs::create_directory(dir / "other");
    write_file(dir / "other.sh",
               "mount -t tmpfs none other && [ \"$(stat -c %d other)\" != \"$(stat -c %d .)\" ] &&\n"
               "\"$SNDCONV\" -o other/new.snd in.wav && cp other/new.snd other.snd\n");
    const RunResult other = run_shell(dir, std::string(kOwnMounts) + " sh other.sh");
    EXPECT_EQ(other.status, 0) << other.err;
    EXPECT_EQ(read_file(dir / "other.snd"), read_file(dir / "new.snd"));
  }
}

// A replaced file keeps its mode; as root, its owner, group and set-id bits too.
TEST(CommandLineEdges, AReplacedFileKeepsItsModeAndOwner) {
  TempDirectory dir;
  write_file(dir / "in.wav", stereo_wav());
  const bool root = geteuid() == 0;
  struct Case {
    mode_t mode;
    uid_t owner;  // the test's own user unless root
  };
  const Case cases[] = {{0640, geteuid()}, {02750, root ? 65534U : geteuid()}};
  for (const Case& c : cases) {
    write_file(dir / "in.snd", "old");
    ASSERT_EQ(chown((dir / "in.snd").c_str(), c.owner, c.owner == geteuid() ? getegid() : c.owner),
              0);
    ASSERT_EQ(chmod((dir / "in.snd").c_str(), c.mode), 0);
    const RunResult run = run_args(dir, {"-f", "in.wav"});
    EXPECT_EQ(run.status, 0) << run.err;
    struct stat status {};
    ASSERT_EQ(stat((dir / "in.snd").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, c.mode);
    EXPECT_EQ(status.st_uid, c.owner);
    EXPECT_EQ(status.st_gid, c.owner == geteuid() ? getegid() : c.owner);
    EXPECT_GT(status.st_size, 44);
  }
  if (!root) GTEST_SKIP() << "the owner and group are kept only for root: checked as root only";
}

// A user who is not root and replaces a file of theirs keeps its group, where they belong to
// it without its being their own group. As root the test takes such a user's place (nobody,
// with a second group); otherwise it is the test's user, if it has a second group.
TEST(CommandLineEdges, AReplacedFilesGroupIsKeptByAUserInIt) {
  TempDirectory dir;
  write_file(dir / "in.wav", stereo_wav());
  const bool root = geteuid() == 0;
  constexpr uid_t kNobody = 65534;
  constexpr gid_t kSecondGroup = 65533;
  uid_t user = geteuid();
  gid_t group = 0;
  std::function<void()> become;
  if (root) {
    user = kNobody;
    group = kSecondGroup;
    become = [] {
      const gid_t groups[] = {kSecondGroup};
      if (setgroups(1, groups) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(123);
    };
    ASSERT_EQ(chown(dir.path().c_str(), kNobody, kNobody), 0);
    fs::permissions(dir / "in.wav", fs::perms(0644));
    if (!nobody_may_run_the_program_in(dir.path(), become)) {
      GTEST_SKIP() << "nobody may not run the program where it was built";
    }
  } else {
    std::vector<gid_t> groups(static_cast<std::size_t>(getgroups(0, nullptr)));
    groups.resize(
        static_cast<std::size_t>(getgroups(static_cast<int>(groups.size()), groups.data())));
    for (const gid_t other : groups) {
      if (other != getegid()) group = other;
    }
    if (group == 0) GTEST_SKIP() << "the test's user belongs to no second group";
  }
  write_file(dir / "in.snd", "old");
  ASSERT_EQ(chown((dir / "in.snd").c_str(), user, group), 0);
  ASSERT_EQ(chmod((dir / "in.snd").c_str(), 0664), 0);
  const RunResult run = run_args(dir, {"-f", "in.wav"}, become);
  EXPECT_EQ(run.status, 0) << run.err;
  struct stat status {};
  ASSERT_EQ(stat((dir / "in.snd").c_str(), &status), 0);
  EXPECT_EQ(status.st_uid, user);
  EXPECT_EQ(status.st_gid, group);
  EXPECT_EQ(status.st_mode & 07777, 0664U);
  EXPECT_GT(status.st_size, 44);
}

// "-o -" writes the file to standard output, into a pipe or into a file, byte for byte.
TEST(CommandLineEdges, DashAsTheOutputIsStandardOutput) {
  TempDirectory dir;
  write_file(dir / "in.wav", stereo_wav());
  write_file(dir / "in.snd", snd_header("x", 11000, 4) + "abcd");
  for (const std::string mode : {"", "--to-wav "}) {
    const std::string input = mode.empty() ? "in.wav" : "in.snd";
    const RunResult by_file = run_shell(dir, "$SNDCONV " + mode + "-o out " + input);
    ASSERT_EQ(by_file.status, 0) << by_file.err;
    const std::string expected = read_file(dir / "out");
    const RunResult to_pipe = run_shell(dir, "$SNDCONV " + mode + "-o - " + input + " | cat");
    EXPECT_EQ(to_pipe.out, expected);
    const RunResult to_file = run_shell(dir, "$SNDCONV " + mode + "-o - " + input + " >std");
    EXPECT_EQ(to_file.status, 0) << to_file.err;
    EXPECT_EQ(read_file(dir / "std"), expected);
    // Where standard output already holds bytes: after them, at its offset or at its end.
    const RunResult after =
        run_shell(dir, "{ printf abc; $SNDCONV " + mode + "-o - " + input + "; } >std");
    EXPECT_EQ(after.status, 0) << after.err;
    EXPECT_EQ(read_file(dir / "std"), "abc" + expected);
    const RunResult appended = run_shell(dir, "$SNDCONV " + mode + "-o - " + input + " >>std");
    EXPECT_EQ(appended.status, 0) << appended.err;
    EXPECT_EQ(read_file(dir / "std"), "abc" + expected + expected);
    EXPECT_FALSE(fs::exists(dir / "-"));
    fs::remove(dir / "out");
  }
}

// Two inputs of one run that map to one output: the later fails, with or without -f, and the
// earlier's output stays.
TEST(CommandLineEdges, TwoInputsOfOneRunNeverShareAnOutput) {
  TempDirectory dir;
  write_file(dir / "take.wav", stereo_wav());
  write_file(dir / "take.aiff", "not decoded: refused before it is read");
  fs::create_directory(dir / "out");
  for (const std::string force : {"", "-f"}) {
    std::vector<std::string> args{"-d", "out", "take.wav", "take.aiff"};
    if (!force.empty()) args.insert(args.begin(), force);
    const RunResult run = run_args(dir, args);
    EXPECT_EQ(run.status, 1) << force;
    EXPECT_EQ(run.err, "sndconv: take.aiff: same output as take.wav: out/take.snd\n");
    EXPECT_GT(fs::file_size(dir / "out/take.snd"), 44U);
  }
}

// No byte of a name reaches the terminal as a command: names with control bytes are quoted.
TEST(CommandLineEdges, NamesWithControlBytesAreQuoted) {
  TempDirectory dir;
  const RunResult run = run_args(dir, {"nosuch\x1b[2J\x1b]0;pwned\a.wav", "caf\xC3\xA9.wav"});
  EXPECT_EQ(run.err.find('\x1b'), std::string::npos);
  EXPECT_EQ(run.err, "sndconv: $'nosuch\\033[2J\\033]0;pwned\\a.wav': No such file or directory\n"
                     "sndconv: caf\xC3\xA9.wav: No such file or directory\n");
}

// A reader that goes away ends --info quietly, as any filter; a closed standard output is a
// failure with a message.
TEST(CommandLineEdges, StandardOutputThatGoesAway) {
  TempDirectory dir;
  write_file(dir / "a.snd", snd_header("a", 11000, 1));
  const RunResult gone = run_args(dir, {"--info", "a.snd"}, [] {
    int ends[2];
    if (pipe(ends) != 0) _exit(122);
    close(ends[0]);
    dup2(ends[1], 1);
    signal(SIGPIPE, SIG_IGN);  // as a shell's pipeline may leave it: the program must not care
  });
  EXPECT_EQ(gone.status, 141);
  EXPECT_EQ(gone.err, "");
  const RunResult closed = run_args(dir, {"--info", "a.snd"}, [] { close(1); });
  EXPECT_EQ(closed.status, 1);
  EXPECT_EQ(closed.err, "sndconv: write error: Bad file descriptor\n");
}

// A full output is named as the output; no message of the command line is one of the
// dialogue's error texts.
TEST(CommandLineEdges, FailuresAreTheCommandLinesOwnWords) {
  TempDirectory dir;
  write_file(dir / "in.wav", stereo_wav());
  write_file(dir / "short.wav", std::string("RIFF\x04\0\0\0WAVE", 12));
  write_file(dir / "big.raw", "");
  fs::resize_file(dir / "big.raw", 2147483647ULL);  // sparse
  write_file(dir / "text.txt", "plain text");
  fs::create_directory(dir / "adir");
  const RunResult full = run_args(dir, {"-o", "out.snd", "in.wav"}, [] {
    const rlimit limit{1000, 1000};
    setrlimit(RLIMIT_FSIZE, &limit);
  });
  EXPECT_EQ(full.status, 1);
  EXPECT_EQ(full.err, "sndconv: out.snd: File too large\n");
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"--copy", "-o", "a.snd", "short.wav"}, "its RIFF WAVE header is cut short"},
      {{"--copy", "-r", "22000", "-o", "b.snd", "big.raw"},
       "its length or rate does not fit a .snd header (at most 2,147,483,646 bytes)"},
      {{"-o", "c.snd", "text.txt"},
       "no decoder here reads this file (libsndfile: not one of its formats; FFmpeg: not a "
       "format it knows)\nto take its bytes as 8-bit samples, use --copy -r RATE"},
      {{"--info", "text.txt"}, "not a DeskMate sound file"},
      {{"-o", "adir", "in.wav"}, "Is a directory"},
  };
  const std::string dialogue_texts[] = {"Illegal function call", "Overflow", "Bad record number",
                                        "Disk full", "Bad file mode"};
  for (const auto& [args, words] : cases) {
    const RunResult run = run_args(dir, args);
    EXPECT_EQ(run.status, 1) << words;
    EXPECT_NE(run.err.find(": " + words + "\n"), std::string::npos) << run.err;
    for (const std::string& text : dialogue_texts) {
      EXPECT_EQ(run.err.find(text), std::string::npos) << run.err;
    }
  }
}

// An input that ends before its header's count is converted and says so; counts agree with
// their words; full scale is no clipping; --copy says when it does not use -r.
TEST(CommandLineEdges, WarningsSayWhatHappened) {
  TempDirectory dir;
  std::string wav = stereo_wav();
  write_file(dir / "cut.wav", wav.substr(0, wav.size() / 2));
  const RunResult cut = run_args(dir, {"cut.wav"});
  EXPECT_EQ(cut.status, 0);
  EXPECT_EQ(cut.err, "sndconv: cut.wav: warning: input ends early: 0.25 s of 0.50 s converted\n");
  EXPECT_GT(fs::file_size(dir / "cut.snd"), 44U + 5000U);

  // A full-scale square wave: the resampler's ringing overshoots full scale, and says so.
  std::string square;
  for (int i = 0; i < 44100; ++i) square.push_back((i / 50) % 2 == 0 ? '\xFF' : '\0');
  write_file(dir / "square.wav", wav_file(1, 44100, square));
  const RunResult loud = run_args(dir, {"square.wav"});
  EXPECT_EQ(loud.status, 0);
  EXPECT_TRUE(loud.err.starts_with("sndconv: square.wav: warning: ")) << loud.err;
  EXPECT_TRUE(loud.err.ends_with(" samples clipped\n")) << loud.err;

  // 8-bit samples at the output's rate, the top one at full scale.
  write_file(dir / "full.wav", wav_file(1, 22000, std::string(100, '\xFF')));
  const RunResult full = run_args(dir, {"-r", "22000", "full.wav"});
  EXPECT_EQ(full.err, "");

  const RunResult copy = run_args(dir, {"--copy", "-r", "11000", "-o", "c.snd", "cut.wav"});
  EXPECT_EQ(copy.status, 0);
  EXPECT_EQ(copy.err,
            "sndconv: cut.wav: warning: -r 11000 is not used: a RIFF WAVE file is copied at its "
            "header's rate (22000 Hz)\n");
}

// An input whose header shows it too long for a .snd file is refused before it is decoded.
TEST(CommandLineEdges, AnInputTooLongIsRefusedAtOnce) {
  TempDirectory dir;
  std::string head = wav_file(1, 22000, "");
  const std::uint32_t data_size = 2200000000U;
  head.replace(head.size() - 4, 4, test_support::little_endian(data_size, 4));
  head.replace(4, 4, test_support::little_endian(data_size + 36, 4));
  write_file(dir / "long.wav", head);
  fs::resize_file(dir / "long.wav", head.size() + data_size);  // sparse
  const auto start = std::chrono::steady_clock::now();
  // A program that copied it all the same would be stopped by a file-size limit.
  const RunResult run = run_args(dir, {"-r", "22000", "long.wav"}, [] {
    const rlimit limit{64 << 20, 64 << 20};
    setrlimit(RLIMIT_FSIZE, &limit);
  });
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "sndconv: long.wav: too long for a .snd file (at most 2,147,483,646 samples)\n");
  EXPECT_LT(took, std::chrono::seconds(5));  // decoding it would take far longer
  EXPECT_FALSE(fs::exists(dir / "long.snd"));
}

// SIGKILL in the middle of a file leaves nothing in the output's directory.
TEST(CommandLineEdges, NothingIsLeftAfterSigkill) {
  TempDirectory dir;
  ASSERT_EQ(mkfifo((dir / "in.wav").c_str(), 0600), 0);
  const int feed = open((dir / "in.wav").c_str(), O_RDWR | O_CLOEXEC);
  const std::string head = wav_file(1, 22000, std::string(40000, '\x80'));
  ASSERT_EQ(write(feed, head.data(), 20000), 20000);
  const pid_t pid = start_program_quietly(dir.path(), {"in.wav"});
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  close(feed);
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"in.wav"});
}

// A FIFO as the input that no one ever writes: the program waits in its open, and a
// termination signal still ends it.
TEST(CommandLineEdges, ASignalEndsTheWaitForAFifosWriter) {
  TempDirectory dir;
  ASSERT_EQ(mkfifo((dir / "in.wav").c_str(), 0600), 0);
  const pid_t pid = start_program_quietly(dir.path(), {"in.wav"});
  // The FIFO open: the program is past its start (its handlers in place) and at its wait.
  for (int tries = 0; tries < 500 && !holds_file(pid, dir / "in.wav"); ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  kill(pid, SIGTERM);
  int raw = 0;
  const auto start = std::chrono::steady_clock::now();
  bool ended = false;
  while (!ended && std::chrono::steady_clock::now() - start < std::chrono::seconds(5)) {
    ended = waitpid(pid, &raw, WNOHANG) == pid;
    if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (!ended) {
    kill(pid, SIGKILL);
    waitpid(pid, &raw, 0);
  }
  ASSERT_TRUE(ended);
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), 128 + SIGTERM);
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"in.wav"});
}

class CommandLineEdgesTerminal : public TerminalTest {};

// A long name at 40 columns: the bar fits its line and leaves no copy in the scrollback.
TEST_F(CommandLineEdgesTerminal, TheProgressLineFitsANarrowTerminal) {
  TempDirectory dir;
  const std::string name = "a_recording_with_a_name_longer_than_the_terminal_is_wide.wav";
  ASSERT_EQ(mkfifo((dir / name).c_str(), 0600), 0);
  TmuxSession session(SNDCONV_BINARY " " + name, {40, 10, dir.path()});
  std::thread feeder = feed_slowly(dir / name, wav_file(1, 22000, std::string(44000, '\x80')));
  const bool bar_shown = session.wait_for_text("\xE2\x80\xA6");  // the name's middle given up
  feeder.join();
  EXPECT_TRUE(bar_shown);
  ASSERT_EQ(session.wait_for_exit(), 0);
  const std::vector<std::string> rows = session.rows();
  // The file's line wraps as any long line does; nothing of the bar is left above it.
  EXPECT_EQ(rows[0].substr(0, 40), (name + " -> " + name).substr(0, 40));
  for (const std::string& row : rows) EXPECT_EQ(row.find('['), std::string::npos) << row;
}

// Three columns: room for a bar's scrap and nothing else, and the file is converted all the
// same (a name with double-width characters, too long for any of it).
TEST_F(CommandLineEdgesTerminal, TheProgressLineFitsThreeColumns) {
  TempDirectory dir;
  std::string name;
  for (int i = 0; i < 20; ++i) name += "\xE9\x8C\xB2\xE9\x9F\xB3";  // 録音
  name += ".wav";
  ASSERT_EQ(mkfifo((dir / name).c_str(), 0600), 0);
  TmuxSession session(SNDCONV_BINARY " " + shell_quote(name), {3, 10, dir.path()});
  std::thread feeder = feed_slowly(dir / name, wav_file(1, 22000, std::string(22000, '\x80')));
  const bool bar_shown = session.wait_for_text("[");
  feeder.join();
  EXPECT_TRUE(bar_shown);
  ASSERT_EQ(session.wait_for_exit(), 0);
  EXPECT_EQ(fs::file_size(dir / (name.substr(0, name.size() - 4) + ".snd")), 44U + 22000U);
}

// The terminal made narrower while the bar shows: the bar, spread over rows by the terminal's
// rewrapping, is taken back whole and drawn again at the new width.
TEST_F(CommandLineEdgesTerminal, TheProgressLineFollowsANarrowerTerminal) {
  TempDirectory dir;
  const std::string name = "a_recording_with_a_name_longer_than_the_terminal_is_wide_really.wav";
  ASSERT_EQ(mkfifo((dir / name).c_str(), 0600), 0);
  TmuxSession session("echo before; " SNDCONV_BINARY " " + name, {100, 12, dir.path()});
  std::thread feeder = feed_slowly(dir / name, wav_file(1, 22000, std::string(66000, '\x80')));
  const bool wide_bar = session.wait_for_text("%");
  session.resize_window(40);
  const bool narrow_bar = session.wait_for_text("%");
  feeder.join();
  EXPECT_TRUE(wide_bar && narrow_bar);
  ASSERT_EQ(session.wait_for_exit(), 0);
  // (The terminal keeps the cursor's row where it was and pushes what the rewrapping adds
  // above it into its history, beyond any program's reach: the rows on the screen are what
  // can be checked.)
  std::string screen;
  for (const std::string& row : session.rows()) {
    EXPECT_EQ(row.find('['), std::string::npos) << row;
    screen += row;
  }
  EXPECT_NE(screen.find(name + " -> " + name.substr(0, name.size() - 4) +
                        ".snd: 22000 Hz, 3.00 s, 66,000 bytes"),
            std::string::npos)
      << screen;
}

}  // namespace
}  // namespace sndconv::e2e
