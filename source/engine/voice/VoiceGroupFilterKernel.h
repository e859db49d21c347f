#pragma once

// The group filter loop for one vector width, included only by the files
// built for that width (VoiceGroupFilterAvx2.cpp, VoiceGroupFilterAvx512.cpp).
// Everything here has internal linkage, so no code built for a wider
// instruction set can stand in for a baseline function at link time.
//
// The arithmetic is VoiceFilterQuad::runPlain's with the mixdown, operation
// for operation on every lane; a traits type V gives the vector operations.

#include "engine/voice/VoiceGroupFilter.h"
#include "engine/voice/VoiceGroupDrive.h"
#include "engine/voice/VoiceStageShape.h"

#include <cstdint>
#include <cstring>
#include <limits>

namespace kvane::voicegroupfilter
{
namespace
{
constexpr int noDrive = 4;
// A constant, not a call: unoptimised, std::numeric_limits<float>::max() is a
// shared inline function, and this file's copy of it is VEX-encoded.
constexpr float largestFloat = std::numeric_limits<float>::max();

template <class T>
struct GroupLoop
{
    using V = typename T::V;
    using M = typename T::M;
    static constexpr int voices = T::voices;

    static V set (float x) noexcept { return T::set (x); }

    // The drive of the quad's plain loop (not driven ahead): d from the
    // flushed input x.
    template <int style, bool unitDrive>
#if defined(__GNUC__) || defined(__clang__)
    [[gnu::always_inline]]
#endif
    static inline V drive (V x, V gains, V roots) noexcept
    {
        return driveLanes<T, style, unitDrive> (x, gains, roots);
    }

    // Lanes 2 and 3 (filter 2's) of n samples from p on, stride floats apart, all +0.
    static bool upperLanesZero (const float* p, long stride, int n) noexcept
    {
        const auto pairAt = [p, stride] (int i)
        {
            std::uint64_t pair;
            std::memcpy (&pair, p + i * stride + 2, sizeof pair);
            return pair;
        };
        // Where filter 2 is fed, its first sample mostly shows it.
        if (n > 0 && pairAt (0) != 0)
            return false;
        std::uint64_t a = 0, b = 0;
        int i = 0;
        for (; i + 4 <= n; i += 4)
        {
            a |= pairAt (i) | pairAt (i + 1);
            b |= pairAt (i + 2) | pairAt (i + 3);
        }
        for (; i < n; ++i)
            a |= pairAt (i);
        return (a | b) == 0;
    }

    template <bool lowPassOnly, bool withPassing>
    struct Stage
    {
        V s1, s2, a1, a2, a3, k;
        M lowPass, highPass, bandPass, notch, peak;
        V twoA1, twoA2, twoA3;

        Stage (const Lane* const* lanes, bool second) noexcept
        {
            const auto of = [&] (int v) -> const Section& { return second ? lanes[v]->second : lanes[v]->first; };
            const float* p[voices];
            const auto gather = [&] (auto member)
            {
                for (int v = 0; v < voices; ++v)
                    p[v] = member (of (v));
                return T::gather (p);
            };
            const auto gatherMask = [&] (auto member)
            {
                for (int v = 0; v < voices; ++v)
                    p[v] = reinterpret_cast<const float*> (member (of (v)));
                return T::toMask (T::gather (p));
            };
            s1 = gather ([] (const Section& s) { return (const float*) s.s1; });
            s2 = gather ([] (const Section& s) { return (const float*) s.s2; });
            a1 = gather ([] (const Section& s) { return s.a1; });
            a2 = gather ([] (const Section& s) { return s.a2; });
            a3 = gather ([] (const Section& s) { return s.a3; });
            twoA1 = T::mul (set (2.0f), a1);
            twoA2 = T::mul (set (2.0f), a2);
            twoA3 = T::mul (set (2.0f), a3);
            if constexpr (! lowPassOnly)
            {
                k = gather ([] (const Section& s) { return s.k; });
                lowPass = gatherMask ([] (const Section& s) { return s.lowPass; });
                highPass = gatherMask ([] (const Section& s) { return s.highPass; });
                bandPass = gatherMask ([] (const Section& s) { return s.bandPass; });
                notch = gatherMask ([] (const Section& s) { return s.notch; });
                peak = gatherMask ([] (const Section& s) { return s.peak; });
            }
        }

        void storeState (const Lane* const* lanes, bool second) const noexcept
        {
            float* p1[voices];
            float* p2[voices];
            for (int v = 0; v < voices; ++v)
            {
                const Section& s = second ? lanes[v]->second : lanes[v]->first;
                p1[v] = s.s1;
                p2[v] = s.s2;
            }
            T::scatter (s1, p1);
            T::scatter (s2, p2);
        }

