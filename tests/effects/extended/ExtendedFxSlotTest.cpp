#include "effects/FxRack.h"
#include "ExtendedFxTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace kvane;
using kvane::test::defaultExtendedSettings;

namespace
{
constexpr double rate = 48000.0;

// A prepared rack in slot mode whose slot 1 holds one extended kind at its defaults.
struct ExtendedRack
{
    std::unique_ptr<FxRack> rack = std::make_unique<FxRack>();
    FxRackSettings settings;

    explicit ExtendedRack (int kind, int mode = 0)
    {
        settings.fxRackMode = true;
        auto& slot = settings.fxSlots[0];
        slot.kind = kind;
        slot.extendedFor (kind) = defaultExtendedSettings (kind, mode);
        rack->prepare (rate);
        apply();
    }
    void apply()
    {
        rack->prepareSlotKinds (settings); // what the processor's message-thread poll does
        rack->applySettings (settings);
        rack->updateGainTargets();
    }
};

float signal (int i) { return 0.4f * std::sin (0.021f * (float) i) + 0.2f * std::sin (0.19f * (float) i + 0.5f); }
} // namespace

TEST (ExtendedFxSlot, SpectralReportsItsLatencyAndAlignsTheDryPath)
{
    ExtendedRack r (22);
    r.settings.fxSlots[0].mix = 0.5f;
    r.apply();
    EXPECT_EQ (r.rack->getLatencySamples(), 1024);

    // Dry and wet are both 1,024 samples late and add without comb filtering.
    std::vector<float> out (8192);
    for (int i = 0; i < 8192; ++i)
    {
        float l = signal (i), rr = signal (i);
        r.rack->process (l, rr);
        out[(std::size_t) i] = l;
    }
    for (int i = 3072; i < 8192; ++i)
        ASSERT_NEAR (out[(std::size_t) i], signal (i - 1024), 2.0e-3f) << i;

    r.settings.fxSlots[0].kind = 29;
    r.settings.fxSlots[0].extendedFor (29) = defaultExtendedSettings (29);
    r.apply();
    EXPECT_EQ (r.rack->getLatencySamples(), 240);
    r.settings.fxSlots[0].kind = 17;
    r.apply();
    EXPECT_EQ (r.rack->getLatencySamples(), 0);
}

TEST (ExtendedFxSlot, ModulationReachesTheExtendedParameters)
{
    // Stereo "Width" at WIDTH 140; -0.2 of the 0-200 range brings it to 100: an identity.
    ExtendedRack r (17);
    FxModulationBlock block;
    block.genericParameters[0] = -0.2f;
    r.rack->setModulation (block);
    for (int i = 0; i < 200; ++i)
    {
        float l = signal (i), rr = -0.5f * signal (i + 7);
        r.rack->process (l, rr);
        ASSERT_NEAR (l, signal (i), 1.0e-6f) << i;
        ASSERT_NEAR (rr, -0.5f * signal (i + 7), 1.0e-6f) << i;
    }
}

TEST (ExtendedFxSlot, GainReductionOfTheDynamicsKindsReachesTheMeters)
{
    ExtendedRack r (29);
    for (int block = 0; block < 20; ++block)
    {
        for (int i = 0; i < 256; ++i)
        {
            float l = 2.0f * signal (i), rr = l;
            r.rack->process (l, rr);
            ASSERT_LE (std::abs (l), std::pow (10.0f, -0.3f / 20.0f) + 1.0e-6f);
        }
        r.rack->updateMeters (256);
    }
    EXPECT_GT (r.rack->getMeterLevels().rows[0].gainReductionDb, 3.0f);
}

// A host that moves from 48 to 96 kHz re-prepares the rack in place: the
// limiter it holds must release as one made at 96 kHz does, not with the
// step it worked out at 48 kHz (which would recover in half the time).
TEST (ExtendedFxSlot, ALimiterPreparedAgainAtAnotherRateReleasesAsAFreshOne)
{
    constexpr double newRate = 96000.0;
    const auto prepareAt96k = [] (ExtendedRack& r)
    {
        r.rack->prepare (newRate);
        r.apply();
    };
    // Loud for 50 ms, then quiet: the gain reduction trace of the release.
    const auto releaseTrace = [] (ExtendedRack& r)
    {
        std::vector<float> reduction;
        for (int i = 0; i < (int) (0.5 * newRate); ++i)
        {
            float l = (i < (int) (0.05 * newRate) ? 4.0f : 0.05f) * std::sin (0.03f * (float) i), rr = l;
            r.rack->process (l, rr);
            reduction.push_back (r.rack->getSlot (0).getExtendedProcessor().gainReductionDb);
        }
        return reduction;
    };
    // How long after the loud part the reduction takes to fall below 1 dB.
    const auto recoveryMs = [] (const std::vector<float>& reduction)
    {
        const auto loudEnd = (std::size_t) (0.05 * newRate);
        std::size_t n = loudEnd;
        while (n < reduction.size() && reduction[n] >= 1.0f)
            ++n;
        return 1000.0 * (double) (n - loudEnd) / newRate;
    };

    ExtendedRack moved (29);
    for (int i = 0; i < 4800; ++i) // at 48 kHz, through a release
    {
        float l = (i < 2400 ? 4.0f : 0.05f) * std::sin (0.03f * (float) i), rr = l;
        moved.rack->process (l, rr);
    }
    prepareAt96k (moved);
    ExtendedRack fresh (29);
    prepareAt96k (fresh);

    const auto movedTrace = releaseTrace (moved), freshTrace = releaseTrace (fresh);
    EXPECT_GT (recoveryMs (freshTrace), 150.0); // 80 ms RELEASE: about 167 ms to fall from 15 dB to 1 dB
    EXPECT_NEAR (recoveryMs (movedTrace), recoveryMs (freshTrace), 0.1)
        << "re-prepared " << recoveryMs (movedTrace) << " ms, fresh " << recoveryMs (freshTrace) << " ms";
    for (std::size_t n = 0; n < freshTrace.size(); ++n)
        ASSERT_NEAR (movedTrace[n], freshTrace[n], 1.0e-4f) << n;
}
