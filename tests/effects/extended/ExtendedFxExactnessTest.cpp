// The extended kinds' renders against references made by an earlier build.
//
// A speed change to a kind must keep its output: bit for bit where the faster
// form allows it, and within 1e-6 of full scale where it needs another order of
// float operations. This table renders every kind and mode at both qualities,
// at defaults and at drawn settings (changed every block, with modulation,
// tempo sync and ramps in flight), at 44.1 and 48 kHz, long enough for the
// Spectral kind's frames and the Space tank's returns.
//
// Every run compares each render with its digest in ExtendedFxReferenceDigests.inc
// (its sum of magnitudes, its energy and four sums under fixed random signs).
// The tolerances are the most that a deviation of 1e-6 per sample can move
// each sum: a reordering passes, and a changed sound fails unless its whole
// change stays within that (about 0.012 summed over a render). A change that
// is meant to change a sound writes the digests again (after checking the new
// sound) with
//   KORVANE_EXTENDED_DIGESTS_WRITE=FILE    writes the digests of this build.
// For a speed change, the renders themselves can be compared sample by sample:
//   KORVANE_EXTENDED_REFERENCE_WRITE=FILE  writes the renders of this build;
//   KORVANE_EXTENDED_REFERENCE=FILE        compares this build against them.
// The deviation of each kind is printed.

#include "effects/extended/ExtendedFxProcessor.h"
#include "effects/extended/Fft1024.h"
#include "ExtendedFxTestHelpers.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

using namespace kvane;
using kvane::test::defaultExtendedSettings;
using kvane::test::makeExtended;

namespace
{
constexpr int renderLength = 6144;
constexpr int blockLength = 128;
constexpr double allowedDeviation = 1.0e-6; // per sample

// Renders one case: variant 0 defaults, 1-2 drawn settings (seeded by the case).
std::vector<float> renderCase (int kind, int mode, bool highQuality, int variant, double rate)
{
    const auto& d = getExtendedFxDescriptor (kind);
    std::mt19937 rng ((unsigned) (kind * 1000 + mode * 10 + variant + (highQuality ? 500 : 0)));
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);

    auto s = defaultExtendedSettings (kind, mode);
    s.highQuality = highQuality;
    auto p = makeExtended (kind, s, rate);

    std::vector<float> out;
    out.reserve (2 * renderLength);
    std::uint32_t noise = 99u + (unsigned) kind;
    for (int start = 0; start < renderLength; start += blockLength)
    {
        if (variant > 0 && (start / blockLength) % 8 == 0)
        {
            for (int row = 0; row < d.parameterCount; ++row)
            {
                const auto& r = d.parameters[(std::size_t) row];
                s.params[(std::size_t) row] = r.minimum + (r.maximum - r.minimum) * unit (rng);
            }
            s.sync = variant == 2 && unit (rng) < 0.5f;
            s.division = (int) (rng() % 13);
            s.tempoBpm = 60.0 + 140.0 * unit (rng);
        }
        p->applySettings (kind, s);
        for (auto& m : p->modulation)
            m = variant == 2 && unit (rng) < 0.3f ? unit (rng) * 0.4f - 0.2f : 0.0f;

        for (int n = start; n < start + blockLength; ++n)
        {
            // A saw with noise, with a silent stretch so tails and gates show.
            noise = noise * 1664525u + 1013904223u;
            const float hiss = ((float) (noise >> 8) / 8388608.0f - 1.0f) * 0.1f;
            const double cycles = 180.0 * n / rate;
            const bool quiet = n >= 3000 && n < 4200;
            float l = quiet ? 0.0f : 0.5f * (float) (2.0 * (cycles - std::floor (cycles)) - 1.0) + hiss;
            float r = quiet ? 0.0f : 0.4f * (float) std::sin (6.283185307179586 * cycles * 1.01) - hiss;
            p->process (l, r);
            out.push_back (l);
            out.push_back (r);
        }
    }
    return out;
}

template <typename Visit>
void forEachCase (Visit&& visit)
{
    for (int kind = 14; kind <= 29; ++kind)
        for (int mode = 0; mode < getExtendedFxDescriptor (kind).modeCount; ++mode)
            for (bool hq : { false, true })
                for (int variant = 0; variant < 3; ++variant)
                    visit (kind, mode, hq, variant, variant == 1 ? 44100.0 : 48000.0);
}

struct Digest
{
    int kind, mode, highQuality, variant;
    double magnitude, energy;
    std::array<double, 4> signedSums;
};

const Digest referenceDigests[] = {
#include "ExtendedFxReferenceDigests.inc"
};