        M coefficientsFit() const noexcept
        {
            const V low = set (0x1p-40f), high = set (2.0f);
            const auto within = [&] (V a) { return T::maskAnd (T::greaterOrEqual (a, low), T::lessOrEqual (a, high)); };
            return T::maskAnd (T::maskAnd (within (a1), within (a2)), within (a3));
        }

        V respond (V xs, V band, V low) const noexcept
        {
            if constexpr (lowPassOnly)
            {
                (void) xs;
                (void) band;
                return T::flushToZero (low);
            }
            else
            {
                const V notchOut = T::sub (xs, T::mul (k, band));
                const V highOut = T::sub (notchOut, low);
                const V peakOut = T::add (xs, T::mul (T::mul (set (0.5f), T::sub (set (2.0f), k)), band));
                V y = T::select (peak, peakOut, xs);
                y = T::select (notch, notchOut, y);
                y = T::select (bandPass, band, y);
                y = T::select (highPass, highOut, y);
                y = T::select (lowPass, low, y);
                return T::flushToZero (y);
            }
        }

        V process (V xs, [[maybe_unused]] M running) noexcept
        {
            const V band = T::add (T::mul (a1, s1), T::mul (a2, T::sub (xs, s2)));
            const V low = T::add (T::add (s2, T::mul (a2, s1)), T::mul (a3, T::sub (xs, s2)));
            const V nextS1 = T::flushToZero (T::sub (T::mul (set (2.0f), band), s1));
            const V nextS2 = T::flushToZero (T::sub (T::mul (set (2.0f), low), s2));
            if constexpr (withPassing)
            {
                s1 = T::select (running, nextS1, s1);
                s2 = T::select (running, nextS2, s2);
            }
            else
            {
                s1 = nextS1;
                s2 = nextS2;
            }
            return respond (xs, band, low);
        }

        V processWatched (V xs, [[maybe_unused]] M running, V& smallest) noexcept
        {
            // Written in the order that keeps fewest values live at once
            // (the two-voice loop's sixteen registers).
            const V dx = T::sub (xs, s2);
            smallest = T::min (T::min (T::abs (s1), T::abs (s2)), T::min (T::abs (dx), smallest));
            const V twoLow = T::add (T::add (T::add (s2, s2), T::mul (twoA2, s1)), T::mul (twoA3, dx));
            const V low = T::mul (set (0.5f), twoLow);
            const V nextS2 = T::sub (twoLow, s2);
            const V twoBand = T::add (T::mul (twoA1, s1), T::mul (twoA2, dx));
            const V nextS1 = T::sub (twoBand, s1);
            if constexpr (withPassing)
            {
                s1 = T::select (running, nextS1, s1);
                s2 = T::select (running, nextS2, s2);
            }
            else
            {
                s1 = nextS1;
                s2 = nextS2;
            }
            if constexpr (lowPassOnly)
                return low;
            else
                return respond (xs, T::mul (set (0.5f), twoBand), low);
        }

        M fitsState() const noexcept
        {
            const V least = set (0x1p-64f), largest = set (largestFloat);
            const V b1 = T::abs (s1), b2 = T::abs (s2);
            return T::maskAnd (T::maskAnd (T::greaterOrEqual (b1, least), T::lessOrEqual (b1, largest)),
                               T::maskAnd (T::greaterOrEqual (b2, least), T::lessOrEqual (b2, largest)));
        }
    };

