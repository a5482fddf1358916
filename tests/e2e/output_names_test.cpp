// The outputs of the command line by every spelling: standard output by any of its names,
// links and linked folders followed as the kernel follows them, two inputs of one run that
// would write one file, whatever the spelling, and --to-wav's numbered files among them.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "e2e/dialogue.h"
#include "e2e/output_files.h"
#include "e2e/run_program.h"
#include "e2e/tmux_session.h"
#include "support/snd_bytes.h"
#include "support/snd_form_bytes.h"

namespace sndconv::e2e {
namespace {

namespace fs = std::filesystem;
using test_support::read_file;
using test_support::TempDirectory;
using test_support::write_file;

// Every entry under `dir` (its hidden files too) with what it is: a link's target, a file's
// bytes.
std::vector<std::string> contents_of(const fs::path& dir) {
  std::vector<std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    const std::string name = entry.path().lexically_relative(dir).string();
    if (entry.is_symlink()) {
      entries.push_back(name + " -> " + fs::read_symlink(entry.path()).string());
    } else if (entry.is_regular_file()) {
      entries.push_back(name + ": " + std::to_string(fs::file_size(entry.path())) + " bytes");
    } else if (entry.is_directory()) {
      entries.push_back(name + "/");
    }
  }
  std::sort(entries.begin(), entries.end());
  return entries;
}

// A short 8-bit WAV at the player's rate: its .snd is its samples after a 44-byte header.
const std::string kWav = wav_file(1, 11000, std::string(1000, '\x90'));
constexpr std::size_t kSndBytes = 44 + 1000;

// The system's names of this process's descriptors, made in `dir`: "stdout" as /dev/stdout is
// (a link to /proc/self/fd/1) and "fd" as /dev/fd is. A test writes through these, never
// through /dev itself: a faulty build run as root would replace the system's own links.
void link_descriptor_names(const TempDirectory& dir) {
  fs::create_symlink("/proc/self/fd/1", dir / "stdout");
  fs::create_symlink("/proc/self/fd", dir / "fd");
}

// What runs the program as a user who cannot replace the system's names in /dev: nothing
// but the program unless root; as root, setpriv to nobody where nobody may run the program in
// `dir`; nothing at all when neither can be.
std::optional<std::string> unprivileged_program(const TempDirectory& dir) {
  if (geteuid() != 0) return "$SNDCONV";
  fs::permissions(dir.path(), fs::perms(0755));
  const auto become_nobody = [] {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(123);
  };
  if (run_shell(dir, "command -v setpriv").status != 0 ||
      !nobody_may_run_the_program_in(dir.path(), become_nobody)) {
    return std::nullopt;
  }
  return "setpriv --reuid=65534 --regid=65534 --clear-groups $SNDCONV";
}

// Standard output by any of its names is the descriptor the shell gave: a file it appends to
// keeps what it held (with or without -f), a file or a pipe gets the bytes "-o -" gives. The
// system's own /dev names only by a user who cannot replace them, should a fault try.
TEST(OutputNames, StandardOutputByAnyNameIsTheDescriptor) {
  TempDirectory dir;
  write_file(dir / "in.wav", kWav);
  fs::permissions(dir / "in.wav", fs::perms(0644));
  link_descriptor_names(dir);
  ASSERT_EQ(run_shell(dir, "$SNDCONV -o expected.snd in.wav").status, 0);
  const std::string expected = read_file(dir / "expected.snd");
  std::vector<std::pair<std::string, std::string>> runs;  // the program, the name
  for (const char* name : {"-", "./stdout", "fd/1", "/proc/self/fd/1"}) {
    runs.emplace_back("$SNDCONV", name);
  }
  if (const std::optional<std::string> unprivileged = unprivileged_program(dir)) {
    for (const char* name : {"/dev/stdout", "/dev/fd/1"}) runs.emplace_back(*unprivileged, name);
  }
  for (const auto& [program, name] : runs) {
    SCOPED_TRACE(program + " " + name);
    for (const std::string force : {"", "-f "}) {
      write_file(dir / "arch.bin", "KEEP\n");
      const RunResult appended =
          run_shell(dir, program + " " + force + "-o " + name + " in.wav >>arch.bin");
      EXPECT_EQ(appended.status, 0) << appended.err;
      EXPECT_TRUE(read_file(dir / "arch.bin") == "KEEP\n" + expected) << force;
    }
    const RunResult to_file = run_shell(dir, program + " -o " + name + " in.wav >std.bin");
    EXPECT_EQ(to_file.status, 0) << to_file.err;
    EXPECT_TRUE(read_file(dir / "std.bin") == expected);
    const RunResult to_pipe = run_shell(dir, program + " -f -o " + name + " in.wav | cat");
    EXPECT_EQ(to_pipe.status, 0) << to_pipe.err;
    EXPECT_TRUE(to_pipe.out == expected);
  }
  EXPECT_TRUE(fs::is_symlink(dir / "stdout") && fs::is_symlink(dir / "fd"));
  // Another descriptor the shell opened is written the same way.
  write_file(dir / "three.bin", "KEEP\n");
  EXPECT_EQ(run_shell(dir, "$SNDCONV -o fd/3 in.wav 3>>three.bin").status, 0);
  EXPECT_TRUE(read_file(dir / "three.bin") == "KEEP\n" + expected);
  const RunResult closed = run_shell(dir, "$SNDCONV -o fd/7 in.wav");
  EXPECT_EQ(closed.status, 1);
  EXPECT_EQ(closed.err, "sndconv: fd/7: Bad file descriptor\n");
  // One open only for reading is said to be so, and nothing is written through it.
  const RunResult read_only = run_shell(dir, "$SNDCONV -o fd/3 in.wav 3<in.wav");
  EXPECT_EQ(read_only.status, 1);
  EXPECT_EQ(read_only.err, "sndconv: fd/3: not open for writing\n");
  EXPECT_TRUE(read_file(dir / "in.wav") == kWav);
}

// A folder for the outputs that is not there is one usage error before any work, however
// many files there are.
TEST(OutputNames, AMissingOutputFolderIsOneErrorBeforeAnyWork) {
  TempDirectory dir;
  write_file(dir / "a.wav", kWav);
  write_file(dir / "b.wav", kWav);
  const std::pair<std::string, std::string> cases[] = {
      {"missing", "sndconv: -d missing: No such file or directory\n"},
      {"a.wav", "sndconv: -d a.wav: Not a directory\n"},
  };
  for (const auto& [folder, err] : cases) {
    const RunResult run = run_shell(dir, "$SNDCONV -d " + folder + " a.wav b.wav");
    EXPECT_EQ(run.status, 2) << folder;
    EXPECT_EQ(run.err, err);
  }
  const std::string bytes = std::to_string(kWav.size()) + " bytes";
  EXPECT_EQ(contents_of(dir.path()),
            (std::vector<std::string>{"a.wav: " + bytes, "b.wav: " + bytes}));
}

// Each spelling of an output, and what the directory holds afterwards.
TEST(OutputNames, LinksAndSpellingsReachTheOneFile) {
  struct Case {
    std::string command;
    int status;
    std::string err;
    std::vector<std::string> after;  // besides in.wav, take.wav, take.aiff and a/
  };
  const std::string snd = std::to_string(kSndBytes) + " bytes";
  const std::vector<Case> cases = {
      // A chain of two links to nothing yet: its last target is made, the links stay.
      {"ln -s rel.snd t/mid; ln -s t/mid top.snd; $SNDCONV -o top.snd in.wav",
       0,
       "",
       {"t/", "t/mid -> rel.snd", "t/rel.snd: " + snd, "top.snd -> t/mid"}},
      // The same chain to an existing file: refused without -f, replaced through it with.
      {"ln -s rel.snd t/mid; ln -s t/mid top.snd; echo old >t/rel.snd; $SNDCONV -o top.snd "
       "in.wav",
       1,
       "sndconv: top.snd: File exists (-f replaces it)\n",
       {"t/", "t/mid -> rel.snd", "t/rel.snd: 4 bytes", "top.snd -> t/mid"}},
      {"ln -s rel.snd t/mid; ln -s t/mid top.snd; echo old >t/rel.snd; $SNDCONV -f -o top.snd "
       "in.wav",
       0,
       "",
       {"t/", "t/mid -> rel.snd", "t/rel.snd: " + snd, "top.snd -> t/mid"}},
      // A loop: named as the kernel names it, nothing made.
      {"ln -s loop2 t/loop1; ln -s loop1 t/loop2; $SNDCONV -f -o t/loop1 in.wav",
       1,
       "sndconv: t/loop1: too many levels of symbolic links\n",
       {"t/", "t/loop1 -> loop2", "t/loop2 -> loop1"}},
      // Two inputs whose outputs are one file through a linked folder, or "a/../a": the later
      // is refused before it is read, with or without -f, and named with the file.
      {"ln -s a alink; $SNDCONV -f a/take.wav alink/take.aiff",
       1,
       "sndconv: alink/take.aiff: same output as a/take.wav: alink/take.snd\n",
       {"a/take.snd: " + snd, "alink -> a"}},
      {"$SNDCONV a/take.wav a/../a/take.aiff",
       1,
       "sndconv: a/../a/take.aiff: same output as a/take.wav: a/../a/take.snd\n",
       {"a/take.snd: " + snd}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    TempDirectory dir;
    write_file(dir / "in.wav", kWav);
    fs::create_directory(dir / "t");
    fs::create_directory(dir / "a");
    write_file(dir / "a/take.wav", kWav);
    write_file(dir / "a/take.aiff", "not decoded: refused before it is read");
    const RunResult run = run_shell(dir, c.command);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_EQ(run.err, c.err);
    std::set<std::string> after(c.after.begin(), c.after.end());
    const std::string wav = std::to_string(kWav.size()) + " bytes";
    after.insert({"a/", "a/take.aiff: 38 bytes", "a/take.wav: " + wav, "in.wav: " + wav, "t/"});
    EXPECT_EQ(contents_of(dir.path()), std::vector<std::string>(after.begin(), after.end()));
  }
}

// No name crashes the program: an empty one is a usage error, and a relative one in a working
// directory that has been removed fails its file with the reason.
TEST(OutputNames, EmptyNamesAndAVanishedWorkingDirectory) {
  TempDirectory dir;
  write_file(dir / "in.wav", kWav);
  for (const std::string args : {"-o \"\" in.wav", "--output= in.wav", "--to-wav -o \"\" x.snd",
                                 "--copy -o \"\" in.wav", "-d \"\" in.wav", "-n \"\" in.wav"}) {
    const RunResult run = run_shell(dir, "$SNDCONV " + args);
    EXPECT_EQ(run.status, 2) << args << ": " << run.err;
  }
  const RunResult gone = run_shell(
      dir, "in=$PWD/in.wav; mkdir gone && cd gone && rmdir ../gone && $SNDCONV -o out.snd $in");
  EXPECT_EQ(gone.status, 1);
  EXPECT_EQ(gone.err, "sndconv: out.snd: the working directory no longer exists\n");
}

// The number of a process that has ended.
pid_t ended_process() {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(0);
  ::waitpid(pid, nullptr, 0);
  return pid;
}

// Where a process number means one process, as the program writes it in its hidden names:
// this boot's id without its dashes, and this process's PID namespace's number.
std::string process_numbers_place() {
  std::string boot = read_file("/proc/sys/kernel/random/boot_id");
  std::erase_if(boot, [](char c) { return !std::isxdigit(static_cast<unsigned char>(c)); });
  std::string space = fs::read_symlink("/proc/self/ns/pid").string();
  std::erase_if(space, [](char c) { return c < '0' || c > '9'; });
  return boot + "." + space;
}

// -f's replacement has the new file under a hidden name for a moment before its rename; a run
// killed just then leaves it. The next run that writes a regular file in that folder clears
// what ended runs of this program on this machine left, and nothing else: not a running
// one's, not a name of another's, not one made by another machine or PID namespace sharing
// the folder (where that number may be a live process), and not beside a FIFO or device.
TEST(OutputNames, LeftoversOfEndedRunsAreClearedByTheNext) {
  TempDirectory dir;
  write_file(dir / "in.wav", kWav);
  fs::create_directory(dir / "out");
  const std::string dead = std::to_string(ended_process());
  const std::string alive = std::to_string(::getpid());
  const std::string here = ".sndconv-" + process_numbers_place() + "-";
  const std::string other_machine = ".sndconv-00000000000000000000000000000000.4026531836-";
  const std::string other_space = here.substr(0, here.find('.', 1)) + ".1-";
  const std::vector<std::string> ours = {here + dead + "-0", here + dead + "-Ab12Cd"};
  std::vector<std::string> kept = {here + alive + "-0",
                                   other_machine + dead + "-0",
                                   other_space + dead + "-0",
                                   ".sndconv-" + dead + "-0",
                                   ".sndconv-notes",
                                   here + "12x-0"};
  for (const std::string& name : ours) write_file(dir / "out" / name, "complete");
  for (const std::string& name : kept) write_file(dir / "out" / name, "complete");
  fs::create_directory(dir / "out" / (here + dead + "-1"));
  kept.push_back(here + dead + "-1");
  std::vector<std::string> before = kept;
  before.insert(before.end(), ours.begin(), ours.end());

  // A FIFO's folder is not searched.
  ASSERT_EQ(mkfifo((dir / "out" / "fifo").c_str(), 0600), 0);
  before.push_back("fifo");
  std::sort(before.begin(), before.end());
  std::thread reader([&] { static_cast<void>(read_file(dir / "out" / "fifo")); });
  const RunResult to_fifo = run_program(dir.path(), "", {{"-o", "out/fifo", "in.wav"}, {}});
  reader.join();
  EXPECT_EQ(to_fifo.status, 0) << to_fifo.err;
  EXPECT_EQ(names_in(dir / "out"), before);

  const RunResult run = run_program(dir.path(), "", {{"-d", "out", "in.wav"}, {}});
  EXPECT_EQ(run.status, 0) << run.err;
  kept.insert(kept.end(), {"fifo", "in.snd"});
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(names_in(dir / "out"), kept);
}

// Standard input's output, with no -o, is standard output (a "-.snd" would be a name the
// shell's "rm *.snd" takes for an option): the bytes -o gives but for the header's name,
// which standard input does not have; --to-wav's WAV the same way.
TEST(OutputNames, StandardInputsOutputIsStandardOutput) {
  TempDirectory dir;
  write_file(dir / "in.wav", kWav);
  write_file(dir / "in.snd", test_support::snd_header("x", 11000, 4) + "abcd");
  ASSERT_EQ(run_shell(dir, "$SNDCONV -o - in.wav >named.snd").status, 0);
  std::string expected = read_file(dir / "named.snd");
  expected.replace(4, 10, std::string(10, '\0'));
  for (const std::string command :
       {"cat in.wav | $SNDCONV -", "$SNDCONV -q -d out - <in.wav", "$SNDCONV -f - <in.wav"}) {
    const RunResult run = run_shell(dir, command);
    EXPECT_EQ(run.status, 0) << command << ": " << run.err;
    EXPECT_TRUE(run.out == expected) << command;
  }
  ASSERT_EQ(run_shell(dir, "$SNDCONV --to-wav -o named.wav in.snd").status, 0);
  const RunResult wav = run_shell(dir, "$SNDCONV --to-wav - <in.snd");
  EXPECT_EQ(wav.status, 0) << wav.err;
  EXPECT_TRUE(wav.out == read_file(dir / "named.wav"));
  EXPECT_EQ(names_in(dir.path()),
            (std::vector<std::string>{"in.snd", "in.wav", "named.snd", "named.wav"}));
  // A closed standard output is a failure, not the /dev/null put in its place.
  const RunResult closed = run_shell(dir, "$SNDCONV - <in.wav >&-");
  EXPECT_EQ(closed.status, 1);
  EXPECT_EQ(closed.err, "sndconv: write error: Bad file descriptor\n");
}

class OutputNamesTerminal : public TerminalTest {};

// A terminal is never given a file's bytes, nor read as one: each way is refused at once.
TEST_F(OutputNamesTerminal, TerminalsAreRefusedAsStandardInputAndOutput) {
  TempDirectory dir;
  write_file(dir / "in.wav", kWav);
  link_descriptor_names(dir);
  const std::pair<std::string, std::string> cases[] = {
      {"- <in.wav", "sndconv: -: standard output is a terminal; give -o FILE"},
      {"-o - in.wav", "sndconv: -: standard output is a terminal; give -o FILE"},
      {"-f -o ./stdout in.wav",
       "sndconv: ./stdout: standard output is a terminal; give -o FILE"},
      {"-o out.snd -", "sndconv: -: standard input is a terminal"},
      {"--info -", "sndconv: -: standard input is a terminal"},
  };
  for (const auto& [args, message] : cases) {
    SCOPED_TRACE(args);
    TmuxSession session(program() + " " + args, {80, 10, dir.path()});
    EXPECT_EQ(session.wait_for_exit(), 1);
    EXPECT_EQ(session.rows()[0], message);
    EXPECT_EQ(session.unread_input(), "");
  }
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"fd", "in.wav", "stdout"}));
  EXPECT_TRUE(fs::is_symlink(dir / "stdout"));
}

