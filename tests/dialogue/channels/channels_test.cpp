/*
 * Runs FileChannels against real files, pipes, terminals and devices, and compares both the bytes
 * left on the host and the failure number of each refused step. Names are relative, because each
 * test works inside a fresh temporary directory. Bytes go through a channel's buffer, so the
 * checks are placed before and after a flush, a length query or a close to show when they reach
 * the file. Tests that change process limits or the user do so in a child process, whose return
 * value carries the failure code back while the parent inspects the files.
 */
#include "dialogue/channels/channels.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "dialogue/channels/built_in_devices.h"
#include "dialogue/channels/file_test_helpers.h"
#include "dialogue/device_failure/device_failure.h"
#include "support/child_process.h"
#include "support/temp_directory.h"
#include "support/whole_file.h"

namespace sndconv {
namespace {

namespace fs = std::filesystem;
using test_support::all_byte_values;
using test_support::failure_code;
using test_support::read_file;
using test_support::run_in_child;
using test_support::TempDirectory;
using test_support::User;
using test_support::WorkingDirectory;
using test_support::write_file;

// GoogleTest builds a new fixture for each test, so no open channel or file carries over from one
// test to the next.
class Channels : public ::testing::Test {
 protected:
  // Declared before the channels so that it is destroyed after them: a channel still open at the
  // end of a test is closed while its directory exists.
  TempDirectory dir_{WorkingDirectory::Inside};
  FileChannels channels_;
};

// The three ways the program opens a file, by the name of the step.
struct OpenStep {
  // Used only in trace messages, to tell which of the steps failed inside a loop.
  const char* name;
  // A pointer to a member function, so one loop can run the same name through each way of opening
  // and expect the same code.
  void (FileChannels::*open)(std::string_view);
};
// After success check_readable leaves nothing open, open_input fills kInputChannel and
// create_output fills kOutputChannel.
constexpr OpenStep kOpenSteps[] = {
    {"check_readable", &FileChannels::check_readable},
    {"open_input", &FileChannels::open_input},
    {"create_output", &FileChannels::create_output},
};

// The total is 4 + 4 * 256 = 1028 bytes, which is two pieces of 512 and a rest of 4 that only the
// close writes. A lost or translated byte at a piece boundary would show in the comparison.
TEST_F(Channels, WritesEveryByteUnchanged) {
  // The length is given because the text holds zero bytes; without it the string would end after
  // 0x1A.
  const std::string lead_in("\x1A\x00\x01\x00", 4);
  std::string samples;
  for (int i = 0; i < 4; ++i) samples += all_byte_values();  // 0x1A and 0x0D inside, no line end
  channels_.create_output("out.snd");
  channels_.write_bytes(kOutputChannel, lead_in);
  channels_.write_bytes(kOutputChannel, samples);
  channels_.close_channel(kOutputChannel);
  EXPECT_FALSE(channels_.is_open(kOutputChannel));
  EXPECT_EQ(read_file("out.snd"), lead_in + samples);
}

TEST_F(Channels, OutputIsCutAtTheFirstFlushAndWrittenInPiecesOf512) {
  write_file("out.snd", std::string(5000, 'o'));
  channels_.create_output("out.snd");
  // Opening alone must not destroy the old content; the cut waits for the first bytes that really
  // go out.
  EXPECT_EQ(fs::file_size("out.snd"), 5000u) << "cut at open time";
  // Of these 600 bytes the first 512 fill a piece and are written, which also cuts off the old
  // tail. The other 88 stay in the buffer until the close.
  channels_.write_bytes(kOutputChannel, std::string(600, 'n'));
  EXPECT_EQ(read_file("out.snd"), std::string(512, 'n'));
  channels_.close_channel(kOutputChannel);
  EXPECT_EQ(read_file("out.snd"), std::string(600, 'n'));
}

TEST_F(Channels, ClosingAnOutputLeavesOnlyWhatWasWritten) {
  // Both counts stay below 512, so nothing is written before the close. With 0 there is not even a
  // buffer to flush, yet the close must still cut the 5000 old bytes away.
  for (const std::size_t written : {std::size_t{44}, std::size_t{0}}) {
    SCOPED_TRACE(written);
    write_file("out.snd", std::string(5000, 'o'));
    channels_.create_output("out.snd");
    channels_.write_bytes(kOutputChannel, std::string(written, 'h'));
    channels_.close_channel(kOutputChannel);
    EXPECT_EQ(read_file("out.snd"), std::string(written, 'h'));
  }
}

TEST_F(Channels, LengthOfAnOutputWritesItsBufferFirst) {
  write_file("out.snd", std::string(5000, 'o'));
  channels_.create_output("out.snd");
  channels_.write_bytes(kOutputChannel, "0123456789");
  // The ten bytes are still in the buffer here, so a length taken from the file alone would be
  // wrong. The query flushes them first, and the next line sees them on disk.
  EXPECT_EQ(channels_.file_length(kOutputChannel), 10);
  EXPECT_EQ(read_file("out.snd"), "0123456789");
  // These must land after the first ten bytes, so the length query has to leave the write position
  // at the end.
  channels_.write_bytes(kOutputChannel, "ab");
  channels_.close_all();
  EXPECT_EQ(read_file("out.snd"), "0123456789ab");
}

TEST_F(Channels, ReadsStopAtTheEndWithoutFailing) {
  write_file("ten.raw", "0123456789");
  write_file("empty.raw", "");
  channels_.open_input("ten.raw");
  EXPECT_EQ(channels_.read_bytes(kInputChannel, 0), "");
  // Asking for 52 bytes where 10 remain gives a short result, and the next read gives an empty
  // one. Callers find the end of the file by the size of the result, not by a failure.
  EXPECT_EQ(channels_.read_bytes(kInputChannel, 52), "0123456789");
  EXPECT_EQ(channels_.read_bytes(kInputChannel, 52), "");
  channels_.close_channel(kInputChannel);
  channels_.open_input("empty.raw");
  EXPECT_EQ(channels_.read_bytes(kInputChannel, 52), "");
  EXPECT_EQ(channels_.file_length(kInputChannel), 0);
}

TEST_F(Channels, LengthBetweenReadsKeepsThePosition) {
  write_file("in.raw", "abcdefghij");
  channels_.open_input("in.raw");
  EXPECT_EQ(channels_.read_bytes(kInputChannel, 3), "abc");
  // Finding the length must not disturb reading: the position is 3 before and after, so the next
  // read begins at "d".
  EXPECT_EQ(channels_.file_length(kInputChannel), 10);
  EXPECT_EQ(channels_.read_bytes(kInputChannel, 3), "def");
  // 32767 is the largest count accepted; 32768 raises 5 in ChannelRules. Only four bytes are left,
  // so four come back.
  EXPECT_EQ(channels_.read_bytes(kInputChannel, 32767), "ghij");
}

TEST_F(Channels, CheckReadableOpensAndClosesAgain) {
  write_file("in.raw", "abc");
  // The check uses the input channel only for a moment. If it stayed open, a following open_input
  // would fail with 55.
  channels_.check_readable("in.raw");
  EXPECT_FALSE(channels_.is_open(kInputChannel));
  EXPECT_EQ(read_file("in.raw"), "abc");
}

TEST_F(Channels, MissingInputFailsTheCheckAndIsCreatedByOpenInput) {
  // The check must come before open_input, since it is the step that notices a missing file. It
  // must not create one itself, or the next check would pass.
  EXPECT_EQ(failure_code([&] { channels_.check_readable("new.raw"); }), 53);
  EXPECT_FALSE(channels_.is_open(kInputChannel));
  EXPECT_FALSE(fs::exists("new.raw"));
  // Opening for binary input makes a missing file, empty and ready to read, instead of raising 53.
  channels_.open_input("new.raw");
  ASSERT_TRUE(fs::exists("new.raw"));
  EXPECT_EQ(fs::file_size("new.raw"), 0u);
  EXPECT_EQ(channels_.read_bytes(kInputChannel, 10), "");
}

TEST_F(Channels, SameFileIsNotOpenedForWritingTwice) {
  write_file("a.wav", "keep me");
  fs::create_directory("sub");
  fs::create_symlink("a.wav", "link.wav");
  fs::create_hard_link("a.wav", "hard.wav");
  // Stays open through the whole loop; it is what makes each of the following attempts to write a
  // conflict.
  channels_.open_input("a.wav");
  // The first four fold to one canonical name and can be caught by comparing text. The symbolic
  // and hard links have names of their own, so they are caught only by asking the host whether two
  // names lead to the same file.
  const std::string names[] = {
      // The same canonical name; A.WAV is another file on this host, but not for this test.
      "A.WAV", "a.wav", "./a.wav", "sub\\..\\a.wav",
      // The same host file by other names.
      (dir_.path() / "a.wav").string(), "link.wav", "hard.wav",
  };
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    EXPECT_EQ(failure_code([&] { channels_.create_output(name); }), 55);
    EXPECT_FALSE(channels_.is_open(kOutputChannel));
    // The refusal has to come before anything is cut or written, otherwise the input would already
    // be lost when 55 is raised.
    EXPECT_EQ(read_file("a.wav"), "keep me");
  }
  // A refused name must not leave an empty file behind on a host that tells letter case apart.
  EXPECT_FALSE(fs::exists("A.WAV"));
  // A read may share the file; only writing is refused.
  channels_.open("a.wav", 3, OpenMode::Binary);
  EXPECT_EQ(channels_.read_bytes(3, 4), "keep");
}

// Were names cut to eight letters and three, "longfilenam" would become "longfile.nam" and be
// refused as the open input. Taken whole, the two can be open at once.
TEST_F(Channels, LongNamesThatDifferInAPointAreTwoFiles) {
  write_file("longfile.nam", "keep me");
  channels_.open_input("longfile.nam");
  channels_.create_output("longfilenam");
  channels_.write_bytes(kOutputChannel, "new");
  channels_.close_all();
  EXPECT_EQ(read_file("longfile.nam"), "keep me");
  EXPECT_EQ(read_file("longfilenam"), "new");
}

TEST_F(Channels, MissingDirectoryInEveryMode) {
  write_file("file.txt", "x");
  for (const OpenStep& step : kOpenSteps) {
    // The last name uses an ordinary file in the place of a directory; that counts as a missing
    // directory as well, not as a missing file.
    for (const char* name : {"nodir\\a.wav", "nodir/a.wav", "file.txt\\a.wav"}) {
      SCOPED_TRACE(std::string(step.name) + " " + name);
      // The inner parentheses are required, since a call binds more tightly than the member
      // pointer operator.
      EXPECT_EQ(failure_code([&] { (channels_.*step.open)(name); }), 76);
    }
  }
  EXPECT_FALSE(fs::exists("nodir"));
  // A failed open must give its channel back, or the next step in the loop would raise 55 instead
  // of 76.
  EXPECT_FALSE(channels_.is_open(kInputChannel) || channels_.is_open(kOutputChannel));
}

TEST_F(Channels, DirectoryIsNoFile) {
  fs::create_directory("sub");
  for (const OpenStep& step : kOpenSteps) {
    // A plain name, one with a closing separator and the working directory itself take different
    // ways through name resolution but must end in the same code.
    for (const char* name : {"sub", "sub\\", "."}) {
      SCOPED_TRACE(std::string(step.name) + " " + name);
      EXPECT_EQ(failure_code([&] { (channels_.*step.open)(name); }), 75);
    }
  }
  EXPECT_TRUE(fs::is_directory("sub"));
}

TEST_F(Channels, NamesTheHostCannotFollow) {
  // The link points to itself, so the host gives up following it. That is reported as a bad name,
  // 64, not as a missing file.
  fs::create_symlink("loop.wav", "loop.wav");
  for (const OpenStep& step : kOpenSteps) {
    SCOPED_TRACE(step.name);
    EXPECT_EQ(failure_code([&] { (channels_.*step.open)("loop.wav"); }), 64);
  }
}

TEST_F(Channels, ChannelRules) {
  write_file("in.raw", "abc");
  struct Case {
    const char* what;
    std::function<void()> step;
    int code;
  };
  // Some cases fix the order of the checks. "a<b" on channel 0 gives 64, so the name is judged
  // before the number; a count of 32768 on a closed channel gives 52, so the channel is judged
  // before the count. Closing a closed channel is no failure, which lets cleanup code close
  // without asking first.
  const Case before_open[] = {
      {"empty name", [&] { channels_.check_readable(""); }, 52},
      {"bad name before bad number", [&] { channels_.open("a<b", 0, OpenMode::Binary); }, 64},
      {"channel 0", [&] { channels_.open("in.raw", 0, OpenMode::Binary); }, 52},
      {"channel 256", [&] { channels_.open("in.raw", 256, OpenMode::Binary); }, 52},
      {"read a closed channel", [&] { channels_.read_bytes(kInputChannel, 1); }, 52},
      {"write a closed channel", [&] { channels_.write_bytes(kOutputChannel, "x"); }, 52},
      {"length of a closed channel", [&] { channels_.file_length(7); }, 52},
      {"read channel 0", [&] { channels_.read_bytes(0, 1); }, 52},
      {"closed before a bad count", [&] { channels_.read_bytes(kInputChannel, 32768); }, 52},
      {"close a closed channel", [&] { channels_.close_channel(9); }, 0},
  };
  for (const Case& c : before_open) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(failure_code(c.step), c.code);
  }

