#include "effects/FxRack.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr float inf = std::numeric_limits<float>::infinity();

// A signal with the samples a meter must skip or handle by sign: not a
// number on either side, infinities, -0 and a subnormal among plain audio.
float sampleAt (int i, int channel)
{
    switch ((i * 7 + channel * 3) % 97)
    {
        case 5: return std::nanf ("");
        case 11: return channel ? -inf : inf;
        case 17: return -0.0f;
        case 23: return 1.0e-40f;
        case 29: return 3.0f; // a finite peak above every plain sample
        default: return 0.6f * std::sin (0.021f * (float) i + (float) channel) * (i % 300 < 150 ? 1.0f : 0.01f);
    }
}

struct Change
{
    int atBlock;
    std::function<void (kvane::FxRackSettings&)> edit;
};

struct Case
{
    const char* name;
    std::function<void (kvane::FxRackSettings&)> start;
    std::vector<Change> changes;
};

// Two racks with the same settings and signal: one takes process sample by
// sample, the other processBlock over blocks of uneven lengths. Every output
// sample and every meter read-out must agree bit for bit.
TEST (FxRackBlock, MatchesSampleBySampleProcessing)
{
    const auto legacyOff = [] (kvane::FxRackSettings& s) { s.fxRackMode = false; };
    const Case cases[] {
        { "legacy, all off", legacyOff, {} },
        { "legacy, chorus on", [] (auto& s) { s.fxRackMode = false; s.legacyChorus.enabled = true; }, {} },
        { "legacy, delay switched on then off",
          legacyOff,
          { { 3, [] (auto& s) { s.legacyDelay.enabled = true; s.legacyDelay.mix = 0.5f; } },
            { 9, [] (auto& s) { s.legacyDelay.enabled = false; } } } },
        { "legacy to slot rack and back",
          legacyOff,
          { { 4, [] (auto& s) { s.fxRackMode = true; s.fxSlots[0].kind = 1; } },
            { 10, [] (auto& s) { s.fxRackMode = false; } } } },
        { "slot rack, a distortion slot",
          [] (auto& s) { s.fxRackMode = true; s.fxSlots[3].kind = 1; s.fxSlots[3].distortion.driveDb = 12.0f; },
          {} },
        { "slot rack, a chain of kinds, a latent kind switched in",
          [] (auto& s) {
              s.fxRackMode = true;
              s.fxLevelMatch = true;
              s.fxSlots[0].kind = 2;
              s.fxSlots[2].kind = 14;
              s.fxSlots[2].mix = 0.4f;
              s.fxSlots[5].kind = 7;
              s.fxSlots[9].kind = 23;
          },
          { { 2, [] (auto& s) { s.fxSlots[4].kind = 22; } },
            { 5, [] (auto& s) { s.fxSlots[0].mix = 0.3f; s.fxSlots[5].enabled = false; } },
            { 8, [] (auto& s) { s.fxSlots[2].kind = 0; } } } },
        { "slot rack, parallel with a reverb on B",
          [] (auto& s) { s.fxRackMode = true; s.fxRoutingMode = 1; s.fxSlots[1].kind = 5; s.fxSlotBranches[1] = 1; },
          { { 6, [] (auto& s) { s.fxRackMode = false; } } } },
    };
    const int lengths[] { 1, 3, 4, 7, 16, 5, 128, 2, 64, 33, 8, 1, 100, 4 };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto bySample = std::make_unique<kvane::FxRack>();
        auto byBlock = std::make_unique<kvane::FxRack>();
        kvane::FxRackSettings settings;
        c.start (settings);
        for (auto* rack : { bySample.get(), byBlock.get() })
        {
            rack->applySettings (settings);
            rack->prepare (rate);
            rack->prepareSlotKinds (settings);
            rack->updateGainTargets();
        }

        int position = 0;
        int block = 0;
        for (const int length : lengths)
        {
            for (const auto& change : c.changes)
                if (change.atBlock == block)
                {
                    change.edit (settings);
                    bySample->prepareSlotKinds (settings);
                    byBlock->prepareSlotKinds (settings);
                    bySample->applySettings (settings);
                    byBlock->applySettings (settings);
                }

            std::vector<float> expectedL, expectedR, l, r;
            for (int k = 0; k < length; ++k)
            {
                expectedL.push_back (sampleAt (position + k, 0));
                expectedR.push_back (sampleAt (position + k, 1));
            }
            l = expectedL;
            r = expectedR;

            bySample->beginBlock();
            for (int k = 0; k < length; ++k)
                bySample->process (expectedL[(std::size_t) k], expectedR[(std::size_t) k]);
            bySample->updateMeters (length);

            byBlock->beginBlock();
            byBlock->processBlock (l.data(), r.data(), length);
            byBlock->updateMeters (length);

            for (int k = 0; k < length; ++k)
            {
                ASSERT_EQ (std::bit_cast<std::uint32_t> (l[(std::size_t) k]),
                           std::bit_cast<std::uint32_t> (expectedL[(std::size_t) k]))
                    << "block " << block << " sample " << k;
                ASSERT_EQ (std::bit_cast<std::uint32_t> (r[(std::size_t) k]),
                           std::bit_cast<std::uint32_t> (expectedR[(std::size_t) k]))
                    << "block " << block << " sample " << k;
            }
            const auto want = bySample->getMeterLevels();
            const auto got = byBlock->getMeterLevels();
            for (std::size_t row = 0; row < want.rows.size(); ++row)
            {
                ASSERT_EQ (got.rows[row].inputDb, want.rows[row].inputDb) << "block " << block << " row " << row;
                ASSERT_EQ (got.rows[row].outputDb, want.rows[row].outputDb) << "block " << block << " row " << row;
                ASSERT_EQ (got.rows[row].gainReductionDb, want.rows[row].gainReductionDb)
                    << "block " << block << " row " << row;
            }
            position += length;
            ++block;
        }
    }
}

