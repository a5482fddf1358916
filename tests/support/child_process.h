#pragma once
// A forked child for the cases that change the process (limits, user, signals), so that the
// test process keeps its own.

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace sndconv::test_support {

enum class User { Same, Unprivileged };

// Runs `body` in a forked child and gives its result (0 to 255), or -1 if the child did not end
// by itself. As User::Unprivileged the child drops root's rights first (to nobody), so that file
// permissions hold; a user without them is already bound by permissions.
inline int run_in_child(const std::function<int()>& body, User user = User::Same) {
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    if (user == User::Unprivileged && geteuid() == 0) {
      constexpr gid_t kNobodyGroup = 65534;
      constexpr uid_t kNobody = 65534;
      if (setgroups(0, nullptr) != 0 || setgid(kNobodyGroup) != 0 || setuid(kNobody) != 0) {
        _exit(254);
      }
    }
    int result = 255;
    try {
      result = body();
    } catch (...) {
      result = 253;
    }
    _exit(result);
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

}  // namespace sndconv::test_support
