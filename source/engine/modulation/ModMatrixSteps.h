#pragma once

// The matrix's incremental steps, inline: the voice's pass takes them on
// every internal sample, mostly for a step or two, where a call's entry and
// exit cost about what the steps do. ModMatrix.cpp and the voice's
// modulation include this; other owners call the out-of-line forms.

#include "engine/modulation/ModMatrix.h"
#include "engine/modulation/ViaScale.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <emmintrin.h>

namespace kvane
{
namespace modmatrixsteps
{
inline float finiteOrZero (float v) noexcept
{
    return std::isfinite (v) ? v : 0.0f;
}

// Every route of every voice takes this step on every sample.
inline float polarityOf (float x, bool u, int polarity) noexcept
{
    x = u ? std::clamp (x, 0.0f, 1.0f) : std::clamp (x, -1.0f, 1.0f);
    switch (polarity)
    {
        case 1:  return u ? 2.0f * x - 1.0f : x;  // Bipolar
        case 2:  return u ? x : 0.5f * x + 0.5f;  // Unipolar
        case 3:  return u ? 1.0f - x : -x;        // Invert
        default: return x;                        // Native
    }
}

// A plain step's value: a source straight onto a route, no smoothing, no via.
inline float plainValue (float value, bool sourceUnipolar, int polarity, float amount) noexcept
{
    return polarityOf (finiteOrZero (value), sourceUnipolar, polarity) * amount;
}

inline std::uint64_t lowBits (int count) noexcept
{
    return count >= 64 ? ~std::uint64_t { 0 } : (std::uint64_t { 1 } << count) - 1;
}
} // namespace modmatrixsteps

inline float ModMatrix::evaluateRoute (const RouteStep& step, const ModSourceValues& sources) noexcept
{
    const auto i = (std::size_t) step.route;
    const float value = step.source >= 0 ? sources.values[(std::size_t) step.source] : 0.0f;
    float x = modmatrixsteps::polarityOf (modmatrixsteps::finiteOrZero (value), step.sourceUnipolar, step.polarity);

    if (! step.flatCurve)
    {
        if (step.curveMode == 1)
        {
            x = applyCurve (x, step.effectiveUnipolar, step.curve, 1);
        }
        else if (step.effectiveUnipolar)
        {
            x = std::pow (std::clamp (x, 0.0f, 1.0f), step.exponent);
        }
        else
        {
            const float m = std::pow (std::min (std::abs (x), 1.0f), step.exponent);
            x = x < 0.0f ? -m : m;
        }
    }

    float r = step.macroRange ? std::lerp (step.macroMin, step.macroMax, std::clamp (x, 0.0f, 1.0f)) : x * step.amount;

    if (step.via != -2)
    {
        const float w = modmatrixsteps::finiteOrZero (step.via >= 0 ? sources.values[(std::size_t) step.via] : 0.0f);
        r *= viaScale (w, step.viaUnipolar);
    }

    if (step.smoothing && primed[i])
        r = smoothed[i] + (r - smoothed[i]) * step.coefficient;
    smoothed[i] = r;
    primed[i] = true;
    return r;
}

// The steps of an incremental evaluation are inlined into it: a voice takes
// one on every internal sample, mostly for a step or two, where the calls'
// entries and exits cost as much as the steps.
[[gnu::always_inline]] inline std::uint64_t ModMatrix::stepsMovedBy (std::uint64_t changed) const noexcept
{
    // A step its via source holds at 0 stays at 0 whatever its own source
    // does: only a move of the via wakes it.
    std::uint64_t moved = 0;
    for (; changed != 0; changed &= changed - 1)
    {
        const auto s = (std::size_t) std::countr_zero (changed);
        moved |= (stepsBySource[s] & ~viaGatedSteps) | stepsByVia[s];
    }
    return moved;
}

[[gnu::always_inline]] inline std::uint64_t ModMatrix::dueSteps (const ModSourceValues& sources, std::uint64_t mayHaveMoved) noexcept
{
    // Only the sources a step reads count (the others' last values are not
    // kept): where the owner names the few that may have moved, they are
    // compared one by one.
    std::uint64_t changed = 0;
    const float* now = sources.values.data();
    float* seen = seenSources.values.data();
    const std::uint64_t compared = mayHaveMoved & sourceIndicesRead;
    if (mayHaveMoved != ~std::uint64_t { 0 })
    {
        for (auto c = compared; c != 0; c &= c - 1)
        {
            const int i = std::countr_zero (c);
            if (std::bit_cast<std::uint32_t> (now[i]) != std::bit_cast<std::uint32_t> (seen[i]))
            {
                changed |= std::uint64_t { 1 } << i;
                seen[i] = now[i];
            }
        }
        return unsettledSteps | stepsMovedBy (changed);
    }

    // Otherwise all of them, four at a time (the block has 33: the last one
    // alone); the new values are kept.
    constexpr int wholeQuads = numModSourceValues / 4;
    for (int q = 0; q < wholeQuads; ++q)
    {
        const __m128i a = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (now + 4 * q));
        const __m128i b = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (seen + 4 * q));
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (seen + 4 * q), a);
        const int same = _mm_movemask_ps (_mm_castsi128_ps (_mm_cmpeq_epi32 (a, b)));
        changed |= static_cast<std::uint64_t> (~same & 0xf) << (4 * q);
    }
    for (int i = 4 * wholeQuads; i < numModSourceValues; ++i)
    {
        if (std::bit_cast<std::uint32_t> (now[i]) != std::bit_cast<std::uint32_t> (seen[i]))
            changed |= std::uint64_t { 1 } << i;
        seen[i] = now[i];
    }
    return unsettledSteps | stepsMovedBy (changed & compared);
}

