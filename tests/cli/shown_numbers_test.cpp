/*
 * Pins the exact wording of counts, seconds and durations shown to users, with each expectation
 * standing alone.
 */
#include "cli/shown_numbers.h"

#include <gtest/gtest.h>

namespace sndconv::cli {
namespace {

TEST(ShownNumbers, NumbersAreShownForPeople) {
  EXPECT_EQ(with_thousands(0), "0");
  EXPECT_EQ(with_thousands(999), "999");
  EXPECT_EQ(with_thousands(79640), "79,640");
  EXPECT_EQ(with_thousands(1234567), "1,234,567");
  EXPECT_EQ(seconds_text(3.62), "3.62");
  EXPECT_EQ(seconds_text(79640.0 / 22000), "3.62");
  EXPECT_EQ(duration_text(59.994), "59.99 s");
  EXPECT_EQ(duration_text(60), "1 min 0 s");
  // The fraction is dropped rather than rounded: 3599.9 s stays at 59 min 59 s, where rounding
  // would carry it over to 1 h 0 min.
  EXPECT_EQ(duration_text(3599.9), "59 min 59 s");
  EXPECT_EQ(duration_text(3600), "1 h 0 min");
  EXPECT_EQ(duration_text(33120.5), "9 h 12 min");
  EXPECT_EQ(duration_text(36000000), "10,000 h 0 min");
  EXPECT_EQ(counted(1, "sample", "samples"), "1 sample");
  EXPECT_EQ(counted(0, "sample", "samples"), "0 samples");
  EXPECT_EQ(counted(2048, "byte", "bytes"), "2,048 bytes");
}

}  // namespace
}  // namespace sndconv::cli
