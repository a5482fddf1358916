#include "dialogue/copy_note.h"

namespace sndconv {

namespace {

// The name as a line of text shows it: a control byte becomes '?'.
std::string printable(std::string_view name) {
  std::string shown(name);
  for (char& byte : shown) {
    const auto code = static_cast<unsigned char>(byte);
    if (code < 0x20 || code == 0x7F) byte = '?';
  }
  return shown;
}

// The name as a shell takes it: as it is when it holds nothing the shell reads, else quoted.
std::string shell_word(const std::string& name) {
  constexpr std::string_view kPlain =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789._-+,:@%/";
  if (!name.empty() && name.find_first_not_of(kPlain) == std::string::npos && name.front() != '-') {
    return name;
  }
  std::string quoted = "\"";
  for (const char byte : name) {
    if (byte == '"' || byte == '\\' || byte == '$' || byte == '`') quoted += '\\';
    quoted += byte;
  }
  // A name that begins with '-' would be taken for an option.
  return (!name.empty() && name.front() == '-' ? "-- " : "") + quoted + "\"";
}

std::string samples_of(const WaveSampleForm& form) {
  const std::string bits = std::to_string(form.bits_per_sample) + "-bit";
  if (form.format_tag == kWavePcm) return bits + " samples";
  if (form.format_tag == kWaveFloat) return bits + " floating-point samples";
  return "samples of WAVE format " + std::to_string(form.format_tag) + ", not integer PCM";
}

}  // namespace

std::string copy_note(std::string_view typed, const WaveSampleForm& form) {
  if (is_playable_as_is(form)) return {};
  const std::string name = printable(typed);
  return "sndconv: note: " + name + " holds " + samples_of(form) + ", copied unchanged; 'sndconv " +
         shell_word(name) + "' converts them\n";
}

}  // namespace sndconv