[[gnu::always_inline]] inline std::uint64_t ModMatrix::evaluateSteps (std::uint64_t due, const ModSourceValues& sources, std::uint64_t& fxChanged) noexcept
{
    // Evaluated in step order, so every step's smoothing and priming move as
    // in a whole evaluation; a step left out would give what it gave last.
    std::uint64_t changedGroups = 0;
    for (; due != 0; due &= due - 1)
    {
        const int n = std::countr_zero (due);
        const auto bit = std::uint64_t { 1 } << n;
        // Most moving steps are plain (a modulator straight onto a target):
        // their value is evaluateRoute's for those fields, taken without its
        // questions. They are settled once evaluated and never gated (both
        // take a smoothing or a via), so their unsettled and gated bits,
        // cleared when the held results start, stay clear.
        if ((plainSteps & bit) != 0)
        {
            const auto& step = routeSteps[(std::size_t) n];
            const float value = step.source >= 0 ? sources.values[(std::size_t) step.source] : 0.0f;
            const float r = modmatrixsteps::plainValue (value, step.sourceUnipolar, step.polarity, step.amount);
            const float term = r * step.destinationScale;
            const auto i = (std::size_t) step.route;
            const int g = stepGroup[(std::size_t) n];
            const int fxGroup = stepFxGroup[(std::size_t) n];
            smoothed[i] = r;
            primed[i] = true;
            if (g >= 0)
            {
                if (! (term == terms[(std::size_t) n]))
                    changedGroups |= std::uint64_t { 1 } << g;
                terms[(std::size_t) n] = term;
            }
            if (fxGroup >= 0)
            {
                const float fxTerm = r * fxGroupList[(std::size_t) fxGroup].scale;
                if (! (fxTerm == fxTerms[(std::size_t) n]))
                    fxChanged |= std::uint64_t { 1 } << fxGroup;
                fxTerms[(std::size_t) n] = fxTerm;
            }
            continue;
        }
        // A copy: the step's fields then stay in registers across the writes
        // to the smoothing states and terms, which the compiler would
        // otherwise take as possibly writing the step and load it again.
        const RouteStep step = routeSteps[(std::size_t) n];
        const auto i = (std::size_t) step.route;
        const bool wasPrimed = primed[i];
        const std::uint32_t before = std::bit_cast<std::uint32_t> (smoothed[i]);
        const float r = evaluateRoute (step, sources);

        // Unsmoothed, the value follows from the sources alone; smoothed, the
        // same sources give the same value again once a step left it as it was.
        const bool settled = ! step.smoothing || (wasPrimed && std::bit_cast<std::uint32_t> (r) == before);
        // With the via at 0 and the value at 0 (either sign), every value from
        // any source is 0 (either sign) until the via moves. A zero of either
        // sign adds nothing to a sum (which starts at +0 and never is -0),
        // and a smoothing glides from either zero alike.
        bool gated = false;
        if (step.via != -2 && r == 0.0f)
        {
            const float w = modmatrixsteps::finiteOrZero (step.via >= 0 ? sources.values[(std::size_t) step.via] : 0.0f);
            gated = viaScale (w, step.viaUnipolar) == 0.0f;
        }
        unsettledSteps = settled || gated ? unsettledSteps & ~bit : unsettledSteps | bit;
        viaGatedSteps = gated ? viaGatedSteps | bit : viaGatedSteps & ~bit;

        // A term that moves between the two zeros changes no sum.
        if (const int g = stepGroup[(std::size_t) n]; g >= 0)
        {
            const float term = r * step.destinationScale;
            if (! (term == terms[(std::size_t) n]))
                changedGroups |= std::uint64_t { 1 } << g;
            terms[(std::size_t) n] = term;
        }
        if (const int g = stepFxGroup[(std::size_t) n]; g >= 0)
        {
            const float term = r * fxGroupList[(std::size_t) g].scale;
            if (! (term == fxTerms[(std::size_t) n]))
                fxChanged |= std::uint64_t { 1 } << g;
            fxTerms[(std::size_t) n] = term;
        }
    }
    return changedGroups;
}

