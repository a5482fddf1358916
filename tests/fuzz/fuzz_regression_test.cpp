// The faults the fuzzers found, each shown on the input that found it
// (tests/fuzz/regressions/<target>/<name>).

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "dialogue/channels/file_name.h"
#include "dialogue/device_failure/device_failure.h"
#include "fuzz/fuzz_inputs.h"
#include "support/whole_file.h"

namespace sndconv::fuzz {

namespace {

int failure_code_of(std::string_view name) {
  try {
    resolve_file_name(name, std::nullopt);
  } catch (const DeviceFailure& failure) {
    return code_number(failure.code());
  }
  return 0;
}

}  // namespace

// "C:\" and a 126-character component make 129 characters; a separator after it makes the
// result 130 characters long, which is over the limit.
TEST(FileNameRegression, TrailingSeparatorPastTheLengthLimitIsABadName) {
  const std::string input = test_support::read_file(inputs_directory("regressions", "file_name") /
                                                    "trailing-separator-past-129");
  ASSERT_FALSE(input.empty());
  const std::string_view name = std::string_view(input).substr(1);  // [0]: no working directory
  ASSERT_EQ(name.back(), '\\');
  EXPECT_EQ(failure_code_of(name), 64);
  const ResolvedName without_separator =
      resolve_file_name(name.substr(0, name.size() - 1), std::nullopt);
  EXPECT_EQ(without_separator.canonical_name.size(), kMaxCanonicalLength);
}

}  // namespace sndconv::fuzz
