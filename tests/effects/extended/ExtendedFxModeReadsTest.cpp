#include "effects/ExtendedFxDescriptors.h"
#include "effects/FxKinds.h"
#include "ExtendedFxTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

using namespace kvane;
using kvane::test::defaultExtendedSettings;
using kvane::test::makeExtended;
using kvane::test::runExtended;

namespace
{
// Bursts of a two-note tone over a little noise, so that followers, gates and
// trackers all have something to move on; long enough for the spectral kind's
// 1024-sample delay.
kvane::test::StereoBuffer render (int kind, int mode, int row, float value, int samples = 6144)
{
    auto s = defaultExtendedSettings (kind, mode);
    s.params[(std::size_t) row] = value;
    auto p = makeExtended (kind, s);
    std::uint32_t seed = 12345u;
    return runExtended (*p, samples, [&seed] (int n, float& l, float& r)
    {
        seed = seed * 1664525u + 1013904223u;
        const float noise = ((float) (seed >> 8) / 16777216.0f - 0.5f) * 0.02f;
        const float on = (n % 2048) < 900 ? 1.0f : 0.05f;
        const double t = (double) n / 48000.0;
        l = on * (0.4f * (float) std::sin (2.0 * M_PI * 220.0 * t) + 0.2f * (float) std::sin (2.0 * M_PI * 1330.0 * t)) + noise;
        r = on * (0.3f * (float) std::sin (2.0 * M_PI * 277.0 * t) + 0.2f * (float) std::sin (2.0 * M_PI * 2150.0 * t)) - noise;
    });
}
} // namespace

// The editor disables a row while the slot's mode does not read it; that is
// only right where the row, moved from one end to the other, leaves the
// output exactly as it was.
TEST (ExtendedFxModeReads, RowsAModeLeavesUnreadDoNotChangeItsOutput)
{
    for (int kind = firstExtendedFxKind; kind <= lastExtendedFxKind; ++kind)
    {
        const auto& d = getExtendedFxDescriptor (kind);
        for (int mode = 0; mode < d.modeCount; ++mode)
            for (int row = 0; row < d.parameterCount; ++row)
            {
                if (extendedFxModeReads (kind, mode, row))
                    continue;
                const auto& r = d.parameters[(std::size_t) row];
                const auto low = render (kind, mode, row, r.minimum);
                const auto high = render (kind, mode, row, r.maximum);
                EXPECT_TRUE (low.left == high.left && low.right == high.right)
                    << d.title << " mode " << d.modeNames[(std::size_t) mode] << " P" << row + 1 << " changes the output";
            }
    }
}

// A row the table says a mode reads moves the output; checked at the rows the
// first modes leave unread, which every other mode of the kind is said to read.
TEST (ExtendedFxModeReads, RowsAModeReadsChangeItsOutput)
{
    struct Case
    {
        FxKind kind;
        int mode, row; // row from 0
        int samples = 6144;
    };
    const Case cases[] {
        { FxKind::Pitch, 1, 1 },   // Chromatic Harmony: VOICES
        { FxKind::Pitch, 4, 2 },   // Micro Detune: DETUNE
        { FxKind::Stereo, 1, 1 },  // Haas: DELAY
        { FxKind::Stereo, 3, 3 },  // Mono Bass: BASS
        { FxKind::Stereo, 2, 4 },  // Doubler: DETUNE
        { FxKind::Motion, 1, 2 },  // Harmonic Tremolo: FREQUENCY
        { FxKind::Motion, 4, 6 },  // Rotary: DRIVE
        { FxKind::LoFi, 2, 2 },    // Cassette: WOW
        { FxKind::LoFi, 3, 4, 48000 }, // Vinyl: CRACKLE, a click now and then
        { FxKind::LoFi, 4, 6, 48000 }, // VHS: DROPOUT, near 0.68 s
        { FxKind::Spectral, 1, 3 },// Formant Shift: FORMANT
        { FxKind::Dynamics, 1, 1 },// Expander: RATIO
        { FxKind::Dynamics, 2, 4 },// Multiband Compressor: LOW SPLIT
        { FxKind::Space, 10, 8 },  // Ducked: DUCK
    };
    for (const auto& c : cases)
    {
        const int kind = (int) c.kind;
        const auto& d = getExtendedFxDescriptor (kind);
        ASSERT_TRUE (extendedFxModeReads (kind, c.mode, c.row)) << d.title << " P" << c.row + 1;
        const auto& r = d.parameters[(std::size_t) c.row];
        const auto low = render (kind, c.mode, c.row, r.minimum, c.samples);
        const auto high = render (kind, c.mode, c.row, r.maximum, c.samples);
        EXPECT_FALSE (low.left == high.left && low.right == high.right)
            << d.title << " mode " << d.modeNames[(std::size_t) c.mode] << " P" << c.row + 1 << " leaves the output as it is";
    }
}

TEST (ExtendedFxModeReads, ModesAndRowsOutsideAKindReadNothing)
{
    const int stereo = (int) FxKind::Stereo;
    EXPECT_TRUE (extendedFxModeReads (stereo, 0, 0));
    EXPECT_FALSE (extendedFxModeReads (stereo, 6, 0));  // six modes
    EXPECT_FALSE (extendedFxModeReads (stereo, -1, 0));
    EXPECT_FALSE (extendedFxModeReads (stereo, 0, 7));  // seven rows
    EXPECT_FALSE (extendedFxModeReads (stereo, 0, -1));
    EXPECT_FALSE (extendedFxModeReads (stereo, 0, 16));
    EXPECT_FALSE (extendedFxModeReads (13, 0, 0));
    EXPECT_FALSE (extendedFxModeReads (30, 0, 0));
    EXPECT_TRUE (extendedFxModeReads ((int) FxKind::LimitV2, 1, 2)); // a kind whose modes read every row
}
