#include "engine/voice/VoiceDecimation.h"

#include "dsp/SampleSanitise.h"
#include "engine/voice/VoiceMath.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <limits>

namespace kvane::voicedecimation
{
namespace
{
using voicemath::F4;

// Both sections of both filters in one register, so one set of vector
// operations runs all four: lanes 0 and 1 hold the first section of the left
// and right filters, lanes 2 and 3 their second section, which runs one
// internal sample behind and takes the first section's previous output as its
// input. A lane's arithmetic is AntiAliasFilter::Section::process exactly.
struct Pipeline
{
    F4 b0, b1, b2, a1, a2, s1, s2;
};

// What the run without flushes met that a flush would change. A zero or
// subnormal value has a square below FLT_MIN: the smallest square seen is kept
// per lane. That also catches normal values below about 1e-19, which only
// sends a chunk to the flushing run needlessly; a square is cheaper to take
// here than a magnitude and leaves the adders to the filters. An infinite or
// not-a-number value needs no watch of its own: whatever meets one in a
// product, sum or difference is infinite or not a number too, so from there on
// it reaches every value of its section's state, and the state at the end of
// the run shows it (which also covers a square that _mm_min_ps passed over
// beside a not-a-number one).
struct Watch
{
    F4 smallest { std::numeric_limits<float>::infinity() };

