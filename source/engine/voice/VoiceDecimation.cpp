#include "engine/voice/VoiceDecimation.h"

#include "dsp/SampleSanitise.h"
#include "engine/voice/VoiceMath.h"

#include <algorithm>
#include <array>

namespace kvane::voicedecimation
{
namespace
{
using voicemath::F4;

struct Section
{
    F4 b0, b1, b2, a1, a2, s1, s2;
};

// Lanes whose value a flush to zero would change.
inline F4 flushable (F4 x) noexcept
{
    const __m128i exponent = _mm_and_si128 (_mm_castps_si128 (x.v), _mm_set1_epi32 (0x7f800000));
    return _mm_castsi128_ps (_mm_or_si128 (_mm_cmpeq_epi32 (exponent, _mm_setzero_si128()),
                                           _mm_cmpeq_epi32 (exponent, _mm_set1_epi32 (0x7f800000))));
}

// One section on one sample: AntiAliasFilter::Section::process in lanes, with
// its flushes, or without them and noting in `unusual` the lanes where a
// flush would have changed a value.
template <bool flushing>
inline F4 run (Section& s, F4 x, F4& unusual) noexcept
{
    if constexpr (flushing)
    {
        x = voicemath::flushToZero (x);
        const F4 y = voicemath::flushToZero (s.b0 * x + s.s1);
        s.s1 = voicemath::flushToZero (s.b1 * x - s.a1 * y + s.s2);
        s.s2 = voicemath::flushToZero (s.b2 * x - s.a2 * y);
        return y;
    }
    else
    {
        const F4 y = s.b0 * x + s.s1;
        s.s1 = s.b1 * x - s.a1 * y + s.s2;
        s.s2 = s.b2 * x - s.a2 * y;
        unusual = unusual | flushable (x) | flushable (y) | flushable (s.s1) | flushable (s.s2);
        return y;
    }
}

// n host samples through both sections; each host sample's last output pair
// goes to out (four floats per sample). Returns the lanes that met a value a
// flush would change (none when flushing).
template <bool flushing>
F4 runChunk (Section& first, Section& second, int factor, const float* inL, const float* inR, int n, float* out) noexcept
{
    F4 unusual;
    for (int k = 0; k < n; ++k)
    {
        F4 y;
        for (int repetition = 0; repetition < factor; ++repetition)
        {
            const auto i = (std::size_t) (k * factor + repetition);
            y = run<flushing> (second, run<flushing> (first, F4 (inL[i], inR[i], 0.0f, 0.0f), unusual), unusual);
        }
        _mm_store_ps (out + k * 4, y.v);
    }
    return unusual;
}
} // namespace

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

    // The two filters run side by side (lanes 0 and 1) with the arithmetic of
    // AntiAliasFilter::processSample; their state goes back into the filters
    // after the run.
    auto& dl = filters[0];
    auto& dr = filters[1];
    const auto take = [] (const AntiAliasFilter::Section& a, const AntiAliasFilter::Section& b)
    {
        return Section { F4 (a.b0, b.b0, 0.0f, 0.0f), F4 (a.b1, b.b1, 0.0f, 0.0f), F4 (a.b2, b.b2, 0.0f, 0.0f),
                         F4 (a.a1, b.a1, 0.0f, 0.0f), F4 (a.a2, b.a2, 0.0f, 0.0f), F4 (a.s1, b.s1, 0.0f, 0.0f),
                         F4 (a.s2, b.s2, 0.0f, 0.0f) };
    };
    Section first = take (dl.section1, dr.section1);
    Section second = take (dl.section2, dr.section2);

    // The flushes sit on the filters' feedback path and set its pace. A value
    // they would change (a zero, subnormal, infinite or not-a-number one) is
    // rare while sound plays, so a chunk runs without them first, watching for
    // such values; only a chunk that met one runs again with them. Where none
    // occurs every flush would have returned its input, so both give the same
    // bits.
    constexpr int chunk = 32;
    alignas (16) std::array<float, chunk * 4> outputs;
    for (int start = 0; start < hostSamples; start += chunk)
    {
        const int n = std::min (chunk, hostSamples - start);
        const float* inL = internalL + start * factor;
        const float* inR = internalR + start * factor;
        const Section firstBefore = first, secondBefore = second;
        F4 unusual = runChunk<false> (first, second, factor, inL, inR, n, outputs.data());
        if ((voicemath::moveMask (unusual) & 3) != 0)
        {
            first = firstBefore;
            second = secondBefore;
            runChunk<true> (first, second, factor, inL, inR, n, outputs.data());
        }
        for (int k = 0; k < n; ++k)
        {
            left[start + k] = flushToZero (left[start + k] + outputs[(std::size_t) (k * 4)]);
            right[start + k] = flushToZero (right[start + k] + outputs[(std::size_t) (k * 4 + 1)]);
        }
    }

    dl.section1.s1 = first.s1.lane (0);
    dr.section1.s1 = first.s1.lane (1);
    dl.section1.s2 = first.s2.lane (0);
    dr.section1.s2 = first.s2.lane (1);
    dl.section2.s1 = second.s1.lane (0);
    dr.section2.s1 = second.s1.lane (1);
    dl.section2.s2 = second.s2.lane (0);
    dr.section2.s2 = second.s2.lane (1);
}
} // namespace kvane::voicedecimation