  channels_.open_input("in.raw");
  channels_.create_output("out.snd");
  // Opens the file a second time, for reading only, which is allowed beside the binary input. It
  // gives the next table a channel whose mode forbids writing.
  channels_.open("in.raw", 3, OpenMode::SequentialRead);
  // The mode is checked before the amount: writing nothing still fails on a read channel, and a
  // count of -1 on the output gives 62, not 5. A binary channel lets an empty write pass and
  // refuses a real one with 54.
  const Case when_open[] = {
      {"open an open channel", [&] { channels_.open_input("other.raw"); }, 55},
      {"write a read channel", [&] { channels_.write_bytes(3, "x"); }, 54},
      {"write nothing to a read channel", [&] { channels_.write_bytes(3, ""); }, 54},
      {"write to binary", [&] { channels_.write_bytes(kInputChannel, "x"); }, 54},
      {"write nothing to binary", [&] { channels_.write_bytes(kInputChannel, ""); }, 0},
      {"read the output", [&] { channels_.read_bytes(kOutputChannel, 1); }, 62},
      {"read too much", [&] { channels_.read_bytes(kInputChannel, 32768); }, 5},
      {"written before a bad count", [&] { channels_.read_bytes(kOutputChannel, -1); }, 62},
  };
  for (const Case& c : when_open) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(failure_code(c.step), c.code);
  }
  // The occupied channel is noticed before the host is asked to open the name; otherwise this
  // missing input would have been created.
  EXPECT_FALSE(fs::exists("other.raw"));
  EXPECT_EQ(channels_.read_bytes(kInputChannel, 3), "abc") << "a failed write leaves it open";
}

