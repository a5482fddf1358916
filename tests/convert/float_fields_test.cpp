/*
 * Checks number conversion, little-endian field reading and text search at their edges. Results
 * are compared directly, while refusals go through one helper that turns a thrown Failure into a
 * comparable kind.
 */
#include "convert/float_fields.h"

#include <gtest/gtest.h>

#include <optional>

#include <string>

#include "failure/failure.h"

namespace sndconv {
namespace {

// Gives an empty optional when the call returns normally, so a missing failure mismatches the
// expected kind; exceptions other than Failure pass through.
std::optional<FailureKind> failure_of(auto&& call) {
  try {
    call();
  } catch (const Failure& failure) {
    return failure.kind();
  }
  return std::nullopt;
}

TEST(FloatFields, IntegerConversionsRoundTiesToEvenAndOverflowOutsideTheirRange) {
  struct Case {
    double value;
    int expected;
  };
  // The range applies after rounding: -32768.5 ties to the even -32768 and fits, while 32767.5
  // below ties to 32768 and overflows.
  const Case int16_cases[] = {{1.5, 2},          {2.5, 2},         {-2.5, -2},      {22000.4, 22000},
                              {32767.4, 32767},  {-32768.5, -32768}, {-1000, -1000}};
  for (const Case& c : int16_cases) EXPECT_EQ(to_int16(c.value), c.expected) << c.value;
  for (const double bad : {32767.5, -32768.6, 1e10}) {
    EXPECT_EQ(failure_of([&] { to_int16(bad); }), FailureKind::FieldOverflow) << bad;
  }
  // 2^24 + 1 has no exact float, so a detour through single precision would show.
  EXPECT_EQ(to_int32(16777217.0), 16777217);
  EXPECT_EQ(to_int32(-2147483648.0), -2147483647 - 1);
  EXPECT_EQ(failure_of([] { to_int32(2147483648.0); }), FailureKind::FieldOverflow);
}

TEST(FloatFields, IntegerPartRoundsTowardMinusInfinity) {
  EXPECT_EQ(integer_part(22.999), 22);
  EXPECT_EQ(integer_part(-0.001), -1);
  EXPECT_EQ(integer_part(-40.0), -40);
}

TEST(FloatFields, LittleEndianFieldsNeedTheirWholeWidth) {
  // The explicit length keeps the final zero byte, which a plain C string would drop.
  const std::string bytes("\xFF\xFF\x01\x80\x00", 5);
  EXPECT_EQ(int16_from_bytes(bytes, 0), -1.0F);
  EXPECT_EQ(int16_from_bytes(bytes, 2), -32767.0F);
  EXPECT_EQ(int32_from_bytes(std::string("\x44\xAC\x00\x00", 4), 0), 44100.0F);
  EXPECT_EQ(failure_of([&] { int16_from_bytes(bytes, 4); }), FailureKind::FieldCutShort);
  EXPECT_EQ(failure_of([&] { int32_from_bytes(bytes, 2); }), FailureKind::FieldCutShort);
  // Offset 9 lies beyond all five bytes, where an unsigned size minus offset would wrap.
  EXPECT_EQ(failure_of([&] { int32_from_bytes(bytes, 9); }), FailureKind::FieldCutShort);
}

TEST(FloatFields, FindPositionIsOneBasedAndZeroWhenAbsent) {
  EXPECT_EQ(find_position("RIFFxxxxdata", "data"), 9U);
  EXPECT_EQ(find_position("dat", "data"), 0U);
  EXPECT_EQ(find_position("data data", "data"), 1U);
}

}  // namespace
}  // namespace sndconv
