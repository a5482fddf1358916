#pragma once
// A program run in a real terminal: a tmux server of its own (one socket per session, so
// tests run side by side), a detached window of a fixed size, keys sent as a user types
// them, and the pane's visible rows read back. Needs no terminal and no standard input of
// its own: tmux makes the terminal.

#include <signal.h>
#include <stdio.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <random>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "support/temp_directory.h"
#include "support/whole_file.h"

namespace sndconv::e2e {

// `text` as one word for sh.
inline std::string shell_quote(std::string_view text) {
  std::string quoted = "'";
  for (const char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

// The program under test, quoted for sh.
inline std::string program() { return shell_quote(SNDCONV_BINARY); }

struct CommandResult {
  std::string output;  // standard output and standard error together
  int status = -1;
};

// Runs a shell command line with standard input from /dev/null.
inline CommandResult run_shell(const std::string& command) {
  const std::string line = "(" + command + ") </dev/null 2>&1";
  FILE* pipe = ::popen(line.c_str(), "r");
  if (pipe == nullptr) throw std::runtime_error("popen failed: " + command);
  CommandResult result;
  char buffer[4096];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, got);
  const int raw = ::pclose(pipe);
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return result;
}

// Whether tmux is installed, which every test in a real terminal needs.
inline bool tmux_installed() { return run_shell("command -v tmux >/dev/null").status == 0; }

// The fixture of the tests in a real terminal: each suite of them is named ...Terminal (the
// build gives them the label "terminal" by that) and is skipped, saying why, without tmux.
class TerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!tmux_installed()) GTEST_SKIP() << "tmux is not installed: this test needs a real terminal";
  }
};

struct TmuxOptions {
  int width = 80;
  int height = 25;
  std::filesystem::path directory;  // where the program runs; the session's own when empty
};

class TmuxSession {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds kPatience{10000};

  // Starts `command` (a shell command line) in the pane. Around it the pane's shell records
  // the terminal's settings (stty -g) before and after, the command's exit status, and the
  // input typed but not read by the command; then it sleeps, so that the pane keeps showing
  // what the program left on it.
  TmuxSession(const std::string& command, TmuxOptions options)
      : width_(options.width), height_(options.height) {
    const std::filesystem::path run_dir =
        options.directory.empty() ? own_dir_.path() : options.directory;
    std::random_device random;
    socket_ = "sndconv-" + std::to_string(::getpid()) + "-" + std::to_string(random());

    const std::string d = own_dir_.path().string();
    // The leak checker that a sanitizer build runs at the program's exit can hang for good
    // when the pane's hangup arrives in the middle of it; leaks are checked by the runs with
    // redirected standard handles instead.
    const std::string pane_script =
        "export TERM=xterm-256color; "
        "export ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\"; "
        "ulimit -c 0; stty -g > " +
        shell_quote(d + "/stty-before") + "; cd " + shell_quote(run_dir.string()) + " && " +
        command + "; echo $? > " + shell_quote(d + "/status.new") + "; stty -g > " +
        shell_quote(d + "/stty-after") + "; mv " + shell_quote(d + "/status.new") + " " +
        shell_quote(d + "/status") +
        // What was typed and never read by the program, now that it has ended.
        "; stty -icanon min 0 time 1; cat > " + shell_quote(d + "/leftover.new") + "; mv " +
        shell_quote(d + "/leftover.new") + " " + shell_quote(d + "/leftover") +
        "; exec sleep 100000";
    // The pane's script runs in /bin/sh, whatever the user's login shell is (nologin, say).
    const CommandResult started = tmux(
        "-f /dev/null start-server \\; set-option -g status off \\; set-option -g default-shell "
        "/bin/sh \\; new-session -d -s main -x " +
        std::to_string(width_) + " -y " + std::to_string(height_) + " " + shell_quote(pane_script));
    if (started.status != 0) {
      throw std::runtime_error("tmux did not start: " + started.output);
    }
  }

  ~TmuxSession() { tmux("kill-server"); }

  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // Keys by tmux's names: Enter, Escape, BSpace, Tab, Left, Home, IC, DC, C-Left, F1, C-c, ...
  void send_keys(std::initializer_list<std::string_view> names) const {
    std::string line = "send-keys -t main";
    for (const std::string_view name : names) line += " " + shell_quote(name);
    tmux(line);
  }

  // Makes the window `width` columns wide, its height kept, as a user would drag the
  // terminal's edge: the program gets a SIGWINCH. rows() has the new width's rows from then on.
  void resize_window(int width) {
    tmux("resize-window -t main -x " + std::to_string(width));
    width_ = width;
  }

  // Text typed as it is, character by character.
  void send_text(std::string_view text) const {
    tmux("send-keys -t main -l -- " + shell_quote(text));
  }

  // The pane's rows as shown, top to bottom, trailing blanks removed; always `height` rows.
  std::vector<std::string> rows() const {
    std::vector<std::string> lines;
    std::istringstream captured(tmux("capture-pane -p -t main").output);
    for (std::string line; std::getline(captured, line);) {
      line.erase(line.find_last_not_of(' ') + 1);
      lines.push_back(line);
    }
    lines.resize(static_cast<std::size_t>(height_));
    return lines;
  }

  // The terminal's cursor: row and column, counted from 1.
  std::pair<int, int> cursor() const {
    std::istringstream place(tmux("display-message -p -t main '#{cursor_y} #{cursor_x}'").output);
    int y = -1;
    int x = -1;
    place >> y >> x;
    return {y + 1, x + 1};
  }

