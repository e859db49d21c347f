// The character kinds (11-13) inside a rack slot: fully wet the slot sounds
// exactly like the effect on its own, each kind reads its own four values of
// the modulation block, the slot clears a kind while it is disabled and faded
// out, and THERMION's gain reduction reaches the slot's meter.

#include "CharacterFxTestKinds.h"
#include "effects/FxRack.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using namespace kvane::test;
constexpr double rate = 48000.0;
constexpr int slot = 2; // any slot but the first, so slot indexing is exercised

struct Rack
{
    std::unique_ptr<kvane::FxRack> rack = std::make_unique<kvane::FxRack>();
    kvane::FxRackSettings settings;

    explicit Rack (int kind, bool enabled = true)
    {
        settings.fxRackMode = true;
        settings.fxSlots[slot].kind = kind;
        settings.fxSlots[slot].enabled = enabled;
        rack->prepare (rate);
        rack->applySettings (settings);
        rack->updateGainTargets();
    }
};

// A standalone instance as the slot runs it (the Vadev Azedaza enabled).
template <typename Kind>
typename Kind::Effect standalone()
{
    return prepared<Kind> (Kind::defaults(), rate);
}

struct KindCase
{
    int kind;
    int firstField; // the kind's first per-slot field of the modulation block
};

template <typename Kind>
void expectSlotMatchesEffect (int kind, int firstField)
{
    for (int offset = -1; offset < 4; ++offset) // -1: no modulation
    {
        Rack r (kind);
        auto fx = standalone<Kind>();
        kvane::FxModulationBlock block;
        float values[4] = {};
        if (offset >= 0)
        {
            values[offset] = offset == Kind::frequencyOffset ? -1.5f : 0.4f;
            block.perSlotField (firstField + offset)[slot] = values[offset];
        }
        r.rack->setModulation (block);

        auto viaSlot = noise (1024, 0.7f);
        auto direct = viaSlot;
        for (size_t i = 0; i < viaSlot.left.size(); ++i)
        {
            r.rack->process (viaSlot.left[i], viaSlot.right[i]);
            fx.setModulation (values[0], values[1], values[2], values[3]);
            fx.process (direct.left[i], direct.right[i]);
        }
        for (size_t i = 0; i < viaSlot.left.size(); ++i)
        {
            ASSERT_FLOAT_EQ (viaSlot.left[i], direct.left[i]) << Kind::name << " offset " << offset << " @" << i;
            ASSERT_FLOAT_EQ (viaSlot.right[i], direct.right[i]) << Kind::name << " offset " << offset << " @" << i;
        }
    }
}

TEST (FxSlotCharacterKinds, WetSlotSoundsLikeTheEffectWithItsOwnModulation)
{
    expectSlotMatchesEffect<PhaseReactorKind> (11, 3);
    expectSlotMatchesEffect<FerrixKind> (12, 7);
    expectSlotMatchesEffect<ThermionKind> (13, 11);
}

// Disabled and faded out, the slot clears the kind every sample: enabling it
// again sounds exactly like a slot that was never enabled before.
TEST (FxSlotCharacterKinds, DisabledSlotStartsTheKindFromSilence)
{
    for (int kind : { 11, 12, 13 })
    {
        Rack used (kind), unused (kind, false);
        auto warm = noise (4800, 0.7f);
        for (size_t i = 0; i < warm.left.size(); ++i)
            used.rack->process (warm.left[i], warm.right[i]);

        used.settings.fxSlots[slot].enabled = false;
        used.rack->applySettings (used.settings);
        auto quiet = noise (2400, 0.7f, 3);
        auto quietCopy = quiet;
        for (size_t i = 0; i < quiet.left.size(); ++i)
        {
            used.rack->process (quiet.left[i], quiet.right[i]);
            unused.rack->process (quietCopy.left[i], quietCopy.right[i]);
        }

        for (auto* r : { &used, &unused })
        {
            r->settings.fxSlots[slot].enabled = true;
            r->rack->applySettings (r->settings);
        }
        auto a = noise (2048, 0.7f, 4), b = a;
        for (size_t i = 0; i < a.left.size(); ++i)
        {
            used.rack->process (a.left[i], a.right[i]);
            unused.rack->process (b.left[i], b.right[i]);
            ASSERT_EQ (a.left[i], b.left[i]) << kind << " @" << i;
            ASSERT_EQ (a.right[i], b.right[i]) << kind << " @" << i;
        }
    }
}

TEST (FxSlotCharacterKinds, ThermionGainReductionReachesTheSlotMeter)
{
    const std::pair<int, bool> cases[] = { { 13, true }, { 11, false }, { 12, false } };
    for (auto [kind, reduces] : cases)
    {
        Rack r (kind);
        r.settings.fxSlots[slot].thermion.pressure = 1.0f;
        r.rack->applySettings (r.settings);
        for (int b = 0; b < 20; ++b)
        {
            r.rack->beginBlock();
            for (int i = 0; i < 128; ++i)
            {
                float l = 0.8f * std::sin (0.05f * (float) (b * 128 + i)), rr = l;
                r.rack->process (l, rr);
            }
            r.rack->updateMeters (128);
        }
        const float shown = r.rack->getMeterLevels().rows[slot].gainReductionDb;
        if (reduces)
            EXPECT_GT (shown, 10.0f) << kind;
        else
            EXPECT_EQ (shown, 0.0f) << kind;
    }
}
} // namespace
