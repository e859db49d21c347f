#pragma once

// The drive stage and a section's response of VoiceFilter::process on the
// four blocks' lanes, for the baseline loops of the vector path
// (VoiceFilterQuad and the gliding runs, VoiceFilterGlide): the same
// arithmetic lane by lane.

#include "engine/voice/VoiceGroupFilter.h"
#include "engine/voice/VoiceMath.h"

#include <cstdint>
#include <type_traits>

namespace kvane::voicefilterdrive
{
// Drive styles other than 0..3 leave the input undriven.
constexpr int noDrive = 4;

// d0 is the gain times the input x; root the gain's square root.
// Inline in the per-sample loops, where a call spilled the vectors.
#if defined(__GNUC__) || defined(__clang__)
[[gnu::always_inline]]
#endif
inline voicemath::F4 driveLanes (int style, voicemath::F4 d0, voicemath::F4 root, voicemath::F4 x) noexcept
{
    using voicemath::F4;
    switch (style)
    {
        case 0:  return d0 / root;
        case 1:  return F4 (1.25f) * d0 / (voicemath::abs (d0) + F4 (1.0f)) / root;
        case 2:  return voicemath::tanh (d0) / root;
        case 3:
        {
            const F4 up = voicemath::tanh (F4 (1.35f) * d0);
            const F4 down = voicemath::tanh (F4 (0.72f) * d0);
            return voicemath::select (voicemath::greaterOrEqual (d0, F4 (0.0f)), up, down) / root;
        }
        default: return x;
    }
}

// One step of a state-variable section with the flushes on its feedback
// path: its band and low outputs for the flushed input xs. With passing
// lanes only the running ones step; the others keep their state.
template <bool withPassing>
#if defined(__GNUC__) || defined(__clang__)
[[gnu::always_inline]]
#endif
inline void stepLanes (voicemath::F4 xs, voicemath::F4 a1, voicemath::F4 a2, voicemath::F4 a3,
                       [[maybe_unused]] voicemath::F4 running, voicemath::F4& s1, voicemath::F4& s2, voicemath::F4& band,
                       voicemath::F4& low) noexcept
{
    using namespace voicemath;
    band = a1 * s1 + a2 * (xs - s2);
    low = s2 + a2 * s1 + a3 * (xs - s2);
    if constexpr (withPassing)
    {
        s1 = select (running, flushToZero (F4 (2.0f) * band - s1), s1);
        s2 = select (running, flushToZero (F4 (2.0f) * low - s2), s2);
    }
    else
    {
        s1 = flushToZero (F4 (2.0f) * band - s1);
        s2 = flushToZero (F4 (2.0f) * low - s2);
    }
}

// A state-variable section's output from its band and low outputs, chosen by
// the response masks (all ones or all zeros per lane), flushed; xs is the
// section's flushed input and k its damping.
#if defined(__GNUC__) || defined(__clang__)
[[gnu::always_inline]]
#endif
inline voicemath::F4 respondLanes (voicemath::F4 xs, voicemath::F4 band, voicemath::F4 low, voicemath::F4 k,
                                   voicemath::F4 lowPass, voicemath::F4 highPass, voicemath::F4 bandPass,
                                   voicemath::F4 notch, voicemath::F4 peak) noexcept
{
    using namespace voicemath;
    const F4 notchOut = xs - k * band;
    const F4 highOut = notchOut - low;
    const F4 peakOut = xs + F4 (0.5f) * (F4 (2.0f) - k) * band;
    F4 y = select (peak, peakOut, xs);
    y = select (notch, notchOut, y);
    y = select (bandPass, band, y);
    y = select (highPass, highOut, y);
    y = select (lowPass, low, y);
    return flushToZero (y);
}
// Four lane masks (all ones or all zeros per lane) as a vector.
inline voicemath::F4 loadMask (const std::uint32_t* m) noexcept
{
    return _mm_castsi128_ps (_mm_loadu_si128 (reinterpret_cast<const __m128i*> (m)));
}

// One state-variable section of a voice's lanes (voicegroupfilter::Section)
// held in registers over a run, as VoiceFilterQuad's plain loop runs it with
// the flushes on its feedback path (the form its watched chunks match).
template <bool lowPassOnly>
struct SectionLanes
{
    voicemath::F4 s1, s2, a1, a2, a3, k, lowPass, highPass, bandPass, notch, peak;

