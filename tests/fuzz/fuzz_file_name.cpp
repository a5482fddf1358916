// Typed names through resolve_file_name. A name fails only with 52 (empty), 64 or 68 (another
// drive, or a relative name without a working directory); a resolved name is canonical (upper
// case, no point components, at most one point in a component, within 129 characters),
// resolves to itself again, and does not depend on the letter case it was typed in.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dialogue/channels/file_name.h"
#include "dialogue/device_failure/device_failure.h"
#include "fuzz/fuzz_host.h"
#include "fuzz/fuzz_targets.h"

namespace sndconv::fuzz {

namespace {

// Working directories as the host gives them: none, the root, and a few ordinary ones.
const std::optional<std::string>& working_directory(std::uint8_t byte) {
  // Static, since a reference into the table is returned. The byte is taken modulo its size of
  // five, so 0 and 5 both mean no working directory.
  static const std::optional<std::string> kDirectories[] = {
      std::nullopt, std::string("/"), std::string("/home/user"), std::string("/tmp/sounds"),
      std::string("/srv/verylongdirname/Mixed.Case"),
  };
  return kDirectories[byte % std::size(kDirectories)];
}

// Changes ASCII letters only and does not look at the locale; bytes from 0x80 up stay as they are.
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string upper(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = upper(c);
  return result;
}

bool is_separator(char c) { return c == '\\' || c == '/'; }

// After a failure resolved keeps its default value, so two failed outcomes compare equal in their
// canonical names.
struct Outcome {
  int code = 0;  // the failure's code, 0 when the name resolved
  ResolvedName resolved;
};

// Turns a DeviceFailure into its code. Another type of exception is not caught here and leaves the
// target.
Outcome resolve(std::string_view name, const std::optional<std::string>& directory) {
  Outcome outcome;
  try {
    outcome.resolved = resolve_file_name(name, directory);
  } catch (const DeviceFailure& failure) {
    outcome.code = code_number(failure.code());
  }
  return outcome;
}

// Needs a four-character word and a colon right after it, in either letter case: "com1:" and
// "COM1:x" count, "COM1" alone is an ordinary file name.
bool names_device(std::string_view name) {
  if (name.size() < 5 || name[4] != ':') return false;
  const std::string word = upper(name.substr(0, 4));
  for (const std::string_view known :
       {"KYBD", "SCRN", "CONS", "COM1", "COM2", "LPT1", "LPT2", "LPT3", "PIPE"}) {
    if (word == known) return true;
  }
  return false;
}

// The loop goes one step past the end to close the last part, so an empty path gives one empty
// part and a separator at the end adds another. The parts are views into the caller's text, which
// must outlive them.
std::vector<std::string_view> components(std::string_view path) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || is_separator(path[i])) {
      parts.push_back(path.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

void check_canonical(const ResolvedName& resolved) {
  const std::string& canonical = resolved.canonical_name;
  check(canonical.size() >= 3 && canonical.size() <= kMaxCanonicalLength,
        "a canonical name of a wrong length");
  check(canonical.compare(0, 2, "C:") == 0 && is_separator(canonical[2]),
        "a canonical name that does not begin with C: and a separator");
  // The drive's own colon is cut off first, because a colon is among the characters refused below.
  const std::string_view path = std::string_view(canonical).substr(3);
  for (const char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    constexpr std::string_view kRefused = "\"+,:;<=>[]|";
    const bool refused = byte < 0x20 || byte >= 0x7F || kRefused.find(c) != std::string_view::npos;
    check(!refused, "a refused character in a canonical name");
    check(!(c >= 'a' && c <= 'z'), "a small letter in a canonical name");
  }
  check(!resolved.host_path.empty() && resolved.host_path[0] == '/',
        "a host path that is not absolute");
  if (path.empty()) return;  // the root
  const std::vector<std::string_view> parts = components(path);
  for (const std::string_view part : parts) {
    check(part != "." && part != "..", "a point component in a canonical name");
    // "A.B" passes and "A.B.C" does not; the second search runs only once a first point was found.
    const std::size_t point = part.find('.');
    check(point == std::string_view::npos || part.find('.', point + 1) == std::string_view::npos,
          "a component with two points");
  }
  // Only the last component is held to this: the character check above lets * and ? through.
  check(parts.back().find_first_of("*?") == std::string_view::npos,
        "a pattern as the last component");
  // The leading slash is dropped, or it would count as an empty first part: /home/user and
  // C:\HOME\USER both have two.
  check(components(std::string_view(resolved.host_path).substr(1)).size() == parts.size(),
        "the host path and the canonical name have different components");
}

}  // namespace

// The first byte picks the working directory and the others are the name, so a single byte tests
// the empty name.
void run_file_name(std::string_view data) {
  if (data.empty()) return;
  const std::optional<std::string>& directory =
      working_directory(static_cast<std::uint8_t>(data[0]));
  const std::string_view name = data.substr(1);
  const Outcome outcome = resolve(name, directory);

  const bool device = names_device(name);
  const bool other_drive = !device && name.size() >= 2 && name[1] == ':' && upper(name[0]) != 'C';
  // "C:X" leaves "X", which is relative and needs a working directory; "C:\X" does not. "C:"
  // leaves nothing and counts as relative too.
  const std::string_view rest = name.size() >= 2 && name[1] == ':' ? name.substr(2) : name;
  const bool relative = rest.empty() || !is_separator(rest.front());
  const bool unavailable = other_drive || (relative && !directory);
  check((outcome.code == 52) == name.empty(), "52 is not the code of exactly the empty name");
  // The empty name and devices are exempt, because without a directory both look relative here.
  // For other names 68 must win over 64 when both could apply.
  check(name.empty() || device || (outcome.code == 68) == unavailable,
        "68 is not the code of exactly another drive or a lost working directory");
  check(outcome.code == 0 || outcome.code == 52 || outcome.code == 64 || outcome.code == 68,
        "a name failed with an unexpected code");

  // A failure must be the same in both spellings as well, so this comes before the return for
  // failed names.
  const Outcome upper_case = resolve(upper(name), directory);
  check(upper_case.code == outcome.code &&
            upper_case.resolved.canonical_name == outcome.resolved.canonical_name,
        "the letter case of a name changes its canonical form");
  if (outcome.code != 0) return;

  if (device) {
    check(outcome.resolved.is_device(), "a device word is not a device");
    // What follows the colon keeps the case it was typed in: "com1:abc" gives "abc".
    check(outcome.resolved.device_text == name.substr(5), "a device's text is not what follows");
    return;
  }
  check(!outcome.resolved.is_device(), "a file name became a device");
  check_canonical(outcome.resolved);
  // The canonical name begins with the drive and a separator, so this second pass does not lean on
  // the working directory.
  const Outcome again = resolve(outcome.resolved.canonical_name, directory);
  check(again.code == 0 && again.resolved.canonical_name == outcome.resolved.canonical_name,
        "a canonical name does not resolve to itself");
}

}  // namespace sndconv::fuzz

#ifdef SNDCONV_LIBFUZZER
// A return of 0 lets libFuzzer keep the input in its corpus.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  sndconv::fuzz::run_file_name(sndconv::fuzz::as_text(data, size));
  return 0;
}
#endif
