// The slots' large buffers: made only for the kinds a slot is asked to run,
// off the audio thread, and handed over by a ready flag; a slot whose kind is
// not ready passes dry with the kind's alignment.

#include "effects/FxRack.h"
#include "extended/ExtendedFxTestHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

using namespace kvane;

namespace
{
constexpr double rate = 48000.0;

float signal (int i) { return 0.4f * std::sin (0.021f * (float) i) + 0.2f * std::sin (0.19f * (float) i + 0.5f); }

FxRackSettings oneSlot (int kind, float mix = 1.0f)
{
    FxRackSettings s;
    s.fxRackMode = true;
    s.fxSlots[0].kind = kind;
    s.fxSlots[0].mix = mix;
    if (isExtendedFxKind (kind))
        s.fxSlots[0].extendedFor (kind) = test::defaultExtendedSettings (kind);
    return s;
}

std::vector<float> run (FxRack& rack, int samples, int offset = 0)
{
    std::vector<float> out;
    for (int i = offset; i < offset + samples; ++i)
    {
        float l = signal (i), r = signal (i + 11);
        rack.process (l, r);
        out.push_back (l);
        out.push_back (r);
    }
    return out;
}

bool ownsBuffers (int kind) { return FxSlot::kindOwnsLargeBuffers (kind); }
} // namespace

TEST (FxSlotBuffers, APreparedRackHoldsOnlyTheBuffersOfItsKinds)
{
    FxRack rack;
    rack.applySettings (oneSlot (4)); // Delay in slot 1, the others empty
    rack.prepare (rate);

    EXPECT_TRUE (rack.isSlotKindReady (0, 4));
    for (int slot = 0; slot < numFxSlots; ++slot)
    {
        for (int kind = 1; kind < numFxKinds; ++kind)
            if (ownsBuffers (kind) && ! (slot == 0 && kind == 4))
                EXPECT_FALSE (rack.isSlotKindReady (slot, kind)) << slot << " " << kind;
        // Only the limiter's few-kilobyte look-ahead store is made for every slot.
        EXPECT_LT (rack.getSlot (slot).getExtendedProcessor().getAllocatedBytes(), 8192u) << slot;
    }
    // Kinds without large buffers are always there.
    for (const int kind : { 1, 3, 8, 9, 10, 11, 12, 13, 19, 24, 26, 27, 28 })
        EXPECT_TRUE (rack.isSlotKindReady (5, kind)) << kind;
}

TEST (FxSlotBuffers, OnlyTheBufferKindHoldsTheLongHistory)
{
    FxRack rack;
    rack.prepare (rate);
    const auto& extended = rack.getSlot (0).getExtendedProcessor();
    const std::size_t base = (std::size_t) (4.1 * rate) + 8;

    struct Case
    {
        int kind;
        std::size_t minimumHistory, maximumHistory;
    };
    for (const auto& c : { Case { 15, base, base + 2 },            // Echo: 4.1 s
                           Case { 19, 0, 0 },                      // Fuzz reads no history
                           Case { 21, 18 * (std::size_t) rate, ~std::size_t {} }, // Buffer: 6 x 3 s
                           Case { 23, base, base + 2 } })          // back on the 4.1 s one
    {
        auto settings = oneSlot (c.kind);
        rack.prepareSlotKinds (settings);
        rack.applySettings (settings);
        run (rack, 16);
        EXPECT_GE (extended.getHistoryLength(), c.minimumHistory) << c.kind;
        EXPECT_LE (extended.getHistoryLength(), c.maximumHistory) << c.kind;
    }
}