    explicit SectionLanes (const voicegroupfilter::Section& s) noexcept
        : s1 (voicemath::F4::load (s.s1)), s2 (voicemath::F4::load (s.s2)), a1 (voicemath::F4::load (s.a1)),
          a2 (voicemath::F4::load (s.a2)), a3 (voicemath::F4::load (s.a3)), k (voicemath::F4::load (s.k)),
          lowPass (loadMask (s.lowPass)), highPass (loadMask (s.highPass)), bandPass (loadMask (s.bandPass)),
          notch (loadMask (s.notch)), peak (loadMask (s.peak))
    {
    }

    void store (const voicegroupfilter::Section& s) const noexcept
    {
        s1.store (s.s1);
        s2.store (s.s2);
    }

    // xs is flushed already; with passing lanes only the running ones step.
    template <bool withPassing>
#if defined(__GNUC__) || defined(__clang__)
    [[gnu::always_inline]]
#endif
    voicemath::F4 process (voicemath::F4 xs, voicemath::F4 running) noexcept
    {
        voicemath::F4 band, low;
        stepLanes<withPassing> (xs, a1, a2, a3, running, s1, s2, band, low);
        if constexpr (lowPassOnly)
            return voicemath::flushToZero (low);
        else
            return respondLanes (xs, band, low, k, lowPass, highPass, bandPass, notch, peak);
    }
};
// A lane's output after its sections (see voicegroupfilter::Kind::Output):
// the filtered value y, the input x (flushed) in its place on the lanes a
// Bypass holds there, or the general blend with x at the standing Bypass
// amounts, passing lanes taking their driven input d for y.
struct LaneOutput
{
    voicemath::F4 passing, running, dry, wet, atInput;

    explicit LaneOutput (const voicegroupfilter::Lane& lane) noexcept
        : passing (loadMask (lane.passing)),
          running (_mm_andnot_ps (passing.v, _mm_castsi128_ps (_mm_set1_epi32 (-1)))),
          dry (voicemath::F4::load (lane.dry)), wet (voicemath::F4 (1.0f) - dry),
          atInput (voicemath::equal (dry, voicemath::F4 (1.0f)))
    {
    }

    template <voicegroupfilter::Kind::Output output>
#if defined(__GNUC__) || defined(__clang__)
    [[gnu::always_inline]]
#endif
    voicemath::F4 finish (voicemath::F4 y, voicemath::F4 d, voicemath::F4 x) const noexcept
    {
        if constexpr (output == voicegroupfilter::Kind::blended)
            return voicemath::flushToZero (wet * voicemath::select (passing, d, y) + dry * x);
        else if constexpr (output == voicegroupfilter::Kind::inputOrFiltered)
            return voicemath::select (atInput, x, y);
        else
            return y;
    }
};

// Calls f (style, lowPassOnly, twoStages, output), each an
// std::integral_constant, with the values of kind: the loops built for each
// kind of a voice's plain arrangement.
template <typename Loop>
void withKind (const voicegroupfilter::Kind& kind, Loop&& f)
{
    using Kind = voicegroupfilter::Kind;
    const auto withOutput = [&] (auto style, auto low, auto two)
    {
        switch (kind.output)
        {
            case Kind::filtered:        f (style, low, two, std::integral_constant<Kind::Output, Kind::filtered> {}); break;
            case Kind::inputOrFiltered: f (style, low, two, std::integral_constant<Kind::Output, Kind::inputOrFiltered> {}); break;
            default:                    f (style, low, two, std::integral_constant<Kind::Output, Kind::blended> {}); break;
        }
    };
    const auto withShape = [&] (auto style)
    {
        if (kind.lowPassOnly)
        {
            if (kind.twoStages)
                withOutput (style, std::true_type {}, std::true_type {});
            else
                withOutput (style, std::true_type {}, std::false_type {});
        }
        else if (kind.twoStages)
            withOutput (style, std::false_type {}, std::true_type {});
        else
            withOutput (style, std::false_type {}, std::false_type {});
    };
    switch (kind.style)
    {
        case 0:  withShape (std::integral_constant<int, 0> {}); break;
        case 1:  withShape (std::integral_constant<int, 1> {}); break;
        case 2:  withShape (std::integral_constant<int, 2> {}); break;
        case 3:  withShape (std::integral_constant<int, 3> {}); break;
        default: withShape (std::integral_constant<int, noDrive> {}); break;
    }
}
} // namespace kvane::voicefilterdrive
