#include "dialogue/channels/built_in_devices.h"

#include "dialogue/device_failure/device_failure.h"

namespace sndconv {

namespace {

bool accepts(DeviceCode device, OpenMode mode) {
  switch (device) {
    case DeviceCode::Keyboard:
      return mode == OpenMode::SequentialRead;
    case DeviceCode::Screen:
    case DeviceCode::Console:
    case DeviceCode::Lpt1:
    case DeviceCode::Lpt2:
    case DeviceCode::Lpt3:
      return mode == OpenMode::SequentialWrite;
    case DeviceCode::Com1:
    case DeviceCode::Com2:
      return mode == OpenMode::SequentialRead || mode == OpenMode::SequentialWrite;
    case DeviceCode::Pipe:
    case DeviceCode::HostName:
      return false;
  }
  return false;
}

bool is_printer(DeviceCode device) {
  return device == DeviceCode::Lpt1 || device == DeviceCode::Lpt2 || device == DeviceCode::Lpt3;
}

// Empty, or BIN in any letter case with blanks around it.
bool is_printer_text(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return true;
  const std::size_t last = text.find_last_not_of(' ');
  const std::string_view word = text.substr(first, last - first + 1);
  if (word.size() != 3) return false;
  constexpr std::string_view kBin = "BIN";
  for (std::size_t i = 0; i < 3; ++i) {
    const char c = word[i];
    if (c != kBin[i] && c != kBin[i] - 'A' + 'a') return false;
  }
  return true;
}

std::string port_node(DeviceCode device) {
  switch (device) {
    case DeviceCode::Com1:
      return "/dev/ttyS0";
    case DeviceCode::Com2:
      return "/dev/ttyS1";
    case DeviceCode::Lpt1:
      return "/dev/lp0";
    case DeviceCode::Lpt2:
      return "/dev/lp1";
    case DeviceCode::Lpt3:
      return "/dev/lp2";
    default:
      return "";
  }
}

}  // namespace

void check_device_open(DeviceCode device, std::string_view text, OpenMode mode) {
  if (device == DeviceCode::Pipe) raise_failure(ErrorCode::DeviceUnavailable);
  if (!accepts(device, mode)) raise_failure(ErrorCode::BadFileMode);
  if (is_printer(device) && !is_printer_text(text)) raise_failure(ErrorCode::BadFileName);
}

bool is_serial_port(DeviceCode device) {
  return device == DeviceCode::Com1 || device == DeviceCode::Com2;
}

platform::Handle open_port(DeviceCode device, OpenMode mode,
                           platform::SavedTerminalSettings& saved) {
  const std::string node = port_node(device);
  if (node.empty()) return platform::kNoHandle;
  const platform::Access access = mode == OpenMode::SequentialRead ? platform::Access::ReadOnly
                                                                   : platform::Access::WriteOnly;
  const platform::OpenResult opened = platform::open_file(node, access);
  switch (opened.condition) {
    case platform::HostCondition::None:
      break;
    case platform::HostCondition::NoSuchFile:
    case platform::HostCondition::NoSuchDirectory:
    case platform::HostCondition::NoDevice:
      raise_failure(ErrorCode::DeviceUnavailable);
    default:
      raise_failure(ErrorCode::DeviceTimeout);
  }
  if (is_serial_port(device) && platform::set_raw_mode(opened.handle, platform::RawFor::Device,
                                                       saved) != platform::HostCondition::None) {
    platform::close_file(opened.handle);  // the refusal is what gets reported
    raise_failure(ErrorCode::DeviceIoError);
  }
  return opened.handle;
}

}  // namespace sndconv
