#pragma once
// Runs the built program with a given standard input in a directory of its own, and
// collects its standard output, standard error and exit status, through the tests' one
// launcher (support/launch.h). Real files, real processes.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "support/launch.h"
#include "support/temp_directory.h"
#include "support/whole_file.h"

namespace sndconv::e2e {

// Everything that can still be read from `fd`, which is then closed.
inline std::string read_to_end(int fd) {
  std::string bytes;
  char buffer[4096];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got > 0) {
      bytes.append(buffer, static_cast<std::size_t>(got));
    } else if (got == 0 || errno != EINTR) {
      break;
    }
  }
  close(fd);
  return bytes;
}

struct RunResult {
  std::string out;
  std::string err;
  int status = -1;  // the exit status, or 128 + the signal that ended it
};

struct RunOptions {
  std::vector<std::string> args;
  // Runs in the child just before the program starts (limits, for instance).
  std::function<void()> in_child;
};

// Standard input comes from a file holding `input`; stdout and stderr go through pipes (so
// that a file-size limit set for the program does not cut them). Standard error is read
// after standard output has ended: the program writes only a few lines to it. No controlling
// terminal: the program must see plain files only.
inline RunResult run_program(const std::filesystem::path& dir, const std::string& input,
                             const RunOptions& options = {}) {
  test_support::TempDirectory io;
  test_support::write_file(io / "stdin", input);
  const int in = open((io / "stdin").c_str(), O_RDONLY | O_CLOEXEC);
  int out_pipe[2];
  int err_pipe[2];
  if (in < 0 || pipe2(out_pipe, O_CLOEXEC) != 0 || pipe2(err_pipe, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  const pid_t pid = test_support::launch_program(SNDCONV_BINARY, {.dir = dir,
                                                                  .args = options.args,
                                                                  .in = in,
                                                                  .out = out_pipe[1],
                                                                  .err = err_pipe[1],
                                                                  .own_session = true,
                                                                  .in_child = options.in_child});
  close(in);
  close(out_pipe[1]);
  close(err_pipe[1]);
  RunResult result;
  result.out = read_to_end(out_pipe[0]);
  result.err = read_to_end(err_pipe[0]);
  int raw = 0;
  waitpid(pid, &raw, 0);
  result.status = test_support::exit_status_of(raw);
  return result;
}

// A shell command in `dir` with the program as $SNDCONV; its stdout, stderr and status.
inline RunResult run_shell(const test_support::TempDirectory& dir, const std::string& command) {
  const std::string script =
      "cd '" + dir.path().string() + "' && SNDCONV='" SNDCONV_BINARY "' bash -c '" + command +
      "' >'" + (dir / ".out").string() + "' 2>'" + (dir / ".err").string() + "' </dev/null";
  const int raw = std::system(script.c_str());
  RunResult result;
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  result.out = test_support::read_file(dir / ".out");
  result.err = test_support::read_file(dir / ".err");
  std::filesystem::remove(dir / ".out");
  std::filesystem::remove(dir / ".err");
  return result;
}

// What a shell command did: its status and its standard error.
struct ShellRun {
  int status = -1;
  std::string err;
};

// `command` run by the shell in `dir`, with `$P` the program and standard input /dev/null;
// its standard error is kept in err.txt there while it runs.
inline ShellRun shell_in(const std::filesystem::path& dir, const std::string& command) {
  const std::string line = "cd '" + dir.string() + "' && P='" + SNDCONV_BINARY + "' && { " +
                           command + "; } 2>err.txt </dev/null";
  ShellRun run;
  const int raw = std::system(line.c_str());
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.err = test_support::read_file(dir / "err.txt");
  std::filesystem::remove(dir / "err.txt");
  return run;
}

// Starts the program in `dir` with `args`, its standard handles on /dev/null, and gives its
// process id, for a test that signals it while it runs.
inline pid_t start_program_quietly(const std::filesystem::path& dir,
                                   std::vector<std::string> args) {
  return test_support::launch_program(SNDCONV_BINARY, {.dir = dir, .args = std::move(args)});
}

// A child that becomes another user can still run the built program in `dir` (a checkout in
// a private home directory is out of its reach).
inline bool nobody_may_run_the_program_in(const std::filesystem::path& dir,
                                          const std::function<void()>& become) {
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    become();
    _exit(access(SNDCONV_BINARY, X_OK) == 0 && access(dir.c_str(), R_OK | X_OK) == 0 ? 0 : 1);
  }
  int raw = 0;
  waitpid(pid, &raw, 0);
  return WIFEXITED(raw) && WEXITSTATUS(raw) == 0;
}

}  // namespace sndconv::e2e