// Outputs the host cannot give as files: a socket is named as one, and a scratch file where
// $TMPDIR names no folder says where it was to be, for the input's pipe and the output's.
TEST(OutputNames, SocketsAndAMissingTmpdirAreNamed) {
  TempDirectory dir;
  write_file(dir / "in.wav", kWav);
  const int listening = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(listening, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socket_path = (dir / "sock").string();
  ASSERT_LT(socket_path.size(), sizeof address.sun_path);
  std::copy(socket_path.begin(), socket_path.end(), address.sun_path);
  ASSERT_EQ(::bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(listening, 1), 0);
  for (const std::string force : {"", "-f "}) {
    const RunResult run = run_shell(dir, "$SNDCONV " + force + "-o sock in.wav");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "sndconv: sock: is a socket\n");
  }
  ::close(listening);
  const std::string missing =
      "cannot make a scratch file in $TMPDIR (/no/such/tmp): No such file or directory\n";
  // cat's own words are not the program's: the program may have failed and closed the pipe
  // before cat writes (a loaded machine starts cat late), and cat then says "write error".
  const RunResult input =
      run_shell(dir, "cat in.wav 2>/dev/null | TMPDIR=/no/such/tmp $SNDCONV -o out.snd -");
  EXPECT_EQ(input.status, 1);
  EXPECT_EQ(input.err, "sndconv: -: " + missing);
  const RunResult output = run_shell(dir, "TMPDIR=/no/such/tmp $SNDCONV -o - in.wav | cat");
  EXPECT_EQ(output.err, "sndconv: -: " + missing);
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"in.wav", "sock"}));
}