TEST_F(Channels, PositionsTheHostCannotMove) {
  // No process holds the other end of the pipe, so the open must not wait for a writer, or the
  // test would hang. A pipe has no position, and both reading and measuring raise 63.
  ASSERT_EQ(mkfifo("pipe.raw", 0600), 0);
  channels_.open_input("pipe.raw");
  EXPECT_EQ(failure_code([&] { channels_.read_bytes(kInputChannel, 4); }), 63);
  EXPECT_EQ(failure_code([&] { channels_.file_length(kInputChannel); }), 63);
  channels_.close_channel(kInputChannel);

  // A length of 2^31 does not fit; the file is sparse, so it costs no room.
  write_file("huge.raw", "");
  // 2^31 is 2147483648, one more than the greatest signed 32-bit number.
  fs::resize_file("huge.raw", std::uintmax_t{1} << 31);
  channels_.open_input("huge.raw");
  EXPECT_EQ(failure_code([&] { channels_.file_length(kInputChannel); }), 63);
  // The failed length query leaves the channel open and still at position 0; the unwritten part of
  // a sparse file reads as zero bytes.
  EXPECT_EQ(channels_.read_bytes(kInputChannel, 4), std::string(4, '\0'));
}

class RecordingScreen : public ScreenDevice {
 public:
  // Appends, so the text shows the joined output of several writes and a byte sent twice would be
  // seen.
  void write(std::string_view bytes) override { written += bytes; }
  std::string written;
};