  // A value of the pane's as tmux has it: "#{cursor_flag}", "#{scroll_region_lower}", ...
  std::string pane_format(std::string_view format) const {
    return trim(tmux("display-message -p -t main " + shell_quote(format)).output);
  }

  // The cursor shapes (DECSCUSR sequences, "\x1b[4 q" and the like) that tmux sends to a
  // terminal attached to the pane now, each once: the shape the pane has been given, none for
  // the terminal's own (and none while the cursor is hidden). The client takes no part in
  // the window's size, and is of the window's size besides.
  std::vector<std::string> attached_cursor_shapes() const {
    const std::string log = (own_dir_ / "attached").string();
    const std::string server = "env -u TMUX tmux -u -L " + shell_quote(socket_);
    run_shell("TERM=xterm-256color timeout 10 script -q -c " +
              shell_quote("stty rows " + std::to_string(height_) + " cols " +
                          std::to_string(width_) + "; (sleep 1; " + server +
                          " detach-client -s main) & " + server +
                          " attach -f ignore-size,read-only -t main") +
              " " + shell_quote(log));
    std::string seen = test_support::read_file(log);
    // As it leaves, the client turns the keypad mode off and gives the terminal its own shape
    // back: that is not the pane's.
    seen.erase(std::min(seen.size(), seen.rfind("\x1b[?1l\x1b>")));
    std::vector<std::string> shapes;
    static const std::regex kShape("\x1b\\[[0-9]* q");
    for (auto it = std::sregex_iterator(seen.begin(), seen.end(), kShape);
         it != std::sregex_iterator(); ++it) {
      if (std::find(shapes.begin(), shapes.end(), it->str()) == shapes.end()) {
        shapes.push_back(it->str());
      }
    }
    return shapes;
  }

  // Waits until a row contains `text`.
  bool wait_for_text(std::string_view text, std::chrono::milliseconds patience = kPatience) const {
    return wait_until(
        [&] {
          for (const std::string& row : rows()) {
            if (row.find(text) != std::string::npos) return true;
          }
          return false;
        },
        patience);
  }

  // Waits until the program has ended; its exit status.
  // Answers each prompt once it shows: the answer typed, then Enter. False when a prompt does
  // not show in time; its answer and the ones after it are then not sent.
  bool answer_prompts(
      std::initializer_list<std::pair<std::string_view, std::string_view>> answers) const {
    for (const auto& [prompt, answer] : answers) {
      if (!wait_for_text(prompt)) return false;
      send_text(answer);
      send_keys({"Enter"});
    }
    return true;
  }

  std::optional<int> wait_for_exit(std::chrono::milliseconds patience = kPatience) const {
    if (!wait_until([&] { return std::filesystem::exists(own_dir_ / "status"); }, patience)) {
      return std::nullopt;
    }
    return std::stoi(test_support::read_file(own_dir_ / "status"));
  }

  // The terminal's settings before the program started and after it ended (after
  // wait_for_exit).
  std::string settings_before() const { return test_support::read_file(own_dir_ / "stty-before"); }
  std::string settings_after() const { return test_support::read_file(own_dir_ / "stty-after"); }

  // What had been typed and was still unread when the program ended (after wait_for_exit);
  // nothing when the pane's shell did not get that far.
  std::optional<std::string> unread_input() const {
    if (!wait_until([&] { return std::filesystem::exists(own_dir_ / "leftover"); })) {
      return std::nullopt;
    }
    return test_support::read_file(own_dir_ / "leftover");
  }

  // The process id of the program: the child of the pane's shell that runs the program's own
  // file, while it runs; -1 before and after. Not merely the shell's first child: that is the
  // stty before the command (or a forked shell that has not yet replaced itself), or a
  // pipe's other end.
  int program_pid() const {
    const std::filesystem::path proc = "/proc";
    const std::string shell = trim(tmux("display-message -p -t main '#{pane_pid}'").output);
    std::istringstream children(
        test_support::read_file(proc / shell / "task" / shell / "children"));
    for (int child = 0; children >> child;) {
      if (runs_program(child)) return child;
    }
    return -1;
  }

  // Sends a signal to the program. The process is held by a pidfd and checked again through
  // it, so that a program that has just ended leaves its number to no other process's harm.
  void signal_program(int signal_number) const {
    const int pid = program_pid();
    if (pid <= 0) return;
    const int process = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (process < 0) return;
    if (runs_program(pid)) ::syscall(SYS_pidfd_send_signal, process, signal_number, nullptr, 0);
    ::close(process);
  }

  // Polls `done` with short sleeps until it holds or the patience runs out.
  template <typename Predicate>
  static bool wait_until(Predicate done, std::chrono::milliseconds patience = kPatience) {
    const auto deadline = Clock::now() + patience;
    for (;;) {
      if (done()) return true;
      if (Clock::now() >= deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

 private:
  static bool runs_program(int pid) {
    std::error_code error;
    return std::filesystem::equivalent(std::filesystem::path("/proc") / std::to_string(pid) / "exe",
                                       SNDCONV_BINARY, error);
  }

  CommandResult tmux(const std::string& arguments) const {
    return run_shell("env -u TMUX TERM=xterm-256color LANG=C.UTF-8 tmux -u -L " +
                     shell_quote(socket_) + " " + arguments);
  }

  static std::string trim(std::string text) {
    text.erase(text.find_last_not_of(" \n") + 1);
    return text;
  }

  int width_;
  int height_;
  // The pane script's files; removed after the server is gone.
  test_support::TempDirectory own_dir_;
  std::string socket_;
};

}  // namespace sndconv::e2e
