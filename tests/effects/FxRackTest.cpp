#include "effects/FxRack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace
{
constexpr double rate = 48000.0;

// A prepared rack in slot mode with the given settings applied, its gains at
// their targets.
struct RackFixture
{
    std::unique_ptr<kvane::FxRack> rack = std::make_unique<kvane::FxRack>();
    kvane::FxRackSettings settings;

    RackFixture()
    {
        settings.fxRackMode = true;
        rack->prepare (rate);
    }
    void apply()
    {
        rack->applySettings (settings);
        rack->updateGainTargets();
    }
    void run (float& l, float& r) { rack->process (l, r); }
};

// A named change to one slot's record, for tables of cases.
struct SlotChange
{
    const char* name;
    void (*change) (kvane::FxSlotSettings&);
};

float testSignal (int i) { return 0.5f * std::sin (0.013f * (float) i) + 0.2f * std::sin (0.31f * (float) i); }

TEST (FxRack, OrderIsRepairedIntoAPermutation)
{
    RackFixture f;
    f.settings.fxSlotOrder.fill (5);
    f.apply();
    const std::array<int, 16> expected { 5, 0, 1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15 };
    for (std::size_t i = 0; i < 16; ++i)
        EXPECT_EQ (f.rack->getSettings().fxSlotOrder[i], expected[i]);

    for (std::size_t i = 0; i < 16; ++i)
        f.settings.fxSlotOrder[i] = (int) i;
    f.settings.fxSlotOrder[0] = 16;
    f.settings.fxSlotOrder[1] = -1;
    f.apply();
    EXPECT_EQ (f.rack->getSettings().fxSlotOrder[0], 0);
    EXPECT_EQ (f.rack->getSettings().fxSlotOrder[1], 1);
    EXPECT_EQ (f.rack->getSettings().fxSlotOrder[2], 2); // now a duplicate of nothing
}

TEST (FxRack, EmptyTopologiesAreIdentityAndSendReturnWithoutBIsDryTimesMain)
{
    struct Case
    {
        int routing;
        float parallelMix, dryDb, expectedGain;
    };
    for (const auto& c : { Case { 0, 0.5f, 0.0f, 1.0f }, Case { 1, 0.0f, 0.0f, 1.0f }, Case { 1, 0.5f, 0.0f, 1.0f },
                           Case { 1, 1.0f, 0.0f, 1.0f }, Case { 2, 0.5f, -6.0f, std::pow (10.0f, -0.3f) } })
    {
        RackFixture f;
        f.settings.fxRoutingMode = c.routing;
        f.settings.fxRackParallelMix = c.parallelMix;
        f.settings.fxDryDb = c.dryDb;
        f.settings.fxReturnDb = 6.0f; // no effect without an active B slot
        f.settings.fxSlots[3].kind = 2; // a disabled chorus in B
        f.settings.fxSlots[3].enabled = false;
        f.settings.fxSlotBranches[3] = 1;
        if (c.routing != 1)
            f.settings.fxSlots[3].kind = 0;
        f.apply();
        for (int i = 0; i < 2000; ++i)
        {
            float l = testSignal (i), r = -testSignal (i + 7);
            const float inL = l, inR = r;
            f.run (l, r);
            if (c.routing == 1 && i < 600)
                continue; // the disabled chorus's crossfade
            ASSERT_NEAR (l, c.expectedGain * inL, 1.0e-5f) << c.routing << " " << i;
            ASSERT_NEAR (r, c.expectedGain * inR, 1.0e-5f);
        }
    }
}

TEST (FxRack, LevelMatchPullsTowardsTwiceAHalvedSignal)
{
    RackFixture f;
    auto& slot = f.settings.fxSlots[0];
    slot.kind = 8; // an EQ at 0 dB: identity, so only the output level acts
    slot.outputDb = -6.0206f;
    f.settings.fxLevelMatch = true;
    f.apply();

    // After 0.5 s (one time constant of both averages and of the gain) and
    // after 4 s the gain has moved towards 2.
    float gainHalf = 0.0f;
    for (int i = 0; i < (int) (4.0 * rate); ++i)
    {
        float l = testSignal (i), r = testSignal (i + 3);
        f.run (l, r);
        if (i == (int) (0.5 * rate))
            gainHalf = f.rack->getLevelMatchGain();
    }
    EXPECT_GT (gainHalf, 1.2f);
    EXPECT_LT (gainHalf, 1.8f);
    EXPECT_NEAR (f.rack->getLevelMatchGain(), 2.0f, 0.05f);

    // Silence holds the gain; switching the match off returns it to 1.
    const float held = f.rack->getLevelMatchGain();
    for (int i = 0; i < 1000; ++i)
    {
        float l = 0.0f, r = 0.0f;
        f.run (l, r);
    }
    EXPECT_FLOAT_EQ (f.rack->getLevelMatchGain(), held);
    f.settings.fxLevelMatch = false;
    f.rack->applySettings (f.settings);
    for (int i = 0; i < (int) (4.0 * rate); ++i)
    {
        float l = 0.0f, r = 0.0f;
        f.run (l, r);
    }
    EXPECT_NEAR (f.rack->getLevelMatchGain(), 1.0f, 0.01f);
}

// Switching a fully wet slot off crossfades its output to the dry input
// within 12 ms without a dip: the effect keeps its input while the crossfade
// runs (fed silence at once, an effect without a tail drops out before the
// dry path is back). An EQ at 0 dB is an identity, so its output must follow
// the input all through; the others must not sink below both the wet and the
// dry level.
TEST (FxRack, DisablingCrossfadesToDryWithinTwelveMillisecondsWithoutADip)
{
    const SlotChange cases[] = {
        { "EQ at 0 dB", [] (kvane::FxSlotSettings& s) { s.kind = 8; } },
        { "Distortion", [] (kvane::FxSlotSettings& s) { s.kind = 1; s.distortion.driveDb = 24.0f; } },
        { "Compressor", [] (kvane::FxSlotSettings& s) { s.kind = 9; s.compressor.thresholdDb = -24.0f; } },
        { "Limiter", [] (kvane::FxSlotSettings& s) { s.kind = 10; s.limiter.thresholdDb = -12.0f; } },
    };
    const int period = 48, block = 32; // a 1 kHz tone; the rack runs in blocks as the engine runs it
    const auto tone = [] (int i) { return 0.5f * std::sin (6.2831853f * (float) (i % period) / (float) period); };
    // Level of one period of the output against the input's.
    const auto level = [&] (const std::vector<float>& out, int at)
    {
        double o = 0.0, x = 0.0;
        for (int i = at; i < at + period; ++i)
        {
            o += (double) out[(std::size_t) i] * out[(std::size_t) i];
            x += (double) tone (i) * tone (i);
        }
        return 10.0 * std::log10 (o / x);
    };
    for (const auto& c : cases)
    {
        const bool identity = &c == &cases[0];
        RackFixture f;
        auto& slot = f.settings.fxSlots[0];
        c.change (slot);
        slot.mix = 1.0f;
        f.apply();
        const int switchAt = 9600, fade = (int) (0.012 * rate), length = switchAt + 4800;
        std::vector<float> out ((std::size_t) length), right ((std::size_t) length);
        for (int i = 0; i < length; ++i)
            out[(std::size_t) i] = right[(std::size_t) i] = tone (i);
        for (int start = 0; start < length; start += block)
        {
            if (start == switchAt)
            {
                slot.enabled = false;
                f.rack->applySettings (f.settings);
            }
            f.rack->beginBlock();
            f.rack->processBlock (out.data() + start, right.data() + start, block);
        }

        const double wetLevel = level (out, switchAt - period);
        double lowest = 0.0;
        for (int at = switchAt; at + period <= switchAt + fade + period; at += 4)
            lowest = std::min (lowest, level (out, at) - std::min (wetLevel, 0.0));
        EXPECT_GT (lowest, -1.0) << c.name << ": the output dips by " << -lowest << " dB";
        const int midFade = switchAt + fade / 2 + period / 4; // a crest of the tone
        if (! identity)
            EXPECT_GT (std::abs (out[(std::size_t) midFade] - tone (midFade)), 1.0e-4f) << c.name;
        float farthest = 0.0f; // from the input, for the identity
        for (int i = switchAt; i < switchAt + fade; ++i)
            farthest = std::max (farthest, std::abs (out[(std::size_t) i] - tone (i)));
        if (identity)
            EXPECT_LT (farthest, 1.0e-3f) << c.name;
        for (int i = switchAt + fade; i < length; ++i)
            ASSERT_FLOAT_EQ (out[(std::size_t) i], tone (i)) << c.name << " " << i;
    }
}

// SEND / RETURN, the return at +12 dB and one quiet effect on B: when B
// loses its last running slot the return must not let the unprocessed send
// through while it fades out. Emptied, the slot has nothing left to return;
// switched off, what comes back fades with the effect's own output.
TEST (FxRack, ReturnLosingItsLastSlotNeverPassesTheSend)
{
    const SlotChange cases[] = {
        { "emptied", [] (kvane::FxSlotSettings& s) { s.kind = 0; } },
        { "switched off", [] (kvane::FxSlotSettings& s) { s.enabled = false; } },
    };
    const auto peak = [] (const std::vector<float>& x, int from, int to)
    {
        float p = 0.0f;
        for (int i = from; i < to; ++i)
            p = std::max (p, std::abs (x[(std::size_t) i]));
        return p;
    };
    for (const auto& c : cases)
    {
        RackFixture f;
        f.settings.fxRoutingMode = 2;
        f.settings.fxSendDb = 0.0f;
        f.settings.fxDryDb = 0.0f;
        f.settings.fxReturnDb = 12.0f;
        auto& slot = f.settings.fxSlots[4];
        slot.kind = 8; // an EQ at 0 dB, its output 24 dB down: the send, much quieter
        slot.outputDb = -24.0f;
        f.settings.fxSlotBranches[4] = 1;
        f.apply();

        const int switchAt = 4800, length = 9600;
        std::vector<float> out ((std::size_t) length);
        for (int i = 0; i < length; ++i)
        {
            if (i == switchAt)
            {
                c.change (slot);
                f.rack->applySettings (f.settings);
            }
            float l = testSignal (i), r = l;
            f.run (l, r);
            out[(std::size_t) i] = l;
        }
        // testSignal repeats its peaks within a few hundred samples.
        const float before = peak (out, switchAt - 2400, switchAt);
        const float during = peak (out, switchAt, switchAt + (int) (0.020 * rate));
        const double riseDb = 20.0 * std::log10 (during / before);
        EXPECT_LT (riseDb, 0.1) << c.name << ": the output rises by " << riseDb << " dB";
        // Afterwards only the dry path sounds.
        for (int i = switchAt + (int) (0.020 * rate); i < length; ++i)
            ASSERT_FLOAT_EQ (out[(std::size_t) i], testSignal (i)) << c.name << " " << i;
    }
}

TEST (FxRack, KindSwitchRestartsAUsedReverbClean)
{
    RackFixture f;
    auto& slot = f.settings.fxSlots[0];
    slot.kind = 5;
    slot.reverb.size = 1.0f;
    f.apply();
    for (int i = 0; i < 4800; ++i)
    {
        float l = testSignal (i), r = l;
        f.run (l, r);
    }
    slot.kind = 2;
    f.rack->applySettings (f.settings);
    for (int i = 0; i < 100; ++i)
    {
        float l = 0.0f, r = 0.0f;
        f.run (l, r);
    }
    slot.kind = 5;
    f.rack->applySettings (f.settings);
    // The reverb starts from silence; its first output needs the shortest comb.
    for (int i = 0; i < 1000; ++i)
    {
        float l = 0.0f, r = 0.0f;
        f.run (l, r);
        ASSERT_EQ (l, 0.0f) << i;
        ASSERT_EQ (r, 0.0f);
    }
}

TEST (FxRack, MetersReadASineAndDecay)
{
    RackFixture f;
    f.settings.fxSlots[2].kind = 8; // identity EQ
    f.apply();
    constexpr int block = 128;
    const auto runBlocks = [&] (int count, float amplitude) {
        for (int b = 0; b < count; ++b)
        {
            f.rack->beginBlock();
            for (int i = 0; i < block; ++i)
            {
                float l = amplitude * std::sin (2.0f * 3.14159265f * 1000.0f * (float) (b * block + i) / (float) rate);
                if (b * block + i == 0)
                    l = amplitude; // the exact crest
                float r = l;
                f.run (l, r);
            }
            f.rack->updateMeters (block);
        }
    };
    runBlocks (10, 1.0f);
    auto readout = f.rack->getMeterLevels();
    EXPECT_NEAR (readout.rows[2].inputDb, 0.0f, 0.05f);
    EXPECT_FLOAT_EQ (readout.rows[2].gainReductionDb, 0.0f);
    EXPECT_FLOAT_EQ (readout.rows[0].inputDb, -72.0f); // an empty slot never moves

    // Hold the last peak exactly, then 0.25 s of silence.
    f.rack->reset();
    f.rack->beginBlock();
    float l = 1.0f, r = 1.0f;
    f.run (l, r);
    f.rack->updateMeters (1);
    runBlocks (93, 0.0f); // 0.248 s
    readout = f.rack->getMeterLevels();
    const float seconds = (1.0f + 93.0f * block) / (float) rate;
    EXPECT_NEAR (readout.rows[2].outputDb, 20.0f * std::log10 (std::exp (-seconds / 0.35f)), 0.05f);
    EXPECT_NEAR (readout.rows[2].outputDb, -6.2f, 0.1f);
}

TEST (FxRack, MeterDbTable)
{
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        float linear, db;
    };
    for (const auto& c : { Case { 1.0f, 0.0f }, Case { 0.0f, -72.0f }, Case { -1.0f, -72.0f }, Case { 1000.0f, 24.0f },
                           Case { inf, -72.0f }, Case { std::nanf (""), -72.0f }, Case { 0.5f, -6.0206f } })
        EXPECT_NEAR (kvane::fxMeterDb (c.linear), c.db, 1.0e-3f) << c.linear;
}

