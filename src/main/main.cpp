// sndconv: turns a sound file into a .snd file, asking for the names on its own screen.

#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

#include "console/console.h"
#include "errors/program_end.h"
#include "files/channels.h"
#include "files/console_device.h"
#include "main/run_converter.h"
#include "platform/host_console.h"
#include "platform/signals.h"

namespace {

constexpr const char* kUsage =
    "Usage: sndconv\n"
    "Turns a sound file into a .snd file. A RIFF WAVE file has its header dropped and its\n"
    "rate and channel count taken from it; any other file is taken whole as raw samples at\n"
    "a rate picked from a menu. The program takes no arguments: it asks for the input file,\n"
    "the .snd file and the name to store in it, and for raw samples the rate (1, 2 or 3).\n"
    "Answers can come from a redirected standard input: an empty first line for the key\n"
    "that ends the first screen, then one line per answer.\n"
    "\n"
    "  --help     show this text\n"
    "  --version  show the version\n";

// SCRN: and CONS: write to the program's own screen.
class ScreenDevice : public sndconv::ConsoleDevice {
 public:
  explicit ScreenDevice(sndconv::Console& console) : console_(console) {}
  void write(std::string_view bytes) override {
    console_.write_chars(bytes);
    console_.flush();
  }

 private:
  sndconv::Console& console_;
};

int arguments_status(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("sndconv %s\n", SNDCONV_VERSION);
    return 0;
  }
  std::fputs("sndconv: takes no arguments; it asks for the file names\n", stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) return arguments_status(argc, argv);

  sndconv::platform::install_signal_handlers();
  std::unique_ptr<sndconv::platform::HostConsole> host = sndconv::platform::HostConsole::open();
  int status = 0;
  {
    sndconv::Console console(host->host());
    ScreenDevice screen(console);
    sndconv::FileChannels channels(&screen);
    try {
      status = sndconv::run_converter(console, channels);
    } catch (const sndconv::ProgramEnd& end) {
      // Only a stop during the last key wait gets here; the channels are closed by then.
      status = end.exit_status;
    }
    // A termination signal ends the run with its status wherever it came, also after the
    // last place that looks for it; at a terminal the shell's prompt gets a line of its own.
    if (const int signal_number = sndconv::platform::pending_termination_signal();
        signal_number != 0) {
      status = 128 + signal_number;
      console.start_fresh_line();
    }
    console.silence();
    console.flush();
  }
  host->restore();
  return status;
}
