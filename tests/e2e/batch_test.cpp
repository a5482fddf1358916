// Batches done several files at once (-j): the same bytes, lines, messages and statuses as one
// file after the other, a file's lines held until every file before it is done, and a signal
// that ends every job and leaves no output half-made.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "e2e/dialogue.h"
#include "e2e/output_files.h"
#include "e2e/piped_program.h"
#include "e2e/run_program.h"
#include "e2e/tmux_session.h"
#include "support/launch.h"

namespace sndconv::e2e {
namespace {

using test_support::read_file;
using test_support::TempDirectory;
using test_support::write_file;

namespace fs = std::filesystem;

// 8-bit samples of a tone well below full scale, its two channels apart.
std::string tone_bytes(std::size_t frames, int channels) {
  std::string bytes;
  for (std::size_t i = 0; i < frames * static_cast<std::size_t>(channels); ++i) {
    bytes.push_back(static_cast<char>(128 + static_cast<int>(i * 13 % 97) - 48));
  }
  return bytes;
}

// `seconds` of 8-bit stereo at 44100 Hz: every step of the conversion (the mix-down, the
// rate, the dither) has work to do.
std::string stereo_wav(double seconds) {
  return wav_file(2, 44100, tone_bytes(static_cast<std::size_t>(seconds * 44100), 2));
}

// `count` short WAV files in `dir` ("0.wav", "1.wav"...), their names added to `args`.
void add_small_inputs(const fs::path& dir, int count, std::vector<std::string>& args) {
  const std::string wav = wav_file(1, 11025, tone_bytes(200, 1));
  for (int i = 0; i < count; ++i) {
    const std::string name = std::to_string(i) + ".wav";
    write_file(dir / name, wav);
    args.push_back(name);
  }
}

// Every file of `dir` by name, with its bytes.
std::map<std::string, std::string> files_in(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    if (entry.is_regular_file()) files[fs::relative(entry.path(), dir)] = read_file(entry.path());
  }
  return files;
}

// The program has `path` open. (Until its exec, the forked child holds the test's own
// descriptors, which do not count.)
bool holds_open(pid_t pid, const fs::path& path) {
  std::error_code gone;
  const fs::path process = "/proc/" + std::to_string(pid);
  if (!fs::equivalent(process / "exe", SNDCONV_BINARY, gone)) return false;
  for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", gone)) {
    if (fs::read_symlink(entry.path(), gone) == path) return true;
  }
  return false;
}

