#include "dialogue/channels/file_name.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "dialogue/device_failure/device_failure.h"

namespace sndconv {
namespace {

const std::optional<std::string> kWorkingDirectory = "/work/Sounds";

// The failure code a resolution raises, or 0.
int code_of(std::string_view name, const std::optional<std::string>& directory) {
  try {
    resolve_file_name(name, directory);
  } catch (const DeviceFailure& failure) {
    return code_number(failure.code());
  }
  return 0;
}

TEST(FileName, CanonicalFormAndHostPath) {
  struct Case {
    std::string name;
    std::string canonical;
    std::string host;
  };
  const Case cases[] = {
      {"a.wav", "C:\\WORK\\SOUNDS\\A.WAV", "/work/Sounds/a.wav"},
      {"c:a.wav", "C:\\WORK\\SOUNDS\\A.WAV", "/work/Sounds/a.wav"},
      {"Sub\\In.Raw", "C:\\WORK\\SOUNDS\\SUB\\IN.RAW", "/work/Sounds/Sub/In.Raw"},
      {"sub/in.raw", "C:\\WORK\\SOUNDS\\SUB/IN.RAW", "/work/Sounds/sub/in.raw"},
      {"\\tmp\\out.snd", "C:\\TMP\\OUT.SND", "/tmp/out.snd"},
      {"C:/tmp/Out.snd", "C:/TMP/OUT.SND", "/tmp/Out.snd"},
      // Long names are taken whole, in the canonical form too: no point is put in them.
      {"LONGFILENAME", "C:\\WORK\\SOUNDS\\LONGFILENAME", "/work/Sounds/LONGFILENAME"},
      {"longnames", "C:\\WORK\\SOUNDS\\LONGNAMES", "/work/Sounds/longnames"},
      {"LONGFILENAME.SND", "C:\\WORK\\SOUNDS\\LONGFILENAME.SND",
       "/work/Sounds/LONGFILENAME.SND"},
      {"longfile.nam", "C:\\WORK\\SOUNDS\\LONGFILE.NAM", "/work/Sounds/longfile.nam"},
      {"recording.wav", "C:\\WORK\\SOUNDS\\RECORDING.WAV", "/work/Sounds/recording.wav"},
      {"my_recording.wav", "C:\\WORK\\SOUNDS\\MY_RECORDING.WAV",
       "/work/Sounds/my_recording.wav"},
      {"greeting_message.wav", "C:\\WORK\\SOUNDS\\GREETING_MESSAGE.WAV",
       "/work/Sounds/greeting_message.wav"},
      {"drum-loop.wav", "C:\\WORK\\SOUNDS\\DRUM-LOOP.WAV", "/work/Sounds/drum-loop.wav"},
      {"voice2024.snd", "C:\\WORK\\SOUNDS\\VOICE2024.SND", "/work/Sounds/voice2024.snd"},
      {"sub dir/Hello_World_01.WAV", "C:\\WORK\\SOUNDS\\SUB DIR/HELLO_WORLD_01.WAV",
       "/work/Sounds/sub dir/Hello_World_01.WAV"},
      {"my_sounds.d/a.wav", "C:\\WORK\\SOUNDS\\MY_SOUNDS.D/A.WAV",
       "/work/Sounds/my_sounds.d/a.wav"},
      {"/home/user/drum-loop.wav", "C:/HOME/USER/DRUM-LOOP.WAV", "/home/user/drum-loop.wav"},
      {"abcdefgh.waveform", "C:\\WORK\\SOUNDS\\ABCDEFGH.WAVEFORM",
       "/work/Sounds/abcdefgh.waveform"},
      {".hidden", "C:\\WORK\\SOUNDS\\.HIDDEN", "/work/Sounds/.hidden"},
      // One point goes with its separator, two take the component before along.
      {".\\a.wav", "C:\\WORK\\SOUNDS\\A.WAV", "/work/Sounds/a.wav"},
      {"..\\a.wav", "C:\\WORK\\A.WAV", "/work/a.wav"},
      {"..\\..\\a.wav", "C:\\A.WAV", "/a.wav"},
      {"x\\.\\y\\..\\z", "C:\\WORK\\SOUNDS\\X\\Z", "/work/Sounds/x/z"},
      // The separator kept is the one in front of what was removed.
      {"./a.wav", "C:\\WORK\\SOUNDS\\A.WAV", "/work/Sounds/a.wav"},
      {"x/y\\..\\z", "C:\\WORK\\SOUNDS\\X/Z", "/work/Sounds/x/z"},
      {".", "C:\\WORK\\SOUNDS", "/work/Sounds"},
      {"..", "C:\\WORK", "/work"},
      {"C:\\A\\..", "C:\\", "/"},
      {"\\", "C:\\", "/"},
      {"C:", "C:\\WORK\\SOUNDS\\", "/work/Sounds/"},
      // A pattern is refused only in the last component.
      {"*\\a.wav", "C:\\WORK\\SOUNDS\\*\\A.WAV", "/work/Sounds/*/a.wav"},
      {"KYBD", "C:\\WORK\\SOUNDS\\KYBD", "/work/Sounds/KYBD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ResolvedName resolved = resolve_file_name(c.name, kWorkingDirectory);
    EXPECT_FALSE(resolved.is_device());
    EXPECT_EQ(resolved.canonical_name, c.canonical);
    EXPECT_EQ(resolved.host_path, c.host);
  }
}

TEST(FileName, RefusedNames) {
  struct Case {
    std::string name;
    int code;
  };
  const Case cases[] = {
      {"", 52},
      {"A*.WAV", 64},
      {"a?", 64},
      {"A<B.WAV", 64},
      {"A.B.C", 64},
      {"recording.wav.bak", 64},
      {"my_sounds.d.old/a.wav", 64},
      {"...", 64},
      {"..x", 64},
      {"a\x7F", 64},
      {"caf\xE9.wav", 64},
      {"tab\there", 64},
      {"say\"hi\"", 64},
      {"a+b", 64},
      {"a,b", 64},
      {"a;b", 64},
      {"a=b", 64},
      {"a[b]", 64},
      {"a|b", 64},
      {"ab:c", 64},  // a colon only as the second character
      {"LPT4:", 64},
      {"COM3:", 64},
      {"\\..", 64},
      {"..\\..\\..", 64},  // climbs above the root of /work/Sounds
      {"C:\\A\\..\\..", 64},
      {"D:a.wav", 68},
      {"d:\\a.wav", 68},
      {"1:x", 68},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(code_of(c.name, kWorkingDirectory), c.code);
  }
}

// An absolute name of `length` characters in components of seven letters.
std::string absolute_name(std::size_t length, char separator = '\\') {
  std::string name;
  while (name.size() < length) name += name.size() % 8 == 0 ? separator : 'x';
  return name;
}

TEST(FileName, LengthLimitCountsTheWholeCanonicalName) {
  // With "C:" in front, 127 typed characters make 129: the limit itself is allowed.
  EXPECT_EQ(resolve_file_name(absolute_name(127), "/").canonical_name.size(), 129u);
  EXPECT_EQ(code_of(absolute_name(128), "/"), 64);
  // One long component: "C:\" and 126 characters are 129, one more is 130.
  EXPECT_EQ(resolve_file_name("\\" + std::string(126, 'x'), "/").canonical_name.size(), 129u);
  EXPECT_EQ(code_of("\\" + std::string(127, 'x'), "/"), 64);
  // So does the working directory: "C:", its 123 characters and "\" leave room for 3.
  const std::string deep = absolute_name(123, '/');
  EXPECT_EQ(resolve_file_name("abc", deep).canonical_name.size(), 129u);
  EXPECT_EQ(code_of("abcd", deep), 64);
  EXPECT_EQ(code_of("C:", "/" + std::string(130, 'd')), 64);
  // The limit holds while the name grows, even where ".." would shorten it again.
  EXPECT_EQ(code_of(absolute_name(127) + "\\..", "/"), 64);
}

TEST(FileName, WorkingDirectoryMissing) {
  EXPECT_EQ(code_of("a.wav", std::nullopt), 68);
  EXPECT_EQ(code_of("C:", std::nullopt), 68);
  // An absolute name does not need it.
  EXPECT_EQ(resolve_file_name("\\x\\a.wav", std::nullopt).host_path, "/x/a.wav");
}

TEST(FileName, WorkingDirectoryAtTheRoot) {
  EXPECT_EQ(resolve_file_name("a.wav", "/").canonical_name, "C:\\A.WAV");
  EXPECT_EQ(resolve_file_name("a.wav", "/").host_path, "/a.wav");
  EXPECT_EQ(code_of("..", "/"), 64);
}

TEST(FileName, WorkingDirectoryWithLongComponents) {
  // The working directory's names are taken whole and upper-cased like a typed name, so a
  // relative and an absolute name of one file get one canonical name.
  const std::optional<std::string> directory = "/home/longdirectory/my_recordings.2024/sub dir";
  const ResolvedName relative = resolve_file_name("greeting_message.wav", directory);
  EXPECT_EQ(relative.canonical_name,
            "C:\\HOME\\LONGDIRECTORY\\MY_RECORDINGS.2024\\SUB DIR\\GREETING_MESSAGE.WAV");
  EXPECT_EQ(relative.host_path,
            "/home/longdirectory/my_recordings.2024/sub dir/greeting_message.wav");
  const ResolvedName absolute = resolve_file_name(
      "\\HOME\\LongDirectory\\My_Recordings.2024\\SUB DIR\\Greeting_Message.WAV", directory);
  EXPECT_EQ(absolute.canonical_name, relative.canonical_name);
  EXPECT_EQ(resolve_file_name("..\\voice2024.snd", directory).host_path,
            "/home/longdirectory/my_recordings.2024/voice2024.snd");
  // A directory the host made with two points is not judged; a typed name with them is.
  EXPECT_EQ(resolve_file_name("a.wav", "/tmp/x.y.z").canonical_name, "C:\\TMP\\X.Y.Z\\A.WAV");
  EXPECT_EQ(code_of("\\tmp\\x.y.z\\a.wav", "/"), 64);
}

// The same-file test compares canonical names: names that differ only in letter case are one
// name, names that differ in a point are two.
TEST(FileName, CanonicalNamesTellFilesApart) {
  const auto canonical = [](std::string_view name) {
    return resolve_file_name(name, kWorkingDirectory).canonical_name;
  };
  EXPECT_EQ(canonical("in.raw"), canonical("IN.RAW"));
  EXPECT_EQ(canonical("Recording.Wav"), canonical("recording.wav"));
  EXPECT_NE(canonical("longfile.nam"), canonical("longfilenam"));
  EXPECT_NE(canonical("longnames"), canonical("longname.s"));
}

TEST(FileName, DeviceWords) {
  struct Case {
    std::string name;
    DeviceCode device;
    std::string text;
  };
  const Case cases[] = {
      {"KYBD:", DeviceCode::Keyboard, ""},
      {"kybd:", DeviceCode::Keyboard, ""},
      {"Scrn:", DeviceCode::Screen, ""},
      {"CONS:", DeviceCode::Console, ""},
      {"com1:9600,N,8,1", DeviceCode::Com1, "9600,N,8,1"},
      {"COM2:", DeviceCode::Com2, ""},
      {"LPT1:BIN", DeviceCode::Lpt1, "BIN"},
      {"lpt2:", DeviceCode::Lpt2, ""},
      {"LPT3: x y", DeviceCode::Lpt3, " x y"},
      {"PIPE:", DeviceCode::Pipe, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ResolvedName resolved = resolve_file_name(c.name, kWorkingDirectory);
    EXPECT_EQ(resolved.device, c.device);
    EXPECT_EQ(resolved.device_text, c.text);
  }
}

}  // namespace
}  // namespace sndconv
