// A record handed to the rack by parts (only the slots that may have moved)
// must leave the rack as the whole record does: the latencies, the alignment
// and the return follow a slot's kind and switch whichever way they arrive.

#include "effects/FxRack.h"
#include "extended/ExtendedFxTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace
{
using namespace kvane;

constexpr double rate = 48000.0;
// The change comes at block 4, which leaves 36 blocks, 4608 samples or 96 ms, to show a
// difference.
constexpr int blockSize = 128, numBlocks = 40;

float input (int i) { return 0.5f * std::sin (0.011f * (float) i) + 0.25f * std::sin (0.27f * (float) i); }

// `base` shapes the record before the change and `make` edits a copy of it. `make` may touch only
// `slot`, since that slot's bit is all the run by parts hands over.
struct Change
{
    const char* name;
    int slot;
    std::function<void (FxRackSettings&)> base, make;
};

struct Played
{
    // Left and right interleaved, two floats per sample.
    std::vector<float> out;
    std::vector<int> latency;
};

Played play (const Change& c, std::uint32_t parts)
{
    auto rack = std::make_unique<FxRack>();
    FxRackSettings s;
    s.fxRackMode = true;
    // With slot 2 on branch 1, a change there acts on the return, while the distortion in slot 0
    // sounds from the start.
    s.fxRoutingMode = 2; // SEND / RETURN
    s.fxSlotBranches[2] = 1;
    s.fxSlots[0].kind = static_cast<int> (FxKind::Distortion);
    s.fxSlots[0].mix = 0.5f;
    c.base (s);
    rack->applySettings (s);
    rack->prepare (rate);
    auto changed = s;
    c.make (changed);
    // These defaults go into the changed slot alone, so the record still differs from the first
    // one only where the parts mask points.
    for (int k = 0; k < numFxKinds; ++k)
        if (isExtendedFxKind (k))
            changed.fxSlots[(std::size_t) c.slot].extendedFor (k) = test::defaultExtendedSettings (k);
    rack->prepareSlotKinds (changed); // the buffers are ready when the change comes
    rack->applySettings (s);
    rack->updateGainTargets();

    Played p;
    for (int b = 0; b < numBlocks; ++b)
    {
        // Both runs hand over the same full record; only the mask differs.
        if (b == 4)
            rack->applySettings (changed, parts);
        rack->beginBlock();
        for (int i = b * blockSize; i < (b + 1) * blockSize; ++i)
        {
            // The right channel runs 5 samples ahead, so swapped channels would show in the
            // output.
            float l = input (i), r = input (i + 5);
            rack->process (l, r);
            p.out.push_back (l);
            p.out.push_back (r);
        }
        rack->updateMeters (blockSize);
        // Read after every block, so a latency that moves a block late fails even if it ends at
        // the right value.
        p.latency.push_back (rack->getLatencySamples());
    }
    return p;
}

TEST (FxRackParts, ASlotsKindOrSwitchHandedAloneMovesThePathAsTheWholeRecord)
{
    const auto none = [] (FxRackSettings&) {};
    // Serves as the edit in the second case and as the starting point in the third, where the
    // return must already hold an effect to switch off.
    const auto eqOnTheReturn = [] (FxRackSettings& s)
    {
        s.fxSlots[2].kind = static_cast<int> (FxKind::ThreeBandEq);
        s.fxSlots[2].eq.lowGainDb = 9.0f;
    };
    const Change changes[] {
        { "a slot switched to a kind with latency", 0, none,
          [] (FxRackSettings& s) { s.fxSlots[0].kind = static_cast<int> (FxKind::LimitV2); } },
        { "a slot of the return given a kind", 2, none, eqOnTheReturn },
        { "the return's only slot switched off", 2, eqOnTheReturn,
          [] (FxRackSettings& s) { s.fxSlots[2].enabled = false; } },
    };
    for (const auto& c : changes)
    {
        const auto whole = play (c, fxrackpart::all);
        // Slot k is bit k of the mask: slot 2 gives 4.
        const auto byParts = play (c, 1u << c.slot);
        EXPECT_EQ (byParts.latency, whole.latency) << c.name;
        // Must stop the test on a mismatch, as memcmp reads whole.out.size() floats from both
        // buffers. It compares bits, so even 0 against -0 counts as a difference.
        ASSERT_EQ (byParts.out.size(), whole.out.size());
        EXPECT_EQ (std::memcmp (byParts.out.data(), whole.out.data(), whole.out.size() * sizeof (float)), 0) << c.name;
    }
}
} // namespace
