#include "effects/extended/ExtendedFxProcessor.h"

#include <algorithm>
#include <cmath>

namespace kvane
{
namespace
{
constexpr float pi = 3.14159265358979323846f;
}

float ExtendedFxProcessor::onePoleCoefficient (float cutoffHz) const noexcept
{
    const float fc = std::clamp (cutoffHz, 5.0f, (float) (0.45 * sampleRate));
    return std::exp (-2.0f * pi * fc / (float) sampleRate);
}

float ExtendedFxProcessor::onePoleLowpass (float x, float cutoffHz, float& state) const noexcept
{
    return onePoleStep (x, onePoleCoefficient (cutoffHz), state);
}


float ExtendedFxProcessor::lfoValue (double phase, int shape) noexcept
{
    const float f = (float) (phase - std::floor (phase));
    switch (shape)
    {
        case 1: return 1.0f - 4.0f * std::abs (f - 0.5f);
        case 2: return f < 0.5f ? 1.0f : -1.0f;
        case 3: return 2.0f * f - 1.0f;
        default: return std::sin (2.0f * pi * f);
    }
}

float ExtendedFxProcessor::readPitchVoice (int channel, int voice, float windowMs) const noexcept
{
    float out[2];
    readPitchVoicePair (voice, windowMs, out[0], out[1]); // the other channel costs no second index computation
    return out[channel & 1];
}

// Both channels of a voice share its tap delays and weights, so both come
// from one index computation.
// The taps' sines come four (or two) at a time from sinHalfTurn4, and the taps
// are summed in the order of the plain loop.
void ExtendedFxProcessor::readPitchVoicePair (int voice, float windowMs, float& left, float& right) const noexcept
{
    using namespace extendedlanes;
    const float w = std::max (32.0f, (float) (sampleRate * 0.001) * windowMs);
    const double c0 = voicePhases[(std::size_t) (voice & 3)];
    alignas (16) float weights[4], l[4];

    if (settings.highQuality)
    {
        alignas (16) float f[4];
        for (int k = 0; k < 4; ++k)
        {
            const double p = c0 + 0.25 * k;
            f[k] = (float) (p - std::floor (p));
        }
        const __m128 fv = _mm_load_ps (f);
        const __m128 s = sinHalfTurn4 (_mm_mul_ps (_mm_set1_ps (pi), fv));
        _mm_store_ps (weights, _mm_mul_ps (_mm_mul_ps (_mm_set1_ps (0.5f), s), s));
        const __m128 delays = _mm_add_ps (_mm_mul_ps (fv, _mm_set1_ps (w)), _mm_set1_ps (4.0f));
        __m128 lv, rv;
        readHistory4Both (_mm_cvtps_pd (delays), _mm_cvtps_pd (_mm_movehl_ps (delays, delays)), lv, rv);
        alignas (16) float r[4];
        _mm_store_ps (l, lv);
        _mm_store_ps (r, rv);
        left = right = 0.0f;
        for (int k = 0; k < 4; ++k)
        {
            left += weights[k] * l[k];
            right += weights[k] * r[k];
        }
        return;
    }

    const double pa = c0 + 0.5;
    const float fa = (float) (pa - std::floor (pa));
    const float fb = (float) c0;
    const __m128 s = sinHalfTurn4 (_mm_setr_ps (pi * fa, pi * fb, 0.0f, 0.0f));
    _mm_store_ps (weights, _mm_mul_ps (s, s));
    const __m128d delays = _mm_setr_pd ((double) (fa * w + 4.0f), (double) (fb * w + 4.0f));
    // Lanes: (left, tap A), (left, tap B), (right, tap A), (right, tap B).
    _mm_store_ps (l, readHistory4 (0, 0, 1, 1, delays, delays));
    // Weighted sum in the order tap A + tap B, per channel.
    left = weights[0] * l[0] + weights[1] * l[1];
    right = weights[0] * l[2] + weights[1] * l[3];
}

// A fixed delay read on neighbouring samples: the read position moves by one
// sample per sample, so its fraction stays (write - delay is exact in double),
// and once a read is valid (and cubic) the growing fill keeps it so. When the
// first and the last of the coming reads agree on that and the ring does not
// wrap among them, one index computation serves them all and each group of
// four is four loads; otherwise the reads go one group at a time. Either way
// the values are readHistory's, bit for bit.
void ExtendedFxProcessor::readHistoryAhead (int channel, double delay, int count, float* out) const noexcept
{
    alignas (16) double delays[maxRunAhead];
    const int n = std::min (count, maxRunAhead);
    std::fill (delays, delays + n, delay);
    if (historyLength > 0 && n >= 8)
    {
        __m128d write01, write23, filled01, filled23;
        historyAhead (0, write01, write23, filled01, filled23);
        const auto first = historyLanesAt<4> (_mm_set1_pd (delay), _mm_set1_pd (delay), write01, write23, filled01, filled23);
        historyAhead (n - 4, write01, write23, filled01, filled23);
        const auto last = historyLanesAt<4> (_mm_set1_pd (delay), _mm_set1_pd (delay), write01, write23, filled01, filled23);
        const auto length = (std::int32_t) historyLength;
        const int at = first.at[0];
        auto same = [] (__m128 a, __m128 b) noexcept { return _mm_movemask_epi8 (_mm_cmpeq_epi32 (_mm_castps_si128 (a), _mm_castps_si128 (b))) == 0xFFFF; };
        auto uniform = [] (__m128 a) noexcept { return _mm_movemask_ps (a) == 0 || _mm_movemask_ps (a) == 15; };
        if (at >= 1 && at + n + 2 <= length && last.at[3] == at + n - 1 && uniform (first.valid) && same (first.valid, last.valid)
            && uniform (first.cubic) && same (first.cubic, last.cubic) && same (first.f, last.f))
        {
            const float* h = historyData[(std::size_t) (channel & 1)] + at;
            for (int k = 0; k < n; k += 4)
                _mm_storeu_ps (out + k, interpolateColumns (first, _mm_loadu_ps (h + k - 1), _mm_loadu_ps (h + k), _mm_loadu_ps (h + k + 1),
                                                            _mm_loadu_ps (h + k + 2)));
            return;
        }
    }
    readHistoryAhead (channel, delays, n, out);
}

void ExtendedFxProcessor::readHistoryAhead (int channel, const double* delays, int count, float* out, int from) const noexcept
{
    if (historyLength == 0)
    {
        std::fill (out, out + count, 0.0f);
        return;
    }
    const auto length = (std::int32_t) historyLength;
    const float* h = historyData[(std::size_t) (channel & 1)];
    for (int first = 0; first < count; first += 4)
    {
        __m128d write01, write23, filled01, filled23;
        historyAhead (from + first, write01, write23, filled01, filled23);
        const auto where = historyLanesAt<4> (_mm_loadu_pd (delays + first), _mm_loadu_pd (delays + first + 2), write01, write23, filled01, filled23);
        // A fixed or slowly moving delay reads four neighbouring positions on four
        // neighbouring samples (unless the ring wraps among them): each neighbour's column is one load.
        const int at = where.at[0];
        const __m128i expected = _mm_add_epi32 (_mm_set1_epi32 (at), _mm_setr_epi32 (0, 1, 2, 3));
        const bool consecutive = _mm_movemask_epi8 (_mm_cmpeq_epi32 (_mm_load_si128 (reinterpret_cast<const __m128i*> (where.at)), expected)) == 0xFFFF
                                 && at >= 1 && at + 6 <= length;
        const __m128 reads = consecutive ? interpolateColumns (where, _mm_loadu_ps (h + at - 1), _mm_loadu_ps (h + at), _mm_loadu_ps (h + at + 1),
                                                               _mm_loadu_ps (h + at + 2))
                                         : interpolateLanes (where, historyRow (h, where.at[0]), historyRow (h, where.at[1]),
                                                             historyRow (h, where.at[2]), historyRow (h, where.at[3]));
        _mm_storeu_ps (out + first, reads);
    }
}

float ExtendedFxProcessor::processBiquad (ExtendedFxBiquad& s, float x) noexcept
{
    const float y = s.b0 * x + s.z1;
    s.z1 = s.b1 * x - s.a1 * y + s.z2;
    s.z2 = s.b2 * x - s.a2 * y;
    return sanitizeSample (y);
}

float ExtendedFxProcessor::nextNoise() noexcept
{
    auto s = noiseState;
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    noiseState = s;
    return (float) (s & 0xFFFFFFu) * (1.0f / 8388608.0f) - 1.0f;
}
} // namespace kvane
