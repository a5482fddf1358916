#pragma once
// An output made in a temporary file beside its final name. Only commit() puts it in place;
// dropped before that (a failure, a signal), the temporary file is removed, so no partial
// output is ever seen and an existing file is never damaged.

#include <string>
#include <string_view>

#include "platform/host_files.h"

namespace sndconv::cli {

class OutputFile {
 public:
  // Refuses (FileFailure) an output that exists when `replace` is false, or that is the input
  // file itself (by device and inode, whatever `replace` says), then makes the temporary file.
  OutputFile(std::string final_path, const std::string& input_path, bool replace);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  const std::string& temporary_path() const { return temporary_path_; }
  const std::string& final_path() const { return final_path_; }

  void write(std::string_view bytes);
  void write_at(std::int64_t offset, std::string_view bytes);
  // Closes the handle, for a writer that opens the temporary file by its path.
  void close_handle();
  // Closes and renames the temporary file over the final name.
  void commit();

 private:
  std::string final_path_;
  std::string temporary_path_;
  platform::Handle handle_ = platform::kNoHandle;
  bool replace_;
  bool committed_ = false;
};

// Throws ProgramEnd (128 + the signal) when a signal that ends the program has arrived; an
// interrupt (Ctrl-C) ends it too.
void check_stop_signal();

}  // namespace sndconv::cli
