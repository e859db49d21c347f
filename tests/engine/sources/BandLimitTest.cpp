#include "engine/SpectrumTestUtils.h"

#include "engine/sources/WavetableBank.h"
#include "engine/sources/WavetableOscillator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
using kvane::WavetableBank;
using kvane::WavetableOscillator;

constexpr double rate = 48000.0;
constexpr int fftSize = 32768;

struct AliasFigures
{
    double totalDb;   // all energy off the harmonic bins, relative to the fundamental
    double largestDb; // the strongest single off-harmonic bin, likewise
};

// Renders fftSize samples at bin x rate / fftSize Hz. With an odd bin the
// increment bin / fftSize is exact, the signal is exactly periodic in the
// window, and every true harmonic lands on a multiple of the bin: whatever
// lies elsewhere was folded back from above Nyquist.
AliasFigures measureAliasing (const kvane::OscillatorEngineSettings& engine, float position, int bin)
{
    WavetableOscillator osc;
    osc.prepare (rate, &WavetableBank::getFactoryBank());
    osc.setEngineSettings (engine, {});
    osc.setFrequency (bin * rate / fftSize);
    osc.resetPhase (0.0);
    osc.startNote (true);
    osc.reset(); // drop the fade-in that follows the first engine change
    osc.startNote (true);

    std::vector<float> signal ((size_t) fftSize);
    for (auto& v : signal)
        v = osc.renderSample (position, 0.0, 0, 0.0f, 0.0f);

    const auto power = kvane::test::powerSpectrum (signal);
    double aliased = 0.0, largest = 0.0;
    for (int b = 1; b <= fftSize / 2; ++b)
        if (b % bin != 0)
        {
            aliased += power[(size_t) b];
            largest = std::max (largest, power[(size_t) b]);
        }

    const double fundamental = power[(size_t) bin];
    return { 10.0 * std::log10 (aliased / fundamental + 1.0e-30), 10.0 * std::log10 (largest / fundamental + 1.0e-30) };
}

TEST (BandLimit, FactorySawStaysFreeOfAliasingUpTo10kHz)
{
    // About 110, 220, 440, 1,000, 2,500, 5,000, 7,000 and 10,000 Hz; 7 and 10 kHz sit on level 1.
    const int bins[] { 75, 151, 301, 683, 1707, 3413, 4779, 6827 };

    kvane::OscillatorEngineSettings wavetable;
    wavetable.engine = WavetableOscillator::wavetable;
    const float sawPosition = 2.0f / 3.0f; // frame 2 of sine, triangle, saw, square

    for (int bin : bins)
    {
        const auto figures = measureAliasing (wavetable, sawPosition, bin);
        const double hz = bin * rate / fftSize;

        // Every folded component stays below -80 dB.
        EXPECT_LT (figures.largestDb, -80.0) << hz << " Hz";

        // Their sum does too from 400 Hz up. Below that the many weak images of
        // the linear read of a 2,048-sample table add up (about -79 dB at 220 Hz,
        // -70 dB at 110 Hz; 9 dB per octave lower, the price of the table size
        // and the linear interpolation rather than of the band limitation).
        const double totalLimit = hz >= 400.0 ? -80.0 : -65.0;
        EXPECT_LT (figures.totalDb, totalLimit) << hz << " Hz";
    }
}
} // namespace
