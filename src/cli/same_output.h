#pragma once
// The outputs of one run, each one file whatever its spelling (a link, a linked folder,
// "a/../a"): two inputs whose outputs are one file would have the later overwrite the
// earlier's, so the later is refused. Worked out before any job starts, and read only after.

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/output_files.h"

namespace sndconv::cli {

// An output path and what is at it, examined once.
struct PlannedOutput {
  std::string path;
  platform::OutputPlace place;
};

class SameOutput {
 public:
  // `outputs[i]`: every output input i would write ("-" is left out).
  explicit SameOutput(const std::vector<std::vector<PlannedOutput>>& outputs);

  struct Clash {
    std::size_t earlier;  // the input that has the file first
    std::string path;     // the file both would write, as input `index` spells it
  };
  // The first output of input `index` that an earlier input writes too.
  const std::optional<Clash>& clash_of(std::size_t index) const { return clashes_[index]; }
  // Another input than `index` that writes `output` (one found only as the work goes, such as
  // one of the numbered WAVs of a piped .snd file).
  std::optional<std::size_t> other_owner(std::size_t index, const PlannedOutput& output) const;

 private:
  std::map<std::string, std::size_t> owners_;  // the file's key, the first input writing it
  std::vector<std::optional<Clash>> clashes_;
};

}  // namespace sndconv::cli
