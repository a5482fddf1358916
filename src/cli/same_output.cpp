#include "cli/same_output.h"

#include <filesystem>

namespace sndconv::cli {

namespace {

// The file an output writes: its real folder's device and inode and its name there, after
// the links the write follows; a name of a folder that is not there, as written.
std::string key_of(const PlannedOutput& output) {
  const platform::OutputPlace& place = output.place;
  if (place.kind == platform::PathKind::Descriptor) {
    return "descriptor " + std::to_string(place.descriptor);
  }
  if (!place.key) return "path " + std::filesystem::path(output.path).lexically_normal().string();
  return "file " + std::to_string(place.key->directory.device) + ":" +
         std::to_string(place.key->directory.inode) + "/" + place.key->name;
}

}  // namespace

SameOutput::SameOutput(const std::vector<std::vector<PlannedOutput>>& outputs)
    : clashes_(outputs.size()) {
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    std::vector<std::string> keys;
    for (const PlannedOutput& output : outputs[i]) {
      keys.push_back(key_of(output));
      const auto owner = owners_.find(keys.back());
      if (owner != owners_.end()) {
        clashes_[i] = Clash{owner->second, output.path};
        break;
      }
    }
    // A refused input writes nothing, and takes no file from the inputs after it.
    if (clashes_[i]) continue;
    for (const std::string& key : keys) owners_.emplace(key, i);
  }
}

std::optional<std::size_t> SameOutput::other_owner(std::size_t index,
                                                   const PlannedOutput& output) const {
  const auto owner = owners_.find(key_of(output));
  if (owner == owners_.end() || owner->second == index) return std::nullopt;
  return owner->second;
}

}  // namespace sndconv::cli
