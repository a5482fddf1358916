#pragma once
// A program run in a real terminal: a tmux server of its own (one socket per session, so
// tests run side by side), a detached window of a fixed size, keys sent as a user types
// them, and the pane's visible rows read back. Needs no terminal and no standard input of
// its own: tmux makes the terminal.

#include <signal.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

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
  // the terminal's settings (stty -g) before and after, and the command's exit status; then
  // it sleeps, so that the pane keeps showing what the program left on it.
  TmuxSession(const std::string& command, TmuxOptions options)
      : width_(options.width), height_(options.height) {
    std::string pattern = (std::filesystem::temp_directory_path() / "sndconv-tmux-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    own_dir_ = pattern;
    const std::filesystem::path run_dir =
        options.directory.empty() ? own_dir_ : options.directory;
    std::random_device random;
    socket_ = "sndconv-" + std::to_string(::getpid()) + "-" + std::to_string(random());

    const std::string d = own_dir_.string();
    // The leak checker that a sanitizer build runs at the program's exit can hang for good
    // when the pane's hangup arrives in the middle of it; leaks are checked by the runs with
    // redirected standard handles instead.
    const std::string pane_script =
        "export TERM=xterm-256color; "
        "export ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\"; "
        "ulimit -c 0; stty -g > " + shell_quote(d + "/stty-before") +
        "; cd " + shell_quote(run_dir.string()) + " && " + command + "; echo $? > " +
        shell_quote(d + "/status.new") + "; stty -g > " + shell_quote(d + "/stty-after") +
        "; mv " + shell_quote(d + "/status.new") + " " + shell_quote(d + "/status") +
        "; exec sleep 100000";
    const CommandResult started = tmux(
        "-f /dev/null start-server \\; set-option -g status off \\; new-session -d -s main -x " +
        std::to_string(width_) + " -y " + std::to_string(height_) + " " +
        shell_quote(pane_script));
    if (started.status != 0) {
      throw std::runtime_error("tmux did not start: " + started.output);
    }
  }

  ~TmuxSession() {
    tmux("kill-server");
    std::error_code ignored;
    std::filesystem::remove_all(own_dir_, ignored);
  }

  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // Keys by tmux's names: Enter, Escape, BSpace, Tab, Left, Home, IC, DC, C-Left, F1, C-c, ...
  void send_keys(std::initializer_list<std::string_view> names) const {
    std::string line = "send-keys -t main";
    for (const std::string_view name : names) line += " " + shell_quote(name);
    tmux(line);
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
  std::optional<int> wait_for_exit(std::chrono::milliseconds patience = kPatience) const {
    if (!wait_until([&] { return std::filesystem::exists(own_dir_ / "status"); }, patience)) {
      return std::nullopt;
    }
    return std::stoi(read(own_dir_ / "status"));
  }

  // The terminal's settings before the program started and after it ended (after
  // wait_for_exit).
  std::string settings_before() const { return read(own_dir_ / "stty-before"); }
  std::string settings_after() const { return read(own_dir_ / "stty-after"); }

  // The process id of the program: the pane's shell's child, while it runs; -1 before.
  int program_pid() const {
    const std::string shell = trim(tmux("display-message -p -t main '#{pane_pid}'").output);
    const std::string children =
        read(std::filesystem::path("/proc") / shell / "task" / shell / "children");
    return children.empty() ? -1 : std::stoi(children);
  }

  // Sends a signal to the program.
  void signal_program(int signal_number) const {
    const int pid = program_pid();
    if (pid > 0) ::kill(pid, signal_number);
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
  CommandResult tmux(const std::string& arguments) const {
    return run_shell("env -u TMUX TERM=xterm-256color LANG=C.UTF-8 tmux -u -L " +
                     shell_quote(socket_) + " " + arguments);
  }

  static std::string read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  static std::string trim(std::string text) {
    text.erase(text.find_last_not_of(" \n") + 1);
    return text;
  }

  int width_;
  int height_;
  std::filesystem::path own_dir_;
  std::string socket_;
};

}  // namespace sndconv::e2e
