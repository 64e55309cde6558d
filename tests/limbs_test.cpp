// 64-bit magnitudes as GMP limbs of 32 and of 64 bits and back: the
// conversions that stand in for GMP's own, which go through `long`.
#include "arith/limbs.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

template <typename Limb>
class Limbs : public testing::Test {};
using Limb_types = testing::Types<uint32_t, uint64_t>;
// Runs each test below once per limb width, so both layouts are covered whatever width the GMP in
// use has.
TYPED_TEST_SUITE(Limbs, Limb_types);

TYPED_TEST(Limbs, Round_trip_every_magnitude_size) {
  using Limb = TypeParam;
  for (const uint64_t m : {uint64_t{0}, uint64_t{1}, uint64_t{0xFFFFFFFF}, uint64_t{0x100000000}, uint64_t{1} << 53,
                           uint64_t{1} << 63, ~uint64_t{0}, uint64_t{0x123456789ABCDEF0}}) {
    // Left uninitialised: only the first count limbs are read back, and for magnitude 0 the count
    // is 0, so Low_word must give 0 from no limbs.
    Limb limbs[word_limbs<Limb>];
    const int count = Limbs_of(m, limbs);
    // 0xFFFFFFFF takes one limb of either width, while 0x100000000 takes two of 32 bits or one of
    // 64.
    const int expected_count = m == 0 ? 0 : m >> 32 == 0 || sizeof(Limb) == 8 ? 1 : 2;
    EXPECT_EQ(count, expected_count) << m;
    EXPECT_EQ(Low_word(limbs, static_cast<size_t>(count)), m);
  }
}

TYPED_TEST(Limbs, Int64_of_takes_exactly_the_signed_64_bit_range) {
  using Limb = TypeParam;
  struct Case {
    uint64_t magnitude;
    bool negative;
    bool fits;
    int64_t value;
  };
  // The range is lopsided: 2^63 fits only when negative, as INT64_MIN, and 2^63 + 1 fits with
  // neither sign.
  for (const Case c : {Case{0, false, true, 0}, Case{5, true, true, -5}, Case{uint64_t{INT64_MAX}, false, true, INT64_MAX},
                       Case{uint64_t{1} << 63, false, false, 0}, Case{uint64_t{1} << 63, true, true, INT64_MIN},
                       Case{(uint64_t{1} << 63) + 1, true, false, 0}, Case{uint64_t{1} << 32, false, true, int64_t{1} << 32},
                       Case{~uint64_t{0}, true, false, 0}}) {
    Limb limbs[word_limbs<Limb>];
    const int count = Limbs_of(c.magnitude, limbs);
    int64_t out = 0;
    EXPECT_EQ(Int64_of(limbs, static_cast<size_t>(count), c.negative, out), c.fits) << c.magnitude;
    if (c.fits) {
      EXPECT_EQ(out, c.value);
    }
  }
  // More limbs than a word holds never fit.
  const Limb three[3] = {1, 0, 1};
  // The lowest limb comes first, so ignoring the top limb would leave 1, which fits, and wrongly
  // succeed.
  int64_t out = 0;
  EXPECT_FALSE(Int64_of(three, 3, false, out));
}

}  // namespace
