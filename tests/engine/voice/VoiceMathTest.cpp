// The key comparisons of the voice's control-update caches must answer
// exactly as std::array's operator== does: a key that differs in any entry
// (the register-wide part or the tail) is new, -0 and +0 are the same, and a
// NaN never equals anything, so a key holding one is always recomputed.

#include "engine/voice/VoiceMath.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>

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
} // namespace