TEST (FxSlotBuffers, BeforeItsKindIsReadyASlotPassesDryWithTheKindsAlignment)
{
    struct Case
    {
        int kind, latency;
    };
    for (const auto& c : { Case { 4, 0 }, Case { 5, 0 }, Case { 21, 0 }, Case { 22, 1024 }, Case { 29, 240 } })
    {
        FxRack rack;
        rack.prepare (rate);
        rack.applySettings (oneSlot (c.kind, 0.7f));
        rack.updateGainTargets();
        EXPECT_FALSE (rack.isSlotKindReady (0, c.kind));
        EXPECT_EQ (rack.getLatencySamples(), c.latency) << c.kind; // the host already sees the kind's latency

        const auto out = run (rack, 2048);
        for (int i = 0; i < 2048; ++i)
        {
            const float expected = i >= c.latency ? signal (i - c.latency) : 0.0f;
            ASSERT_EQ (out[(std::size_t) (2 * i)], expected) << c.kind << " at " << i;
        }
        EXPECT_EQ (rack.getMeterLevels().rows[0].gainReductionDb, 0.0f);
    }
}

TEST (FxSlotBuffers, AKindMadeLaterSoundsExactlyAsOneMadeAtPrepare)
{
    // Reference: the kind is in the settings when the rack is prepared. Late:
    // the rack is prepared empty, the slot then switched, and the message
    // thread makes the kind before the block that switches it.
    for (const int kind : { 2, 4, 5, 6, 7, 14, 15, 16, 21, 22, 29 })
    {
        const auto settings = oneSlot (kind, 0.8f);
        FxRack reference;
        reference.applySettings (settings);
        reference.prepare (rate);
        reference.applySettings (settings);
        reference.updateGainTargets();

        FxRack late;
        late.prepare (rate);
        late.prepareSlotKinds (settings);
        late.applySettings (settings);
        late.updateGainTargets();

        EXPECT_EQ (run (reference, 4096), run (late, 4096)) << kind;
    }
}

TEST (FxSlotBuffers, AKindThatBecomesReadyWhilePlayingFadesIn)
{
    FxRack rack;
    rack.prepare (rate);
    auto settings = oneSlot (5); // Reverb, fully wet
    rack.applySettings (settings);
    rack.updateGainTargets();
    const auto dry = run (rack, 512);
    for (int i = 0; i < 512; ++i)
        ASSERT_EQ (dry[(std::size_t) (2 * i)], signal (i));

    rack.prepareSlotKinds (settings); // the message thread's poll
    rack.applySettings (settings);    // the next block takes it over
    const auto out = run (rack, 4800, 512);

    // 12 ms enable crossfade from the dry input to the reverb, which starts
    // from silence: the first sample is still (almost) the input, the output
    // after the fade is no longer the input.
    EXPECT_NEAR (out[0], signal (512), 0.01f);
    double difference = 0.0;
    for (int i = 1200; i < 4800; ++i)
        difference += std::abs (out[(std::size_t) (2 * i)] - signal (512 + i));
    EXPECT_GT (difference / 3600.0, 0.01);
    for (const float v : out)
        ASSERT_TRUE (std::isfinite (v));
}