TEST_F(Channels, DeviceWords) {
  // Must be declared before the channels, which are given its address and write to it later; this
  // order also destroys it after them.
  RecordingScreen console;
  FileChannels channels(&console);
  struct Case {
    const char* what;
    std::function<void()> step;
    int code;
  };
  // Two kinds of refusal are kept apart: 54 is a known device opened in a mode it does not
  // support, 68 a device that is not available. A word that is no device at all, such as LPT4:,
  // falls through to the name rules and gives 64.
  const Case cases[] = {
      {"keyboard passes the check", [&] { channels.check_readable("KYBD:"); }, 0},
      {"keyboard in binary", [&] { channels.open_input("kybd:"); }, 54},
      {"keyboard for writing", [&] { channels.create_output("KYBD:"); }, 54},
      {"pipe", [&] { channels.check_readable("PIPE:"); }, 68},
      {"pipe for writing", [&] { channels.create_output("pipe:x"); }, 68},
      {"screen for reading", [&] { channels.check_readable("SCRN:"); }, 54},
      {"console in binary", [&] { channels.open_input("CONS:"); }, 54},
      {"serial line in binary", [&] { channels.open_input("COM1:9600,N,8,1"); }, 54},
      {"printer for reading", [&] { channels.check_readable("LPT1:"); }, 54},
      {"printer with settings", [&] { channels.create_output("LPT2:XYZ"); }, 64},
      {"no such printer word", [&] { channels.create_output("LPT4:"); }, 64},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(failure_code(c.step), c.code);
    // Holds after the passing case too, because checking the keyboard leaves no channel open.
    EXPECT_FALSE(channels.is_open(kInputChannel) || channels.is_open(kOutputChannel));
  }

  // The screen shows every byte, each write at once.
  channels.create_output("scrn:");
  channels.write_bytes(kOutputChannel, std::string("ab\x1A\r\n", 5));
  EXPECT_EQ(console.written, std::string("ab\x1A\r\n", 5));
  // Five bytes have gone out, yet the length is 1: for a device written in sequence it is a fixed
  // answer, not a count.
  EXPECT_EQ(channels.file_length(kOutputChannel), 1);
  channels.close_all();

  // Built without a screen, so the console word is understood but there is nothing to send the
  // bytes to.
  FileChannels without_screen;
  EXPECT_EQ(failure_code([&] { without_screen.create_output("CONS:"); }), 68);
}

