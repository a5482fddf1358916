#pragma once
// The one way the tests start a program of their own: fork, the child's standard handles,
// working directory, session and signals set as asked, then exec. Real processes.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace sndconv::test_support {

struct Launch {
  std::filesystem::path dir{};      // the working directory
  std::vector<std::string> args{};  // after the program's own path
  // Descriptors for standard input, output and error, or -1 for /dev/null. Give the test's own
  // ends O_CLOEXEC, so that the program holds only these.
  int in = -1;
  int out = -1;
  int err = -1;
  // setsid(): no controlling terminal.
  bool own_session = false;
  // Every signal at its default and none blocked, as a shell starts a program (the test runner
  // may ignore or block some).
  bool default_signals = false;
  // Runs in the child last, just before the exec.
  std::function<void()> in_child{};
};

// Starts `program` as `launch` says and gives its process id. The child exits with 120 when
// its handles or directory cannot be set, 121 when the exec fails.
inline pid_t launch_program(const std::string& program, const Launch& launch) {
  std::vector<std::string> argv_strings{program};
  argv_strings.insert(argv_strings.end(), launch.args.begin(), launch.args.end());
  std::vector<char*> argv;
  for (std::string& s : argv_strings) argv.push_back(s.data());
  argv.push_back(nullptr);

  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid > 0) return pid;
  const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  if (null < 0 || ::chdir(launch.dir.c_str()) != 0) ::_exit(120);
  const int handles[] = {launch.in, launch.out, launch.err};
  for (int target = 0; target < 3; ++target) {
    if (::dup2(handles[target] >= 0 ? handles[target] : null, target) < 0) ::_exit(120);
  }
  if (launch.own_session) ::setsid();
  if (launch.default_signals) {
    for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
      ::signal(signal_number, SIG_DFL);
    }
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
  }
  if (launch.in_child) launch.in_child();
  ::execv(argv[0], argv.data());
  ::_exit(121);
}

// The exit status of a wait's `raw` status, or 128 + the signal that ended the process.
inline int exit_status_of(int raw) {
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
}

}  // namespace sndconv::test_support
