// sndconv: turns a sound file into a .snd file, asking for the names on its own screen, or,
// given arguments, converting the files they name.

#include <memory>
#include <string>
#include <string_view>

#include "cli/run_command_line.h"
#include "dialogue/channels/channels.h"
#include "dialogue/channels/screen_device.h"
#include "dialogue/console/console.h"
#include "dialogue/run_converter.h"
#include "failure/program_end.h"
#include "platform/signals.h"
#include "platform/stdout_stream.h"
#include "platform/terminal_session.h"

namespace {

// SCRN: and CONS: write to the program's own screen.
class ConsoleScreen : public sndconv::ScreenDevice {
 public:
  explicit ConsoleScreen(sndconv::Console& console) : console_(console) {}
  void write(std::string_view bytes) override {
    console_.write_chars(bytes);
    console_.flush();
  }

 private:
  sndconv::Console& console_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) return sndconv::cli::run_command_line({argv + 1, argv + argc});

  sndconv::platform::install_signal_handlers();
  std::unique_ptr<sndconv::platform::TerminalSession> terminal =
      sndconv::platform::TerminalSession::open();
  int status = 0;
  std::string note;
  {
    sndconv::Console console(terminal->ports());
    ConsoleScreen screen(console);
    sndconv::FileChannels channels(&screen);
    try {
      status = sndconv::run_converter(console, channels, note);
    } catch (const sndconv::ProgramEnd& end) {
      // Only a stop during the last key wait gets here; the channels are closed by then.
      status = end.exit_status;
    }
    // A termination signal ends the run with its status wherever it came, also after the
    // last place that looks for it; at a terminal the shell's prompt gets a line of its own.
    if (const int signal_number = sndconv::platform::pending_termination_signal();
        signal_number != 0) {
      status = sndconv::signal_exit_status(signal_number);
      console.start_fresh_line();
    }
    console.tone().silence();
    console.flush();
  }
  terminal->restore();
  // After the terminal is given back, so that no byte of the screen moves for it; written as
  // the dialogue's other lines for standard error are, and the status stays the run's.
  if (!note.empty()) sndconv::platform::StderrStream().write(note);
  return status;
}
