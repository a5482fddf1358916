// The fuzz targets' seed inputs and the inputs of every fault the fuzzers found, run through
// the targets' own checks in the ordinary (and the sanitizer) build of the unit tests.

#include <gtest/gtest.h>

#include <exception>
#include <filesystem>
#include <string_view>

#include "fuzz/fuzz_inputs.h"
#include "fuzz/fuzz_targets.h"
#include "support/whole_file.h"

namespace sndconv::fuzz {

namespace {

struct Target {
  std::string_view name;
  void (*run)(std::string_view data);
};

constexpr Target kTargets[] = {
    {"line_editor", run_line_editor},
    {"text_answer", run_text_answer},
    {"number_answer", run_number_answer},
    {"file_name", run_file_name},
    {"conversion", run_conversion},
    {"command_line", run_command_line},
    {"command_line_ffmpeg", run_command_line_ffmpeg},
};

// Runs every input of `kind` ("corpus" or "regressions") of the target; gives their number.
int replay(const Target& target, std::string_view kind) {
  const std::filesystem::path dir = inputs_directory(kind, target.name);
  if (!std::filesystem::is_directory(dir)) return 0;
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (!entry.is_regular_file()) continue;
    ++count;
    try {
      target.run(test_support::read_file(entry.path()));
    } catch (const std::exception& e) {
      ADD_FAILURE() << entry.path() << ": " << e.what();
    } catch (...) {
      ADD_FAILURE() << entry.path() << ": an exception that is not a std::exception";
    }
  }
  return count;
}

}  // namespace

TEST(FuzzReplay, SeedAndFaultInputsKeepEveryTargetsProperties) {
  for (const Target& target : kTargets) {
    EXPECT_GT(replay(target, "corpus"), 0) << "no seed inputs for " << target.name;
    replay(target, "regressions");
  }
}

}  // namespace sndconv::fuzz
