#include "engine/sources/UnisonHeldSpans.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#if defined(__SSE2__) || defined(_M_X64)
 #include <emmintrin.h>
#endif

namespace kvane::unisonlanes
{
namespace
{
std::uint32_t bitsOf (float v) noexcept
{
    return std::bit_cast<std::uint32_t> (v);
}

// Bit s of the result: bits s .. s + 6 of same all set, so samples s .. s + 7
// alike.
std::uint64_t sevenInARow (std::uint64_t same) noexcept
{
    std::uint64_t held = same & (same >> 1);
    held &= held >> 2;
    return held & (held >> 3);
}

#if defined(__SSE2__) || defined(_M_X64)
// One bit for each of eight samples from s on that has the bits of alike.
unsigned eightAlike (const float* positions, int s, __m128i alike) noexcept
{
    const auto four = [positions, alike] (int at)
    {
        const __m128i v = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (positions + at));
        return static_cast<unsigned> (_mm_movemask_ps (_mm_castsi128_ps (_mm_cmpeq_epi32 (v, alike))));
    };
    return four (s) | (four (s + 4) << 4);
}
#endif

// Where a span that holds from start (its first minHeldSpan samples known
// alike) ends: the first sample after it with other bits, or count.
int spanEnd (const float* positions, int start, int count) noexcept
{
    const std::uint32_t first = bitsOf (positions[start]);
    int end = start + minHeldSpan;
#if defined(__SSE2__) || defined(_M_X64)
    const __m128i alike = _mm_set1_epi32 (static_cast<int> (first));
    for (; end + 8 <= count; end += 8)
    {
        const unsigned differs = ~eightAlike (positions, end, alike) & 0xffu;
        if (differs != 0)
            return end + std::countr_zero (differs);
    }
#endif
    while (end < count && bitsOf (positions[end]) == first)
        ++end;
    return end;
}
} // namespace

HeldSpan findHeldSpan (const float* positions, int count) noexcept
{
    static_assert (maxRampSamples <= 64, "one bit a sample of the window in one word");
    static_assert (minHeldSpan == 8, "sevenInARow and eightAlike find spans of eight");
#if defined(__SSE2__) || defined(_M_X64)
    // Most often a span begins right here (the one before it ended where
    // this one begins): the first eight against the first alone.
    if (count >= minHeldSpan
        && eightAlike (positions, 0, _mm_set1_epi32 (static_cast<int> (bitsOf (positions[0])))) == 0xffu)
        return { 0, spanEnd (positions, 0, count) };
#endif
    const int window = std::min (count, maxRampSamples);
    const int bitsNeeded = window - 1; // a bit for each neighbour pair inside the window

    // Bit s: sample s + 1 has sample s's position, bit for bit. Worked out
    // eight neighbours at a time until a span begins: a span found early
    // costs the search a few compares, not the window's.
    std::uint64_t same = 0, held = 0;
    int known = 0;
#if defined(__SSE2__) || defined(_M_X64)
    for (; known + 8 <= bitsNeeded; known += 8)
    {
        const auto neighbours = [positions] (int s)
        {
            const __m128i here = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (positions + s));
            const __m128i next = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (positions + s + 1));
            return static_cast<std::uint64_t> (_mm_movemask_ps (_mm_castsi128_ps (_mm_cmpeq_epi32 (here, next))));
        };
        same |= (neighbours (known) | (neighbours (known + 4) << 4)) << known;
        // The lowest bit found is final: an earlier start would need only
        // bits already known.
        held = sevenInARow (same);
        if (held != 0)
            break;
    }
#endif
    if (held == 0)
    {
        for (; known < bitsNeeded; ++known)
            if (bitsOf (positions[known]) == bitsOf (positions[known + 1]))
                same |= std::uint64_t { 1 } << known;
        held = sevenInARow (same);
    }
    if (held == 0)
    {
        const int start = window == count ? count : window - (minHeldSpan - 1);
        return { start, start };
    }
    // The span goes on, past the window too, while the samples keep its
    // first sample's bits.
    const int start = std::countr_zero (held);
    return { start, spanEnd (positions, start, count) };
}
} // namespace kvane::unisonlanes
