#pragma once
// Pipes the test holds while the program runs: the program's standard input and output (it
// waits for each answer until the test sends it, and what it prints is read as it comes), and
// a named pipe given to it as the .snd file, read as slowly as the test likes, so that a copy
// is certain to be under way while the test does something to the program.

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

#include "support/launch.h"

namespace sndconv::e2e {

using SteadyClock = std::chrono::steady_clock;
constexpr std::chrono::milliseconds kPipePatience{10000};

// Reads what `fd` has until `done(bytes)` holds, the writer has gone (end of file), or the
// deadline has passed. Never blocks past the deadline.
template <typename Done>
bool read_until(int fd, std::string& bytes, bool& ended, Done done,
                std::chrono::milliseconds patience) {
  const auto deadline = SteadyClock::now() + patience;
  while (!done(bytes)) {
    if (ended) return false;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now());
    if (left.count() <= 0) return false;
    pollfd one{fd, POLLIN, 0};
    const int ready = ::poll(&one, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) continue;
    char chunk[4096];
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got > 0) {
      bytes.append(chunk, static_cast<std::size_t>(got));
    } else if (got == 0) {
      ended = true;
    } else if (errno != EAGAIN && errno != EINTR) {
      ended = true;
    }
  }
  return true;
}

// The state of a process as /proc tells it: 'R' running, 'S' sleeping in a wait, ...; 0 when
// it is gone.
inline char process_state(int pid) {
  std::ifstream stat(std::filesystem::path("/proc") / std::to_string(pid) / "stat");
  std::string line;
  if (!std::getline(stat, line)) return 0;
  const std::size_t name_end = line.rfind(')');
  if (name_end == std::string::npos || name_end + 2 >= line.size()) return 0;
  return line[name_end + 2];
}

// Waits until the process sleeps: it is blocked in a wait (for a key, for room in a pipe),
// not on its way to one. A signal sent then finds it there.
inline bool wait_until_sleeping(int pid, std::chrono::milliseconds patience = kPipePatience) {
  const auto deadline = SteadyClock::now() + patience;
  for (;;) {
    if (process_state(pid) == 'S') return true;
    if (SteadyClock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// A named pipe at `path`, its reading end open before the program opens it for writing, so
// that the program's open does not wait. Nothing is read until the test asks.
class FifoReader {
 public:
  explicit FifoReader(const std::filesystem::path& path) {
    if (::mkfifo(path.c_str(), 0644) != 0) throw std::runtime_error("mkfifo failed");
    // Until a writer has come, poll() reports nothing on it, so a read waits for the program.
    fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) throw std::runtime_error("cannot open the named pipe");
  }
  ~FifoReader() { ::close(fd_); }
  FifoReader(const FifoReader&) = delete;
  FifoReader& operator=(const FifoReader&) = delete;

  // Reads until at least `count` bytes have come in all.
  bool read_at_least(std::size_t count, std::chrono::milliseconds patience = kPipePatience) {
    return read_until(
        fd_, bytes_, ended_, [count](const std::string& bytes) { return bytes.size() >= count; },
        patience);
  }

  // Reads until the writer has closed its end.
  bool read_to_end(std::chrono::milliseconds patience = kPipePatience) {
    read_until(
        fd_, bytes_, ended_, [](const std::string&) { return false; }, patience);
    return ended_;
  }

  const std::string& bytes() const { return bytes_; }

 private:
  int fd_ = -1;
  std::string bytes_;
  bool ended_ = false;
};

// The built program in `dir`, with standard input and output on pipes held by the test and
// standard error on /dev/null, in a session of its own (no controlling terminal). Killed at
// the end if it is still running.
class PipedProgram {
 public:
  explicit PipedProgram(const std::filesystem::path& dir) {
    int in[2];
    int out[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) {
      throw std::runtime_error("pipe failed");
    }
    pid_ = test_support::launch_program(
        SNDCONV_BINARY,
        {.dir = dir, .in = in[0], .out = out[1], .own_session = true, .default_signals = true});
    ::close(in[0]);
    ::close(out[1]);
    input_ = in[1];
    output_ = out[0];
    ::fcntl(output_, F_SETFL, ::fcntl(output_, F_GETFL) | O_NONBLOCK);
  }

  ~PipedProgram() {
    if (!status_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    close_input();
    ::close(output_);
  }

  PipedProgram(const PipedProgram&) = delete;
  PipedProgram& operator=(const PipedProgram&) = delete;

  int pid() const { return pid_; }

  // Bytes for the program's standard input; they wait in the pipe until it reads them. A
  // program that has gone makes this fail, not the test process die of SIGPIPE.
  void send(std::string_view bytes) const {
    sigset_t pipe_signal;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    sigset_t before;
    ::pthread_sigmask(SIG_BLOCK, &pipe_signal, &before);
    bool broken = false;
    while (!bytes.empty() && !broken) {
      const ssize_t put = ::write(input_, bytes.data(), bytes.size());
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) {
        broken = true;
      } else {
        bytes.remove_prefix(static_cast<std::size_t>(put));
      }
    }
    if (broken) {
      const timespec now{0, 0};
      ::sigtimedwait(&pipe_signal, nullptr, &now);  // the SIGPIPE the failed write raised
    }
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    if (broken) throw std::runtime_error("cannot write to the program");
  }

  void close_input() {
    if (input_ >= 0) ::close(input_);
    input_ = -1;
  }

  // Reads the program's standard output until it ends with `text`.
  bool wait_for_output_ending(std::string_view text,
                              std::chrono::milliseconds patience = kPipePatience) {
    return read_until(
        output_, out_, out_ended_,
        [text](const std::string& bytes) { return bytes.ends_with(text); }, patience);
  }

  void signal(int signal_number) const { ::kill(pid_, signal_number); }

  // Waits for the program's end, reading the rest of what it prints; the exit status, or
  // 128 + the signal that ended it.
  std::optional<int> wait_for_exit(std::chrono::milliseconds patience = kPipePatience) {
    const auto deadline = SteadyClock::now() + patience;
    for (;;) {
      read_until(
          output_, out_, out_ended_, [](const std::string&) { return false; },
          std::chrono::milliseconds(20));
      if (out_ended_) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      int raw = 0;
      if (::waitpid(pid_, &raw, WNOHANG) == pid_) {
        status_ = test_support::exit_status_of(raw);
        read_until(
            output_, out_, out_ended_, [](const std::string&) { return false; },
            std::chrono::milliseconds(200));
        return status_;
      }
      if (SteadyClock::now() >= deadline) return std::nullopt;
    }
  }

  const std::string& output() const { return out_; }

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  std::string out_;
  bool out_ended_ = false;
  std::optional<int> status_;
};

}  // namespace sndconv::e2e
