#include "effects/extended/ExtendedFxProcessor.h"

#include <algorithm>
#include <cmath>

namespace kvane
{
namespace
{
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

    // Magnitude and unit phasor of each bin; a silent bin has phase 0.
    std::array<float, bins> magnitude;
    std::array<std::complex<float>, bins> phasor;
    for (int k = 0; k < bins; ++k)
    {
        const auto z = ch.spectrum[(std::size_t) k];
        const float m = std::sqrt (z.real() * z.real() + z.imag() * z.imag());
        magnitude[(std::size_t) k] = m;
        phasor[(std::size_t) k] = m > 0.0f ? z * (1.0f / m) : std::complex<float> (1.0f, 0.0f);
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
    else
    {
        // The phase advance of a bin from the previous frame to this one (the
        // expected advance plus the deviation, wrapped), as a phasor.
        for (int k = 0; k < bins; ++k)
        {
            const auto b = (std::size_t) k;
            if (capture)
            {
                ch.heldMagnitude[b] = magnitude[b];
                ch.phaseAdvance[b] = phasor[b] * std::conj (ch.lastPhase[b]);
                ch.synthesisPhase[b] = phasor[b];
            }
            else
            {
                auto next = ch.synthesisPhase[b] * ch.phaseAdvance[b];
                const float length = std::abs (next); // keep it on the unit circle over long holds
                ch.synthesisPhase[b] = length > 0.0f ? next / length : std::complex<float> (1.0f, 0.0f);
            }
            ch.lastPhase[b] = phasor[b];
        }
        ch.captured = freezing;
    }

    const float blur = effective[1] * 0.01f;
    const float tilt = effective[2];
    const float ratio = std::exp2 (effective[3] / 12.0f);
    // Tilt: 10^((k / 512 - 0.5) TILT / 20) as a start value times a constant step.
    const double tiltStep = tilt != 0.0f ? std::pow (10.0, (double) tilt / (20.0 * 512.0)) : 1.0;
    double tiltGain = tilt != 0.0f ? std::pow (10.0, -0.5 * (double) tilt / 20.0) : 1.0;
    for (int k = 0; k < bins; ++k)
    {
        const auto b = (std::size_t) k;
        std::complex<float> value;
        if (formant)
        {
            const float s = (float) k / ratio;
            const int j = std::clamp ((int) s, 0, 512);
            const float warped = envelope[(std::size_t) j] + (s - std::floor (s)) * (envelope[(std::size_t) std::min (j + 1, 512)] - envelope[(std::size_t) j]);
            value = magnitude[b] * std::clamp (warped / std::max (envelope[b], 0.00001f), 0.0f, 8.0f) * phasor[b];
        }
        else
        {
            const auto& h = ch.heldMagnitude;
            const float m = h[b] + blur * ((h[(std::size_t) std::max (k - 1, 0)] + h[(std::size_t) std::min (k + 1, 512)]) * 0.5f - h[b]);
            value = m * ch.synthesisPhase[b];
        }
        ch.spectrum[b] = value * (float) tiltGain;
        tiltGain *= tiltStep;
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
