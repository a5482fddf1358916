// FFmpeg's decoder is a plug-in: a run whose files libsndfile reads (and every run that
// decodes nothing) loads no FFmpeg library, as the dynamic loader itself reports; a file that
// needs FFmpeg loads it; and a program without its plug-in, or with a plug-in that is not its
// own, still converts the rest and says in one line what to install.

#include <sndfile.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/encoded_fixture.h"
#include "support/sound_files.h"
#include "support/temp_directory.h"
#include "support/whole_file.h"

namespace sndconv::e2e {
namespace {

namespace fs = std::filesystem;
using test_support::Encoding;
using test_support::read_file;
using test_support::sine_frames;
using test_support::TempDirectory;
using test_support::write_encoded;
using test_support::write_file;
using test_support::write_frames;

struct ShellRun {
  int status = -1;
  std::string err;
};

// `command` run by the shell in `dir`, with `$P` the program and `$PLUGIN` its plug-in.
ShellRun shell(const fs::path& dir, const std::string& command) {
  const std::string line = "cd '" + dir.string() + "' && P='" SNDCONV_BINARY "' PLUGIN='" +
                           SNDCONV_PLUGIN + "' && { " + command + "; } 2>err.txt";
  ShellRun run;
  const int raw = std::system(line.c_str());
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.err = read_file(dir / "err.txt");
  fs::remove(dir / "err.txt");
  return run;
}

// One file of each kind the runs below read.
void write_inputs(const fs::path& dir) {
  const std::vector<float> sine = sine_frames(48000, 1, 0.5);
  write_frames(dir / "in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 1, sine);
  write_frames(dir / "two.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 1, sine);
  write_frames(dir / "in.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 48000, 1, sine);
  write_frames(dir / "in.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 48000, 1, sine);
  write_frames(dir / "in.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 48000, 1, sine);
  write_frames(dir / "in.opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, 48000, 1, sine);
  write_encoded((dir / "in.m4a").string(), Encoding{"ipod", "aac", 48000, 1}, sine);
  write_file(dir / "in.raw", std::string(4000, '\x80'));
}

// The shared objects the loader opened for the run whose debug output is in `dir`/ld.*:
// its "file=" lines, of the libraries the program needs and of those loaded later.
std::string loaded_objects(const fs::path& dir) {
  std::string objects;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
    if (entry.path().filename().string().rfind("ld.", 0) != 0) continue;
    const std::string text = read_file(entry.path());
    for (std::size_t at = text.find("file="); at != std::string::npos;
         at = text.find("file=", at + 1)) {
      objects += text.substr(at, text.find('\n', at) - at) + "\n";
    }
    fs::remove(entry.path());
  }
  return objects;
}

TEST(FfmpegPlugin, LoadedOnlyByARunWhoseFileNeedsIt) {
  TempDirectory dir;
  write_inputs(dir.path());
  struct Case {
    const char* what;
    const char* command;
    bool needs_ffmpeg;
  };
  const Case cases[] = {
      {"--version", "\"$P\" --version >/dev/null", false},
      {"a WAV", "\"$P\" -q -f in.wav -o out.snd", false},
      {"an AIFF", "\"$P\" -q -f in.aiff -o out.snd", false},
      {"a FLAC", "\"$P\" -q -f in.flac -o out.snd", false},
      {"an Ogg Vorbis", "\"$P\" -q -f in.ogg -o out.snd", false},
      {"an Opus", "\"$P\" -q -f in.opus -o out.snd", false},
      {"a batch", "\"$P\" -q -f in.wav two.wav -d batch", false},
      {"--info of a .snd", "\"$P\" --info out.snd >/dev/null", false},
      {"--to-wav", "\"$P\" -f --to-wav out.snd -o back.wav", false},
      {"--copy", "\"$P\" -f --copy -r 11000 in.raw -o copy.snd", false},
      {"the dialogue", "printf '\\nin.raw\\nd.snd\\nname\\n3\\n' | \"$P\" >/dev/null", false},
      {"an M4A", "\"$P\" -q -f in.m4a -o m4a.snd", true},
  };
  fs::create_directory(dir / "batch");
  for (const Case& c : cases) {
    const ShellRun run = shell(
        dir.path(), std::string("export LD_DEBUG=files LD_DEBUG_OUTPUT=\"$PWD/ld\"; ") + c.command);
    EXPECT_EQ(run.status, 0) << c.what << ": " << run.err;
    const std::string objects = loaded_objects(dir.path());
    EXPECT_NE(objects.find("libsndfile"), std::string::npos) << c.what << ": " << objects;
    const bool plugin = objects.find("sndconv-ffmpeg.so") != std::string::npos;
    const bool ffmpeg = objects.find("libavformat") != std::string::npos ||
                        objects.find("libavcodec") != std::string::npos ||
                        objects.find("libavutil") != std::string::npos;
    EXPECT_EQ(plugin, c.needs_ffmpeg) << c.what << ": " << objects;
    EXPECT_EQ(ffmpeg, c.needs_ffmpeg) << c.what << ": " << objects;
  }
}

// A copy of the program in a folder of its own, with what is beside it in place of its
// plug-in: a WAV and an Opus convert whatever it is; an M4A only with the plug-in of its own
// build.
TEST(FfmpegPlugin, AProgramWithoutItsPluginConvertsTheRestAndNamesThePackage) {
  struct Case {
    const char* beside;  // the shell's making of bin/sndconv-ffmpeg.so, if any
    bool m4a_converts;
    const char* says;  // in the M4A's one line
  };
  const Case cases[] = {
      {"", false, "FFmpeg: its plug-in is not installed"},
      {"cp \"$PLUGIN\" bin/", true, ""},
      // Another build's, of another version: the version string changed, its length kept.
      {"sed 's/" SNDCONV_VERSION "/0.0.0/' \"$PLUGIN\" >bin/sndconv-ffmpeg.so", false,
       "FFmpeg: its plug-in is of version 0.0.0, not " SNDCONV_VERSION},
      // A shared object that is no plug-in of this program's.
      {"cp \"$(ldd \"$P\" | sed -n \"s/.*=> \\(.*libsoxr[^ ]*\\) .*/\\1/p\")\" "
       "bin/sndconv-ffmpeg.so",
       false, "is not sndconv's"},
      {"echo 'not a shared object' >bin/sndconv-ffmpeg.so", false,
       "FFmpeg: its plug-in does not load"},
  };
  for (const Case& c : cases) {
    TempDirectory dir;
    write_inputs(dir.path());
    const ShellRun made = shell(dir.path(), std::string("mkdir bin && cp \"$P\" bin/ && ") +
                                                (*c.beside != '\0' ? c.beside : "true"));
    ASSERT_EQ(made.status, 0) << c.beside << ": " << made.err;
    const ShellRun wav = shell(dir.path(), "bin/sndconv -q in.wav -o wav.snd");
    EXPECT_EQ(wav.status, 0) << c.beside << ": " << wav.err;
    EXPECT_TRUE(fs::exists(dir / "wav.snd")) << c.beside;
    const ShellRun opus = shell(dir.path(), "bin/sndconv -q in.opus -o opus.snd");
    EXPECT_EQ(opus.status, 0) << c.beside << ": " << opus.err;
    EXPECT_EQ(opus.err, "") << c.beside;
    EXPECT_TRUE(fs::exists(dir / "opus.snd")) << c.beside;
    const ShellRun m4a = shell(dir.path(), "bin/sndconv -q in.m4a -o m4a.snd");
    EXPECT_EQ(m4a.status, c.m4a_converts ? 0 : 1) << c.beside << ": " << m4a.err;
    EXPECT_EQ(fs::exists(dir / "m4a.snd"), c.m4a_converts) << c.beside;
    if (c.m4a_converts) {
      EXPECT_EQ(m4a.err, "") << c.beside;
    } else {
      EXPECT_EQ(m4a.err.find('\n'), m4a.err.size() - 1) << c.beside << ": " << m4a.err;
      EXPECT_NE(m4a.err.find(c.says), std::string::npos) << c.beside << ": " << m4a.err;
      EXPECT_NE(m4a.err.find("install the package sndconv-ffmpeg"), std::string::npos)
          << c.beside << ": " << m4a.err;
    }
  }
}

}  // namespace
}  // namespace sndconv::e2e