// A printer takes nothing after its colon but BIN, in any letter case, blanks around it allowed.
TEST(BuiltInDevices, PrinterTextIsEmptyOrBin) {
  struct Case {
    std::string text;
    int code;
  };
  const Case cases[] = {
      {"", 0},     {"BIN", 0},   {"bin", 0},    {"BiN", 0},  {"  BIN ", 0}, {"   ", 0},
      {"BINX", 64}, {"BI", 64},  {"B IN", 64},  {"XYZ", 64}, {"BIN,x", 64},
  };
  // Calls the device check directly, so the rule for the text is tested without a channel and
  // without a printer on the host.
  for (const DeviceCode printer : {DeviceCode::Lpt1, DeviceCode::Lpt2, DeviceCode::Lpt3}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.text);
      EXPECT_EQ(failure_code([&] {
                  check_device_open(printer, c.text, OpenMode::SequentialWrite);
                }),
                c.code);
    }
  }
  // Through a channel the name LPT1:BIN reaches the host's printer: opened where there is
  // one, 68 where there is none, 24 where it cannot be used; never refused as a name.
  FileChannels channels;
  const int code = failure_code([&] { channels.create_output("LPT1:BIN"); });
  EXPECT_TRUE(code == 0 || code == 68 || code == 24) << code;
  channels.close_all();
}