// The block capture against capturing each sample in turn, on runs where the
// largest value sits in each lane and in the tail, and where nothing is finite.
TEST (FxRackBlock, MeterCaptureOfABlockKeepsTheLargestFiniteSample)
{
    const float nan = std::nanf ("");
    struct Run
    {
        std::vector<float> l, r;
        float startPeak;
    };
    const Run runs[] {
        { { 0.1f, -0.9f, 0.2f, 0.3f, 0.1f }, { 0.0f, 0.1f, -0.2f, 0.5f, 0.4f }, 0.0f },
        { { 0.1f, 0.2f, 0.3f, 0.4f, 2.0f }, { 0.1f, 0.2f, 0.3f, 0.4f, -0.5f }, 0.0f },
        { { nan, inf, -inf, nan }, { 0.5f, 0.1f, 0.2f, nan }, 0.0f },
        { { 0.1f, 0.2f, 0.3f }, { nan, -inf, 0.7f }, 0.25f },
        { { 0.1f, 0.2f, 0.3f, 0.2f, 0.1f, 0.0f, 0.0f, 0.0f }, { 0.1f, 0.2f, 0.3f, 0.2f, 0.1f, 0.0f, 0.0f, 0.0f }, 0.9f },
        { { -0.0f, 1.0e-40f, 0.0f, 0.0f }, { 0.0f, -0.0f, 0.0f, -1.0e-41f }, 0.0f },
    };
    for (const auto& run : runs)
    {
        float expected = run.startPeak;
        for (std::size_t k = 0; k < run.l.size(); ++k)
            kvane::FxRackMeters::capture (expected, std::max (std::abs (run.l[k]), std::abs (run.r[k])));
        const float got = kvane::FxRackMeters::captureBlock (run.startPeak, run.l.data(), run.r.data(), (int) run.l.size());
        EXPECT_EQ (std::bit_cast<std::uint32_t> (got), std::bit_cast<std::uint32_t> (expected)) << run.l[0];
    }
}
} // namespace

