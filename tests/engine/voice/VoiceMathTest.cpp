// The key comparisons of the voice's control-update caches must answer
// exactly as std::array's operator== does: a key that differs in any entry
// (the register-wide part or the tail) is new, -0 and +0 are the same, and a
// NaN never equals anything, so a key holding one is always recomputed.

#include "engine/voice/VoiceMath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <limits>
#include <utility>

namespace
{
using kvane::voicemath::sameDoubles;
using kvane::voicemath::sameFloats;

template <typename T, std::size_t size, typename Same>
void checkAgainstArrayEquality (Same same)
{
    const T nan = std::numeric_limits<T>::quiet_NaN();
    const T inf = std::numeric_limits<T>::infinity();
    const T denormal = std::numeric_limits<T>::denorm_min();
    std::array<T, size> base {};
    for (std::size_t i = 0; i < size; ++i)
        base[i] = static_cast<T> (i) * static_cast<T> (0.75) - static_cast<T> (2);

    struct Change
    {
        T from, to;
    };
    // Values an entry is changed from and to, what each entry could hold.
    const Change changes[] { { 1, 2 },          { 0, -0.0f },     { -0.0f, 0 },    { 0, denormal },
                             { nan, nan },      { 1, nan },       { inf, inf },    { inf, -inf },
                             { denormal, denormal }, { 3, static_cast<T> (3.0000001) } };
    for (std::size_t i = 0; i < size; ++i)
        for (const auto& c : changes)
        {
            auto a = base, b = base;
            a[i] = c.from;
            b[i] = c.to;
            EXPECT_EQ (same (a, b), a == b) << "entry " << i << " of " << size << ": " << c.from << " / " << c.to;
            EXPECT_EQ (same (b, a), b == a) << "entry " << i << " of " << size;
        }
    EXPECT_TRUE (same (base, base));
}

TEST (VoiceMath, KeyComparisonsAnswerAsArrayEquality)
{
    // Sizes with and without a tail past the last full register.
    checkAgainstArrayEquality<float, 12> ([] (const auto& a, const auto& b) { return sameFloats (a, b); });
    checkAgainstArrayEquality<float, 37> ([] (const auto& a, const auto& b) { return sameFloats (a, b); });
    checkAgainstArrayEquality<float, 3> ([] (const auto& a, const auto& b) { return sameFloats (a, b); });
    checkAgainstArrayEquality<double, 20> ([] (const auto& a, const auto& b) { return sameDoubles (a, b); });
    checkAgainstArrayEquality<double, 7> ([] (const auto& a, const auto& b) { return sameDoubles (a, b); });
}

// The lane clamp builds the oscillators' state four values at a time where
// std::clamp built it one value at a time, so each lane must give the very
// bits std::clamp gives: NaN passes through, -0 stays -0 against a bound of
// +0, and the bounds themselves, infinities and subnormals land as it lands them.
TEST (VoiceMath, LaneClampGivesStdClampBits)
{
    using kvane::voicemath::F4;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float denormal = std::numeric_limits<float>::denorm_min();
    const float values[] { 0.5f, 0.0f, -0.0f, 1.0f, 2.0f, -1.0e-30f, 1.0000001f, 2.0000002f, nan, -nan,
                           inf, -inf, denormal, -denormal, 0.99999994f, 1.9999999f };
    const std::pair<float, float> bounds[] { { 0.0f, 1.0f }, { 0.0f, 2.0f }, { -1.0f, 1.0f } };
    for (const auto& [low, high] : bounds)
        for (std::size_t i = 0; i < std::size (values); ++i)
        {
            // Each value in every lane, beside the others.
            alignas (16) float lanes[4] { values[i], values[(i + 1) % std::size (values)],
                                          values[(i + 5) % std::size (values)], values[(i + 9) % std::size (values)] };
            alignas (16) float out[4];
            kvane::voicemath::clamp (F4::load (lanes), F4 (low), F4 (high)).store (out);
            for (int l = 0; l < 4; ++l)
                EXPECT_EQ (std::bit_cast<std::uint32_t> (out[l]),
                           std::bit_cast<std::uint32_t> (std::clamp (lanes[l], low, high)))
                    << lanes[l] << " in [" << low << ", " << high << "], lane " << l;
        }
}
} // namespace
