// The recipes of the starter wavetables. Additive tables give each harmonic
// an amplitude as a function of the frame position t (0 at the first frame, 1
// at the last); the others shape one cycle in time (FM, folding). Harmonic k
// of sample n is read from one sine table at (k * n) mod 2048, which is exact
// and keeps every frame a whole cycle.

#include "starterpack/StarterWavetables.h"

#include <algorithm>
#include <cmath>

namespace kvane::starterpack
{
const std::array<const char*, wavetableCount> wavetableNames {
    "KV WT 01 - Velvet Prism",       "KV WT 02 - Hollow Glass", "KV WT 03 - Pocket Wood",
    "KV WT 04 - Bell Constellation", "KV WT 05 - Fold Reactor", "KV WT 06 - Pulse Alloy",
    "KV WT 07 - Orbital Organ",      "KV WT 08 - Vowel Lattice",
};

namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr int maxHarmonic = 256;

struct Harmonic
{
    double amplitude = 0.0;
    double phase = 0.0; // in quarter turns: 0 sine, 1 cosine
};

using Spectrum = std::array<Harmonic, maxHarmonic + 1>; // index = harmonic number, 0 unused

const std::vector<double>& sineTable()
{
    static const std::vector<double> table = [] {
        std::vector<double> t (frameSize);
        for (int i = 0; i < frameSize; ++i)
            t[(size_t) i] = std::sin (2.0 * pi * i / frameSize);
        return t;
    }();
    return table;
}

void synthesise (const Spectrum& spectrum, float* frame)
{
    const auto& s = sineTable();
    std::vector<double> out (frameSize, 0.0);
    for (int k = 1; k <= maxHarmonic; ++k)
    {
        const auto& h = spectrum[(size_t) k];
        if (h.amplitude == 0.0)
            continue;
        const int offset = (int) std::lround (h.phase * frameSize / 4.0);
        for (int n = 0; n < frameSize; ++n)
            out[(size_t) n] += h.amplitude * s[(size_t) ((k * n + offset) % frameSize)];
    }
    for (int n = 0; n < frameSize; ++n)
        frame[n] = (float) out[(size_t) n];
}

double gauss (double x, double centre, double width)
{
    const double d = (x - centre) / width;
    return std::exp (-d * d);
}

// 01: a soft saw whose top end opens across the table, with a gentle comb
// ripple in the spectrum that drifts as it opens (the "prism").
Spectrum velvetPrism (double t)
{
    Spectrum s {};
    const double roll = 1.5 + 60.0 * t * t;
    for (int k = 1; k <= maxHarmonic; ++k)
        s[(size_t) k].amplitude = std::exp (-(k - 1) / roll) / k
                                  * (0.75 + 0.25 * std::cos (2.0 * pi * k * (0.07 + 0.1 * t)));
    return s;
}

// 02: odd harmonics (hollow, clarinet-like) with a bright glassy band that
// climbs from the 6th to the 32nd harmonic; even harmonics fade in late.
Spectrum hollowGlass (double t)
{
    Spectrum s {};
    const double band = 6.0 + 26.0 * t;
    for (int k = 1; k <= 96; ++k)
    {
        const double body = (k % 2 == 1 ? 1.0 : 0.2 * t) / k * std::exp (-k / 40.0);
        s[(size_t) k].amplitude = body + 0.3 * gauss (k, band, 2.5) / std::sqrt ((double) k);
    }
    return s;
}

// 03: a strong fundamental and a single resonance that moves from the 3rd to
// the 12th harmonic, like a struck wooden bar sized from small to large.
Spectrum pocketWood (double t)
{
    Spectrum s {};
    const double resonance = 3.0 + 9.0 * t;
    for (int k = 1; k <= 64; ++k)
    {
        s[(size_t) k].amplitude = std::exp (-(k - 1) * 0.45) + 0.55 * gauss (k, resonance, 1.4) + 0.02 / k;
        s[(size_t) k].phase = (k % 3 == 0) ? 1.0 : 0.0;
    }
    return s;
}

// 06: a band-limited pulse whose width narrows from 50 % to 5 %, softened at
// the top so the edges do not ring.
Spectrum pulseAlloy (double t)
{
    Spectrum s {};
    const double width = 0.5 - 0.45 * t;
    for (int k = 1; k <= maxHarmonic; ++k)
    {
        s[(size_t) k].amplitude = std::sin (pi * k * width) / k * std::exp (-k / 120.0);
        s[(size_t) k].phase = 1.0;
    }
    return s;
}

// 07: drawbar registrations (fundamental, octave, twelfth, fifteenth, ...)
// crossfaded through four settings; the harmonic phases turn slowly across the
// table so the cycle shape orbits while the colour changes.
Spectrum orbitalOrgan (double t)
{
    constexpr int harmonics[] = { 1, 2, 3, 4, 5, 6, 8, 10, 12, 16 };
    constexpr double registrations[4][10] = {
        { 1.0, 0.8, 0.6, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0 },
        { 1.0, 0.7, 0.7, 0.5, 0.0, 0.3, 0.3, 0.0, 0.0, 0.0 },
        { 0.9, 0.8, 0.8, 0.7, 0.3, 0.5, 0.5, 0.2, 0.3, 0.2 },
        { 0.8, 0.8, 0.8, 0.8, 0.5, 0.7, 0.7, 0.4, 0.6, 0.5 },
    };
    const double position = t * 3.0;
    const int from = std::min (2, (int) position);
    const double blend = position - from;
    Spectrum s {};
    for (int i = 0; i < 10; ++i)
    {
        const double a = registrations[from][i] * (1.0 - blend) + registrations[from + 1][i] * blend;
        s[(size_t) harmonics[i]].amplitude = a / std::sqrt ((double) harmonics[i]);
        s[(size_t) harmonics[i]].phase = std::fmod (harmonics[i] * t * 0.5, 4.0);
    }
    return s;
}

// 08: a glottal-like 1/k source at 130 Hz shaped by the three formants of the
// vowels A, E, I, O, U in turn, interpolated between neighbours.
Spectrum vowelLattice (double t)
{
    constexpr double formants[5][3] = {
        { 730, 1090, 2440 }, { 530, 1840, 2480 }, { 270, 2290, 3010 }, { 570, 840, 2410 }, { 300, 870, 2240 },
    };
    constexpr double bandwidths[3] = { 90, 110, 150 };
    constexpr double gains[3] = { 1.0, 0.55, 0.3 };
    constexpr double fundamental = 130.0;
    const double position = t * 4.0;
    const int from = std::min (3, (int) position);
    const double blend = position - from;
    Spectrum s {};
    for (int k = 1; k <= 40; ++k)
    {
        double shape = 0.02;
        for (int j = 0; j < 3; ++j)
        {
            const double f = formants[from][j] * (1.0 - blend) + formants[from + 1][j] * blend;
            const double d = (k * fundamental - f) / bandwidths[j];
            shape += gains[j] / (1.0 + d * d);
        }
        s[(size_t) k].amplitude = shape / std::sqrt ((double) k);
    }
    return s;
}

// 04: two-modulator FM on the cycle (ratios 3 and 7 to the carrier) whose
// indices rise across the table: a sine, then tines, then a clangorous bell.
void bellConstellation (double t, float* frame)
{
    const double index1 = 0.15 + 3.2 * t;
    const double index2 = 1.4 * t * t;
    for (int n = 0; n < frameSize; ++n)
    {
        const double theta = 2.0 * pi * n / frameSize;
        frame[n] = (float) std::sin (theta + index1 * std::sin (3.0 * theta) + index2 * std::sin (7.0 * theta));
    }
}

// 05: a sine through a sine folder whose gain grows eightfold, with a bias
// that adds even harmonics in the second half.
void foldReactor (double t, float* frame)
{
    const double gain = pi / 2.0 * (1.0 + 7.0 * t);
    const double bias = 0.25 * std::max (0.0, t - 0.5);
    for (int n = 0; n < frameSize; ++n)
    {
        const double x = std::sin (2.0 * pi * n / frameSize) + bias;
        frame[n] = (float) std::sin (gain * x);
    }
}

void normalise (float* frame)
{
    double mean = 0.0;
    for (int n = 0; n < frameSize; ++n)
        mean += frame[n];
    mean /= frameSize;
    double peak = 0.0;
    for (int n = 0; n < frameSize; ++n)
        peak = std::max (peak, std::abs (frame[n] - mean));
    const double scale = peak > 0.0 ? 0.9 / peak : 0.0;
    for (int n = 0; n < frameSize; ++n)
        frame[n] = (float) ((frame[n] - mean) * scale);
}
} // namespace

std::vector<float> renderWavetable (int index)
{
    using AdditiveRecipe = Spectrum (*) (double);
    using TimeRecipe = void (*) (double, float*);
    constexpr AdditiveRecipe additive[wavetableCount] = { velvetPrism, hollowGlass, pocketWood, nullptr,
                                                          nullptr,     pulseAlloy,  orbitalOrgan, vowelLattice };
    constexpr TimeRecipe inTime[wavetableCount] = { nullptr, nullptr, nullptr, bellConstellation,
                                                    foldReactor, nullptr, nullptr, nullptr };

    std::vector<float> samples ((size_t) (frameSize * frameCount));
    if (index < 0 || index >= wavetableCount)
        return {};
    for (int f = 0; f < frameCount; ++f)
    {
        const double t = (double) f / (frameCount - 1);
        float* frame = samples.data() + (size_t) f * frameSize;
        if (additive[index] != nullptr)
            synthesise (additive[index] (t), frame);
        else
            inTime[index] (t, frame);
        normalise (frame);
    }
    return samples;
}
} // namespace kvane::starterpack
