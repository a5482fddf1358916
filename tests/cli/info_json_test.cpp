/*
 * Checks the JSON line that snd_json makes for a file's contents. Bytes built in memory go through
 * read_snd_contents and snd_json and are parsed back, so the tests compare values rather than
 * text. One test covers the forms of file with their fields; the other covers a name, a pitch and
 * a rate that cannot be written in the usual way.
 */
#include "cli/info_json.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cli/snd_examples.h"
#include "support/memory_streams.h"
#include "support/snd_form_bytes.h"

namespace sndconv::cli {
namespace {

using nlohmann::json;
using test_support::OlderSnd;
using test_support::sample_pattern;

// The object of a file's bytes, parsed back: the line must be one JSON value and nothing else.
json parsed_line(std::string_view path, const std::string& bytes) {
  test_support::MemorySource source(bytes);
  const std::string line = snd_json(path, read_snd_contents(source));
  // A line break between the value's parts would still parse, so it is looked for separately; text
  // after the value makes json::parse throw, which fails the test.
  EXPECT_EQ(line.find('\n'), std::string::npos) << line;
  return json::parse(line);
}

TEST(InfoJson, EachFormParsesBackWithTheTextsFields) {
  OlderSnd plain;
  plain.name = "voice\x82";
  plain.rate = 22000;
  // One more than the 22,000 bytes: the JSON gives both numbers as they are, and the duration
  // comes from the bytes, 22,000 / 22,000 = 1.0.
  plain.length_field = 22001;
  plain.samples = sample_pattern(22000, 1);
  const test_examples::SndExamples files = test_examples::snd_examples();

  // Both sides are parsed, so the spacing and key order of these texts do not matter, but a
  // missing or extra key does. Sample 2 of the uncompressed newer form takes its time from its 120
  // bytes, not its 130 samples: 120 / 11,000 = 0.0109.
  const std::pair<std::string, std::string> cases[] = {
      {plain.bytes(),
       R"({"file":"f.snd","form":"older","kind":"sound file","instrument":0,
           "name":"voice\u00e9","rate":22000,"compression":"none","note_count":1,
           "notes":[{"length_field":22001}],"sample_bytes":22000,"duration":1.0})"},
      {files.instrument,
       R"({"file":"f.snd","form":"older","kind":"instrument file","instrument":5,
           "name":"drums","rate":11000,"compression":"none","note_count":3,
           "notes":[{"pitch":"A2","range":["A1","A3"],"length_field":2001}],
           "sample_bytes":6000,"duration":0.5454545454545454})"},
      // Compressed bytes give no time.
      {files.compressed,
       R"({"file":"f.snd","form":"older","kind":"sound file","instrument":0,"name":"drums",
           "rate":11000,"compression":"music","note_count":1,
           "notes":[{"length_field":9000}],"sample_bytes":3000})"},
      {files.newer,
       R"({"file":"f.snd","form":"newer","sound":7,"name":"drums","rate":11000,
           "compression":"none","sample_count":3,"samples":[
             {"pitch":"A2","range":["A1","A3"],"bytes":300,"samples":300,
              "duration":0.02727272727272727},
             {"bytes":120,"samples":130,"duration":0.01090909090909091},
             {"pitch":"C2","bytes":11000,"samples":11000,"duration":1.0}]})"},
      // Compressed: the length in samples gives the time.
      {files.newer_compressed,
       R"({"file":"f.snd","form":"newer","sound":7,"name":"drums","rate":11000,
           "compression":"speech","sample_count":3,"samples":[
             {"pitch":"A2","range":["A1","A3"],"bytes":300,"samples":22000,"duration":2.0},
             {"bytes":120,"samples":120,"duration":0.01090909090909091},
             {"pitch":"C2","bytes":11000,"samples":11000,"duration":1.0}]})"},
  };
  for (const auto& [bytes, expected] : cases) {
    EXPECT_EQ(parsed_line("f.snd", bytes), json::parse(expected)) << expected;
  }
}

TEST(InfoJson, AnyFileNameAndRateStayJson) {
  OlderSnd odd;
  odd.rate = 0;
  odd.pitch = 0x45;
  odd.samples = sample_pattern(10, 4);
  // Quotes, a control byte, bytes that are not UTF-8: escaped or replaced, still one object.
  const json object = parsed_line("a\"b\\c\x01\xFF.snd", odd.bytes());
  // The 0xFF comes back as U+FFFD, three bytes in UTF-8; the quote, backslash and control byte
  // come back unchanged.
  EXPECT_EQ(object["file"], "a\"b\\c\x01\xEF\xBF\xBD.snd");
  EXPECT_EQ(object["notes"][0]["pitch"], "code 0x45");
  EXPECT_FALSE(object.contains("duration"));  // no time at a rate of 0
}

}  // namespace
}  // namespace sndconv::cli
