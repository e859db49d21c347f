/*
 * Checks effect kinds 14 to 29 in each of their modes in two ways: against stored output samples
 * and under random abuse. renderGolden is the one path to the stored samples: the disabled writer
 * prints its result as table rows, and the golden test renders the same kind, mode and signal
 * again and compares. The table is compiled in, so rewritten rows count only after a rebuild. The
 * soak test builds its own processor for each mode and keeps it through that mode's 500 blocks, so
 * state damaged by one block can show in a later one.
 */
#include "effects/extended/ExtendedFxProcessor.h"
#include "ExtendedFxTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>

using namespace kvane;
using kvane::test::defaultExtendedSettings;
using kvane::test::makeExtended;

namespace
{
// Rows are filled by position, so the field order has to match the order the writer prints: kind,
// mode, signal, left, right.
struct Golden
{
    int kind;
    int mode;
    int signal; // 0 impulse, 1 220 Hz saw, 2 the saw 1.5 s in (past every default delay)
    float left[64];
    float right[64];
};

const Golden goldens[] = {
#include "ExtendedFxGoldens.inc"
};

// The two golden inputs: a unit impulse, and a naive 220 Hz saw at half scale
// with the right channel a quarter cycle later.
void goldenInput (int signal, int n, float& l, float& r)
{
    if (signal == 0)
    {
        l = r = n == 0 ? 1.0f : 0.0f;
        return;
    }
    const auto saw = [] (double cycles) { return 0.5f * (float) (2.0 * (cycles - std::floor (cycles)) - 1.0); };
    l = saw (220.0 * n / 48000.0);
    r = saw (220.0 * n / 48000.0 + 0.25);
}

// One prepared processor serves every golden: a kind or mode change resets it to
// the state of a fresh one (the buffers keep samples but become unreadable).
void renderGolden (int kind, int mode, int signal, float* left, float* right)
{
    static const auto shared = makeExtended (14);
    auto* p = shared.get();
    p->applySettings (kind, defaultExtendedSettings (kind, mode));
    // The signals of one kind and mode are rendered in a row, where applySettings sees no change
    // of either; this reset clears what the previous signal left.
    p->reset();
    // 72000 samples are 1.5 s at 48 kHz and exactly 330 saw cycles, so signal 2 enters its 64
    // samples at the same phase as signal 1 and only the processor's history differs.
    const int skip = signal == 2 ? 72000 : 0;
    for (int n = 0; n < skip; ++n)
    {
        float l, r;
        goldenInput (1, n, l, r);
        p->process (l, r);
    }
    for (int n = 0; n < 64; ++n)
    {
        // The arrays take the input first, then process overwrites it in place with the output.
        goldenInput (std::min (signal, 1), skip + n, left[n], right[n]);
        p->process (left[n], right[n]);
    }
}
} // namespace

// Regenerates ExtendedFxGoldens.inc into the file named by KORVANE_EXTENDED_GOLDENS.
TEST (ExtendedFxGoldens, DISABLED_Write)
{
    const char* path = std::getenv ("KORVANE_EXTENDED_GOLDENS");
    ASSERT_NE (path, nullptr);
    FILE* f = std::fopen (path, "w");
    ASSERT_NE (f, nullptr);
    for (int kind = 14; kind <= 29; ++kind)
        for (int mode = 0; mode < getExtendedFxDescriptor (kind).modeCount; ++mode)
            for (int signal = 0; signal < 3; ++signal)
            {
                float l[64], r[64];
                renderGolden (kind, mode, signal, l, r);
                std::fprintf (f, "{ %d, %d, %d,\n  {", kind, mode, signal);
                // Nine significant digits are enough for a float to read back exactly.
                for (int n = 0; n < 64; ++n)
                    std::fprintf (f, "%s%.9g", n == 0 ? " " : ", ", (double) l[n]);
                std::fprintf (f, " },\n  {");
                for (int n = 0; n < 64; ++n)
                    std::fprintf (f, "%s%.9g", n == 0 ? " " : ", ", (double) r[n]);
                std::fprintf (f, " } },\n");
            }
    std::fclose (f);
}