namespace
{
// The held meter values against folding every block's peaks in, as a meter
// that never skips a block would: over quiet stretches (where the fold is
// skipped), peaks of every kind, a decay to nothing, changes of block length
// and rate (a rate that is not a number makes every held value not a number),
// and a clear.
TEST (FxRackBlock, HeldMetersMatchFoldingEveryBlock)
{
    const float nan = std::nanf ("");
    struct Block
    {
        int numSamples;
        double sampleRate;
        std::vector<std::pair<int, float>> peaks; // entry (0-50 across the four groups), peak
        bool clearFirst = false;
    };
    std::vector<Block> blocks;
    const auto quiet = [&] (int count, int numSamples, double sampleRate)
    {
        for (int b = 0; b < count; ++b)
            blocks.push_back ({ numSamples, sampleRate, {} });
    };
    quiet (3, 128, rate);
    blocks.push_back ({ 128, rate, { { 3, nan }, { 20, inf }, { 40, -0.0f }, { 49, -1.0f }, { 50, -inf } } });
    quiet (2, 128, rate);
    blocks.push_back ({ 128, rate, { { 7, 1.0e-40f } } }); // a subnormal peak holds
    quiet (200, 48000, rate); // ... and decays to nothing
    blocks.push_back ({ 64, rate, { { 0, 0.5f }, { 18, 2.0f }, { 35, 0.25f }, { 48, 1.0f } } });
    quiet (40, 0, rate);
    quiet (5, 96000, 96000.0);
    quiet (3, 128, 0.0); // nothing held survives a block at no rate
    blocks.push_back ({ 128, rate, { { 33, 0.75f } } });
    quiet (2, 128, rate);
    blocks.push_back ({ 128, rate, {}, true });
    quiet (2, 128, nan);
    quiet (2, 128, rate);
    blocks.push_back ({ 128, rate, { { 12, 0.1f } }, true });
    quiet (3, 128, rate);

    const auto entry = [] (kvane::FxMeterValues& v, int k) -> float&
    {
        if (k < 16)
            return v.slotInput[(std::size_t) k];
        if (k < 32)
            return v.slotOutput[(std::size_t) k - 16];
        if (k < 48)
            return v.slotGainReduction[(std::size_t) k - 32];
        return v.rack[(std::size_t) k - 48];
    };

    kvane::FxRackMeters meters;
    kvane::FxMeterValues expected {};
    for (std::size_t b = 0; b < blocks.size(); ++b)
    {
        const auto& block = blocks[b];
        if (block.clearFirst)
        {
            meters.clear();
            expected = {};
        }
        meters.beginBlock();
        for (const auto& [k, peak] : block.peaks)
            entry (meters.blockPeak, k) = peak;

        const double n = std::max (1, block.numSamples);
        const float decayLevel = std::clamp ((float) std::exp (-n / (0.35 * block.sampleRate)), 0.0f, 1.0f);
        const float decayReduction = std::clamp ((float) std::exp (-n / (0.6 * block.sampleRate)), 0.0f, 1.0f);
        for (int k = 0; k < 51; ++k)
        {
            const float peak = entry (meters.blockPeak, k);
            const float candidate = std::isfinite (peak) ? std::max (peak, 0.0f) : 0.0f;
            float& held = entry (expected, k);
            held = std::max (held * (k >= 32 && k < 48 ? decayReduction : decayLevel), candidate);
        }
        meters.update (block.numSamples, block.sampleRate);

        auto got = meters.readHeld();
        for (int k = 0; k < 51; ++k)
            ASSERT_EQ (std::bit_cast<std::uint32_t> (entry (got, k)), std::bit_cast<std::uint32_t> (entry (expected, k)))
                << "block " << b << " entry " << k;
    }
}
} // namespace

namespace
{
// A slot emptied while its level ramps still move stays in the rack's path
// until they settle, then leaves it: the rack comes to rest for silence. The
// fixed chain, for its part, is at rest with every effect off, whatever its
// slots did before.
TEST (FxRackBlock, AnEmptiedSlotLeavesThePathOnceItsRampsSettle)
{
    auto rack = std::make_unique<kvane::FxRack>();
    kvane::FxRackSettings settings;
    settings.fxRackMode = true;
    settings.fxSlots[2].kind = 1;
    settings.fxSlots[2].mix = 0.5f;
    rack->applySettings (settings);
    rack->prepare (rate);
    rack->prepareSlotKinds (settings);
    rack->updateGainTargets();

    std::vector<float> l (128), r (128);
    const auto silentBlock = [&]
    {
        rack->beginBlock();
        const bool atRest = rack->isAtRestForSilence();
        std::fill (l.begin(), l.end(), 0.0f);
        std::fill (r.begin(), r.end(), 0.0f);
        rack->processBlock (l.data(), r.data(), 128);
        return atRest;
    };
    for (int b = 0; b < 4; ++b)
        EXPECT_FALSE (silentBlock()) << b;

    settings.fxSlots[2].kind = 0;
    settings.fxSlots[2].mix = 1.0f;
    settings.fxSlots[2].inputDb = -12.0f;
    rack->applySettings (settings);
    EXPECT_FALSE (silentBlock()); // the ramps still move
    bool cameToRest = false;
    for (int b = 0; b < 400 && ! cameToRest; ++b)
        cameToRest = silentBlock();
    EXPECT_TRUE (cameToRest);

    settings.fxRackMode = false;
    rack->applySettings (settings);
    EXPECT_TRUE (silentBlock());
}
} // namespace