// --to-wav's numbered outputs are among the run's files: a file of three sounds and another
// input whose one WAV is one of them collide, both ways round; a single sound's name beside
// another's numbered ones does not.
TEST(OutputNames, NumberedWavsAreCheckedToo) {
  TempDirectory dir;
  fs::create_directory(dir / "a");
  fs::create_directory(dir / "b");
  write_file(dir / "a/x.snd", test_support::three_sample_snd().bytes());
  write_file(dir / "b/x.snd", test_support::snd_header("x", 11000, 4) + "abcd");
  write_file(dir / "x-1.snd", test_support::snd_header("y", 11000, 2) + "yz");
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;
    std::vector<std::string> outputs;
  };
  const std::vector<Case> cases = {
      {{"a/x.snd", "x-1.snd"},
       1,
       "sndconv: x-1.snd: same output as a/x.snd: out/x-1.wav\n",
       {"x-1.wav", "x-2.wav", "x-3.wav"}},
      {{"x-1.snd", "a/x.snd"},
       1,
       "sndconv: a/x.snd: same output as x-1.snd: out/x-1.wav\n",
       {"x-1.wav"}},
      {{"a/x.snd", "b/x.snd"}, 0, "", {"x-1.wav", "x-2.wav", "x-3.wav", "x.wav"}},
  };
  for (const Case& c : cases) {
    for (const std::string jobs : {"1", "3"}) {
      SCOPED_TRACE(c.args.front() + " -j " + jobs);
      fs::remove_all(dir / "out");
      fs::create_directory(dir / "out");
      std::vector<std::string> args = {"--to-wav", "-f", "-q", "-j", jobs, "-d", "out"};
      args.insert(args.end(), c.args.begin(), c.args.end());
      const RunResult run = run_program(dir.path(), "", {args, {}});
      EXPECT_EQ(run.status, c.status);
      EXPECT_EQ(run.err, c.err);
      std::vector<std::string> made;
      for (const auto& entry : fs::directory_iterator(dir / "out")) {
        made.push_back(entry.path().filename());
      }
      std::sort(made.begin(), made.end());
      EXPECT_EQ(made, c.outputs);
    }
  }
}

