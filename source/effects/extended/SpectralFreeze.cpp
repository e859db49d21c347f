#include "effects/extended/ExtendedFxProcessor.h"

#include <algorithm>
#include <cmath>

namespace kvane
{
namespace
{
constexpr float twoPi = 6.28318530717958647692f;

// Hann window of the analysis and the synthesis, built once.
const std::array<float, SpectralChannel::size>& hannWindow() noexcept
{
    static const auto window = []
    {
        std::array<float, SpectralChannel::size> w {};
        for (int i = 0; i < SpectralChannel::size; ++i)
            w[(std::size_t) i] = (float) (0.5 - 0.5 * std::cos (6.283185307179586 * i / SpectralChannel::size));
        return w;
    }();
    return window;
}
} // namespace

void ExtendedFxProcessor::processSpectral (float& left, float& right) noexcept
{
    if (spectralChannels.size() < 2)
        return;

    const bool frameDue = sampleCounter >= 1023 && (sampleCounter & 255u) == 255u;
    float* io[2] = { &left, &right };
    for (int c = 0; c < 2; ++c)
    {
        auto& channel = spectralChannels[(std::size_t) c];
        channel.input[(std::size_t) spectralIndex] = *io[c];
        const float y = channel.output[(std::size_t) spectralIndex];
        channel.output[(std::size_t) spectralIndex] = 0.0f;
        if (frameDue)
            processSpectralFrame (channel);
        *io[c] = y;
    }
    spectralIndex = (spectralIndex + 1) & 1023;
}

void ExtendedFxProcessor::processSpectralFrame (SpectralChannel& ch) noexcept
{
    constexpr int n = SpectralChannel::size;
    constexpr int bins = SpectralChannel::bins;
    const auto& w = hannWindow();
    const int start = spectralIndex + 1;

    for (int i = 0; i < n; ++i)
        ch.spectrum[(std::size_t) i] = { w[(std::size_t) i] * ch.input[(std::size_t) ((start + i) & 1023)], 0.0f };

    fft1024 (ch.spectrum.data(), false);

    const bool formant = settings.mode == 1;
    const bool freezing = ! formant && effective[0] >= 0.5f;
    const bool capture = ! freezing || ! ch.captured;

    std::array<float, bins> magnitude;
    std::array<float, bins> phase;
    for (int k = 0; k < bins; ++k)
    {
        const auto& z = ch.spectrum[(std::size_t) k];
        magnitude[(std::size_t) k] = std::hypot (z.real(), z.imag());
        phase[(std::size_t) k] = std::atan2 (z.imag(), z.real());
    }

    // Spectral envelope: a 17-bin running mean (narrowing at the top).
    std::array<float, bins> envelope;
    if (formant)
    {
        double sum = 0.0;
        int lo = 0, hi = -1; // current window [lo, hi]
        for (int k = 0; k < bins; ++k)
        {
            const int wantLo = std::max (0, k - 8);
            const int wantHi = k < 504 ? k + 8 : 512;
            while (hi < wantHi)
                sum += magnitude[(std::size_t) ++hi];
            while (lo < wantLo)
                sum -= magnitude[(std::size_t) lo++];
            envelope[(std::size_t) k] = (float) (sum / (hi - lo + 1));
        }
    }

    for (int k = 0; k < bins; ++k)
    {
        const auto b = (std::size_t) k;
        const float p = phase[b];
        const float expected = (float) k * twoPi * 0.25f;
        const float deviation = std::remainder (p - ch.lastPhase[b] - expected, twoPi);
        ch.lastPhase[b] = p;
        if (capture)
        {
            ch.heldMagnitude[b] = magnitude[b];
            ch.phaseAdvance[b] = deviation + expected;
            ch.synthesisPhase[b] = p;
        }
        else
        {
            ch.synthesisPhase[b] = std::remainder (ch.synthesisPhase[b] + ch.phaseAdvance[b], twoPi);
        }
    }
    ch.captured = freezing;

    const float blur = effective[1] * 0.01f;
    const float tilt = effective[2];
    const float ratio = std::exp2 (effective[3] / 12.0f);
    for (int k = 0; k < bins; ++k)
    {
        const auto b = (std::size_t) k;
        float m, p;
        if (formant)
        {
            const float s = (float) k / ratio;
            const int j = std::clamp ((int) s, 0, 512);
            const float warped = envelope[(std::size_t) j] + (s - std::floor (s)) * (envelope[(std::size_t) std::min (j + 1, 512)] - envelope[(std::size_t) j]);
            m = magnitude[b] * std::clamp (warped / std::max (envelope[b], 0.00001f), 0.0f, 8.0f);
            p = phase[b];
        }
        else
        {
            const auto& h = ch.heldMagnitude;
            m = h[b] + blur * ((h[(std::size_t) std::max (k - 1, 0)] + h[(std::size_t) std::min (k + 1, 512)]) * 0.5f - h[b]);
            p = ch.synthesisPhase[b];
        }
        if (tilt != 0.0f)
            m *= std::pow (10.0f, ((float) k / 512.0f - 0.5f) * tilt / 20.0f);
        ch.spectrum[b] = { m * std::cos (p), m * std::sin (p) };
        if (k >= 1 && k <= 511)
            ch.spectrum[(std::size_t) (n - k)] = std::conj (ch.spectrum[b]);
    }
    ch.spectrum[0].imag (0.0f);
    ch.spectrum[512].imag (0.0f);

    fft1024 (ch.spectrum.data(), true);

    const float gain = 0.6666667f * std::pow (10.0f, effective[4] / 20.0f);
    for (int i = 0; i < n; ++i)
        ch.output[(std::size_t) ((start + i) & 1023)] += w[(std::size_t) i] * ch.spectrum[(std::size_t) i].real() * gain;
}
} // namespace kvane
