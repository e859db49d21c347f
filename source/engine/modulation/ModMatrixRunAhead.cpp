// The voice matrix's run ahead (ModMatrixRunAhead.h): the sums of a run of
// the voice's modulators summed in one go, the states brought up to date
// when the run ends.

#include "engine/modulation/ModMatrixSteps.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <emmintrin.h>
#include <limits>

namespace kvane
{
namespace
{
using Ahead = ModMatrixRunAhead;
using Lane = std::array<float, Ahead::length>;

// A plain step's terms on all samples of a run, four lanes a register, by
// the same operations in the same order as modmatrixsteps::plainValue and
// the destination's scale: std::clamp (x, lo, hi) is max (lo, min (hi, x))
// with the operands in that order (each keeps x where both are zeros),
// negation flips the sign bit. Samples outside the run's range give terms
// nobody reads.
void fillTerms (const float* values, bool unipolar, int polarity, float amount, float scale, float* terms) noexcept
{
    const __m128 magnitude = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
    const __m128 largest = _mm_set1_ps (std::numeric_limits<float>::max());
    const __m128 lo = _mm_set1_ps (unipolar ? 0.0f : -1.0f), hi = _mm_set1_ps (1.0f);
    const __m128 two = _mm_set1_ps (2.0f), half = _mm_set1_ps (0.5f), one = _mm_set1_ps (1.0f);
    const __m128 sign = _mm_castsi128_ps (_mm_set1_epi32 (static_cast<int> (0x80000000u)));
    const __m128 a = _mm_set1_ps (amount), d = _mm_set1_ps (scale);
    for (int q = 0; q < Ahead::length; q += 4)
    {
        __m128 x = _mm_loadu_ps (values + q);
        // Not finite (NaN or either infinity) reads as 0.
        x = _mm_and_ps (x, _mm_cmple_ps (_mm_and_ps (x, magnitude), largest));
        x = _mm_max_ps (lo, _mm_min_ps (hi, x));
        switch (polarity)
        {
            case 1:  if (unipolar) x = _mm_sub_ps (_mm_mul_ps (two, x), one); break;
            case 2:  if (! unipolar) x = _mm_add_ps (_mm_mul_ps (half, x), half); break;
            case 3:  x = unipolar ? _mm_sub_ps (one, x) : _mm_xor_ps (x, sign); break;
            default: break;
        }
        _mm_storeu_ps (terms + q, _mm_mul_ps (_mm_mul_ps (x, a), d));
    }
}

// Bit j: lane j of now differs from lane j - 1 (before, for lane 0): as
// floats (terms), or as bits (sources).
template <bool asBits>
std::uint32_t changesOf (const float* now, float before) noexcept
{
    alignas (16) float shifted[Ahead::length + 4];
    shifted[3] = before;
    std::memcpy (shifted + 4, now, sizeof (float) * Ahead::length);
    std::uint32_t changed = 0;
    for (int q = 0; q < Ahead::length; q += 4)
    {
        const __m128 x = _mm_load_ps (shifted + 4 + q), y = _mm_loadu_ps (shifted + 3 + q);
        int differ;
        if constexpr (asBits)
            differ = 0xf & ~_mm_movemask_ps (_mm_castsi128_ps (_mm_cmpeq_epi32 (_mm_castps_si128 (x), _mm_castps_si128 (y))));
        else
            differ = _mm_movemask_ps (_mm_cmpneq_ps (x, y));
        changed |= static_cast<std::uint32_t> (differ) << q;
    }
    return changed;
}

// Whether bits has more than n bits set. A run's steps and sums are few:
// clearing them one by one costs less than counting them, which is a library
// call on the SSE2 baseline.
bool moreBitsThan (std::uint64_t bits, int n) noexcept
{
    for (; bits != 0 && n > 0; --n)
        bits &= bits - 1;
    return bits != 0;
}

std::uint32_t lanesOf (int first, int end) noexcept
{
    return ((std::uint32_t { 1 } << end) - 1) & ~((std::uint32_t { 1 } << first) - 1);
}
} // namespace

bool ModMatrix::startRunAhead (const std::int32_t* sourceIndices, const float* const* runValues, int count, int first,
                               int end) noexcept
{
    settleRunAhead();
    auto& a = runAhead;
    a.tried = true;
    // A gliding step or a first evaluation to come would be evaluated on
    // samples where the run's sources do not move; so would a step waiting
    // for a control-rate read that the run's sources do not move (below).
    if (! heldValid || unsettledSteps != 0 || first < 0 || end > Ahead::length
        || first >= end || count > Ahead::maxSources)
        return false;

    std::uint64_t steps = 0;
    int sources = 0;
    for (int c = 0; c < count; ++c)
    {
        const int i = sourceIndices[c];
        if (i < 0 || i >= numModSourceValues || ((sourceIndicesRead >> i) & 1) == 0)
            continue;
        const std::uint64_t moved = stepsBySource[(std::size_t) i];
        if (stepsByVia[(std::size_t) i] != 0 || (moved & ~plainSteps) != 0)
            return false;
        steps |= moved;
        // The whole run is copied (its values before first are the samples
        // taken already); the moves count from the seen value on.
        auto& values = a.values[(std::size_t) sources];
        std::memcpy (values.data(), runValues[c], sizeof values);
        const float seen = seenSources.values[(std::size_t) i];
        const float before = first == 0 ? seen : values[(std::size_t) first - 1];
        std::uint32_t moves = changesOf<true> (values.data(), before);
        if (first > 0)
        {
            // Lane first compares with lane first - 1 in changesOf: set it
            // against the seen value instead.
            const bool moved = std::bit_cast<std::uint32_t> (values[(std::size_t) first]) != std::bit_cast<std::uint32_t> (seen);
            moves = (moves & ~(1u << first)) | (moved ? 1u << first : 0u);
        }
        a.moves[(std::size_t) sources] = moves & lanesOf (first, end);
        a.sourceIndex[(std::size_t) sources++] = i;
    }
    if (steps == 0 || moreBitsThan (steps, Ahead::maxSteps) || (controlOwedSteps & ~steps) != 0)
        return false;

    // The moved steps' terms on every sample of the run, where they change,
    // and the groups they feed.
    alignas (16) std::array<Lane, Ahead::maxSteps> runTerms;
    std::array<std::uint32_t, Ahead::maxSteps> termChanges {};
    std::array<std::int8_t, numModRoutes> slotOf;
    std::uint64_t groupsFed = 0;
    int slot = 0;
    for (auto bits = steps; bits != 0; bits &= bits - 1, ++slot)
    {
        const auto n = (std::size_t) std::countr_zero (bits);
        slotOf[n] = static_cast<std::int8_t> (slot);
        const int g = stepGroup[n];
        if (g < 0)
            continue;
        groupsFed |= std::uint64_t { 1 } << g;
        const auto& step = routeSteps[n];
        const int s = a.slotOf (step.source);
        float* terms = runTerms[(std::size_t) slot].data();
        fillTerms (a.values[(std::size_t) s].data(), step.sourceUnipolar, step.polarity, step.amount, step.destinationScale,
                   terms);
        // As for the moves: lane first compares with the held term.
        std::uint32_t changes = changesOf<false> (terms, this->terms[n]);
        if (first > 0)
            changes = (changes & ~(1u << first)) | (! (terms[first] == this->terms[n]) ? 1u << first : 0u);
        termChanges[(std::size_t) slot] = changes & lanesOf (first, end);
    }
    if (moreBitsThan (groupsFed, Ahead::maxGroups))
        return false;

    // Each group's sum on every sample, added in step order as sumGroups
    // does (a moved step's term of the sample, any other step's held term),
    // and where a term of it changed, which makes the pass write the sum.
    std::fill (a.changed.begin() + first, a.changed.begin() + end, std::uint8_t { 0 });
    a.controlSums = 0;
    int t = 0;
    for (auto fed = groupsFed; fed != 0; fed &= fed - 1, ++t)
    {
        const auto& group = sumGroupList[(std::size_t) std::countr_zero (fed)];
        a.sumPositions[(std::size_t) t] = group.sumPosition;
        __m128 sum[4] { _mm_setzero_ps(), _mm_setzero_ps(), _mm_setzero_ps(), _mm_setzero_ps() };
        std::uint32_t changes = 0;
        for (auto g = group.steps; g != 0; g &= g - 1)
        {
            const auto n = (std::size_t) std::countr_zero (g);
            if ((steps >> n) & 1)
            {
                const float* terms = runTerms[(std::size_t) slotOf[n]].data();
                for (int q = 0; q < 4; ++q)
                    sum[q] = _mm_add_ps (sum[q], _mm_load_ps (terms + 4 * q));
                changes |= termChanges[(std::size_t) slotOf[n]];
            }
            else
            {
                const __m128 term = _mm_set1_ps (this->terms[n]);
                for (int q = 0; q < 4; ++q)
                    sum[q] = _mm_add_ps (sum[q], term);
            }
        }
        // std::clamp (sum, -range, range), as in fillTerms.
        const __m128 lo = _mm_set1_ps (-group.range), hi = _mm_set1_ps (group.range);
        float* sums = a.sums[(std::size_t) t].data();
        for (int q = 0; q < 4; ++q)
            _mm_store_ps (sums + 4 * q, _mm_max_ps (lo, _mm_min_ps (hi, sum[q])));
        // A group's steps go to one destination: all of them wait for a
        // control-rate read or none.
        if ((group.steps & steps & controlRateSteps) != 0)
        {
            a.controlSums |= static_cast<std::uint8_t> (1u << t);
            continue;
        }
        for (; changes != 0; changes &= changes - 1)
            a.changed[(std::size_t) std::countr_zero (changes)] |= static_cast<std::uint8_t> (1u << t);
    }

    a.first = first;
    a.end = end;
    a.last = first - 1;
    a.lastRead = first - 1;
    a.sourceCount = sources;
    a.steps = steps;
    a.active = true;
    return true;
}

void ModMatrix::settleRunAheadNow() noexcept
{
    auto& a = runAhead;
    a.active = false;
    if (a.last < a.first)
        return;
    // The sources as the last sample's pass saw them, and the moved steps'
    // states as the passes left them (the sums were written as they went):
    // a step that waits for a control-rate read was last evaluated on the
    // last sample that read, and is owed a read when its source moved since.
    const auto last = (std::size_t) a.last;
    const auto lastRead = a.lastRead;
    const std::uint32_t sinceRead = (std::uint32_t { 2 } << a.last) - (std::uint32_t { 1 } << (lastRead + 1));
    for (auto bits = a.steps; bits != 0; bits &= bits - 1)
    {
        const auto n = (std::size_t) std::countr_zero (bits);
        const auto& step = routeSteps[n];
        const int s = a.slotOf (step.source);
        std::size_t at = last;
        if ((controlRateSteps >> n) & 1)
        {
            // Owed from before the run until a read.
            const auto bit = std::uint64_t { 1 } << n;
            if (lastRead >= a.first)
                controlOwedSteps &= ~bit;
            if ((a.moves[(std::size_t) s] & sinceRead) != 0)
                controlOwedSteps |= bit;
            if (lastRead < a.first)
                continue;
            at = (std::size_t) lastRead;
        }
        const float r =
            modmatrixsteps::plainValue (a.values[(std::size_t) s][at], step.sourceUnipolar, step.polarity, step.amount);
        const auto i = (std::size_t) step.route;
        smoothed[i] = r;
        primed[i] = true;
        if (stepGroup[n] >= 0)
            terms[n] = r * step.destinationScale;
        if (const int g = stepFxGroup[n]; g >= 0)
            fxTerms[n] = r * fxGroupList[(std::size_t) g].scale;
    }
    for (int s = 0; s < a.sourceCount; ++s)
        seenSources.values[(std::size_t) a.sourceIndex[(std::size_t) s]] = a.values[(std::size_t) s][last];
}
} // namespace kvane