template <typename Predicate>
bool eventually(Predicate done, std::chrono::milliseconds patience = kPipePatience) {
  const auto deadline = SteadyClock::now() + patience;
  while (!done()) {
    if (SteadyClock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// A named pipe in a directory, given to the program as an input: it has a writer from the
// start (the test's), and the program's read of it waits until the test feeds it or ends it.
class HeldInput {
 public:
  HeldInput(const fs::path& path, const std::string& head) {
    if (::mkfifo(path.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed");
    // Read-write: the pipe has a writer at once, and never a reader-less write.
    fd_ = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd_ < 0) throw std::runtime_error("the named pipe does not open");
    feed(head);
  }
  ~HeldInput() { end(); }
  HeldInput(const HeldInput&) = delete;
  HeldInput& operator=(const HeldInput&) = delete;

  void feed(const std::string& bytes) {
    if (::write(fd_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
      throw std::runtime_error("the named pipe takes no more");
    }
  }
  void end() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

// The program started in `dir` with `args`, standard input and output on /dev/null, standard
// error on a pipe the test reads as it likes; in a session of its own, with the signals as a
// shell would leave them. `in_child` runs in the program's process, in `dir`, before it
// starts (to give it other standard handles).
class RunningProgram {
 public:
  RunningProgram(const fs::path& dir, const std::vector<std::string>& args,
                 const std::function<void()>& in_child = {}) {
    int err[2];
    if (::pipe2(err, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    pid_ = test_support::launch_program(SNDCONV_BINARY, {.dir = dir,
                                                         .args = args,
                                                         .err = err[1],
                                                         .own_session = true,
                                                         .default_signals = true,
                                                         .in_child = in_child});
    ::close(err[1]);
    err_ = err[0];
    ::fcntl(err_, F_SETFL, O_NONBLOCK);
  }
  ~RunningProgram() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    ::close(err_);
  }
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  pid_t pid() const { return pid_; }

  // What standard error has shown so far.
  const std::string& err() {
    bool ended = false;
    read_until(
        err_, err_bytes_, ended, [](const std::string&) { return false; },
        std::chrono::milliseconds(20));
    return err_bytes_;
  }

  // The exit status, if the program ends within `patience`; else it is killed: nothing.
  std::optional<int> exit_within(std::chrono::milliseconds patience) {
    int raw = 0;
    const bool ended = eventually([&] { return ::waitpid(pid_, &raw, WNOHANG) == pid_; }, patience);
    if (!ended) return std::nullopt;
    pid_ = -1;
    return test_support::exit_status_of(raw);
  }

  int wait_for_exit() {
    int raw = 0;
    ::waitpid(pid_, &raw, 0);
    pid_ = -1;
    bool ended = false;
    read_until(
        err_, err_bytes_, ended, [](const std::string&) { return false; }, kPipePatience);
    return test_support::exit_status_of(raw);
  }

 private:
  pid_t pid_ = -1;
  int err_ = -1;
  std::string err_bytes_;
};

// Half a second of a full-scale square wave at 44100 Hz, its last 4000 bytes missing: its
// conversion has two things to say, that the input ends early and that samples clipped.
std::string loud_and_cut_short_wav() {
  std::string square;
  for (int i = 0; i < 44100; ++i) square.push_back(i / 40 % 2 == 0 ? '\xFF' : '\0');
  const std::string wav = wav_file(2, 44100, square);
  return wav.substr(0, wav.size() - 4000);
}

// The inputs of a batch in which one file fails in the middle: the first is the longest, so
// that the files after it are done before it; a second one for the same output is refused.
void write_batch_inputs(const fs::path& dir) {
  write_file(dir / "long.wav", stereo_wav(6));
  write_file(dir / "a.wav", stereo_wav(0.3));
  write_file(dir / "b.wav", wav_file(1, 11025, tone_bytes(3000, 1)));
  write_file(dir / "bad.wav", "RIFF, but no sound in it at all");
  write_file(dir / "c.wav", loud_and_cut_short_wav());
  fs::create_directory(dir / "again");
  write_file(dir / "again/a.wav", stereo_wav(0.2));
}

const std::vector<std::string> kBatch = {"long.wav",    "a.wav", "b.wav", "bad.wav", "c.wav",
                                         "missing.wav", "d.wav", "-d",    ".",       "again/a.wav"};

// The same batch one file at a time and four at once, for the conversion, --copy and --to-wav:
// the same outputs to the byte, the same messages in the same order (a file's own two among
// them), the same status.
TEST(Batch, FilesAtOnceGiveWhatOneAtATimeGives) {
  struct Case {
    std::vector<std::string> options;
    bool snd_inputs;  // --to-wav reads the conversion's outputs
  };
  const std::vector<Case> cases = {
      {{"-q"}, false},
      {{"--copy", "-r", "11000"}, false},  // a RIFF file warns that -r is not used
      {{"--to-wav"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options.front());
    std::map<std::string, RunResult> runs;
    std::map<std::string, std::map<std::string, std::string>> outputs;
    for (const std::string jobs : {"1", "4"}) {
      TempDirectory dir;
      write_batch_inputs(dir.path());
      std::vector<std::string> inputs = kBatch;
      if (c.snd_inputs) {
        const RunResult made =
            run_program(dir.path(), "",
                        {{"-q", "-f", "long.wav", "a.wav", "b.wav", "c.wav", "again/a.wav"}, {}});
        ASSERT_EQ(made.status, 0) << made.err;
        for (std::string& input : inputs) {
          if (input.ends_with(".wav")) input.replace(input.size() - 4, 4, ".snd");
        }
        write_file(dir / "bad.snd", "no header");
        for (const char* name : {"long.wav", "a.wav", "b.wav", "c.wav", "again/a.wav"}) {
          fs::remove(dir / name);
        }
      }
      std::vector<std::string> args = c.options;
      args.insert(args.end(), {"-j", jobs});
      args.insert(args.end(), inputs.begin(), inputs.end());
      runs[jobs] = run_program(dir.path(), "", {args, {}});
      outputs[jobs] = files_in(dir.path());
    }
    EXPECT_EQ(runs["4"].status, 1);
    EXPECT_EQ(runs["4"].status, runs["1"].status);
    EXPECT_EQ(runs["4"].err, runs["1"].err);
    EXPECT_NE(runs["1"].err.find("missing."), std::string::npos) << runs["1"].err;
    EXPECT_NE(runs["1"].err.find("same output as a."), std::string::npos) << runs["1"].err;
    if (c.options.front() == "-q") {
      EXPECT_NE(runs["1"].err.find("c.wav: warning: input ends early: 0.45 s of 0.50 s converted\n"
                                   "sndconv: c.wav: warning: 4,776 samples clipped\n"),
                std::string::npos)
          << runs["1"].err;
    }
    EXPECT_EQ(outputs["4"].size(), outputs["1"].size());
    for (const auto& [name, bytes] : outputs["1"]) {
      EXPECT_TRUE(outputs["4"][name] == bytes) << name << " differs";
    }
  }
}

// The first file held back in a pipe: the files after it are done meanwhile, but neither a
// failure nor a warning among them shows before the first file's own messages.
TEST(Batch, AFilesMessagesWaitForEveryFileBeforeIt) {
  TempDirectory dir;
  write_file(dir / "a.wav", stereo_wav(0.2));
  write_file(dir / "a.snd", "an older output");
  write_file(dir / "c.wav", stereo_wav(0.2));
  // Nothing in the pipe yet: the other files' decoders open all the same.
  HeldInput first(dir / "first.wav", "");
  RunningProgram run(dir.path(), {"-j", "3", "first.wav", "a.wav", "missing.wav", "c.wav"});
  EXPECT_TRUE(eventually([&] { return fs::exists(dir / "c.snd"); }));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(run.err(), "");
  const std::string first_wav = wav_file(1, 22000, std::string(40000, '\x80'));
  first.feed(first_wav.substr(0, 10000));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(run.err(), "");
  first.end();  // before its header's length: a warning for the first file
  EXPECT_EQ(run.wait_for_exit(), 1);
  const std::string err = run.err();
  const std::size_t a_failure = err.find("sndconv: a.snd: File exists (-f replaces it)\n");
  const std::size_t missing = err.find("sndconv: missing.wav: No such file or directory\n");
  EXPECT_EQ(err.find("sndconv: first.wav: warning: input ends early: "), 0U) << err;
  EXPECT_NE(a_failure, std::string::npos) << err;
  EXPECT_LT(a_failure, missing) << err;
  EXPECT_EQ(read_file(dir / "a.snd"), "an older output");
  EXPECT_TRUE(fs::exists(dir / "first.snd"));
}

// A signal while two files are under way and one waits for its turn (after one that is done):
// every job ends, no
// output half-made is left or put in place, the outputs they would have replaced are as they
// were, the waiting file is never begun, and the status is 128 + the signal's number.
TEST(Batch, ASignalEndsEveryJobAndLeavesNoFileBehind) {
  for (const int signal_number : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal_number);
    TempDirectory dir;
    const std::string head = wav_file(1, 22000, std::string(40000, '\x80'));
    write_file(dir / "quick.wav", stereo_wav(0.2));
    write_file(dir / "quick.snd", "old quick");
    write_file(dir / "one.snd", "old one");
    write_file(dir / "two.snd", "old two");
    write_file(dir / "later.wav", stereo_wav(0.2));
    HeldInput one(dir / "one.wav", head.substr(0, 20000));
    HeldInput two(dir / "two.wav", head.substr(0, 20000));
    RunningProgram run(dir.path(),
                       {"-q", "-f", "-j", "2", "quick.wav", "one.wav", "two.wav", "later.wav"});
    EXPECT_TRUE(eventually([&] {
      return unnamed_files_of(run.pid(), dir.path()) == 2 &&
             read_file(dir / "quick.snd") != "old quick";
    }));
    ::kill(run.pid(), signal_number);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    one.end();  // the inputs' ends: the jobs would now finish their files
    two.end();
    EXPECT_EQ(run.wait_for_exit(), 128 + signal_number);
    EXPECT_EQ(run.err(), "");
    EXPECT_EQ(read_file(dir / "one.snd"), "old one");
    EXPECT_EQ(read_file(dir / "two.snd"), "old two");
    EXPECT_EQ(read_file(dir / "quick.snd").size(), 44U + 4400U);
    EXPECT_EQ(names_in(dir.path()),
              (std::vector<std::string>{"later.wav", "one.snd", "one.wav", "quick.snd", "quick.wav",
                                        "two.snd", "two.wav"}));
  }
}

// More jobs than the descriptors allow: fewer are run at once, and no file fails for it.
TEST(Batch, FewerJobsWhenDescriptorsAreShort) {
  TempDirectory dir;
  fs::create_directory(dir / "out");
  std::vector<std::string> args = {"-q", "-j", "100", "-d", "out"};
  add_small_inputs(dir.path(), 200, args);
  const RunResult run = run_program(dir.path(), "", {args, [] {
                                                       const rlimit limit{32, 32};
                                                       ::setrlimit(RLIMIT_NOFILE, &limit);
                                                     }});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(names_in(dir / "out").size(), 200U);
}

// Inputs that are FIFOs, each of whose jobs holds a scratch file besides its input and output:
// as many jobs are run as those descriptors allow, and no file fails for want of one. Each
// input's last samples come only when the test lets its job end (a job given the whole file
// would finish on the header's length alone, and never hold its descriptors beside the
// others').
TEST(Batch, FewerJobsWhenEachHoldsAPipesScratchFile) {
  TempDirectory dir;
  fs::create_directory(dir / "out");
  const std::string wav = wav_file(1, 11025, tone_bytes(2000, 1));
  const std::size_t held_back = 500;
  const std::string head = wav.substr(0, wav.size() - held_back);
  const std::string tail = wav.substr(wav.size() - held_back);
  std::vector<std::unique_ptr<HeldInput>> inputs;
  std::vector<std::string> args = {"-q", "-j", "30", "-d", "out"};
  for (int i = 0; i < 30; ++i) {
    const std::string name = std::to_string(i) + ".wav";
    inputs.push_back(std::make_unique<HeldInput>(dir / name, head));
    args.push_back(name);
  }
  const auto finish = [&](std::size_t i) {
    inputs[i]->feed(tail);
    inputs[i]->end();
  };
  RunningProgram run(dir.path(), args, [] {
    const rlimit limit{64, 64};
    ::setrlimit(RLIMIT_NOFILE, &limit);
  });
  // The inputs the program has open end together once no more are opened, so that every job
  // the program runs at once holds its descriptors at the same time.
  std::vector<bool> ended(inputs.size(), false);
  std::vector<std::size_t> held;
  auto settled = SteadyClock::now();
  EXPECT_TRUE(eventually(
      [&] {
        std::vector<std::size_t> now;
        for (std::size_t i = 0; i < inputs.size(); ++i) {
          if (!ended[i] && holds_open(run.pid(), dir / (std::to_string(i) + ".wav"))) {
            now.push_back(i);
          }
        }
        if (now != held) {
          held = now;
          settled = SteadyClock::now();
        } else if (!held.empty() && SteadyClock::now() - settled > std::chrono::milliseconds(200)) {
          for (const std::size_t i : held) {
            finish(i);
            ended[i] = true;
          }
          held.clear();
        }
        return process_state(run.pid()) == 'Z';
      },
      std::chrono::seconds(30)));
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    if (!ended[i]) finish(i);
  }
  EXPECT_EQ(run.wait_for_exit(), 0);
  EXPECT_EQ(run.err(), "");
  EXPECT_EQ(names_in(dir / "out").size(), 30U);
}

// An output that is a FIFO no one reads: its job waits in the open, and each ending signal
// still ends the run at once with its status, whichever thread the signal reaches, leaving
// nothing but the files that were done.
TEST(Batch, EveryEndingSignalEndsAWaitForAFifosReader) {
  for (const int signal_number : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(signal_number);
    TempDirectory dir;
    write_file(dir / "voice.wav", stereo_wav(0.1));
    write_file(dir / "other.wav", stereo_wav(0.1));
    fs::create_directory(dir / "od");
    ASSERT_EQ(::mkfifo((dir / "od/voice.snd").c_str(), 0600), 0);
    RunningProgram run(dir.path(), {"-q", "-j", "2", "-d", "od", "voice.wav", "other.wav"});
    EXPECT_TRUE(eventually([&] { return fs::exists(dir / "od/other.snd"); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const auto signalled = SteadyClock::now();
    ::kill(run.pid(), signal_number);
    EXPECT_EQ(run.exit_within(std::chrono::seconds(5)), 128 + signal_number);
    EXPECT_LT(SteadyClock::now() - signalled, std::chrono::milliseconds(500));
    EXPECT_EQ(names_in(dir / "od"), (std::vector<std::string>{"other.snd", "voice.snd"}));
    EXPECT_TRUE(fs::is_fifo(dir / "od/voice.snd"));
  }
}

// Standard input's output is standard output, whose reader has gone: that stop (not a
// signal) ends the whole batch with SIGPIPE's status, whether the next file would begin after
// it (-j 1) or is under way beside it (-j 2, its input held back): no other output appears.
TEST(Batch, StandardOutputsReaderGoneEndsTheBatch) {
  for (const char* jobs : {"1", "2"}) {
    SCOPED_TRACE(jobs);
    TempDirectory dir;
    write_file(dir / "long.wav", stereo_wav(2));
    const std::string other = wav_file(1, 11025, tone_bytes(3000, 1));
    HeldInput held(dir / "b.wav", other.substr(0, 1000));
    RunningProgram run(dir.path(), {"-q", "-j", jobs, "-", "b.wav"}, [] {
      int ends[2];
      const int input = ::open("long.wav", O_RDONLY);
      if (input < 0 || ::pipe(ends) != 0) ::_exit(122);
      ::dup2(input, 0);
      ::dup2(ends[1], 1);
      ::close(ends[0]);  // no reader
    });
    // Ended on its own, or else given the rest of b.wav, whose output must still not appear.
    const bool ended = eventually([&] { return process_state(run.pid()) == 'Z'; });
    held.feed(other.substr(1000));
    held.end();
    EXPECT_EQ(run.wait_for_exit(), 128 + SIGPIPE);
    EXPECT_TRUE(ended);
    EXPECT_FALSE(fs::exists(dir / "b.snd"));
  }
}

// Without -j the files go at once, as many as there are processors; -j 1 is one after the
// other: the second file is not begun while the first waits for its input.
TEST(Batch, DefaultIsOneJobPerProcessorAndOneIsOneAtATime) {
  cpu_set_t processors;
  CPU_ZERO(&processors);
  ASSERT_EQ(sched_getaffinity(0, sizeof processors, &processors), 0);
  for (const bool one_at_a_time : {true, false}) {
    SCOPED_TRACE(one_at_a_time ? "-j 1" : "default");
    if (!one_at_a_time && CPU_COUNT(&processors) < 2) GTEST_SKIP() << "a single processor";
    TempDirectory dir;
    const std::string head = wav_file(1, 22000, std::string(40000, '\x80')).substr(0, 10000);
    HeldInput one(dir / "one.wav", head);
    HeldInput two(dir / "two.wav", head);
    std::vector<std::string> args = {"-q", "one.wav", "two.wav"};
    if (one_at_a_time) args.insert(args.begin(), {"-j", "1"});
    RunningProgram run(dir.path(), args);
    EXPECT_TRUE(eventually([&] { return unnamed_files_of(run.pid(), dir.path()) >= 1; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(unnamed_files_of(run.pid(), dir.path()), one_at_a_time ? 1 : 2);
    one.end();
    // A named pipe's open waits for a writer: the second is ended only once it is open.
    EXPECT_TRUE(eventually([&] { return holds_open(run.pid(), dir / "two.wav"); }));
    two.end();
    EXPECT_EQ(run.wait_for_exit(), 0);
  }
}

// A file long enough to be cut into segments, done by one thread or many (then each segment
// reads its own part of the file), from a file or from standard input (read in order), at its
// own level or normalised: the same bytes each way; and a signal while
// its segments are worked on ends the run with no output.
TEST(Batch, ALongFilesSegmentsGiveTheSameBytesOnAnyNumberOfThreads) {
  TempDirectory dir;
  write_file(dir / "long.wav", stereo_wav(30));
  for (const std::vector<std::string>& level :
       {std::vector<std::string>{}, std::vector<std::string>{"--norm"}}) {
    std::map<std::string, std::string> made;
    for (const std::string jobs : {"1", "2", "8", "15", "16", "stdin"}) {
      std::vector<std::string> args = {"-q", "-f", "-o", "out.snd"};
      args.insert(args.end(), level.begin(), level.end());
      if (jobs == "stdin") {
        args.push_back("-");
      } else {
        args.insert(args.end(), {"-j", jobs, "long.wav"});
      }
      const RunResult run =
          run_program(dir.path(), jobs == "stdin" ? read_file(dir / "long.wav") : "", {args, {}});
      ASSERT_EQ(run.status, 0) << run.err;
      made[jobs] = read_file(dir / "out.snd");
    }
    EXPECT_EQ(made["1"].size(), 44U + 660000U);
    // Standard input's header takes its name from the output's: the samples are compared.
    for (const char* jobs : {"2", "8", "15", "16", "stdin"}) {
      EXPECT_TRUE(made[jobs].substr(44) == made["1"].substr(44)) << jobs;
    }
  }
  // A signal while its segments are worked on, the rest of the input held back in a pipe:
  // the run ends with the signal's status and no output.
  const std::string whole = stereo_wav(30);
  HeldInput held(dir / "held.wav", whole.substr(0, 40000));
  RunningProgram run(dir.path(), {"-q", "-j", "4", "held.wav"});
  held.feed(whole.substr(40000, 1600000));  // past the first segment's input, about 1 MB
  EXPECT_TRUE(eventually([&] { return unnamed_files_of(run.pid(), dir.path()) == 1; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ::kill(run.pid(), SIGTERM);
  EXPECT_EQ(run.wait_for_exit(), 128 + SIGTERM);
  EXPECT_FALSE(fs::exists(dir / "held.snd"));
}

// Threads start as the work needs them and never outnumber the processors: none for a short
// file, which its own thread does; a long one's helpers and a batch's files at most one each
// processor, whatever -j asks (the files beyond them wait their turn).
TEST(Batch, ThreadsStartByNeedAndNeverOutnumberTheProcessors) {
  if (std::system("strace -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "no strace";
  cpu_set_t processors;
  CPU_ZERO(&processors);
  ASSERT_EQ(sched_getaffinity(0, sizeof processors, &processors), 0);
  const auto most = static_cast<std::size_t>(CPU_COUNT(&processors));
  TempDirectory dir;
  write_file(dir / "long.wav", stereo_wav(30));
  write_file(dir / "short.wav", stereo_wav(0.5));
  fs::create_directory(dir / "out");
  // The threads a run started, as the host saw them made, beyond those of a run that does no
  // work (a sanitizer's own). A sanitizer's leak check cannot run under a tracer.
  const auto made_by = [&](const std::string& arguments) {
    const std::string command = "cd '" + dir.path().string() +
                                "' && ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 "
                                "strace -f -qq -e trace=clone,clone3 -o trace '" +
                                SNDCONV_BINARY + "' " + arguments + " 2>err </dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0) << arguments << ": " << read_file(dir / "err");
    std::size_t count = 0;
    std::istringstream lines(read_file(dir / "trace"));
    for (std::string line; std::getline(lines, line);) count += line.find("clone") != std::string::npos;
    return count;
  };
  const std::size_t own = made_by("--version");
  // ThreadSanitizer starts a thread of its own with the program's first.
#if defined(__SANITIZE_THREAD__)
  constexpr std::size_t kSanitizers = 1;
#else
  constexpr std::size_t kSanitizers = 0;
#endif
  const auto threads_of = [&](const std::string& arguments) {
    const std::size_t made = made_by("-q -f " + arguments) - own;
    return made > kSanitizers ? made - kSanitizers : 0;
  };
  EXPECT_EQ(threads_of("-o out.snd short.wav"), 0U);
  EXPECT_EQ(threads_of("-j 100000 -o out.snd short.wav"), 0U);
  // The converting thread is the program's own; beside it, at most the other processors.
  EXPECT_LE(threads_of("-j 100000 -o out.snd long.wav"), most - 1);
  std::string batch = "-j 100000 -d out long.wav";
  for (int i = 0; i < 20; ++i) {
    fs::copy_file(dir / "short.wav", dir / ("s" + std::to_string(i) + ".wav"));
    batch += " s" + std::to_string(i) + ".wav";
  }
  // Each file's thread, and the helpers the processors left over may add.
  EXPECT_LE(threads_of(batch), most);
}

// Every output of a batch done at once gets the mode the user's umask gives, however the jobs
// interleave: nothing of the process is changed while they run.
TEST(Batch, EveryOutputHasTheUmasksMode) {
  TempDirectory dir;
  std::vector<std::string> args = {"-q", "-j", "8", "-d", "out"};
  add_small_inputs(dir.path(), 300, args);
  for (const auto& [mask, mode] : {std::pair{077, 0600}, std::pair{027, 0640}}) {
    SCOPED_TRACE(mask);
    fs::remove_all(dir / "out");
    fs::create_directory(dir / "out");
    const RunResult run = run_program(dir.path(), "", {args, [mask] { ::umask(mask); }});
    ASSERT_EQ(run.status, 0) << run.err;
    int files = 0;
    for (const auto& entry : fs::directory_iterator(dir / "out")) {
      ++files;
      EXPECT_EQ(entry.status().permissions(), fs::perms(mode)) << entry.path();
    }
    EXPECT_EQ(files, 300);
  }
}

class BatchTerminal : public TerminalTest {};

// On a terminal: the files' lines in the files' order, and under them the batch's line while
// it runs, gone at the end.
TEST_F(BatchTerminal, LinesInOrderUnderThemTheBatchsLine) {
  TempDirectory dir;
  const std::string slow = wav_file(1, 22000, std::string(44000, '\x80'));
  write_file(dir / "quick.wav", wav_file(1, 11025, tone_bytes(11025, 1)));
  HeldInput one(dir / "one.wav", slow.substr(0, 2200));
  HeldInput two(dir / "two.wav", slow.substr(0, 2200));
  TmuxSession session(program() + " -j 2 one.wav quick.wav two.wav", {60, 10, dir.path()});
  // Both pipes fed over about two seconds.
  for (std::size_t at = 2200; at < slow.size(); at += 2200) {
    one.feed(slow.substr(at, 2200));
    two.feed(slow.substr(at, 2200));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (at == 2200 * 10) {
      EXPECT_TRUE(session.wait_for_text("1/3 files, ")) << session.rows()[0];
      // quick.wav is done, but its line waits for one.wav's.
      for (const std::string& row : session.rows()) {
        EXPECT_EQ(row.find("quick.wav"), std::string::npos) << row;
      }
    }
  }
  one.end();
  two.end();
  ASSERT_EQ(session.wait_for_exit(), 0);
  const std::vector<std::string> rows = session.rows();
  EXPECT_EQ(rows[0], "one.wav -> one.snd: 22000 Hz, 2.00 s, 44,000 bytes");
  EXPECT_EQ(rows[1], "quick.wav -> quick.snd: 11000 Hz, 1.00 s, 11,000 bytes");
  EXPECT_EQ(rows[2], "two.wav -> two.snd: 22000 Hz, 2.00 s, 44,000 bytes");
  EXPECT_EQ(rows[3], "");
}

// The batch's share is of all its files: two done and two not begun are half of it.
TEST_F(BatchTerminal, TheBatchsShareIsOfEveryFile) {
  TempDirectory dir;
  write_file(dir / "a.wav", wav_file(1, 11025, tone_bytes(11025, 1)));
  write_file(dir / "b.wav", wav_file(1, 11025, tone_bytes(11025, 1)));
  HeldInput one(dir / "one.wav", "");
  HeldInput two(dir / "two.wav", "");
  TmuxSession session(program() + " -j 4 a.wav b.wav one.wav two.wav", {60, 10, dir.path()});
  EXPECT_TRUE(session.wait_for_text("2/4 files, 50%")) << session.rows()[2];
  const std::string quick = wav_file(1, 11025, tone_bytes(100, 1));
  one.feed(quick);
  two.feed(quick);
  one.end();
  two.end();
  ASSERT_EQ(session.wait_for_exit(), 0);
}

}  // namespace
}  // namespace sndconv::e2e