// The calls of `trace` (strace's) that look at the metadata of `name` itself.
std::size_t looks_at(const std::string& trace, const std::string& name) {
  std::size_t count = 0;
  std::size_t start = 0;
  for (std::size_t end = trace.find('\n'); end != std::string::npos;
       start = end + 1, end = trace.find('\n', start)) {
    const std::string line = trace.substr(start, end - start);
    const bool looks = line.find("stat") != std::string::npos &&
                       line.find("\"" + name + "\"") != std::string::npos;
    if (looks) ++count;
  }
  return count;
}

// The run looks at each output's path once, before any work (what is there, through its links,
// and the folder it is in): one look without following a link and one following it, whatever
// else asks what is there (the clashes, the leftovers' folders, the output's own opening).
TEST(OutputNames, EachOutputPathIsLookedAtOnce) {
  if (std::system("strace -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "no strace";
  TempDirectory dir;
  write_file(dir / "a.wav", kWav);
  write_file(dir / "b.wav", kWav);
  write_file(dir / "x.snd", test_support::three_sample_snd().bytes());
  struct Case {
    std::string args;
    std::vector<std::string> outputs;
  };
  const std::vector<Case> cases = {
      {"a.wav b.wav", {"a.snd", "b.snd"}},
      {"-j 2 a.wav b.wav", {"a.snd", "b.snd"}},
      {"--copy a.wav", {"a.snd"}},
      {"--to-wav x.snd", {"x-1.wav", "x-2.wav", "x-3.wav"}},
  };
  // (A sanitizer's leak check cannot run under a tracer.)
  for (const Case& c : cases) {
    const ShellRun run = shell_in(
        dir.path(), "ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 strace -f -qq "
                    "-e trace=%file,%stat -o trace $P -q " +
                        c.args);
    EXPECT_EQ(run.status, 0) << c.args << ": " << run.err;
    const std::string trace = read_file(dir / "trace");
    for (const std::string& output : c.outputs) {
      EXPECT_EQ(looks_at(trace, output), 2U) << c.args << ": " << output << "\n" << trace;
      fs::remove(dir / output);
    }
  }
}

}  // namespace
}  // namespace sndconv::e2e
