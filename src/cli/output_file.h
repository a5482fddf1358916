#pragma once
// An output of the command line as the core's byte sink. Only commit(stop) makes it appear:
//   - a regular file (or none yet) is made unnamed beside its final name and linked into place
//     when complete, so no partial output is ever seen, an existing file is never damaged,
//     and nothing is left behind even by SIGKILL (where the file system cannot make unnamed
//     files, a hidden temporary file is renamed instead, and removed on every other way out);
//     a chain of symbolic links is followed as the kernel follows it: its last target is
//     made or replaced and the links stay;
//   - a device or FIFO is written as it is, with no temporary file and no refusal;
//   - "-" is standard output, and a name of one of the process's descriptors (/dev/stdout,
//     /dev/fd/N) is that descriptor, written as it stands and never replaced.
// What cannot be written in place (a device, a pipe) is gathered in an unnamed scratch file,
// since the header is complete only at the end, and copied out by commit(stop).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/files_read.h"
#include "convert/byte_stream.h"
#include "failure/stop_check.h"
#include "platform/output_files.h"

namespace sndconv::cli {

class OutputFile final : public RewritableSink {
 public:
  // Refuses (FileFailure) a directory, an existing regular file unless `placing.replace`, and
  // the input file itself (by device and inode, whatever `placing` says); a descriptor is
  // refused when its file is any of `read`, the files the run reads, whatever its mode.
  // `place` is what is at `path`, as examine_output_path told it before (unused for "-").
  OutputFile(std::string path, const platform::OutputPlace& place,
             const std::optional<platform::FileIdentity>& input, platform::Placing placing,
             const FilesRead& read = {});
  // The same, with `path` examined here.
  OutputFile(std::string path, const std::optional<platform::FileIdentity>& input,
             platform::Placing placing, const FilesRead& read = {});
  ~OutputFile() override;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  void write(std::string_view bytes) override;
  // The host moves an input file's bytes itself (InputFile::move_into); any other source's
  // go through a large buffer.
  std::optional<std::uint64_t> append_from(ByteSource& input, std::uint64_t count,
                                           StopCheck& stop) override;
  void write_at(std::uint64_t offset, std::string_view bytes) override;
  void close() override;
  // Puts the complete output in place. A stop that has come, as `stop` tells, keeps it from
  // appearing.
  void commit(StopCheck& stop);

  // The output's length so far.
  std::uint64_t size() const { return size_; }

 private:
  enum class Kind { Beside, Spooled, DescriptorInPlace };

  // Standard output, or another descriptor a name reaches: written where it stands.
  void write_to_descriptor(platform::Handle descriptor,
                           const std::optional<platform::FileIdentity>& input,
                           const FilesRead& read);
  void flush();
  [[noreturn]] void fail(const platform::HostStatus& status) const;

  std::string path_;  // as given, for messages
  std::string target_;
  platform::Placing placing_;
  bool replaces_existing_ = false;
  Kind kind_ = Kind::Beside;
  platform::NewFile file_;  // the bytes: beside the target, or a scratch file
  platform::Handle destination_ = platform::kNoHandle;  // a special file's, when spooled
  bool owns_destination_ = false;   // opened here (a descriptor's is the caller's)
  bool descriptor_output_ = false;  // "-", /dev/stdout, /dev/fd/N
  std::int64_t start_ = 0;          // where the output begins in its file
  std::string buffer_;              // bytes not yet written
  std::uint64_t size_ = 0;
  bool committed_ = false;
};

// What is at an output's path ("-": nothing is looked at, standard output is written).
platform::OutputPlace examine_output_path(const std::string& path);

// Clears, once before any job, the hidden files that killed runs left in each folder where a
// regular output goes, as `places` tell them (links followed as the outputs' own are).
void clear_leftovers_beside(const std::vector<platform::OutputPlace>& places);

}  // namespace sndconv::cli