[[gnu::always_inline]] inline void ModMatrix::sumGroups (std::uint64_t groups, ModDestinationValues& into,
                                                       ModDestinationValues* alsoInto) const noexcept
{
    for (; groups != 0; groups &= groups - 1)
    {
        const auto& group = sumGroupList[(std::size_t) std::countr_zero (groups)];
        float sum = 0.0f;
        for (auto steps = group.steps; steps != 0; steps &= steps - 1)
            sum += terms[(std::size_t) std::countr_zero (steps)];
        const float clamped = std::clamp (sum, -group.range, group.range);
        into.sums[(std::size_t) group.sumPosition] = clamped;
        if (alsoInto != nullptr)
            alsoInto->sums[(std::size_t) group.sumPosition] = clamped;
    }
}

[[gnu::always_inline]] inline void ModMatrix::passVoice (const ModSourceValues& sources, ModDestinationValues& result,
                                                       bool controlRateRead, std::uint64_t mayHaveMoved,
                                                       bool resultAsLeft) noexcept
{
    settleRunAhead();
    const bool fresh = ! heldValid;
    std::uint64_t due;
    if (fresh)
    {
        startHeldResults (sources);
        heldSums.sums.fill (0.0f);
        due = modmatrixsteps::lowBits (activeCount);
        globalHeldValid = false;
    }
    else
    {
        due = dueSteps (sources, mayHaveMoved);
    }

    if (controlRateRead)
    {
        due |= controlOwedSteps;
        controlOwedSteps = 0;
    }
    else
    {
        controlOwedSteps |= due & controlRateSteps;
        due &= ~controlRateSteps;
    }

    std::uint64_t fxChanged = 0;
    std::uint64_t groups = evaluateSteps (due, sources, fxChanged);
    if (fresh)
    {
        groups = modmatrixsteps::lowBits (sumGroupCount);
        heldValid = true;
    }
    // A result as left takes the changed sums as they are summed, without a
    // second walk over the groups.
    const bool whole = fresh || ! resultAsLeft;
    sumGroups (groups, heldSums, whole ? nullptr : &result);
    if (whole)
        result = heldSums;
}
[[gnu::always_inline]] inline void ModMatrix::passRunAhead (int sample, ModDestinationValues& result,
                                                          bool controlRateRead) noexcept
{
    // What passVoice writes for a result as left: the sums whose terms
    // changed. A control-rate sum is written on every sample that reads it:
    // where passVoice leaves it, its terms are those it was summed from, or
    // equal to them, so the same sum comes out.
    auto& a = runAhead;
    a.last = sample;
    const auto j = (std::size_t) sample;
    unsigned written = a.changed[j];
    if (controlRateRead)
    {
        written |= a.controlSums;
        a.lastRead = sample;
    }
    for (unsigned changed = written; changed != 0; changed &= changed - 1)
    {
        const auto t = (std::size_t) std::countr_zero (changed);
        const auto at = (std::size_t) a.sumPositions[t];
        const float sum = a.sums[t][j];
        heldSums.sums[at] = sum;
        result.sums[at] = sum;
    }
}
} // namespace kvane