Digest digestOf (const std::vector<float>& out)
{
    Digest d {};
    std::uint32_t signs = 12345u;
    for (const float x : out)
    {
        d.magnitude += std::abs ((double) x);
        d.energy += (double) x * x;
        signs = signs * 1664525u + 1013904223u;
        for (std::size_t j = 0; j < d.signedSums.size(); ++j)
            d.signedSums[j] += ((signs >> (31 - j)) & 1u) != 0 ? (double) x : -(double) x; // the LCG's high bits
    }
    return d;
}

void writeDigests (const char* path)
{
    FILE* f = std::fopen (path, "w");
    ASSERT_NE (f, nullptr);
    forEachCase ([f] (int kind, int mode, bool hq, int variant, double rate) {
        const auto d = digestOf (renderCase (kind, mode, hq, variant, rate));
        std::fprintf (f, "{ %d, %d, %d, %d, %.17g, %.17g, { %.17g, %.17g, %.17g, %.17g } },\n", kind, mode, hq ? 1 : 0, variant, d.magnitude,
                      d.energy, d.signedSums[0], d.signedSums[1], d.signedSums[2], d.signedSums[3]);
    });
    std::fclose (f);
}

// Sample by sample against the renders of an earlier build, for a speed change.
void compareWithRenders (const char* path)
{
    FILE* f = std::fopen (path, "rb");
    ASSERT_NE (f, nullptr);
    std::array<double, 30> worst {};
    std::array<int, 30> changedCases {};
    forEachCase ([&] (int kind, int mode, bool hq, int variant, double rate) {
        const auto out = renderCase (kind, mode, hq, variant, rate);
        std::vector<float> reference (out.size());
        ASSERT_EQ (std::fread (reference.data(), sizeof (float), reference.size(), f), reference.size());
        double caseWorst = 0.0;
        for (std::size_t i = 0; i < out.size(); ++i)
            caseWorst = std::max (caseWorst, (double) std::abs (out[i] - reference[i]));
        worst[(std::size_t) kind] = std::max (worst[(std::size_t) kind], caseWorst);
        changedCases[(std::size_t) kind] += caseWorst > 0.0 ? 1 : 0;
        EXPECT_LE (caseWorst, allowedDeviation) << getExtendedFxDescriptor (kind).id << " mode " << mode << (hq ? " hq" : "")
                                                << " variant " << variant;
    });
    std::fclose (f);

    for (int kind = 14; kind <= 29; ++kind)
        std::printf ("%-9s largest deviation %.3g (%d cases not bit-identical)\n", getExtendedFxDescriptor (kind).id,
                     worst[(std::size_t) kind], changedCases[(std::size_t) kind]);
}
} // namespace

TEST (ExtendedFxExactness, EveryKindMatchesTheReferenceRenders)
{
    if (const char* path = std::getenv ("KORVANE_EXTENDED_DIGESTS_WRITE"))
        writeDigests (path);
    if (const char* path = std::getenv ("KORVANE_EXTENDED_REFERENCE_WRITE"))
    {
        FILE* f = std::fopen (path, "wb");
        ASSERT_NE (f, nullptr);
        forEachCase ([f] (int kind, int mode, bool hq, int variant, double rate) {
            const auto out = renderCase (kind, mode, hq, variant, rate);
            std::fwrite (out.data(), sizeof (float), out.size(), f);
        });
        std::fclose (f);
    }
    if (const char* path = std::getenv ("KORVANE_EXTENDED_REFERENCE"))
        compareWithRenders (path);

    std::size_t next = 0;
    forEachCase ([&] (int kind, int mode, bool hq, int variant, double rate) {
        ASSERT_LT (next, std::size (referenceDigests)) << "no digest for " << getExtendedFxDescriptor (kind).id << " mode " << mode;
        const auto& want = referenceDigests[next++];
        ASSERT_TRUE (want.kind == kind && want.mode == mode && want.highQuality == (hq ? 1 : 0) && want.variant == variant)
            << "the digests are not those of this table at " << getExtendedFxDescriptor (kind).id << " mode " << mode;

        const auto out = renderCase (kind, mode, hq, variant, rate);
        const auto got = digestOf (out);
        // A deviation of e per sample moves a sum of magnitudes or of signed
        // values by at most n e, and the energy by at most e (2 sum|x| + n e).
        const double n = (double) out.size();
        const double sumLimit = n * allowedDeviation + 1.0e-9;
        const double energyLimit = allowedDeviation * (2.0 * want.magnitude + n * allowedDeviation) + 1.0e-9;
        const auto where = [&] { return std::string (getExtendedFxDescriptor (kind).id) + " mode " + std::to_string (mode) + (hq ? " hq" : "")
                                        + " variant " + std::to_string (variant); };
        EXPECT_NEAR (got.magnitude, want.magnitude, sumLimit) << where();
        EXPECT_NEAR (got.energy, want.energy, energyLimit) << where();
        for (std::size_t j = 0; j < got.signedSums.size(); ++j)
            EXPECT_NEAR (got.signedSums[j], want.signedSums[j], sumLimit) << where() << ", signed sum " << j;
    });
    EXPECT_EQ (next, std::size (referenceDigests)) << "digests left over: the table lost cases";
}