TEST (FxRack, LegacyModeHasNoLatencyAndRunsTheChain)
{
    RackFixture f;
    f.settings.fxRackMode = false;
    f.settings.legacyDelay.enabled = true;
    f.settings.legacyDelay.mix = 1.0f;
    f.settings.legacyDelay.timeLeftMs = f.settings.legacyDelay.timeRightMs = 10.0f;
    f.settings.fxSlots[0].kind = 22;
    f.apply();
    f.rack->reset(); // the legacy ramps jump to the new settings
    EXPECT_EQ (f.rack->getLatencySamples(), 0);
    float first = 1.0f, r = 1.0f;
    f.run (first, r);
    EXPECT_FLOAT_EQ (first, 0.0f); // fully wet delay: nothing yet
}
} // namespace

TEST (FxRack, RecordsAppliedBlockByBlockTakeEveryEditThatMatters)
{
    // The rack applies only the slot records that differ from what it holds,
    // and of a slot's extended records only the one of the kind it runs. An
    // edit of another extended kind's record while the slot runs a classic
    // kind must still be the record that kind starts with when the slot
    // switches to it, exactly as if the edit had come with the switch; and an
    // edit of the running kind's record must be heard at once.
    constexpr int fuzz = 19, delay = 4;
    const auto& first = kvane::getExtendedFxDescriptor (fuzz).parameters[0];
    const auto play = [&] (int editAtBlock, bool edit, bool mixEdit = true)
    {
        RackFixture f;
        f.settings.fxSlots[0].kind = delay;
        f.apply();
        std::vector<float> out;
        for (int block = 0; block < 12; ++block)
        {
            if (edit && block == editAtBlock)
                f.settings.fxSlots[0].extendedFor (fuzz).params[0] = first.maximum;
            if (block == 6)
                f.settings.fxSlots[0].kind = fuzz;
            if (block == 9 && mixEdit)
                f.settings.fxSlots[0].mix = 0.5f; // another edit while the kind runs
            f.rack->applySettings (f.settings);
            f.rack->beginBlock();
            for (int i = 0; i < 64; ++i)
            {
                float l = testSignal (block * 64 + i), r = testSignal (block * 64 + i + 5);
                f.run (l, r);
                out.push_back (l);
            }
        }
        return out;
    };
    ASSERT_NE (first.minimum, first.maximum);
    const auto editedEarly = play (2, true);
    EXPECT_EQ (editedEarly, play (6, true));
    EXPECT_NE (editedEarly, play (0, false));
    const auto mixKept = play (2, true, false);
    EXPECT_EQ (std::vector<float> (mixKept.begin(), mixKept.begin() + 9 * 64),
               std::vector<float> (editedEarly.begin(), editedEarly.begin() + 9 * 64));
    EXPECT_NE (std::vector<float> (mixKept.begin() + 9 * 64, mixKept.end()),
               std::vector<float> (editedEarly.begin() + 9 * 64, editedEarly.end()));
}