    template <int style, bool unitDrive, bool lowPassOnly, bool twoStages, int output>
    static void runLoop (const Lane* const* lanes, int numSamples, bool watchedSections) noexcept
    {
        constexpr bool withPassing = output == Kind::blended;
        using S = Stage<lowPassOnly, withPassing>;
        S one (lanes, false);
        S two (lanes, true);

        const float* p[voices];
        const auto gather = [&] (auto member)
        {
            for (int v = 0; v < voices; ++v)
                p[v] = member (*lanes[v]);
            return T::gather (p);
        };
        const V gains = gather ([] (const Lane& l) { return l.gains; });
        const V roots = gather ([] (const Lane& l) { return l.roots; });
        const V mixes = gather ([] (const Lane& l) { return l.mixes; });
        const V weights = gather ([] (const Lane& l) { return l.weights; });
        const V dry = gather ([] (const Lane& l) { return l.dry; });
        const M passing = T::toMask (gather ([] (const Lane& l) { return reinterpret_cast<const float*> (l.passing); }));
        const M running = T::maskNot (passing);
        const V wet = T::sub (set (1.0f), dry);
        const M atInput = T::equal (dry, set (1.0f));

        const float* in[voices];
        const float* direct[voices];
        long stride[voices];
        float* left[voices];
        float* right[voices];
        for (int v = 0; v < voices; ++v)
        {
            in[v] = lanes[v]->in;
            stride[v] = lanes[v]->stride;
            direct[v] = lanes[v]->direct;
            left[v] = lanes[v]->left;
            right[v] = lanes[v]->right;
        }

        // A chunk's inputs, flushed, and their drive come first, in a loop
        // of their own: no sample's drive waits for another's, while the
        // sections' loop carries its state from sample to sample, and kept
        // short it lets the processor overlap more samples of it. (Drive
        // and sections in one loop measured slower: the drive's work is more
        // than the sections' loop leaves room for.)
        constexpr int chunk = 32;
        constexpr bool flushed = style == noDrive || (unitDrive && style == 0);
        V inBuffer[chunk], xBuffer[chunk];
        V dBuffer[withPassing ? chunk : 1], xsBuffer[flushed ? 1 : chunk];
        const auto driveChunk = [&] (int begin, int end) noexcept
        {
            // Where every voice's filter 2 inputs are +0 all through the
            // chunk (nothing routed to it, as in the default sound), one
            // register holds two samples' filter 1 inputs of each voice, and
            // filter 2's lanes take +0, which flushes and drives to +0 in
            // every style (a +0 times a gain is +0, a unit tanh returns it,
            // and the rest divide +0 by a positive number).
            bool upperZero = true;
            for (int v = 0; v < voices && upperZero; ++v)
                upperZero = upperLanesZero (in[v] + begin * stride[v], stride[v], end - begin);
            if (upperZero)
            {
                const V lowerGains = T::pairTwice (gains), lowerRoots = T::pairTwice (roots);
                int i = 0;
                for (; i < end - begin; i += 2)
                {
                    const bool two = begin + i + 1 < end;
                    const V input = T::gatherDirectTwo (in, stride, begin + i, two);
                    const V x = T::flushToZero (input);
                    const V d = drive<style, unitDrive> (x, lowerGains, lowerRoots);
                    const auto keep = [&] (int at, auto half) noexcept
                    {
                        inBuffer[at] = half (input);
                        xBuffer[at] = half (x);
                        if constexpr (withPassing)
                            dBuffer[at] = half (d);
                        if constexpr (! flushed)
                            xsBuffer[at] = half (style == 2 && unitDrive ? d : T::flushToZero (d));
                    };
                    keep (i, [] (V v) { return T::lowerHalves (v); });
                    if (two)
                        keep (i + 1, [] (V v) { return T::upperHalves (v); });
                }
                return;
            }
            int i = 0;
            const float* at[voices];
            for (int v = 0; v < voices; ++v)
                at[v] = in[v] + (begin + i) * stride[v];
            for (; i < end - begin; ++i)
            {
                const V input = T::gather (at);
                const V x = T::flushToZero (input);
                const V d = drive<style, unitDrive> (x, gains, roots);
                inBuffer[i] = input;
                xBuffer[i] = x;
                if constexpr (withPassing)
                    dBuffer[i] = d;
                // A unit tanh of a flushed input is zero or normal already
                // (see VoiceFilterDriveAvx2.cpp): its flush changes nothing.
                if constexpr (! flushed)
                    xsBuffer[i] = style == 2 && unitDrive ? d : T::flushToZero (d);
                for (int v = 0; v < voices; ++v)
                    at[v] += stride[v];
            }
        };

        // The sections' loop carries its state from sample to sample and
        // leaves most of the processor's slots idle while it waits; the
        // mixdown, which no later sample waits for, takes them, two samples
        // at a time. A chunk the sections run again is mixed again.
        //
        // left = dL + (gain1 * (aL + (y1 - aL) * mix1) + gain2 * (bL + (y3 - bL) * mix2)), right likewise:
        // the weighted blocks' lanes 0 + 2 and 1 + 3 (an addition's order of
        // operands does not change its result) added to the direct pair.
        const auto runSamples = [&] (int begin, int end, auto watched, V& smallest) noexcept
        {
            const auto filterSample = [&] (int i) noexcept
            {
                const V x = xBuffer[i];
                // With no drive (or a unit Clean one) the drive is the flushed input.
                const V xs = flushed ? x : xsBuffer[flushed ? 0 : i];
                V y;
                if constexpr (decltype (watched)::value)
                {
                    y = one.processWatched (xs, running, smallest);
                    if constexpr (twoStages)
                        y = two.processWatched (y, running, smallest);
                }
                else
                {
                    y = one.process (xs, running);
                    if constexpr (twoStages)
                        y = two.process (y, running);
                }
                if constexpr (output == Kind::blended)
                    y = T::flushToZero (T::add (T::mul (wet, T::select (passing, dBuffer[withPassing ? i : 0], y)),
                                                T::mul (dry, x)));
                else if constexpr (output == Kind::inputOrFiltered)
                    y = T::select (atInput, x, y);
                return T::mul (T::add (inBuffer[i], T::mul (T::sub (y, inBuffer[i]), mixes)), weights);
            };
            int i = 0;
            for (; begin + i + 2 <= end; i += 2)
            {
                const V a = filterSample (i);
                const V b = filterSample (i + 1);
                const V folded = T::add (T::lowerPairsOf (a, b), T::upperPairsOf (a, b));
                const V sum = T::add (T::gatherDirectTwo (direct, stride, begin + i), folded);
                T::storeTwo (sum, left, right, begin + i);
            }
            if (begin + i < end)
            {
                const V a = filterSample (i);
                const V folded = T::add (T::lowerPairsOf (a, a), T::upperPairsOf (a, a));
                const V sum = T::add (T::gatherDirectTwo (direct, stride, begin + i, false), folded);
                T::storeOne (sum, left, right, begin + i);
            }
        };

        // Chunks run watched and, where a value those flushes would change
        // was met, again with the flushes (see VoiceFilterQuad::runPlain).
        const M fits = T::maskAnd (one.coefficientsFit(), twoStages ? two.coefficientsFit() : T::allMask());
        const bool watch = watchedSections && T::all (T::maskOr (fits, passing));
        const V least = set (0x1p-64f);
        for (int begin = 0; begin < numSamples; begin += chunk)
        {
            const int end = begin + chunk < numSamples ? begin + chunk : numSamples;
            V smallest = set (largestFloat);
            driveChunk (begin, end);
            if (watch)
            {
                const V one1 = one.s1, one2 = one.s2, two1 = two.s1, two2 = two.s2;
                const M atRest = T::isZeroBits (twoStages ? T::bitOr (T::bitOr (one1, one2), T::bitOr (two1, two2))
                                                          : T::bitOr (one1, one2));
                runSamples (begin, end, std::true_type {}, smallest);
                M fine = T::maskAnd (T::greaterOrEqual (smallest, least), one.fitsState());
                if constexpr (twoStages)
                    fine = T::maskAnd (fine, two.fitsState());
                // Lanes at rest all through (state and inputs +0) are fine
                // too; their inputs are looked at only where needed.
                const M fineOrPassing = T::maskOr (fine, passing);
                const auto restingThrough = [&]() noexcept
                {
                    V inputs = T::zero();
                    for (int i = 0; i < end - begin; ++i)
                        inputs = T::bitOr (inputs, xBuffer[i]);
                    return T::maskAnd (atRest, T::isZeroBits (inputs));
                };
                if (T::all (fineOrPassing) || T::all (T::maskOr (fineOrPassing, restingThrough())))
                    continue;
                one.s1 = one1;
                one.s2 = one2;
                two.s1 = two1;
                two.s2 = two2;
            }
            runSamples (begin, end, std::false_type {}, smallest);
        }

        one.storeState (lanes, false);
        if constexpr (twoStages)
            two.storeState (lanes, true);
    }

