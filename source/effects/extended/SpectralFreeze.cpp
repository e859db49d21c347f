#include "effects/extended/ExtendedFxProcessor.h"

#include <algorithm>
#include <cmath>

#include <emmintrin.h>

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

namespace
{
// w x b for two complex values side by side, as std::complex<float> computes
// it for finite values: (wr br - wi bi, wr bi + wi br).
inline __m128 complexMultiply2 (__m128 w, __m128 b) noexcept
{
    const __m128 wr = _mm_shuffle_ps (w, w, _MM_SHUFFLE (2, 2, 0, 0));
    const __m128 wi = _mm_shuffle_ps (w, w, _MM_SHUFFLE (3, 3, 1, 1));
    const __m128 swapped = _mm_shuffle_ps (b, b, _MM_SHUFFLE (2, 3, 0, 1));
    const __m128 cross = _mm_xor_ps (_mm_mul_ps (wi, swapped), _mm_setr_ps (-0.0f, 0.0f, -0.0f, 0.0f));
    return _mm_add_ps (_mm_mul_ps (wr, b), cross);
}

const __m128 conjugateSigns = _mm_setr_ps (0.0f, -0.0f, 0.0f, -0.0f);
} // namespace

// The frame's loops run two bins (or four samples) per SSE register; each lane
// does the operations of the plain per-bin loop in the same order, so the
// frame's result is bit for bit that of the plain loop.
void ExtendedFxProcessor::processSpectralFrame (SpectralChannel& ch) noexcept
{
    constexpr int n = SpectralChannel::size;
    constexpr int bins = SpectralChannel::bins;
    const auto& w = hannWindow();
    const int start = spectralIndex + 1;
    auto* spectrum = reinterpret_cast<float*> (ch.spectrum.data());

    // The 1024 newest samples, oldest first, windowed, as complex values (x, 0):
    // two contiguous stretches of the ring.
    {
        const int first = std::min (n, n - (start & 1023)); // samples before the ring wraps
        auto window = [&] (int from, int to, int ringOffset)
        {
            int i = from;
            for (; i + 4 <= to; i += 4)
            {
                const __m128 x = _mm_mul_ps (_mm_loadu_ps (w.data() + i), _mm_loadu_ps (ch.input.data() + i + ringOffset));
                _mm_storeu_ps (spectrum + 2 * i, _mm_unpacklo_ps (x, _mm_setzero_ps()));
                _mm_storeu_ps (spectrum + 2 * i + 4, _mm_unpackhi_ps (x, _mm_setzero_ps()));
            }
            for (; i < to; ++i)
                ch.spectrum[(std::size_t) i] = { w[(std::size_t) i] * ch.input[(std::size_t) (i + ringOffset)], 0.0f };
        };
        const int offset = start & 1023;
        window (0, first, offset);
        window (first, n, offset - n);
    }

    fft1024 (ch.spectrum.data(), false);

    const bool formant = settings.mode == 1;
    const bool freezing = ! formant && effective[0] >= 0.5f;
    const bool capture = ! freezing || ! ch.captured;

    // Magnitude and unit phasor of each bin; a silent bin has phase 0.
    // Two more magnitudes than bins: the blur below reads them as padding.
    alignas (16) std::array<float, bins + 3> magnitude;
    alignas (16) std::array<std::complex<float>, bins + 1> phasor;
    for (int k = 0; k < bins - 1; k += 2)
    {
        const __m128 z = _mm_loadu_ps (spectrum + 2 * k);
        const __m128 squares = _mm_mul_ps (z, z);
        const __m128 m = _mm_sqrt_ps (_mm_add_ps (squares, _mm_shuffle_ps (squares, squares, _MM_SHUFFLE (2, 3, 0, 1))));
        const __m128 unit = _mm_mul_ps (z, _mm_div_ps (_mm_set1_ps (1.0f), m));
        const __m128 silent = _mm_cmple_ps (m, _mm_setzero_ps());
        const __m128 p = _mm_or_ps (_mm_andnot_ps (silent, unit), _mm_and_ps (silent, _mm_setr_ps (1.0f, 0.0f, 1.0f, 0.0f)));
        _mm_storeu_ps (reinterpret_cast<float*> (phasor.data() + k), p);
        magnitude[(std::size_t) k] = _mm_cvtss_f32 (m);
        magnitude[(std::size_t) k + 1] = _mm_cvtss_f32 (_mm_movehl_ps (m, m));
    }
    {
        const auto z = ch.spectrum[(std::size_t) bins - 1];
        const float m = std::sqrt (z.real() * z.real() + z.imag() * z.imag());
        magnitude[(std::size_t) bins - 1] = m;
        phasor[(std::size_t) bins - 1] = m > 0.0f ? z * (1.0f / m) : std::complex<float> (1.0f, 0.0f);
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
        if (capture)
        {
            auto* advance = reinterpret_cast<float*> (ch.phaseAdvance.data());
            auto* last = reinterpret_cast<float*> (ch.lastPhase.data());
            auto* synthesis = reinterpret_cast<float*> (ch.synthesisPhase.data());
            const auto* now = reinterpret_cast<const float*> (phasor.data());
            for (int k = 0; k < bins - 1; k += 2)
            {
                const __m128 p = _mm_loadu_ps (now + 2 * k);
                const __m128 previous = _mm_xor_ps (_mm_loadu_ps (last + 2 * k), conjugateSigns);
                _mm_storeu_ps (advance + 2 * k, complexMultiply2 (p, previous));
                _mm_storeu_ps (synthesis + 2 * k, p);
                _mm_storeu_ps (last + 2 * k, p);
            }
            std::copy (magnitude.begin(), magnitude.begin() + bins, ch.heldMagnitude.begin());
            const auto b = (std::size_t) bins - 1;
            ch.phaseAdvance[b] = phasor[b] * std::conj (ch.lastPhase[b]);
            ch.synthesisPhase[b] = phasor[b];
            ch.lastPhase[b] = phasor[b];
        }
        else
        {
            for (int k = 0; k < bins; ++k)
            {
                const auto b = (std::size_t) k;
                auto next = ch.synthesisPhase[b] * ch.phaseAdvance[b];
                const float length = std::abs (next); // keep it on the unit circle over long holds
                ch.synthesisPhase[b] = length > 0.0f ? next / length : std::complex<float> (1.0f, 0.0f);
                ch.lastPhase[b] = phasor[b];
            }
        }
        ch.captured = freezing;
    }

    const float blur = effective[1] * 0.01f;
    const float tilt = effective[2];
    const float ratio = std::exp2 (effective[3] / 12.0f);
    // Tilt: 10^((k / 512 - 0.5) TILT / 20) as a start value times a constant step.
    alignas (16) std::array<float, bins + 1> tiltGains;
    if (tilt != 0.0f)
    {
        const double tiltStep = std::pow (10.0, (double) tilt / (20.0 * 512.0));
        double tiltGain = std::pow (10.0, -0.5 * (double) tilt / 20.0);
        for (int k = 0; k < bins; ++k)
        {
            tiltGains[(std::size_t) k] = (float) tiltGain;
            tiltGain *= tiltStep;
        }
    }

    if (formant)
    {
        for (int k = 0; k < bins; ++k)
        {
            const auto b = (std::size_t) k;
            const float s = (float) k / ratio;
            const int j = std::clamp ((int) s, 0, 512);
            const float warped = envelope[(std::size_t) j] + (s - std::floor (s)) * (envelope[(std::size_t) std::min (j + 1, 512)] - envelope[(std::size_t) j]);
            const std::complex<float> value = magnitude[b] * std::clamp (warped / std::max (envelope[b], 0.00001f), 0.0f, 8.0f) * phasor[b];
            ch.spectrum[b] = tilt != 0.0f ? value * tiltGains[b] : value;
        }
    }
    else
    {
        // Blurred held magnitudes, the edges taking themselves as their outer neighbour.
        alignas (16) std::array<float, bins + 5> held; // held[k + 1] = h_k
        const auto& h = ch.heldMagnitude;
        std::copy (h.begin(), h.end(), held.begin() + 1);
        held[0] = h[0];
        held[(std::size_t) bins + 1] = h[(std::size_t) bins - 1];
        held[(std::size_t) bins + 2] = held[(std::size_t) bins + 3] = held[(std::size_t) bins + 4] = 0.0f;
        auto& blurred = magnitude; // the magnitudes are not needed any more
        const __m128 blurV = _mm_set1_ps (blur);
        for (int k = 0; k < bins; k += 4)
        {
            const __m128 centre = _mm_loadu_ps (held.data() + k + 1);
            const __m128 around = _mm_mul_ps (_mm_add_ps (_mm_loadu_ps (held.data() + k), _mm_loadu_ps (held.data() + k + 2)), _mm_set1_ps (0.5f));
            _mm_storeu_ps (blurred.data() + k, _mm_add_ps (centre, _mm_mul_ps (blurV, _mm_sub_ps (around, centre))));
        }

        const auto* synthesis = reinterpret_cast<const float*> (ch.synthesisPhase.data());
        for (int k = 0; k < bins - 1; k += 2)
        {
            const __m128 m = _mm_setr_ps (blurred[(std::size_t) k], blurred[(std::size_t) k], blurred[(std::size_t) k + 1], blurred[(std::size_t) k + 1]);
            __m128 value = _mm_mul_ps (m, _mm_loadu_ps (synthesis + 2 * k));
            if (tilt != 0.0f)
                value = _mm_mul_ps (value, _mm_setr_ps (tiltGains[(std::size_t) k], tiltGains[(std::size_t) k],
                                                        tiltGains[(std::size_t) k + 1], tiltGains[(std::size_t) k + 1]));
            _mm_storeu_ps (spectrum + 2 * k, value);
        }
        const auto b = (std::size_t) bins - 1;
        const std::complex<float> value = blurred[b] * ch.synthesisPhase[b];
        ch.spectrum[b] = tilt != 0.0f ? value * tiltGains[b] : value;
    }

    // The upper half mirrors the lower one as complex conjugates.
    for (int k = 1; k + 1 <= 510; k += 2)
    {
        const __m128 pair = _mm_loadu_ps (spectrum + 2 * k); // bins k, k + 1
        _mm_storeu_ps (spectrum + 2 * (n - k - 1), _mm_xor_ps (_mm_shuffle_ps (pair, pair, _MM_SHUFFLE (1, 0, 3, 2)), conjugateSigns));
    }
    ch.spectrum[(std::size_t) (n - 511)] = std::conj (ch.spectrum[511]);
    ch.spectrum[0].imag (0.0f);
    ch.spectrum[512].imag (0.0f);

    fft1024 (ch.spectrum.data(), true);

    const float gain = 0.6666667f * std::pow (10.0f, effective[4] / 20.0f);
    {
        const int offset = start & 1023;
        const int first = n - offset;
        const __m128 gainV = _mm_set1_ps (gain);
        auto add = [&] (int from, int to, int ringOffset)
        {
            int i = from;
            for (; i + 4 <= to; i += 4)
            {
                const __m128 re = _mm_shuffle_ps (_mm_loadu_ps (spectrum + 2 * i), _mm_loadu_ps (spectrum + 2 * i + 4), _MM_SHUFFLE (2, 0, 2, 0));
                float* out = ch.output.data() + i + ringOffset;
                _mm_storeu_ps (out, _mm_add_ps (_mm_loadu_ps (out), _mm_mul_ps (_mm_mul_ps (_mm_loadu_ps (w.data() + i), re), gainV)));
            }
            for (; i < to; ++i)
                ch.output[(std::size_t) (i + ringOffset)] += w[(std::size_t) i] * ch.spectrum[(std::size_t) i].real() * gain;
        };
        add (0, first, offset);
        add (first, n, offset - n);
    }
}
} // namespace kvane