// Reads what a pseudo-terminal's slave side sent, until `count` bytes or a quiet second.
std::string read_master(int master, std::size_t count) {
  std::string got;
  pollfd waiting{master, POLLIN, 0};
  // One read may bring only part of the bytes, so the loop collects until there are enough. poll
  // returns 0 after 1000 ms of silence, which ends the loop and leaves a short result for the
  // caller's comparison to report.
  while (got.size() < count && poll(&waiting, 1, 1000) == 1) {
    char buffer[512];
    const ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) break;
    // Keeps the whole read even where it passes the count, so that surplus bytes make the
    // comparison fail instead of being hidden.
    got.append(buffer, static_cast<std::size_t>(n));
  }
  return got;
}

TEST_F(Channels, CharacterDeviceGetsEveryByteButEndOfFile) {
  // The test holds the master side and the channel opens the slave side by name. O_NOCTTY keeps
  // the terminal from becoming the controlling terminal of the test process; the grant and unlock
  // calls must precede the opening of the slave.
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  // Copied at once, because ptsname returns a pointer to storage that a later call may overwrite.
  const std::string slave = ptsname(master);

  std::string expected = all_byte_values();
  // In this string each byte's index equals its value, so erasing one character at 0x1A removes
  // just the end-of-file character and leaves 255 bytes.
  expected.erase(0x1A, 1);
  channels_.create_output(slave);
  termios settings{};
  // The master side reports the settings shared by the pair. Raw mode matters for the comparison
  // below: a terminal's usual output processing would turn a line feed into two bytes.
  ASSERT_EQ(tcgetattr(master, &settings), 0);
  EXPECT_EQ(settings.c_lflag & ICANON, 0u) << "the terminal is in raw mode while open";
  channels_.write_bytes(kOutputChannel, all_byte_values());
  EXPECT_EQ(read_master(master, expected.size()), expected) << "every write reaches it at once";
  EXPECT_EQ(channels_.file_length(kOutputChannel), 1);
  channels_.close_all();
  ASSERT_EQ(tcgetattr(master, &settings), 0);
  EXPECT_NE(settings.c_lflag & ICANON, 0u) << "its settings come back at close";
  close(master);

  // As root, a null device of the test's own: a faulty build never replaces the system's.
  std::string null = "/dev/null";
  if (geteuid() == 0) {
    null = "null";
    ASSERT_EQ(mknod(null.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
  }
  channels_.create_output(null);
  channels_.write_bytes(kOutputChannel, all_byte_values());
  EXPECT_EQ(channels_.file_length(kOutputChannel), 1);
  channels_.close_all();

  // In binary mode a device's length is how far it has been read.
  channels_.open_input("/dev/zero");
  // Nothing has been read yet, so the answer is 0. After reads of 10 and 5 bytes it is 15, unlike
  // the constant 1 of a device opened for output.
  EXPECT_EQ(channels_.file_length(kInputChannel), 0);
  EXPECT_EQ(channels_.read_bytes(kInputChannel, 10), std::string(10, '\0'));
  EXPECT_EQ(channels_.read_bytes(kInputChannel, 5), std::string(5, '\0'));
  EXPECT_EQ(channels_.file_length(kInputChannel), 15);
}

// Limits the size of the files this process writes; a write past it stores what fits.
void limit_file_size(rlim_t bytes) {
  // The default action of this signal ends the process. Ignored, it lets the write return an error
  // that the channel can turn into a failure code.
  signal(SIGXFSZ, SIG_IGN);
  // Lowers the hard limit too, which an ordinary process cannot raise again, so this belongs in a
  // child process.
  const rlimit limit{bytes, bytes};
  setrlimit(RLIMIT_FSIZE, &limit);
}

TEST(ChannelFaults, FullMediumKeepsTheBytesItTook) {
  std::string data;
  for (int i = 0; i < 8; ++i) data += all_byte_values();  // 2048 bytes
  // 1024 is the end of the second piece of 512, so the third fails as a whole. 1300 lies 276 bytes
  // into the third piece, so the host takes part of it and refuses the rest.
  for (const rlim_t limit : {rlim_t{1024}, rlim_t{1300}}) {
    SCOPED_TRACE(limit);
    TempDirectory dir(WorkingDirectory::Inside);
    const int result = run_in_child([&] {
      limit_file_size(limit);
      FileChannels channels;
      channels.create_output("out.snd");
      const int code = failure_code([&] { channels.write_bytes(kOutputChannel, data); });
      // A write that fails for lack of room must also close its channel. The value 100 reports
      // that it stayed open, which cannot be mistaken for the expected 61.
      return channels.is_open(kOutputChannel) ? 100 : code;
    });
    EXPECT_EQ(result, 61);
    EXPECT_EQ(read_file("out.snd"), data.substr(0, limit));
  }
}

TEST(ChannelFaults, CloseAllClosesEveryChannelBeforeItFails) {
  TempDirectory dir(WorkingDirectory::Inside);
  write_file("in.raw", "abc");
  const int result = run_in_child([&] {
    limit_file_size(100);
    FileChannels channels;
    channels.open_input("in.raw");
    channels.create_output("a.snd");
    channels.open("b.snd", 3, OpenMode::SequentialWrite);
    // 200 bytes fit in the buffer of 512, so neither write meets the limit of 100. Both failures
    // arise only inside close_all, which must go on to the other channel after the first one.
    channels.write_bytes(kOutputChannel, std::string(200, 'a'));
    channels.write_bytes(3, std::string(200, 'b'));
    const int code = failure_code([&] { channels.close_all(); });
    for (const int channel : {kInputChannel, kOutputChannel, 3}) {
      // Tells in the result which channel was left open: 103, for example, stands for channel 3.
      if (channels.is_open(channel)) return 100 + channel;
    }
    return code;
  });
  EXPECT_EQ(result, 61);
  EXPECT_EQ(read_file("a.snd"), std::string(100, 'a'));
  EXPECT_EQ(read_file("b.snd"), std::string(100, 'b'));
}

TEST(ChannelFaults, NoFreeHandle) {
  TempDirectory dir(WorkingDirectory::Inside);
  write_file("in.raw", "abc");
  for (const OpenStep& step : kOpenSteps) {
    SCOPED_TRACE(step.name);
    const int result = run_in_child([&] {
      // A small limit keeps the following loop short. It opens handles until the host has none
      // left and leaves them open, as they end with the child.
      const rlimit limit{32, 32};
      setrlimit(RLIMIT_NOFILE, &limit);
      while (open("/dev/null", O_RDONLY) >= 0) {
      }
      FileChannels channels;
      // The output name does not exist beforehand, so the check at the end can show that the
      // failed open created nothing. The two input steps need a file that is there, or they would
      // fail for another reason.
      const std::string name = step.open == &FileChannels::create_output ? "out.snd" : "in.raw";
      return failure_code([&] { (channels.*step.open)(name); });
    });
    // One cause gives three codes, depending on the step: 53 for the check, 75 for binary input
    // and 67 for creating an output.
    const int expected = step.open == &FileChannels::check_readable ? 53
                         : step.open == &FileChannels::open_input   ? 75
                                                                    : 67;
    EXPECT_EQ(result, expected);
  }
  EXPECT_FALSE(fs::exists("out.snd"));
}

// Root passes every permission check: these run as an unprivileged user (the test's own user,
// or nobody when the tests run as root). Every refused access is refused to everyone,
// the files' owner included, so the cases hold for both.
TEST(ChannelFaults, PermissionsOfAnUnprivilegedUser) {
  TempDirectory dir(WorkingDirectory::Inside);
  // Opened to everyone because the child may run as another user than the directory's owner.
  // Without this the cases would fail at the directory and not at the file they are about.
  fs::permissions(dir.path(), fs::perms::all);
  write_file("ro.wav", "RIFF1234");
  fs::permissions("ro.wav", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  write_file("secret.raw", "hidden");
  fs::permissions("secret.raw", fs::perms::none);
  fs::create_directory("locked");
  // Reading and searching without writing: names below the directory can be looked up, but no
  // entry can be added, so the refusal comes from creating the file.
  constexpr fs::perms kReadAndSearch = fs::perms::owner_read | fs::perms::owner_exec |
                                       fs::perms::group_read | fs::perms::group_exec |
                                       fs::perms::others_read | fs::perms::others_exec;
  fs::permissions("locked", kReadAndSearch);
  struct Case {
    const char* what;
    // Takes the channels as an argument because they are built inside the child, after it has
    // changed to the unprivileged user.
    std::function<void(FileChannels&)> step;
    int code;
  };
  const Case cases[] = {
      {"read-only input passes the check", [](FileChannels& c) { c.check_readable("ro.wav"); }, 0},
      {"read-only input opens in binary and reads",
       [](FileChannels& c) {
         // Binary input must fall back to a file that can only be read. Just a code returns from
         // the child, so wrong bytes or a wrong length are turned into a failure, which differs
         // from the expected 0.
         c.open_input("ro.wav");
         if (c.read_bytes(kInputChannel, 4) != "RIFF" || c.file_length(kInputChannel) != 8) {
           raise_failure(ErrorCode::IllegalFunctionCall);
         }
       },
       0},
      {"read-only output", [](FileChannels& c) { c.create_output("ro.wav"); }, 75},
      {"unreadable input", [](FileChannels& c) { c.check_readable("secret.raw"); }, 75},
      {"unreadable input in binary", [](FileChannels& c) { c.open_input("secret.raw"); }, 75},
      {"new output in a read-only directory",
       [](FileChannels& c) { c.create_output("locked\\new.snd"); }, 75},
      {"new input in a read-only directory",
       [](FileChannels& c) { c.open_input("locked\\new.raw"); }, 75},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int result = run_in_child(
        [&] {
          FileChannels channels;
          const int code = failure_code([&] { c.step(channels); });
          // A step that succeeds may still fail when its channels close, so that code counts as
          // well.
          return code != 0 ? code : failure_code([&] { channels.close_all(); });
        },
        User::Unprivileged);
    EXPECT_EQ(result, c.code);
  }
  EXPECT_EQ(read_file("ro.wav"), "RIFF1234");
  EXPECT_TRUE(fs::is_empty("locked"));
  fs::permissions("locked", fs::perms::owner_all, fs::perm_options::add);  // so it can go
}

// A program that is running cannot be written to; it can still be read.
TEST(ChannelFaults, BusyProgramFile) {
  TempDirectory dir(WorkingDirectory::Inside);
  fs::copy_file("/bin/sleep", "busy");
  const fs::path busy = dir.path() / "busy";
  const pid_t program = fork();
  ASSERT_GE(program, 0);
  if (program == 0) {
    // Replaces the child with the copied program for 30 seconds. If that fails, _exit leaves at
    // once without running the test program's own exit handlers in the child.
    execl(busy.c_str(), "busy", "30", static_cast<char*>(nullptr));
    _exit(127);
  }
  const fs::path running = "/proc/" + std::to_string(program) + "/exe";
  // Between fork and exec the child still runs the test program and the copy is not yet busy. The
  // loop waits until the link under /proc names the copy, for at most 500 * 10 ms, about 5
  // seconds.
  for (int tries = 0; tries < 500; ++tries) {
    std::error_code ignored;
    if (fs::read_symlink(running, ignored) == busy) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Taken before the refused open and compared at the end, to show that the attempt did not cut
  // the file.
  const std::uintmax_t size = fs::file_size("busy");
  {
    FileChannels channels;
    EXPECT_EQ(failure_code([&] { channels.create_output("busy"); }), 70);
    channels.open_input("busy");
    // The literal is split because E is a hexadecimal digit and would otherwise be read as part of
    // the escape.
    EXPECT_EQ(channels.read_bytes(kInputChannel, 4), "\x7F" "ELF");
  }
  kill(program, SIGKILL);
  // Collects the killed child, so that no finished process is left waiting for the rest of the
  // test run.
  waitpid(program, nullptr, 0);
  EXPECT_EQ(fs::file_size("busy"), size);
}

}  // namespace
}  // namespace sndconv