// While the rows hold (no ramp, no modulation, no tempo sync) Space, Ensemble
// and Echo read the coming samples ahead and the frame skips the rows; any
// modulation sends every kind down the sample-by-sample path. Modulating a row
// beyond the kind's parameter count changes no value, so both paths must give
// the same samples, bit for bit: at every kind, mode and quality, at rates
// where the kinds read 16, 20 and 32 samples ahead and at 8 kHz, where the
// shortest delays allow none. One test per rate, so the rates run side by side.
class ExtendedFxReadingAhead : public ::testing::TestWithParam<double>
{
};

TEST_P (ExtendedFxReadingAhead, GivesTheSampleBySampleResult)
{
    const double rate = GetParam();
    for (int kind = 14; kind <= 29; ++kind)
    {
        const auto& d = getExtendedFxDescriptor (kind);
        for (int mode = 0; mode < d.modeCount; ++mode)
            for (bool hq : { false, true })
            {
                auto s = defaultExtendedSettings (kind, mode);
                s.highQuality = hq;
                auto held = makeExtended (kind, s, rate);
                auto stepped = makeExtended (kind, s, rate);
                stepped->modulation[0] = -0.0f;

                std::uint32_t noise = 7;
                for (int n = 0; n < 3000; ++n)
                {
                    if (n == 1500)
                    {
                        // A new setting mid-way: a ramp, then held rows again.
                        s.params[1] = d.parameters[1].minimum + 0.3f * (d.parameters[1].maximum - d.parameters[1].minimum);
                        held->applySettings (kind, s);
                        stepped->applySettings (kind, s);
                    }
                    noise = noise * 1664525u + 1013904223u;
                    const float x = ((float) (noise >> 8) / 8388608.0f - 1.0f) * 0.5f;
                    float l1 = x, r1 = -0.7f * x, l2 = x, r2 = -0.7f * x;
                    held->process (l1, r1);
                    stepped->process (l2, r2);
                    ASSERT_EQ (l1, l2) << d.id << " mode " << mode << (hq ? " hq" : "") << " at " << rate << " Hz, sample " << n;
                    ASSERT_EQ (r1, r2) << d.id << " mode " << mode << (hq ? " hq" : "") << " at " << rate << " Hz, sample " << n;
                }
            }
    }
}

INSTANTIATE_TEST_SUITE_P (Rates, ExtendedFxReadingAhead, ::testing::Values (8000.0, 44100.0, 48000.0, 96000.0),
                          [] (const ::testing::TestParamInfo<double>& info) { return std::to_string ((int) info.param) + "Hz"; });

// The AVX2 paths (the FFT's passes, the Ensemble's voices read ahead) and the
// baseline SSE2 paths a processor without AVX2 runs give the same samples, bit
// for bit (on a processor without AVX2 both renders take the baseline).
TEST (ExtendedFxExactness, BaselineLanesGiveTheAvx2Result)
{
    struct Restore
    {
        ~Restore() { allowExtendedFxAvx2 (true); }
    } restore;

    auto render = [] (int kind, int mode, bool hq, double rate, bool avx2)
    {
        allowExtendedFxAvx2 (avx2);
        auto s = defaultExtendedSettings (kind, mode);
        s.highQuality = hq;
        auto p = makeExtended (kind, s, rate);
        std::vector<float> out;
        std::uint32_t noise = 3;
        for (int n = 0; n < 4096; ++n)
        {
            noise = noise * 1664525u + 1013904223u;
            float l = ((float) (noise >> 8) / 8388608.0f - 1.0f) * 0.5f, r = -0.6f * l;
            p->process (l, r);
            out.push_back (l);
            out.push_back (r);
        }
        return out;
    };

    for (int kind : { 22, 23 })
        for (int mode = 0; mode < getExtendedFxDescriptor (kind).modeCount; ++mode)
            for (bool hq : { false, true })
                for (double rate : { 44100.0, 48000.0, 96000.0 })
                {
                    const auto wide = render (kind, mode, hq, rate, true);
                    const auto narrow = render (kind, mode, hq, rate, false);
                    for (std::size_t i = 0; i < wide.size(); ++i)
                        ASSERT_EQ (wide[i], narrow[i]) << getExtendedFxDescriptor (kind).id << " mode " << mode << (hq ? " hq" : "") << " at "
                                                        << rate << " Hz, value " << i;
                }
}