    void see (F4 x) noexcept { smallest = _mm_min_ps ((x * x).v, smallest.v); }
    void see (F4 y, F4 s1, F4 s2) noexcept
    {
        const F4 least = _mm_min_ps (_mm_min_ps ((y * y).v, (s1 * s1).v), (s2 * s2).v);
        smallest = _mm_min_ps (least.v, smallest.v);
    }
    // Lanes where a flush would have changed a value (or might have), given
    // the state at the end of the run.
    int unusualLanes (const Pipeline& p) const noexcept
    {
        const F4 small = voicemath::lessThan (smallest, F4 (FLT_MIN));
        // Each compare is false for a not-a-number lane too.
        const F4 finite = _mm_and_ps (_mm_cmple_ps (voicemath::abs (p.s1).v, _mm_set1_ps (FLT_MAX)),
                                      _mm_cmple_ps (voicemath::abs (p.s2).v, _mm_set1_ps (FLT_MAX)));
        return voicemath::moveMask (small) | (voicemath::moveMask (finite) ^ 0xf);
    }
};

// One step of all four lanes on x (the inputs in lanes 0 and 1, the first
// section's previous outputs in lanes 2 and 3), with the filter's flushes, or
// without them while watching the values they would see.
template <bool flushing>
inline F4 step (Pipeline& p, F4 x, Watch& watch) noexcept
{
    if constexpr (flushing)
    {
        x = voicemath::flushToZero (x);
        const F4 y = voicemath::flushToZero (p.b0 * x + p.s1);
        p.s1 = voicemath::flushToZero (p.b1 * x - p.a1 * y + p.s2);
        p.s2 = voicemath::flushToZero (p.b2 * x - p.a2 * y);
        return y;
    }
    else
    {
        const F4 y = p.b0 * x + p.s1;
        p.s1 = p.b1 * x - p.a1 * y + p.s2;
        p.s2 = p.b2 * x - p.a2 * y;
        watch.see (y, p.s1, p.s2);
        return y;
    }
}

// A step where only the lanes in `lanes` run (the first section alone at the
// start of a chunk, the second alone at its end): the others keep their state
// and are not watched.
template <bool flushing>
inline F4 partialStep (Pipeline& p, F4 x, F4 lanes, Watch& watch) noexcept
{
    Pipeline next = p;
    Watch unused;
    const F4 y = step<flushing> (next, x, unused);
    p.s1 = voicemath::select (lanes, next.s1, p.s1);
    p.s2 = voicemath::select (lanes, next.s2, p.s2);
    if constexpr (! flushing)
        watch.see (voicemath::select (lanes, y, F4 (1.0f)), voicemath::select (lanes, p.s1, F4 (1.0f)),
                   voicemath::select (lanes, p.s2, F4 (1.0f)));
    return y;
}

inline F4 lowLanes() noexcept { return _mm_castsi128_ps (_mm_setr_epi32 (-1, -1, 0, 0)); }
inline F4 highLanes() noexcept { return _mm_castsi128_ps (_mm_setr_epi32 (0, 0, -1, -1)); }

// The step's input: internal sample pair (left, right) in lanes 0 and 1 of
// `pair` (low) or lanes 2 and 3 (high), the previous step's first-section
// outputs in lanes 2 and 3.
inline F4 inputLow (F4 pair, F4 previous) noexcept
{
    return _mm_shuffle_ps (pair.v, previous.v, _MM_SHUFFLE (1, 0, 1, 0));
}
inline F4 inputHigh (F4 pair, F4 previous) noexcept
{
    return _mm_shuffle_ps (pair.v, previous.v, _MM_SHUFFLE (1, 0, 3, 2));
}

inline F4 loadTwo (const float* p) noexcept
{
    return _mm_loadl_pi (_mm_setzero_ps(), reinterpret_cast<const __m64*> (p));
}

// One host sample: `factor` internal samples (the template's, or the
// argument's where that is 0), each stepped once. The first step finishes the
// previous host sample's last internal sample in the second section, whose
// output pair goes to `finished`; at the start of a chunk there is none, and
// the first section runs alone. Returns the last step's outputs.
template <int fixedFactor, bool flushing, bool chunkStart>
inline F4 hostSample (Pipeline& p, int runtimeFactor, const float* inL, const float* inR, F4 y, float* finished,
                      Watch& watch) noexcept
{
    const auto first = [&] (F4 x)
    {
        if constexpr (chunkStart)
            return partialStep<flushing> (p, x, lowLanes(), watch);
        else
        {
            const F4 out = step<flushing> (p, x, watch);
            _mm_storeh_pi (reinterpret_cast<__m64*> (finished), out.v);
            return out;
        }
    };

    if constexpr (fixedFactor == 2)
    {
        const F4 pair = _mm_unpacklo_ps (loadTwo (inL).v, loadTwo (inR).v); // l0 r0 l1 r1
        if constexpr (! flushing)
            watch.see (pair);
        y = first (inputLow (pair, y));
        y = step<flushing> (p, inputHigh (pair, y), watch);
    }
    else if constexpr (fixedFactor == 4)
    {
        const F4 l = F4::load (inL), r = F4::load (inR);
        if constexpr (! flushing)
        {
            watch.see (l);
            watch.see (r);
        }
        const F4 pair01 = _mm_unpacklo_ps (l.v, r.v), pair23 = _mm_unpackhi_ps (l.v, r.v);
        y = first (inputLow (pair01, y));
        y = step<flushing> (p, inputHigh (pair01, y), watch);
        y = step<flushing> (p, inputLow (pair23, y), watch);
        y = step<flushing> (p, inputHigh (pair23, y), watch);
    }
    else
    {
        for (int repetition = 0; repetition < runtimeFactor; ++repetition)
        {
            const F4 pair = _mm_unpacklo_ps (_mm_load_ss (inL + repetition), _mm_load_ss (inR + repetition));
            if constexpr (! flushing)
                watch.see (_mm_movelh_ps (pair.v, pair.v)); // not the empty lanes 2 and 3
            y = repetition == 0 ? first (inputLow (pair, y)) : step<flushing> (p, inputLow (pair, y), watch);
        }
    }
    return y;
}

// n host samples through both sections; each host sample's last output pair
// (left, right) goes to out, two floats per sample. The second section of the
// last internal sample runs alone at the end. Returns the lanes that met a
// value a flush would (or might) change; none when flushing.
template <int fixedFactor, bool flushing>
int runChunk (Pipeline& p, int factor, const float* inL, const float* inR, int n, float* out) noexcept
{
    Watch watch;
    F4 y = hostSample<fixedFactor, flushing, true> (p, factor, inL, inR, F4(), nullptr, watch);
    for (int k = 1; k < n; ++k)
    {
        const auto offset = (std::size_t) (k * factor);
        y = hostSample<fixedFactor, flushing, false> (p, factor, inL + offset, inR + offset, y, out + 2 * (k - 1),
                                                      watch);
    }
    y = partialStep<flushing> (p, _mm_movelh_ps (y.v, y.v), highLanes(), watch);
    _mm_storeh_pi (reinterpret_cast<__m64*> (out + 2 * (n - 1)), y.v);
    return flushing ? 0 : watch.unusualLanes (p);
}

// A chunk without the flushes, watching for values they would change (a zero,
// subnormal, infinite or not-a-number one, rare while sound plays); only a
// chunk that met one runs again with them. Where none occurs every flush would
// have returned its input, so both give the same bits. The flushes sit on the
// filters' feedback path and would set its pace.
template <int fixedFactor>
void runFilters (Pipeline& state, int factor, const float* internalL, const float* internalR, int hostSamples, float* left,
                 float* right) noexcept
{
    // The state in a local of its own, which the stores to the outputs (floats
    // that could alias it) leave in registers.
    Pipeline p = state;
    constexpr int chunk = 32;
    alignas (16) std::array<float, chunk * 2> outputs;
    for (int start = 0; start < hostSamples; start += chunk)
    {
        const int n = std::min (chunk, hostSamples - start);
        const float* inL = internalL + start * factor;
        const float* inR = internalR + start * factor;
        const Pipeline before = p;
        if (runChunk<fixedFactor, false> (p, factor, inL, inR, n, outputs.data()) != 0)
        {
            p = before;
            runChunk<fixedFactor, true> (p, factor, inL, inR, n, outputs.data());
        }

        // Outputs in pairs: four host samples' left and right from two loads.
        float* l = left + start;
        float* r = right + start;
        int k = 0;
        for (; k + 4 <= n; k += 4)
        {
            const __m128 a = _mm_load_ps (outputs.data() + 2 * k), b = _mm_load_ps (outputs.data() + 2 * k + 4);
            const F4 outL = _mm_shuffle_ps (a, b, _MM_SHUFFLE (2, 0, 2, 0));
            const F4 outR = _mm_shuffle_ps (a, b, _MM_SHUFFLE (3, 1, 3, 1));
            voicemath::flushToZero (F4::load (l + k) + outL).store (l + k);
            voicemath::flushToZero (F4::load (r + k) + outR).store (r + k);
        }
        for (; k < n; ++k)
        {
            l[k] = flushToZero (l[k] + outputs[(std::size_t) (2 * k)]);
            r[k] = flushToZero (r[k] + outputs[(std::size_t) (2 * k + 1)]);
        }
    }
    state = p;
}
} // namespace

Lanes lanesOf (const std::array<AntiAliasFilter, 2>& filters) noexcept
{
    Lanes lanes;
    const auto& dl = filters[0];
    const auto& dr = filters[1];
    const auto fill = [&] (float* to, float AntiAliasFilter::Section::*member)
    {
        to[0] = dl.section1.*member;
        to[1] = dr.section1.*member;
        to[2] = dl.section2.*member;
        to[3] = dr.section2.*member;
    };
    using S = AntiAliasFilter::Section;
    fill (lanes.b0, &S::b0);
    fill (lanes.b1, &S::b1);
    fill (lanes.b2, &S::b2);
    fill (lanes.a1, &S::a1);
    fill (lanes.a2, &S::a2);
    fill (lanes.s1, &S::s1);
    fill (lanes.s2, &S::s2);
    return lanes;
}

void storeState (const Lanes& lanes, std::array<AntiAliasFilter, 2>& filters) noexcept
{
    auto& dl = filters[0];
    auto& dr = filters[1];
    dl.section1.s1 = lanes.s1[0];
    dr.section1.s1 = lanes.s1[1];
    dl.section2.s1 = lanes.s1[2];
    dr.section2.s1 = lanes.s1[3];
    dl.section1.s2 = lanes.s2[0];
    dr.section1.s2 = lanes.s2[1];
    dl.section2.s2 = lanes.s2[2];
    dr.section2.s2 = lanes.s2[3];
}

namespace
{
// The run built for the factor where one is (2 and 4), else the general one.
void runFiltersAt (Pipeline& p, int factor, const float* internalL, const float* internalR, int hostSamples, float* left,
                   float* right) noexcept
{
    if (factor == 2)
        runFilters<2> (p, factor, internalL, internalR, hostSamples, left, right);
    else if (factor == 4)
        runFilters<4> (p, factor, internalL, internalR, hostSamples, left, right);
    else
        runFilters<0> (p, factor, internalL, internalR, hostSamples, left, right);
}
} // namespace

void decimateAddLanes (Lanes& lanes, int factor, const float* internalL, const float* internalR, int hostSamples,
                       float* left, float* right) noexcept
{
    if (hostSamples <= 0)
        return;
    Pipeline p { F4::load (lanes.b0), F4::load (lanes.b1), F4::load (lanes.b2), F4::load (lanes.a1),
                 F4::load (lanes.a2), F4::load (lanes.s1), F4::load (lanes.s2) };
    runFiltersAt (p, factor, internalL, internalR, hostSamples, left, right);
    p.s1.store (lanes.s1);
    p.s2.store (lanes.s2);
}

void decimateAdd (std::array<AntiAliasFilter, 2>& filters, int factor, const float* internalL, const float* internalR,
                  int hostSamples, float* left, float* right) noexcept
{
    if (factor == 1)
    {
        for (int k = 0; k < hostSamples; ++k)
        {
            left[k] = flushToZero (left[k] + internalL[k]);
            right[k] = flushToZero (right[k] + internalR[k]);
        }
        return;
    }

    // The filters' state goes back into them after the run.
    auto& dl = filters[0];
    auto& dr = filters[1];
    const auto lanes = [&] (float AntiAliasFilter::Section::*member)
    {
        return F4 (dl.section1.*member, dr.section1.*member, dl.section2.*member, dr.section2.*member);
    };
    using S = AntiAliasFilter::Section;
    Pipeline p { lanes (&S::b0), lanes (&S::b1), lanes (&S::b2), lanes (&S::a1),
                 lanes (&S::a2), lanes (&S::s1), lanes (&S::s2) };

    runFiltersAt (p, factor, internalL, internalR, hostSamples, left, right);

    alignas (16) float s1[4], s2[4];
    _mm_store_ps (s1, p.s1.v);
    _mm_store_ps (s2, p.s2.v);
    dl.section1.s1 = s1[0];
    dr.section1.s1 = s1[1];
    dl.section2.s1 = s1[2];
    dr.section2.s1 = s1[3];
    dl.section1.s2 = s2[0];
    dr.section1.s2 = s2[1];
    dl.section2.s2 = s2[2];
    dr.section2.s2 = s2[3];
}

void Beside::begin (const std::array<AntiAliasFilter, 2>& filters, int decimationFactor, const float* inL,
                    const float* inR, float* outL, float* outR) noexcept
{
    lanes = lanesOf (filters);
    factor = decimationFactor;
    internalL = inL;
    internalR = inR;
    left = outL;
    right = outR;
    ready = 0;
    done = 0;
}

void Beside::advance (int count) noexcept
{
    decimateAddLanes (lanes, factor, internalL, internalR, count, left, right);
    internalL += count * factor;
    internalR += count * factor;
    left += count;
    right += count;
    ready -= count;
    done += count;
}

void Beside::finish (std::array<AntiAliasFilter, 2>& filters, int hostSamples) noexcept
{
    if (hostSamples > done)
        decimateAddLanes (lanes, factor, internalL, internalR, hostSamples - done, left, right);
    storeState (lanes, filters);
}
} // namespace kvane::voicedecimation
