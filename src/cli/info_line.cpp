#include "cli/info_line.h"

#include "cli/names.h"
#include "cli/shown_name.h"
#include "platform/cp437.h"

namespace sndconv::cli {

namespace {

// The name's codes as the PC shows them.
std::string pc_glyphs(std::string_view codes) {
  std::string shown;
  for (const char code : codes) shown += platform::cp437_to_utf8(static_cast<unsigned char>(code));
  return shown;
}

}  // namespace

std::string describe_snd(std::string_view path, const SndFile& file) {
  const SndFields& fields = file.fields;
  std::string line = shown_name(path) + ": name \"" + pc_glyphs(fields.name) + "\", " +
                     std::to_string(fields.rate) + " Hz, length field " +
                     std::to_string(fields.length_field) + ", " +
                     with_thousands(file.sample_bytes) + " sample bytes, ";
  if (fields.rate > 0) {
    line += seconds_text(static_cast<double>(file.sample_bytes) / fields.rate) + " s";
  } else {
    line += "no duration at that rate";
  }
  return line;
}

}  // namespace sndconv::cli