TEST (FxSlotBuffers, KindsSwitchOnTheAudioThreadWhileTheMessageThreadMakesAndFreesThem)
{
    // One thread plays the rack block by block and follows the kind a second
    // thread sets, which also makes and frees the kinds' buffers, as the
    // processor's poll does. Nothing may crash or turn non-finite.
    FxRack rack;
    rack.prepare (rate);
    std::atomic<int> selected { 0 };
    std::atomic<bool> running { true };
    std::atomic<int> wetBlocks { 0 };
    std::atomic<int> playedKind { -1 }, blocksPlayed { 0 };

    std::thread audio ([&] {
        int i = 0;
        while (running.load())
        {
            const int kind = selected.load();
            auto settings = oneSlot (kind);
            settings.fxSlots[1] = settings.fxSlots[0];
            rack.applySettings (settings);
            rack.beginBlock();
            bool wet = false;
            for (int n = 0; n < 64; ++n, ++i)
            {
                float l = signal (i), r = signal (i + 3);
                rack.process (l, r);
                ASSERT_TRUE (std::isfinite (l) && std::isfinite (r));
                wet = wet || l != signal (i);
            }
            wetBlocks += wet ? 1 : 0;
            rack.updateMeters (64);
            playedKind.store (kind);
            ++blocksPlayed;
        }
    });

    const int kinds[] = { 4, 15, 21, 5, 22, 14, 2, 16, 29, 7, 6, 23, 21, 4 };
    for (int round = 0; round < 2; ++round)
        for (const int kind : kinds)
        {
            selected.store (kind);
            std::array<int, numFxSlots> wanted {};
            wanted[0] = wanted[1] = kind;
            for (int poll = 0; poll < 3; ++poll)
            {
                rack.prepareSlotKinds (wanted);
                std::this_thread::sleep_for (std::chrono::milliseconds (2));
            }
        }
    // A loaded machine may starve the audio thread: let it play the last kind
    // for a few blocks before it stops, so it has handed back the others.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds (10);
    while (playedKind.load() != 4 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    const int seen = blocksPlayed.load();
    while (blocksPlayed.load() < seen + 4 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    running.store (false);
    audio.join();
    EXPECT_GT (wetBlocks.load(), 0);

    // The audio thread gave back all but the Delay's lines: a last poll frees them.
    std::array<int, numFxSlots> wanted {};
    wanted[0] = wanted[1] = 4;
    rack.prepareSlotKinds (wanted);
    for (const int slot : { 0, 1 })
    {
        EXPECT_TRUE (rack.isSlotKindReady (slot, 4));
        EXPECT_FALSE (rack.isSlotKindReady (slot, 21));
        EXPECT_LT (rack.getSlot (slot).getExtendedProcessor().getAllocatedBytes(), 8192u);
    }
}

TEST (FxSlotBuffers, AKindIsFreedOnlyOnceTheAudioThreadHasLetItGo)
{
    FxRack rack;
    rack.prepare (rate);
    const auto& extended = rack.getSlot (0).getExtendedProcessor();
    auto buffer = oneSlot (21);
    rack.prepareSlotKinds (buffer);
    rack.applySettings (buffer);
    run (rack, 256);
    const auto held = extended.getAllocatedBytes();
    ASSERT_GT (held, 1000000u);

    // Not wanted any more, but still the kind the slot runs (a tail rack's
    // case): it stays, and the slot keeps sounding.
    rack.prepareSlotKinds (oneSlot (4));
    EXPECT_EQ (extended.getAllocatedBytes(), held);
    for (const float v : run (rack, 256, 256))
        ASSERT_TRUE (std::isfinite (v));

    // The slot switches away at a block start; the next poll frees it.
    rack.applySettings (oneSlot (4));
    run (rack, 64);
    EXPECT_EQ (extended.getAllocatedBytes(), held);
    rack.prepareSlotKinds (oneSlot (4));
    EXPECT_LT (extended.getAllocatedBytes(), 8192u);
    EXPECT_FALSE (rack.isSlotKindReady (0, 21));
    EXPECT_TRUE (rack.isSlotKindReady (0, 4));

    // Switching back before the poll freed it takes the buffers back as they are.
    rack.prepareSlotKinds (buffer);
    rack.applySettings (buffer);
    rack.prepareSlotKinds (oneSlot (4)); // a poll that still saw Delay selected
    rack.applySettings (oneSlot (4));
    rack.applySettings (buffer);         // back to Buffer before any further poll
    EXPECT_TRUE (rack.isSlotKindReady (0, 21));
    EXPECT_GT (extended.getAllocatedBytes(), 1000000u);
}

TEST (FxSlotBuffers, PrepareFreesTheBuffersOfKindsNoLongerHeld)
{
    FxRack rack;
    rack.prepare (rate);
    rack.prepareSlotKinds (oneSlot (21));
    ASSERT_TRUE (rack.isSlotKindReady (0, 21));
    EXPECT_GT (rack.getSlot (0).getExtendedProcessor().getAllocatedBytes(), 1000000u);

    rack.applySettings (oneSlot (0));
    rack.prepare (rate);
    EXPECT_FALSE (rack.isSlotKindReady (0, 21));
    EXPECT_LT (rack.getSlot (0).getExtendedProcessor().getAllocatedBytes(), 8192u);
}
