#include "platform/output_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/directory_names.h"
#include "support/failing_host.h"
#include "support/temp_directory.h"
#include "support/whole_file.h"

namespace sndconv::platform {
namespace {

namespace fs = std::filesystem;
using test_support::FileSystemAs;
using test_support::FileSystemKind;
using test_support::kFileSystemKinds;
using test_support::read_file;
using test_support::TempDirectory;
using test_support::write_file;

void write_all_of(const NewFile& file, const std::string& bytes) {
  ASSERT_TRUE(platform::write_file(file.handle, bytes).ok());
}

// Both ways a named file goes into place (the rename, and the link that stands in for it
// where a file system has no rename that refuses) take a free name and leave a taken one whole.
TEST(OutputFiles, NamedIntoPlaceTakesAFreeNameAndRefusesATakenOne) {
  using IntoPlace = HostStatus (*)(const std::string&, const std::string&);
  const IntoPlace rename_refusing = [](const std::string& from, const std::string& to) {
    return rename_named_into_place(from, to, false);
  };
  struct Way {
    const char* what;
    IntoPlace into_place;
    bool rename_refuses;
  };
  const Way ways[] = {
      {"rename", rename_refusing, true},
      {"rename that cannot refuse, then the link", rename_refusing, false},
      {"link", link_named_into_place, true},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.what);
    std::optional<test_support::NoRefusingRename> no_refusing_rename;
    if (!way.rename_refuses) no_refusing_rename.emplace();
    TempDirectory directory(test_support::WorkingDirectory::Inside);
    write_file("new.tmp", "new");
    EXPECT_TRUE(way.into_place("new.tmp", "out.snd").ok());
    EXPECT_EQ(read_file("out.snd"), "new");
    EXPECT_FALSE(fs::exists("new.tmp"));

    write_file("second.tmp", "second");
    const HostStatus refused = way.into_place("second.tmp", "out.snd");
    EXPECT_EQ(refused.condition, HostCondition::NameTaken);
    EXPECT_EQ(host_text(refused), "File exists");
    EXPECT_EQ(read_file("out.snd"), "new");
    EXPECT_EQ(read_file("second.tmp"), "second");  // the caller removes it
  }
}

// A new file has no name of its own until it is complete: an unnamed one has none at all, a
// hidden one only a hidden name. Put in place it takes a free name, refuses a taken one, or
// replaces it when asked, leaving no hidden name behind; it has the mode of any file this
// user creates, whichever way it was made.
TEST(OutputFiles, NewFileAppearsOnlyWhenPutInPlace) {
  const mode_t mask = ::umask(027);
  for (const FileSystemKind kind : kFileSystemKinds) {
    SCOPED_TRACE(name_of(kind));
    const FileSystemAs file_system(kind);
    TempDirectory directory(test_support::WorkingDirectory::Inside);
    const NewFile file = create_file_beside("out.snd");
    ASSERT_TRUE(file.ok());
    write_all_of(file, "made");
    if (kind == FileSystemKind::Usual) {
      EXPECT_EQ(file.hidden_path, "");
      EXPECT_EQ(test_support::names_in("."), std::vector<std::string>{});
    } else {
      ASSERT_EQ(file.hidden_path.rfind("./.sndconv-", 0), 0u) << file.hidden_path;
      EXPECT_EQ(test_support::names_in("."), std::vector<std::string>{file.hidden_path.substr(2)});
    }
    ASSERT_TRUE(put_into_place(file, "out.snd", {.replace = false}).ok());
    EXPECT_EQ(read_file("out.snd"), "made");
    EXPECT_EQ(test_support::names_in("."), std::vector<std::string>{"out.snd"});
    EXPECT_EQ(fs::status("out.snd").permissions(), fs::perms(0640));
    close_file(file.handle);

    const NewFile second = create_file_beside("out.snd");
    write_all_of(second, "again");
    EXPECT_EQ(put_into_place(second, "out.snd", {.replace = false}).condition,
              HostCondition::NameTaken);
    EXPECT_EQ(read_file("out.snd"), "made");
    EXPECT_TRUE(put_into_place(second, "out.snd", {.replace = true}).ok());
    EXPECT_EQ(read_file("out.snd"), "again");
    EXPECT_EQ(test_support::names_in("."), std::vector<std::string>{"out.snd"});
    close_file(second.handle);
  }
  ::umask(mask);
}

// An unnamed file that cannot be linked into place (its directory on another mount than the
// one it was made on, say) fails with the host's words and leaves the name as it was.
TEST(OutputFiles, AnUnnamedFileThatCannotBeLinkedLeavesTheNameAlone) {
  TempDirectory directory(test_support::WorkingDirectory::Inside);
  write_file("out.snd", "old");
  const NewFile file = create_file_beside("out.snd");
  ASSERT_TRUE(file.ok());
  ASSERT_EQ(file.hidden_path, "");
  write_all_of(file, "new");
  {
    const test_support::AlwaysFails<&HostCalls::linkat> cross_device(EXDEV);
    for (const bool replace : {false, true}) {
      const HostStatus placed = put_into_place(file, "out.snd", Placing{.replace = replace});
      EXPECT_EQ(host_text(placed), "Invalid cross-device link") << replace;
    }
  }
  EXPECT_EQ(read_file("out.snd"), "old");
  EXPECT_EQ(test_support::names_in("."), std::vector<std::string>{"out.snd"});
  close_file(file.handle);
}

// A replacement whose rename fails (a medium gone read-only, say) takes back the hidden link
// it made for it: the directory holds what it held, and no name waits for the next run.
TEST(OutputFiles, AReplacementThatCannotBeRenamedLeavesNoHiddenName) {
  TempDirectory directory(test_support::WorkingDirectory::Inside);
  write_file("out.snd", "old");
  const NewFile file = create_file_beside("out.snd");
  ASSERT_TRUE(file.ok());
  write_all_of(file, "new");
  {
    const test_support::AlwaysFails<&HostCalls::rename> read_only(EROFS);
    const HostStatus placed = put_into_place(file, "out.snd", Placing{.replace = true});
    EXPECT_EQ(host_text(placed), "Read-only file system");
  }
  EXPECT_EQ(read_file("out.snd"), "old");
  EXPECT_EQ(test_support::names_in("."), std::vector<std::string>{"out.snd"});
  close_file(file.handle);
}

// $TMPDIR naming `path` for a scope, as the program reads it through the host's table (the
// process's environment is left alone, for the other threads).
class TmpdirAs {
 public:
  explicit TmpdirAs(const fs::path& path) : getenv_(platform::host_calls.getenv, named) {
    tmpdir() = path.string();
  }

