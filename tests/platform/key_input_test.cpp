#include "platform/key_input.h"

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace sndconv::platform {
namespace {

std::string scan(int code) { return std::string{'\0', static_cast<char>(code)}; }

// A pseudo-terminal whose slave side is in raw mode as the program sets its keyboard; what
// is written to the master is what the user types.
class Pty {
 public:
  Pty() {
    if (openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0) std::abort();
    termios raw{};
    tcgetattr(slave_, &raw);
    cfmakeraw(&raw);
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    tcsetattr(slave_, TCSANOW, &raw);
  }
  ~Pty() {
    close_master();
    ::close(slave_);
  }
  void type(std::string_view bytes) const {
    ASSERT_EQ(::write(master_, bytes.data(), bytes.size()),
              static_cast<ssize_t>(bytes.size()));
    tcdrain(master_);
  }
  void close_master() {
    if (master_ >= 0) ::close(master_);
    master_ = -1;
  }
  int slave() const { return slave_; }

 private:
  int master_ = -1;
  int slave_ = -1;
};

std::string next_key(KeyInput& keys) {
  const InputEvent event = keys.next_event();
  EXPECT_EQ(event.kind, InputEventKind::Key);
  return event.key;
}

TEST(TerminalKeys, TypedBytesBecomeKeysInOrder) {
  Pty pty;
  TerminalKeys keys(pty.slave());
  EXPECT_FALSE(keys.key_waiting());
  pty.type("a\x1b[A\x7f\x1b[1;5D\x1b[99~\r");
  EXPECT_TRUE(keys.key_waiting());
  const std::vector<std::string> expected{"a", scan(72), "\b", scan(115), "\r"};
  for (const std::string& key : expected) EXPECT_EQ(next_key(keys), key);
  EXPECT_FALSE(keys.key_waiting());  // the unknown sequence left nothing behind
}

TEST(TerminalKeys, LoneEscIsEscAfterTheWait) {
  Pty pty;
  TerminalKeys keys(pty.slave());
  pty.type("\x1b");
  EXPECT_EQ(next_key(keys), "\x1b");
  pty.type("\x1b\x1b");
  EXPECT_EQ(next_key(keys), "\x1b");
  EXPECT_EQ(next_key(keys), "\x1b");
}

TEST(TerminalKeys, SequenceSplitBetweenReadsIsOneKey) {
  Pty pty;
  TerminalKeys keys(pty.slave());
  pty.type("\x1b[");
  EXPECT_TRUE(keys.key_waiting());  // read now: the start of a key is on its way
  pty.type("6~");
  EXPECT_EQ(next_key(keys), scan(81));
  EXPECT_FALSE(keys.key_waiting());
}

TEST(TerminalKeys, DiscardDropsWhatWasTyped) {
  Pty pty;
  TerminalKeys keys(pty.slave());
  pty.type("abc");
  EXPECT_TRUE(keys.key_waiting());
  pty.type("\x1b[A");
  keys.discard_waiting();
  EXPECT_FALSE(keys.key_waiting());
  pty.type("d");
  EXPECT_EQ(next_key(keys), "d");
}

TEST(TerminalKeys, HungUpTerminalEndsTheInput) {
  Pty pty;
  TerminalKeys keys(pty.slave());
  pty.type("z");
  EXPECT_EQ(next_key(keys), "z");
  pty.close_master();
  EXPECT_EQ(keys.next_event().kind, InputEventKind::EndOfInput);
  EXPECT_EQ(keys.next_event().kind, InputEventKind::EndOfInput);
}

class InputFile {
 public:
  explicit InputFile(const std::string& bytes) {
    std::string pattern = (std::filesystem::temp_directory_path() / "keys-XXXXXX").string();
    const int fd = mkstemp(pattern.data());
    if (fd < 0) std::abort();
    path_ = pattern;
    if (::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
      std::abort();
    }
    ::close(fd);
    fd_ = ::open(path_.c_str(), O_RDONLY);
  }
  ~InputFile() {
    ::close(fd_);
    std::filesystem::remove(path_);
  }
  int fd() const { return fd_; }
  off_t position() const { return ::lseek(fd_, 0, SEEK_CUR); }

 private:
  std::filesystem::path path_;
  int fd_ = -1;
};

// Each byte is a key of its own code, and no byte is taken before it is asked for: the
// position in the file after each key is where the next reader starts.
TEST(RedirectedKeys, BytesOneByOneWithLoneLineFeedsEndingLines) {
  const std::string input = "ab\ncd\r\n\x7f\x03" + std::string(1, '\0') + "\n\n\r\r\n";
  InputFile file(input);
  RedirectedKeys keys(file.fd());
  struct Step {
    std::string key;
    off_t position;
  };
  const Step steps[] = {
      {"a", 1},    {"b", 2},    {"\r", 3},   {"\n", 3},  // a lone LF: CR, then the LF
      {"c", 4},    {"d", 5},    {"\r", 6},   {"\n", 7},  // CR LF as it is
      {"\x7f", 8}, {"\x03", 9}, {std::string(1, '\0'), 10},
      {"\r", 11},  {"\n", 11},  {"\r", 12},  {"\n", 12},
      {"\r", 13},  {"\r", 14},  {"\n", 15},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.position);
    EXPECT_EQ(next_key(keys), step.key);
    EXPECT_EQ(file.position(), step.position);
  }
  EXPECT_EQ(keys.next_event().kind, InputEventKind::EndOfInput);
  EXPECT_EQ(keys.next_event().kind, InputEventKind::EndOfInput);
}

TEST(RedirectedKeys, PipeEndsWhenItsWriterCloses) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  RedirectedKeys keys(ends[0]);
  ASSERT_EQ(::write(ends[1], "x", 1), 1);
  EXPECT_TRUE(keys.key_waiting());
  EXPECT_EQ(next_key(keys), "x");
  EXPECT_FALSE(keys.key_waiting());
  ::close(ends[1]);
  EXPECT_EQ(keys.next_event().kind, InputEventKind::EndOfInput);
  ::close(ends[0]);
}

}  // namespace
}  // namespace sndconv::platform
