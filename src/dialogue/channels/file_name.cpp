#include "dialogue/channels/file_name.h"

#include <array>
#include <utility>
#include <vector>

#include "dialogue/device_failure/device_failure.h"
#include "platform/host_files.h"

namespace sndconv {

namespace {

constexpr std::array<std::pair<std::string_view, DeviceCode>, 9> kDeviceWords{{
    {"KYBD", DeviceCode::Keyboard},
    {"SCRN", DeviceCode::Screen},
    {"CONS", DeviceCode::Console},
    {"COM1", DeviceCode::Com1},
    {"COM2", DeviceCode::Com2},
    {"LPT1", DeviceCode::Lpt1},
    {"LPT2", DeviceCode::Lpt2},
    {"LPT3", DeviceCode::Lpt3},
    {"PIPE", DeviceCode::Pipe},
}};

constexpr std::string_view kRefusedCharacters = "\"+,:;<=>[]|";

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string upper(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = upper(c);
  return result;
}

bool is_separator(char c) { return c == '\\' || c == '/'; }

bool is_refused(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte >= 0x7F || kRefusedCharacters.find(c) != std::string_view::npos;
}

std::optional<DeviceCode> device_word(std::string_view name) {
  if (name.size() < 5 || name[4] != ':') return std::nullopt;
  const std::string word = upper(name.substr(0, 4));
  for (const auto& [known, code] : kDeviceWords) {
    if (word == known) return code;
  }
  return std::nullopt;
}

// One component of the path, in its canonical and its host spelling.
struct Component {
  char separator = '\\';  // typed before it; the first component follows the root instead
  std::string canonical;  // upper-cased
  std::string host;       // as typed
  bool in_extension = false;
  bool pattern = false;
};

// Builds the canonical name character by character: the drive, a root separator, components.
class CanonicalBuilder {
 public:
  CanonicalBuilder(char drive, char root) : drive_(drive), root_(root) {}

  // A directory of the working directory. The host's own names are not judged by the naming
  // rules, but they get the same canonical spelling as a typed name.
  void add_directory(std::string_view name) {
    Component directory;
    directory.canonical = upper(name);
    directory.host = std::string(name);
    done_.push_back(std::move(directory));
  }

  // Raises 64 if what was added already breaks the length limit.
  void check_length() const {
    if (length() > kMaxCanonicalLength) raise_failure(ErrorCode::BadFileName);
  }

  void take(char c) {
    if (is_separator(c)) {
      // A removed component leaves the separator in front of it for the next one.
      current_.separator = end_component().value_or(c);
      check_length();  // the separator counts too: a trailing one stays in the result
      return;
    }
    if (is_refused(c)) raise_failure(ErrorCode::BadFileName);
    if (c == '.') {
      take_point();
    } else {
      take_character(c);
    }
    check_length();
  }

  ResolvedName finish() {
    end_component();
    if (!done_.empty() && done_.back().pattern) raise_failure(ErrorCode::BadFileName);
    std::string canonical{drive_, ':', root_};
    std::string host(1, '/');
    for (std::size_t i = 0; i < done_.size(); ++i) {
      if (i > 0) {
        canonical.push_back(done_[i].separator);
        host.push_back('/');
      }
      canonical.append(done_[i].canonical);
      host.append(done_[i].host);
    }
    ResolvedName result;
    result.canonical_name = std::move(canonical);
    result.host_path = std::move(host);
    return result;
  }

 private:
  bool current_is_points() const {
    return current_.canonical == "." || current_.canonical == "..";
  }

  void take_point() {
    if (current_.canonical == "..") raise_failure(ErrorCode::BadFileName);  // three points
    if (current_.in_extension && !current_is_points()) raise_failure(ErrorCode::BadFileName);
    current_.in_extension = true;
    append('.', '.');
  }

  void take_character(char c) {
    // A second point is allowed only while the component is ".." itself.
    if (current_.canonical == "..") raise_failure(ErrorCode::BadFileName);
    if (c == '*' || c == '?') current_.pattern = true;
    append(upper(c), c);
  }

  void append(char canonical, char host) {
    current_.canonical += canonical;
    current_.host += host;
  }

  // "." goes with its separator, ".." takes the component before it along; either gives the
  // separator that stood before what was removed.
  std::optional<char> end_component() {
    std::optional<char> kept;
    if (current_.canonical == "..") {
      if (done_.empty()) raise_failure(ErrorCode::BadFileName);
      kept = done_.back().separator;
      done_.pop_back();
    } else if (current_.canonical == ".") {
      kept = current_.separator;
    } else {
      done_.push_back(std::move(current_));
    }
    current_ = Component{};
    return kept;
  }

  std::size_t length() const {
    std::size_t total = 3;  // drive, colon, root
    std::size_t count = 0;
    for (const Component& component : done_) {
      total += component.canonical.size() + (count++ > 0 ? 1 : 0);
    }
    return total + current_.canonical.size() + (count > 0 ? 1 : 0);
  }

  char drive_;
  char root_;
  std::vector<Component> done_;
  Component current_;
};

}  // namespace

ResolvedName resolve_file_name(std::string_view name) {
  return resolve_file_name(name, platform::working_directory());
}

ResolvedName resolve_file_name(std::string_view name,
                               const std::optional<std::string>& working_directory) {
  if (name.empty()) raise_failure(ErrorCode::BadFileNameOrNumber);
  if (const std::optional<DeviceCode> device = device_word(name)) {
    ResolvedName result;
    result.device = *device;
    result.device_text = std::string(name.substr(5));
    return result;
  }

  std::string_view rest = name;
  char drive = kHostDrive;
  if (rest.size() >= 2 && rest[1] == ':') {
    drive = upper(rest[0]);
    rest.remove_prefix(2);
  }
  // One drive only: any other letter names a drive that is not there.
  if (drive != kHostDrive) raise_failure(ErrorCode::DeviceUnavailable);

  const bool relative = rest.empty() || !is_separator(rest.front());
  CanonicalBuilder builder(drive, relative ? '\\' : rest.front());
  if (relative) {
    if (!working_directory) raise_failure(ErrorCode::DeviceUnavailable);
    std::string_view directory = *working_directory;
    while (!directory.empty()) {
      const std::size_t slash = directory.find('/');
      const std::string_view part = directory.substr(0, slash);
      if (!part.empty()) builder.add_directory(part);
      if (slash == std::string_view::npos) break;
      directory.remove_prefix(slash + 1);
    }
    builder.check_length();
  } else {
    rest.remove_prefix(1);
  }
  for (const char c : rest) builder.take(c);
  return builder.finish();
}

}  // namespace sndconv
