#pragma once
// What the device words do when a channel opens on them. KYBD: takes SequentialRead only (the
// program never reads it), SCRN: and CONS: write to the program's screen, COM1: and COM2: are
// the host's first two serial lines, LPT1: to LPT3: its parallel printers, PIPE: nothing.

#include <string_view>

#include "dialogue/channels/file_name.h"
#include "dialogue/channels/open_mode.h"
#include "platform/host_files.h"
#include "platform/terminal_modes.h"

namespace sndconv {

// Raises 68 for PIPE:, 54 for a mode the device does not take and 64 for a printer's text
// after the colon other than BIN.
void check_device_open(DeviceCode device, std::string_view text, OpenMode mode);

bool is_serial_port(DeviceCode device);

// Opens the host node of a serial line or a printer: 68 when there is no such node, 24 when it
// cannot be used, 57 when a serial line refuses raw mode. The serial settings after the colon
// are not used: the line keeps the host's settings apart from raw mode. Other devices have no
// node: kNoHandle.
platform::Handle open_port(DeviceCode device, OpenMode mode,
                           platform::SavedTerminalSettings& saved);

}  // namespace sndconv
