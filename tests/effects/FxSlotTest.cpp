#include "effects/FxRack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
constexpr double rate = 48000.0;

float signal (int i) { return 0.4f * std::sin (0.021f * (float) i) - 0.2f * std::sin (0.17f * (float) i); }

struct SlotCase
{
    int kind;
    float mix, inputDb, modInputDb, modMix;
    bool sendReturnB;
    float expectedWetShare; // 0: the output is the input exactly
};

// One slot in a prepared rack, its levels at their targets.
std::unique_ptr<kvane::FxRack> rackWith (const SlotCase& c)
{
    auto rack = std::make_unique<kvane::FxRack>();
    kvane::FxRackSettings s;
    s.fxRackMode = true;
    auto& slot = s.fxSlots[0];
    slot.kind = c.kind;
    slot.mix = c.mix;
    slot.inputDb = c.inputDb;
    if (c.sendReturnB)
    {
        s.fxRoutingMode = 2;
        s.fxSlotBranches[0] = 1;
        s.fxDryDb = -60.0f;
        s.fxReturnDb = 0.0f;
    }
    rack->prepare (rate);
    rack->applySettings (s);
    rack->reset();
    kvane::FxModulationBlock modulation;
    modulation.inputGainDb[0] = c.modInputDb;
    modulation.mix[0] = c.modMix;
    rack->setModulation (modulation);
    return rack;
}

TEST (FxSlot, MixZeroPassesTheInputForEveryClassicKind)
{
    for (int kind = 1; kind <= 10; ++kind)
    {
        auto rack = rackWith ({ kind, 0.0f, 12.0f, 0.0f, 0.0f, false, 0.0f });
        for (int i = 0; i < 3000; ++i)
        {
            float l = signal (i), r = signal (i + 11);
            const float inL = l, inR = r;
            rack->process (l, r);
            ASSERT_EQ (l, inL) << kind << " " << i;
            ASSERT_EQ (r, inR) << kind << " " << i;
        }
    }
}

TEST (FxSlot, LevelAndMixModulation)
{
    // An identity EQ makes the wet path equal to inGain x input, so the output
    // shows the gain into the effect and the mix directly.
    struct Case
    {
        SlotCase slot;
        float expectedGain;
    };
    const Case cases[] {
        { { 8, 1.0f, -6.0f, 6.0f, 0.0f, false, 1.0f }, 1.0f },            // +6 dB modulation cancels -6 dB input
        { { 8, 0.8f, 6.0f, 0.0f, 0.5f, false, 1.0f }, 1.9952623f },       // mix 0.8 + 0.5 runs fully wet
        { { 8, 0.0f, 6.0f, 0.0f, 0.0f, true, 1.0f }, 1.9952623f },        // a B slot of SEND / RETURN is fully wet
        { { 8, 0.5f, 6.0f, 0.0f, 0.0f, false, 0.5f }, 0.5f + 0.5f * 1.9952623f },
    };
    for (const auto& c : cases)
    {
        auto rack = rackWith (c.slot);
        for (int i = 0; i < 2000; ++i)
        {
            float l = signal (i), r = l;
            const float in = l;
            rack->process (l, r);
            // In SEND / RETURN the dry path adds its -60 dB share.
            ASSERT_NEAR (l, c.expectedGain * in + (c.slot.sendReturnB ? 0.001f * in : 0.0f), 2.0e-4f) << i;
        }
    }
}
} // namespace
