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