TEST (ExtendedFxGoldens, EveryKindAndModeAtDefaultsMatchesItsGolden)
{
    int expectedRows = 0;
    for (int kind = 14; kind <= 29; ++kind)
        expectedRows += 3 * getExtendedFxDescriptor (kind).modeCount;
    // A mode added to a descriptor without new goldens leaves the table three rows short and stops
    // here.
    ASSERT_EQ ((int) std::size (goldens), expectedRows);

    for (const auto& g : goldens)
    {
        float l[64], r[64];
        renderGolden (g.kind, g.mode, g.signal, l, r);
        for (int n = 0; n < 64; ++n)
        {
            // The absolute part carries samples near zero, the relative part louder ones: a golden
            // of 0.5 allows 0.00006.
            ASSERT_NEAR (l[n], g.left[n], 1.0e-5f + 1.0e-4f * std::abs (g.left[n])) << g.kind << "/" << g.mode << "/" << g.signal << " @" << n;
            ASSERT_NEAR (r[n], g.right[n], 1.0e-5f + 1.0e-4f * std::abs (g.right[n])) << g.kind << "/" << g.mode << "/" << g.signal << " @" << n;
        }
    }
}

// Random settings every block (rows drawn across and beyond their ranges, some
// non-finite), random sync, division, quality and modulation, and an input laced
// with NaN, infinities and huge values: the output stays finite and bounded.
TEST (ExtendedFxSoak, EveryKindAndModeStaysFiniteAndBounded)
{
    // The fixed seed repeats the same draws each run; one generator serves every mode, so an extra
    // draw shifts all that follow.
    std::mt19937 rng (20261213);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    const float specials[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                               -std::numeric_limits<float>::infinity(), 1.0e30f, -1.0e30f };

    for (int kind = 14; kind <= 29; ++kind)
    {
        const auto& d = getExtendedFxDescriptor (kind);
        for (int mode = 0; mode < d.modeCount; ++mode)
        {
            auto p = makeExtended (kind, mode, unit (rng) < 0.5f ? 44100.0 : 48000.0);
            double worst = 0.0;
            for (int block = 0; block < 500; ++block)
            {
                auto s = defaultExtendedSettings (kind, mode);
                for (int row = 0; row < d.parameterCount; ++row)
                {
                    const auto& row_ = d.parameters[(std::size_t) row];
                    const float span = row_.maximum - row_.minimum;
                    const float draw = unit (rng);
                    // Ordinary draws overshoot by a tenth of the span at both ends: a row of 0 to
                    // 100 gets -10 to 110.
                    s.params[(std::size_t) row] = draw < 0.02f ? specials[rng() % 5]
                                                               : row_.minimum + span * (unit (rng) * 1.2f - 0.1f);
                }
                s.sync = unit (rng) < 0.5f;
                // Gives -1 to 13.
                s.division = (int) (rng() % 15) - 1;
                s.tempoBpm = 10.0 + 500.0 * unit (rng);
                s.highQuality = unit (rng) < 0.5f;
                p->applySettings (kind, s);
                for (auto& m : p->modulation)
                    m = unit (rng) < 0.3f ? unit (rng) * 2.0f - 1.0f : 0.0f;
                // Has to follow the loop above, which would overwrite the NaN; the next block's
                // loop clears it again.
                if (block % 97 == 0)
                    p->modulation[0] = std::numeric_limits<float>::quiet_NaN();

                for (int n = 0; n < 64; ++n)
                {
                    float l = unit (rng) * 2.0f - 1.0f, r = unit (rng) * 2.0f - 1.0f;
                    if (unit (rng) < 0.002f)
                        l = specials[rng() % 5];
                    if (unit (rng) < 0.002f)
                        r = specials[rng() % 5];
                    p->process (l, r);
                    // Must come before the peak is taken: std::max would pass over a NaN here and
                    // hide it.
                    ASSERT_TRUE (std::isfinite (l) && std::isfinite (r)) << kind << "/" << mode << " block " << block;
                    worst = std::max (worst, (double) std::max (std::abs (l), std::abs (r)));
                }
                ASSERT_TRUE (std::isfinite (p->gainReductionDb)) << kind << "/" << mode;
            }
            EXPECT_LE (worst, 32.0) << kind << "/" << mode;
        }
    }
}