 private:
  static std::string& tmpdir() {
    static std::string path;
    return path;
  }
  static char* named(const char* name) {
    if (std::string_view(name) == "TMPDIR") return tmpdir().data();
    return platform::host_calls.getenv.real()(name);
  }
  platform::ScopedHostCall<char*(const char*)> getenv_;
};

// A scratch file has no name, on every file system: where $TMPDIR cannot make unnamed files,
// the named one made instead loses its name at once.
TEST(OutputFiles, AScratchFileHasNoName) {
  for (const FileSystemKind kind : kFileSystemKinds) {
    SCOPED_TRACE(name_of(kind));
    TempDirectory scratch;
    const TmpdirAs in_scratch(scratch.path());
    const FileSystemAs file_system(kind);
    const NewFile file = create_scratch_file();
    ASSERT_TRUE(file.ok());
    write_all_of(file, "held");
    EXPECT_EQ(file.hidden_path, "");
    EXPECT_EQ(test_support::names_in(scratch.path()), std::vector<std::string>{});
    // Made where $TMPDIR says, as the program reads it.
    const std::string made_in =
        fs::read_symlink("/proc/self/fd/" + std::to_string(file.handle)).string();
    EXPECT_EQ(made_in.rfind(scratch.path().string() + "/", 0), 0U) << made_in;
    close_file(file.handle);
  }
}

// The inode of the last descriptor synced with fsync.
std::atomic<ino_t> synced_inode{0};
int record_fsync(int fd) {
  struct stat status {};
  if (::fstat(fd, &status) == 0) synced_inode = status.st_ino;
  return host_calls.fsync.real()(fd);
}

// A new file's bytes are on the medium before it has its name: where they cannot be synced,
// the name is left as it was. A replacement is followed by a sync of its directory. Neither
// is waited for when not asked.
TEST(OutputFiles, TheBytesReachTheMediumBeforeTheName) {
  for (const FileSystemKind kind : kFileSystemKinds) {
    for (const bool replace : {false, true}) {
      SCOPED_TRACE(std::string(name_of(kind)) + (replace ? ", replacing" : ""));
      const FileSystemAs file_system(kind);
      TempDirectory directory(test_support::WorkingDirectory::Inside);
      if (replace) write_file("out.snd", "old");
      const NewFile file = create_file_beside("out.snd");
      ASSERT_TRUE(file.ok());
      write_all_of(file, "new");
      {
        const test_support::AlwaysFails<&HostCalls::fdatasync> unsynced(EIO);
        EXPECT_EQ(host_text(put_into_place(file, "out.snd", Placing{.replace = replace})),
                  "Input/output error");
      }
      EXPECT_EQ(fs::exists("out.snd") ? read_file("out.snd") : "", replace ? "old" : "");
      synced_inode = 0;
      {
        const ScopedHostCall recorded(host_calls.fsync, record_fsync);
        EXPECT_TRUE(put_into_place(file, "out.snd", Placing{.replace = replace}).ok());
      }
      EXPECT_EQ(read_file("out.snd"), "new");
      struct stat here {};
      ASSERT_EQ(::stat(".", &here), 0);
      EXPECT_EQ(synced_inode.load(), replace ? here.st_ino : 0);
      close_file(file.handle);

      // Unsynced when asked: the medium is never waited for.
      const NewFile unsynced = create_file_beside("out.snd");
      write_all_of(unsynced, "unsynced");
      {
        const test_support::AlwaysFails<&HostCalls::fdatasync> no_data_sync(EIO);
        const test_support::AlwaysFails<&HostCalls::fsync> no_sync(EIO);
        const Placing placing{.replace = true, .sync = false};
        EXPECT_TRUE(put_into_place(unsynced, "out.snd", placing).ok());
      }
      EXPECT_EQ(read_file("out.snd"), "unsynced");
      close_file(unsynced.handle);
    }
  }
}

// A process with no descriptor left can open nothing: every open says so in the host's words.
TEST(OutputFiles, NoDescriptorLeft) {
  TempDirectory directory(test_support::WorkingDirectory::Inside);
  write_file("in.wav", "x");
  const test_support::AlwaysFails<&HostCalls::open> no_descriptor(EMFILE);
  const HostStatus statuses[] = {open_file("in.wav", Access::ReadOnly),
                                 create_file_beside("out.snd"), create_scratch_file(),
                                 open_special_for_writing("/dev/null")};
  for (const HostStatus& status : statuses) {
    EXPECT_EQ(status.condition, HostCondition::NoDescriptorLeft);
    EXPECT_EQ(host_text(status), "Too many open files");
  }
  EXPECT_EQ(test_support::names_in("."), std::vector<std::string>{"in.wav"});
}

// A chain of links is followed as far as the kernel follows one (40 links) and refused, as
// the kernel refuses it, one link further.
TEST(OutputFiles, AChainOfLinksIsFollowedAsFarAsTheKernelFollowsIt) {
  TempDirectory directory(test_support::WorkingDirectory::Inside);
  write_file("file", "x");
  std::string previous = "file";
  for (int link = 1; link <= 41; ++link) {
    const std::string name = "link" + std::to_string(link);
    fs::create_symlink(previous, name);
    previous = name;
  }
  const struct {
    const char* path;
    bool kernel_follows;
  } chains[] = {{"link40", true}, {"link41", false}};
  for (const auto& chain : chains) {
    SCOPED_TRACE(chain.path);
    const int fd = ::open(chain.path, O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(fd >= 0, chain.kernel_follows);
    if (fd >= 0) ::close(fd);
    const OutputPlace place = examine_output(chain.path);
    EXPECT_EQ(place.condition == HostCondition::LinkLoop, !chain.kernel_follows);
    if (chain.kernel_follows) {
      EXPECT_EQ(place.kind, PathKind::RegularFile);
      EXPECT_EQ(place.target, "./file");
    }
  }
}

// What an output's path reaches, its links followed as the kernel follows them: a chain to its
// last target, a loop refused, and the names of this process's descriptors as descriptors.
TEST(OutputFiles, OutputPlacesAreTold) {
  TempDirectory directory(test_support::WorkingDirectory::Inside);
  write_file("file", "x");
  fs::create_directory("folder");
  fs::create_directory("t");
  fs::create_symlink("file", "link");
  fs::create_symlink("nowhere/none", "dangling");
  fs::create_symlink("rel.snd", "t/mid");  // relative to t/, where it is
  fs::create_symlink("t/mid", "top");
  fs::create_symlink("loop-b", "loop-a");
  fs::create_symlink("loop-a", "loop-b");
  fs::create_directory_symlink("folder", "folder-link");
  fs::create_symlink("/proc/self/fd/1", "stdout");  // standard output by a name
  ASSERT_EQ(::mkfifo("fifo", 0600), 0);
  struct Case {
    const char* path;
    PathKind kind;
    std::string target;
    Handle descriptor = kNoHandle;
  };
  const Case cases[] = {
      {"missing", PathKind::Missing, "missing"},
      {"file", PathKind::RegularFile, "file"},
      {"folder", PathKind::Directory, "folder"},
      {"link", PathKind::RegularFile, "./file"},          // followed to its target
      {"dangling", PathKind::Missing, "./nowhere/none"},  // the file it names
      {"top", PathKind::Missing, "./t/rel.snd"},          // a chain, to its last name
      {"folder-link/new", PathKind::Missing, "folder-link/new"},
      {"fifo", PathKind::Special, "fifo"},
      {"/dev/null", PathKind::Special, "/dev/null"},
      {"stdout", PathKind::Descriptor, "/proc/self/fd/1", 1},  // a link of its own
      {"/dev/fd/2", PathKind::Descriptor, "/dev/fd/2", 2},
      {"/proc/self/fd/1", PathKind::Descriptor, "/proc/self/fd/1", 1},
  };
  for (const Case& c : cases) {
    const OutputPlace place = examine_output(c.path);
    EXPECT_TRUE(place.ok()) << c.path;
    EXPECT_EQ(place.kind, c.kind) << c.path;
    EXPECT_EQ(place.target, c.target) << c.path;
    EXPECT_EQ(place.descriptor, c.descriptor) << c.path;
  }
  EXPECT_EQ(examine_output("loop-a").condition, HostCondition::LinkLoop);
  // One file, one key, whatever the spelling.
  const OutputPlace plain = examine_output("folder/take.snd");
  ASSERT_TRUE(plain.key);
  for (const char* same :
       {"folder-link/take.snd", "folder/../folder/take.snd", "./folder//take.snd"}) {
    EXPECT_EQ(examine_output(same).key, plain.key) << same;
  }
  EXPECT_NE(examine_output("take.snd").key, plain.key);
  EXPECT_FALSE(examine_output("nowhere/take.snd").key);
}

}  // namespace
}  // namespace sndconv::platform