    template <int style, bool unitDrive>
    static void withShape (const Kind& kind, const Lane* const* lanes, int count) noexcept
    {
        const auto withOutput = [&] (auto low, auto two)
        {
            constexpr bool l = decltype (low)::value, t = decltype (two)::value;
            switch (kind.output)
            {
                case Kind::filtered:
                    runLoop<style, unitDrive, l, t, Kind::filtered> (lanes, count, kind.watched);
                    break;
                case Kind::inputOrFiltered:
                    runLoop<style, unitDrive, l, t, Kind::inputOrFiltered> (lanes, count, kind.watched);
                    break;
                default: runLoop<style, unitDrive, l, t, Kind::blended> (lanes, count, kind.watched); break;
            }
        };
        withStageShape (kind, withOutput);
    }

    static void dispatch (const Kind& kind, const Lane* const* lanes, int count) noexcept
    {
        if (kind.unitDrive)
            switch (kind.style)
            {
                case 0:  withShape<0, true> (kind, lanes, count); break;
                case 1:  withShape<1, true> (kind, lanes, count); break;
                case 2:  withShape<2, true> (kind, lanes, count); break;
                case 3:  withShape<3, true> (kind, lanes, count); break;
                default: withShape<noDrive, false> (kind, lanes, count); break;
            }
        else
            switch (kind.style)
            {
                case 0:  withShape<0, false> (kind, lanes, count); break;
                case 1:  withShape<1, false> (kind, lanes, count); break;
                case 2:  withShape<2, false> (kind, lanes, count); break;
                case 3:  withShape<3, false> (kind, lanes, count); break;
                default: withShape<noDrive, false> (kind, lanes, count); break;
            }
    }
};
} // namespace
} // namespace kvane::voicegroupfilter
