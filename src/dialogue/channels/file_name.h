#pragma once
// How a typed name reaches the host: either one of the built-in device words (KYBD: ... PIPE:)
// or a file name in canonical form, used to tell whether two names mean the same file, together
// with the path the host opens.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sndconv {

// A channel's device code: 0 for a name handed to the host, negative for a device word.
enum class DeviceCode : std::int8_t {
  HostName = 0,
  Keyboard = -1,  // KYBD:
  Screen = -2,    // SCRN:
  Console = -3,   // CONS:
  Com1 = -4,
  Com2 = -5,
  Lpt1 = -6,
  Lpt2 = -7,
  Lpt3 = -8,
  Pipe = -9,
};

// The one drive of this host; it stands for the root of the host's file system.
constexpr char kHostDrive = 'C';
constexpr std::size_t kMaxCanonicalLength = 129;

struct ResolvedName {
  DeviceCode device = DeviceCode::HostName;
  std::string device_text;     // a device word's text after the colon
  std::string canonical_name;  // "C:\SOUNDS\LONGFILENAME": compared for the same-file test
  std::string host_path;       // "/sounds/longfilename": what the host opens, case kept
  bool is_device() const { return device != DeviceCode::HostName; }
};

// Raises 52 for an empty name, 64 for a name that breaks the naming rules, 68 for a drive other
// than C: or a relative name when the working directory cannot be had.
ResolvedName resolve_file_name(std::string_view name);

// The same with the host's working directory given ("/home/user", or nothing when the host
// cannot give one).
ResolvedName resolve_file_name(std::string_view name,
                               const std::optional<std::string>& working_directory);

}  // namespace sndconv
