#include "dsp/FloatPairs.h"

#include <gtest/gtest.h>

#include <array>

// A pair that starts at an odd float is only float-aligned; under the
// sanitizers a double read there is reported (scripts/sanitize).
TEST (FloatPairs, MoveTwoFloatsAtAnOddOffsetAndNothingElse)
{
    alignas (16) std::array<float, 8> data { 1, 2, 3, 4, 5, 6, 7, 8 };
    alignas (16) std::array<float, 4> lanes {};

    _mm_store_ps (lanes.data(), kvane::dsp::loadFloatPair (data.data() + 1));
    EXPECT_EQ (lanes, (std::array<float, 4> { 2, 3, 0, 0 }));

    kvane::dsp::storeFloatPair (data.data() + 5, _mm_setr_ps (-1, -2, -3, -4));
    EXPECT_EQ (data, (std::array<float, 8> { 1, 2, 3, 4, 5, -1, -2, 8 }));
}
