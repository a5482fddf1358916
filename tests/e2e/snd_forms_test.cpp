// The program reading both forms of DeskMate sound file: --info's lines, --to-wav's WAV files
// (one per sample, numbered), and the messages of what it refuses.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "e2e/output_files.h"
#include "e2e/run_program.h"
#include "support/snd_bytes.h"
#include "support/snd_form_bytes.h"
#include "support/wav_data.h"

namespace sndconv::e2e {
namespace {

using test_support::NewerSnd;
using test_support::OlderSnd;
using test_support::read_file;
using test_support::sample_pattern;
using test_support::TempDirectory;
using test_support::write_file;

namespace fs = std::filesystem;

// In a locale of UTF-8, whatever the test's own: the dashes and glyphs are its.
RunResult run_args(const TempDirectory& dir, std::vector<std::string> args,
                   const char* locale = "C.UTF-8") {
  // LC_ALL outranks LANG and the other LC_ variables, and the last argument 1 makes setenv replace
  // a value already set, so the locale asked for wins over the one the tests were started in. The
  // lambda captures the pointer, not the text, so the string must outlive the run; the literals
  // used here do.
  return run_program(dir.path(), "", {std::move(args), [locale] { setenv("LC_ALL", locale, 1); }});
}

// The samples of a WAV file the program wrote, checked to be 8-bit mono at `rate`.
std::string wav_samples(const fs::path& path, int rate) {
  const auto wav = test_support::read_wav_data(read_file(path));
  EXPECT_TRUE(wav.has_value()) << path;
  // EXPECT_TRUE records a failure but lets the function go on, so this return keeps the empty
  // optional from being dereferenced. The caller then compares an empty string with its samples
  // and fails too, which is harmless noise.
  if (!wav) return {};
  EXPECT_EQ(wav->rate, rate) << path;
  EXPECT_EQ(wav->channels, 1) << path;
  EXPECT_EQ(wav->bits, 8) << path;
  return wav->samples;
}

// The simplest newer-form input: one sample, so its WAV file gets no number. 22,000 bytes at 22000
// Hz make the 1.00 s that --info is expected to print.
NewerSnd one_sample_snd() {
  NewerSnd snd;
  snd.name = "bell";
  snd.rate = 22000;
  snd.sound = 2;
  snd.descriptors = {{0x72, 0, 0x25, 0xFF, 0xFF, 0xA0, sample_pattern(22000, 9)}};
  return snd;
}

// The instrument file with no range set on its first note.
OlderSnd instrument_snd() {
  // With both ends at 0xFF, the expected --info line for note 1 gives a pitch and no range, unlike
  // sample 1 of drums.snd, which has one.
  OlderSnd snd = test_support::three_note_instrument();
  snd.range_low = 0xFF;
  snd.range_high = 0xFF;
  return snd;
}

TEST(ReadingForms, InfoSaysEachFormAndListsItsSounds) {
  TempDirectory dir;
  write_file(dir / "plain.snd", test_support::snd_header("plain", 5500, 4) + "\x01\x02\x03");
  write_file(dir / "bell.snd", one_sample_snd().bytes());
  write_file(dir / "drums.snd", test_support::three_sample_snd().bytes());
  write_file(dir / "piano.snd", instrument_snd().bytes());
  OlderSnd music;
  // Compression 1 is reported as music compression. --info still succeeds on such a file, but its
  // line gives the 6 bytes of "packed" without a duration, whereas --to-wav refuses the same file
  // in a later test.
  music.compression = 1;
  music.samples = "packed";
  write_file(dir / "music.snd", music.bytes());
  const RunResult run =
      run_args(dir, {"--info", "plain.snd", "bell.snd", "drums.snd", "piano.snd", "music.snd"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out,
            "plain.snd: name \"plain\", 5500 Hz, 3 sample bytes, 0.00 s\n"
            "bell.snd: newer form, sound 2, name \"bell\", 22000 Hz, no compression, 1 sample\n"
            "bell.snd: sample 1: pitch A4, 22,000 bytes, 1.00 s\n"
            "drums.snd: newer form, sound 7, name \"drums\", 11000 Hz, no compression, "
            "3 samples\n"
            "drums.snd: sample 1: pitch A2, range A1\u2013A3, 300 bytes, 0.03 s\n"
            "drums.snd: sample 2: 120 bytes, 0.01 s\n"
            "drums.snd: sample 3: pitch C2, 11,000 bytes, 1.00 s\n"
            "piano.snd: older form, instrument file, instrument 5, name \"piano\", 11000 Hz, "
            "no compression, 3 notes\n"
            "piano.snd: note 1: pitch A2, length field 2,001\n"
            "piano.snd: notes 2\u20133: the layout of their records is not known\n"
            "piano.snd: 6,000 sample bytes after the note records, 0.55 s\n"
            "music.snd: older form, sound file, name \"drums\", 11000 Hz, music compression, "
            "1 note\n"
            "music.snd: note 1: length field 0, 6 bytes\n");
}

TEST(ReadingForms, ToWavWritesAWavPerSampleInLinkOrder) {
  TempDirectory dir;
  const NewerSnd drums = test_support::three_sample_snd();
  write_file(dir / "drums.snd", drums.bytes());
  write_file(dir / "bell.snd", one_sample_snd().bytes());
  const RunResult run = run_args(dir, {"--to-wav", "drums.snd", "bell.snd"});
  EXPECT_EQ(run.status, 0) << run.err;
  // The full listing also shows that no unnumbered drums.wav appears beside the numbered files.
  // The expected names are in byte order, where '-' comes before '.', hence drums-1.wav ahead of
  // drums.snd.
  EXPECT_EQ(names_in(dir.path()),
            (std::vector<std::string>{"bell.snd", "bell.wav", "drums-1.wav", "drums-2.wav",
                                      "drums-3.wav", "drums.snd"}));
  for (std::size_t i = 0; i < 3; ++i) {
    // File numbers start at 1 and the descriptors at 0, so drums-1.wav must hold the data of
    // descriptors[0].
    EXPECT_EQ(wav_samples(dir / ("drums-" + std::to_string(i + 1) + ".wav"), 11000),
              drums.descriptors[i].data)
        << i;
  }
  EXPECT_EQ(wav_samples(dir / "bell.wav", 22000), one_sample_snd().descriptors[0].data);

  // -o names the outputs the same way, and with the data read from standard input.
  fs::create_directory(dir / "out");
  // run_args passes an empty standard input, so run_program is called directly here with the
  // file's bytes as its input; the argument "-" selects it. The number goes before the extension:
  // out/take.wav becomes out/take-1.wav and so on.
  const RunResult named =
      run_program(dir.path(), drums.bytes(), {{"--to-wav", "-o", "out/take.wav", "-"}, {}});
  EXPECT_EQ(named.status, 0) << named.err;
  EXPECT_EQ(names_in(dir / "out"),
            (std::vector<std::string>{"take-1.wav", "take-2.wav", "take-3.wav"}));
  EXPECT_EQ(wav_samples(dir / "out/take-2.wav", 11000), drums.descriptors[1].data);
  // Several WAV files cannot be one standard output.
  const RunResult to_stdout = run_args(dir, {"--to-wav", "-o", "-", "drums.snd"});
  EXPECT_EQ(to_stdout.status, 1);
  // The refusal must come before any sample is written, so that a reader of standard output does
  // not receive part of a WAV file.
  EXPECT_EQ(to_stdout.out, "");
  EXPECT_EQ(to_stdout.err,
            "sndconv: drums.snd: holds 3 samples, which need a WAV file each, not standard "
            "output\n");
}

// A pipe cannot be read by position: the links that go back in the file are followed all the
// same.
TEST(ReadingForms, LinksAreFollowedThroughAPipe) {
  TempDirectory dir;
  const NewerSnd drums = test_support::three_sample_snd();
  const std::string bytes = drums.bytes();
  ASSERT_LT(bytes.size(), 65536U);  // what a pipe holds, so the writer never waits on a reader
  const fs::path fifo = dir / "drums.snd";
  // This and the size check are ASSERTs, which return from the test, so they must stay above the
  // thread's creation: destroying a std::thread that is still joinable ends the whole process.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Opening a FIFO for writing blocks until someone opens it for reading, and run_args does not
  // return until the program is done, so the writer needs a thread of its own. Its close gives the
  // reader the end of the data.
  std::thread writer([&] {
    const int fd = open(fifo.c_str(), O_WRONLY);
    if (fd < 0) return;
    EXPECT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(fd);
  });
  const RunResult run = run_args(dir, {"--to-wav", "-o", "take.wav", "drums.snd"});
  // Should the program not have opened the pipe, this lets the writer go.
  const int unblock = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  // The order matters: the non-blocking open above returns at once even without a writer and
  // releases one stuck in its own open, so the join cannot hang. The descriptor is closed after
  // the join because a write to a pipe with no reader would raise SIGPIPE.
  writer.join();
  if (unblock >= 0) close(unblock);
  EXPECT_EQ(run.status, 0) << run.err;
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(wav_samples(dir / ("take-" + std::to_string(i + 1) + ".wav"), 11000),
              drums.descriptors[i].data)
        << i;
  }
}

TEST(ReadingForms, ToWavRefusesWhatItCannotDecodeAndSaysWhy) {
  TempDirectory dir;
  OlderSnd music;
  music.compression = 1;
  music.samples = "packed";
  write_file(dir / "music.snd", music.bytes());
  NewerSnd speech = test_support::three_sample_snd();
  speech.compression = 2;
  write_file(dir / "speech.snd", speech.bytes());
  write_file(dir / "piano.snd", instrument_snd().bytes());
  NewerSnd silent = one_sample_snd();
  silent.rate = 0;
  write_file(dir / "silent.snd", silent.bytes());
  // One run takes four files that are each refused for a different reason, so the expected
  // messages also show that a refusal does not stop the files after it, and that they are reported
  // in argument order.
  const RunResult run =
      run_args(dir, {"--to-wav", "music.snd", "speech.snd", "piano.snd", "silent.snd"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "sndconv: music.snd: compressed with the sound program's music compression, which "
            "cannot be decoded\n"
            "sndconv: speech.snd: compressed with the sound program's speech compression, which "
            "cannot be decoded\n"
            "sndconv: piano.snd: an instrument file of 3 notes: the layout of the note records "
            "after the first is not known, so its samples cannot be told apart\n"
            "sndconv: silent.snd: its rate field (0) is no rate a WAV file can have\n");
  // A refused file must leave nothing behind, not even an empty WAV file.
  EXPECT_EQ(names_in(dir.path()),
            (std::vector<std::string>{"music.snd", "piano.snd", "silent.snd", "speech.snd"}));
}

TEST(ReadingForms, BrokenLayoutsFailTheirFileAlone) {
  // Builds a sound three-sample file, lets the case alter it, and returns the bytes. Starting
  // afresh for each case keeps one case's damage out of the next.
  const auto with = [](auto change) {
    NewerSnd snd = test_support::three_sample_snd();
    change(snd);
    return snd.bytes();
  };
  const auto older = [](auto change) {
    OlderSnd snd;
    snd.samples = sample_pattern(500, 3);
    change(snd);
    return snd.bytes();
  };
  // Each pair holds a file's bytes and the message expected after its name. The offsets rest on
  // the layout of the three-sample file: sample 1's descriptor covers offset 128, sample 3's
  // starts at 0xE0 (224) and sample 2's at 0x1A0 (416), so link order is not file order. A change
  // to that layout means new offsets here and in the messages.
  const std::pair<std::string, std::string> cases[] = {
      {with([](NewerSnd&) {}).substr(0, 100),
       "cut short: its header needs 160 bytes, the file has 100"},
      {with([](NewerSnd& s) { s.compression = 9; }),
       "its compression field (9) is none the sound program uses"},
      {with([](NewerSnd& s) { s.count = 0; }), "its count of samples is 0"},
      {with([](NewerSnd& s) { s.count = 300; }), "its count of samples (300) is more than 255"},
      {with([](NewerSnd& s) { s.descriptors[1].next = 0x10; }),
       "sample 2 links back into the header (offset 16)"},
      {with([](NewerSnd& s) { s.descriptors[0].next = 70000; }),
       "sample 1 links to offset 70,000, past the file's end"},
      {with([](NewerSnd& s) { s.descriptors[2].next = 0x1A0; }),
       "its links loop: sample 3 links back to the sample at offset 416"},
      {with([](NewerSnd& s) { s.descriptors[2].next = 0x80; }),
       "sample 3 links into sample 1's descriptor (offset 128)"},
      {with([](NewerSnd& s) { s.descriptors[2].next = 0xE0 + 2; }),
       "sample 3 links into its own descriptor (offset 226)"},
      {with([](NewerSnd& s) {
         // The data are emptied and the length set by itself, so the descriptor claims 8 bytes at
         // offset 64, well within the 160 that the header needs.
         s.descriptors[1].data_at = 0x40;
         s.descriptors[1].data.clear();
         s.descriptors[1].data_bytes = 8;
       }),
       "sample 2's data begin inside the header (offset 64)"},
      {with([](NewerSnd& s) {
         // Offset 224 + 6 = 230 falls inside sample 3's descriptor, so the claimed bytes 230 to
         // 237 overlap it.
         s.descriptors[1].data_at = 0xE0 + 6;
         s.descriptors[1].data.clear();
         s.descriptors[1].data_bytes = 8;
       }),
       "sample 2's data (at offset 230) lie over sample 3's descriptor"},
      {with([](NewerSnd& s) { s.count = 2; }),
       "its count of samples (2) is not the number linked (3)"},
      {with([](NewerSnd& s) { s.descriptors[2].data_bytes = 12000; }),
       "sample 3's data (12,000 bytes at offset 1,280) goes past the file's end"},
      {older([](OlderSnd& s) { s.compression = 7; }),
       "its compression field (7) is none the sound program uses"},
      {older([](OlderSnd& s) { s.notes = 0; }), "its count of notes (0) is not 1 to 16"},
      {older([](OlderSnd& s) { s.notes = 200; }), "its count of notes (200) is not 1 to 16"},
  };
  TempDirectory dir;
  std::vector<std::string> args{"--info"};
  std::string expected;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const std::string name = "broken" + std::to_string(i) + ".snd";
    write_file(dir / name, cases[i].first);
    args.push_back(name);
    // Messages are gathered in the order of the arguments, and the index in the name tells which
    // case a mismatch belongs to.
    expected += "sndconv: " + name + ": " + cases[i].second + "\n";
  }
  // The good file goes last, so it is reached only if the program carries on after all the broken
  // ones.
  write_file(dir / "bell.snd", one_sample_snd().bytes());
  args.push_back("bell.snd");
  const RunResult info = run_args(dir, args);
  EXPECT_EQ(info.status, 1);
  EXPECT_EQ(info.err, expected);
  // Standard output must open with the good file's line, which shows that no broken file printed
  // part of its listing before failing.
  EXPECT_TRUE(info.out.starts_with("bell.snd: newer form")) << info.out;

  // The same file list is run again with the other option, and must give the very same messages.
  args[0] = "--to-wav";
  const RunResult export_run = run_args(dir, args);
  EXPECT_EQ(export_run.status, 1);
  EXPECT_EQ(export_run.err, expected);
  EXPECT_TRUE(fs::exists(dir / "bell.wav"));
  // The 2 are bell.snd and bell.wav: no broken file produced an output.
  EXPECT_EQ(names_in(dir.path()).size(), std::size(cases) + 2);
}

// Where the locale has no UTF-8, --info's dashes and the name's PC glyphs are ASCII.
TEST(ReadingForms, InfoInALocaleOfAsciiIsAscii) {
  TempDirectory dir;
  write_file(dir / "drums.snd", test_support::three_sample_snd().bytes());
  // The two spellings differ on purpose: the file's name holds é as the UTF-8 bytes C3 A9, while
  // the name inside the file holds it as the PC code page byte 0x82.
  write_file(dir / "caf\xC3\xA9.snd", test_support::snd_header("caf\x82", 5500, 4) + "abc");
  for (const char* locale : {"C", "POSIX"}) {
    const RunResult run = run_args(dir, {"--info", "drums.snd", "caf\xC3\xA9.snd"}, locale);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("drums.snd: sample 1: pitch A2, range A1-A3, 300 bytes"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find(": name \"caf?\", 5500 Hz"), std::string::npos) << run.out;
    // C3 and A9 are let through because the file's name is echoed byte for byte. An en dash (E2 80
    // 93) would still fail here, but an é in the sound's name would not, so the check for "caf?"
    // above is needed as well. The cast matters where char is signed, since bytes from 0x80 up
    // would be negative and pass as ASCII.
    EXPECT_TRUE(std::all_of(run.out.begin(), run.out.end(), [](char c) {
      return static_cast<unsigned char>(c) < 0x80 || c == '\xC3' || c == '\xA9';
    })) << run.out;
  }
}

// The older form's fields read unsigned, and data that end before the length field says are
// exported with a warning (this program's own one byte more is no loss).
TEST(ReadingForms, OlderFilesExportAtTheirRateAndSayWhatTheyLack) {
  TempDirectory dir;
  OlderSnd fast;
  // 40000 is above 32767, so a signed 16-bit reading would give -25536 instead.
  fast.rate = 40000;
  // One more than the 3,000 samples, the difference that must bring no warning; the copy below
  // claims 9,000 for the same data and must bring one.
  fast.length_field = 3001;
  fast.samples = sample_pattern(3000, 5);
  write_file(dir / "fast.snd", fast.bytes());
  OlderSnd cut = fast;
  cut.length_field = 9000;
  write_file(dir / "cut.snd", cut.bytes());
  const RunResult run = run_args(dir, {"--to-wav", "fast.snd", "cut.snd"});
  // A warning does not count as a failure: the status stays 0 and both WAV files are written.
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err,
            "sndconv: cut.snd: warning: its data (3,000 bytes) end before its length field "
            "(9,000) says: the samples there are exported\n");
  EXPECT_EQ(wav_samples(dir / "fast.wav", 40000), fast.samples);
  EXPECT_EQ(wav_samples(dir / "cut.wav", 40000), cut.samples);
  const RunResult info = run_args(dir, {"--info", "fast.snd", "cut.snd"});
  // The length field is shown for cut.snd, where it disagrees with the data, and left out for
  // fast.snd. 3,000 / 40000 is 0.075, which as a double lies just below that value and so prints
  // as 0.07, not 0.08.
  EXPECT_EQ(info.out,
            "fast.snd: name \"drums\", 40000 Hz, 3,000 sample bytes, 0.07 s\n"
            "cut.snd: name \"drums\", 40000 Hz, length field 9,000, 3,000 sample bytes, 0.07 s\n");
}

}  // namespace
}  // namespace sndconv::e2e
