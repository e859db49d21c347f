#include "engine/voice/VoiceDecimation.h"

#include "dsp/SampleSanitise.h"
#include "engine/voice/VoiceMath.h"

namespace kvane::voicedecimation
{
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
    using voicemath::F4;
    auto& dl = filters[0];
    auto& dr = filters[1];
    struct Section
    {
        F4 b0, b1, b2, a1, a2, s1, s2;
    };
    const auto take = [] (const AntiAliasFilter::Section& a, const AntiAliasFilter::Section& b)
    {
        return Section { F4 (a.b0, b.b0, 0.0f, 0.0f), F4 (a.b1, b.b1, 0.0f, 0.0f), F4 (a.b2, b.b2, 0.0f, 0.0f),
                         F4 (a.a1, b.a1, 0.0f, 0.0f), F4 (a.a2, b.a2, 0.0f, 0.0f), F4 (a.s1, b.s1, 0.0f, 0.0f),
                         F4 (a.s2, b.s2, 0.0f, 0.0f) };
    };
    const auto run = [] (Section& s, F4 x) noexcept
    {
        x = voicemath::flushToZero (x);
        const F4 y = voicemath::flushToZero (s.b0 * x + s.s1);
        s.s1 = voicemath::flushToZero (s.b1 * x - s.a1 * y + s.s2);
        s.s2 = voicemath::flushToZero (s.b2 * x - s.a2 * y);
        return y;
    };
    Section first = take (dl.section1, dr.section1);
    Section second = take (dl.section2, dr.section2);

    // Plain decimation keeps only the last filtered pair of each host sample.
    for (int k = 0; k < hostSamples; ++k)
    {
        F4 y;
        for (int repetition = 0; repetition < factor; ++repetition)
        {
            const auto i = (std::size_t) (k * factor + repetition);
            y = run (second, run (first, F4 (internalL[i], internalR[i], 0.0f, 0.0f)));
        }
        left[k] = flushToZero (left[k] + y.lane (0));
        right[k] = flushToZero (right[k] + y.lane (1));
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
