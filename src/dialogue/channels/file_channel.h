#pragma once
// The record an open channel owns.

#include <cstdint>
#include <optional>
#include <string>

#include "dialogue/channels/file_name.h"
#include "dialogue/channels/open_mode.h"
#include "platform/host_files.h"
#include "platform/terminal_modes.h"

namespace sndconv {

constexpr std::size_t kSequentialBufferSize = 512;

struct FileChannel {
  OpenMode mode = OpenMode::SequentialRead;
  platform::Handle handle = platform::kNoHandle;  // none for the keyboard and the screen
  DeviceCode device = DeviceCode::HostName;
  bool character_device = false;  // the host says the handle is a device, not a file
  bool cut_pending = false;       // a disk file opened for writing, cut at its first flush
  std::size_t buffer_size = kSequentialBufferSize;  // 1 in Binary mode and on devices
  std::int64_t device_extent = 0;  // a character device in Binary mode: what its length gives
  std::int64_t position = 0;       // Binary: the offset of the next read
  std::string buffer;              // bytes waiting to be written; its size is the fill
  std::string canonical_name;      // compared by the same-file test
  std::optional<platform::FileIdentity> identity;  // the host file, for the same-file test
  platform::SavedTerminalSettings saved_terminal;   // put back when the channel closes
};

// Device words and host character devices: one byte of buffer, written out at every write.
inline bool is_device(const FileChannel& record) {
  return record.character_device || record.device != DeviceCode::HostName;
}

}  // namespace sndconv
