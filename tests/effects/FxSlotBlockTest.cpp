// A slot run a block at a time (processBlock) gives exactly, bit for bit,
// what it gives one sample at a time (process), for every kind, through
// ramps, level and parameter modulation, bypass, a fully wet branch, kind
// changes with and without latency, a sample beyond float range, and block
// lengths that do and do not fill the slot's chunks.

#include "effects/FxSlot.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr int slotIndex = 3;

struct Slot
{
    kvane::FxSlotSettings settings;
    std::unique_ptr<kvane::FxSlot> slot = std::make_unique<kvane::FxSlot>();

    explicit Slot (int kind)
    {
        settings.kind = kind;
        if (kvane::isExtendedFxKind (kind))
            settings.extendedFor (kind).highQuality = true;
        slot->bind (settings);
        slot->prepare (rate);
        for (int k : { kind, 22, 29 })
            slot->updateBuffers (k); // every kind the script visits, as a message thread would make them
        slot->updateBuffers (kind);
        slot->applySettings (settings);
        slot->reset();
    }

    void apply()
    {
        slot->updateBuffers (settings.kind);
        slot->applySettings (settings);
        slot->takeReadyBuffers();
    }
};

float input (int i, int channel)
{
    return 0.45f * std::sin (0.013f * (float) i + 0.7f * (float) channel) + 0.25f * std::sin (0.31f * (float) i * (1.0f + 0.1f * (float) channel));
}

// What changes before a block of the script.
enum class Step
{
    none,
    ramps,      // mix, input and output levels move
    modulate,   // the block's modulation: levels, mix, the kind's own values
    disable,
    enable,
    forceWet,
    plainWet,
    toLatent,   // another kind, with a latency of its own
    back,       // the kind of the case again
    burst,      // one sample beyond float range
};

struct Block
{
    int length;
    Step step;
};

constexpr Block script[] {
    { 128, Step::none },   { 37, Step::none },      { 64, Step::ramps },   { 200, Step::none },   { 5, Step::modulate },
    { 128, Step::none },   { 90, Step::disable },   { 700, Step::none },   { 64, Step::enable },  { 300, Step::none },
    { 65, Step::forceWet }, { 128, Step::plainWet }, { 1, Step::none },     { 128, Step::burst },  { 128, Step::toLatent },
    { 600, Step::none },   { 1500, Step::none },    { 128, Step::back },   { 777, Step::none },   { 1200, Step::none },
};

void change (Slot& s, Step step, int kind, kvane::FxModulationBlock& modulation)
{
    auto& set = s.settings;
    switch (step)
    {
        case Step::ramps:
            set.mix = 0.6f;
            set.inputDb = 5.0f;
            set.outputDb = -4.0f;
            break;
        case Step::modulate:
            modulation.inputGainDb[slotIndex] = 2.5f;
            modulation.outputGainDb[slotIndex] = -1.5f;
            modulation.mix[slotIndex] = 0.15f;
            for (int field = 3; field < 15; ++field)
                modulation.perSlotField (field)[slotIndex] = 0.05f * (float) (field - 8);
            for (int p = 0; p < 16; ++p)
                modulation.genericParameters[(std::size_t) (slotIndex * 16 + p)] = 0.02f * (float) (p % 5 - 2);
            break;
        case Step::disable: set.enabled = false; break;
        case Step::enable: set.enabled = true; break;
        case Step::toLatent: set.kind = kind == 22 ? 29 : 22; break;
        case Step::back: set.kind = kind; break;
        default: break;
    }
    s.apply();
}

void expectSameBits (float a, float b, const char* what, int kind, int block, int sample)
{
    ASSERT_EQ (std::bit_cast<std::uint32_t> (a), std::bit_cast<std::uint32_t> (b))
        << what << " of kind " << kind << ", block " << block << ", sample " << sample << ": " << a << " against " << b;
}

TEST (FxSlotBlock, ABlockGivesWhatItsSamplesGiveOneAtATime)
{
    for (int kind = 1; kind < kvane::numFxKinds; ++kind)
    {
        Slot bySample (kind), byBlock (kind);
        kvane::FxModulationBlock modulation;
        bool forceWet = false;
        int at = 0;
        for (int b = 0; b < (int) std::size (script); ++b)
        {
            const auto [length, step] = script[b];
            kvane::FxModulationBlock unused;
            change (bySample, step, kind, modulation);
            change (byBlock, step, kind, unused);
            if (step == Step::forceWet || step == Step::plainWet)
                forceWet = step == Step::forceWet;

            std::vector<float> l1 (length), r1 (length);
            for (int i = 0; i < length; ++i)
            {
                l1[(std::size_t) i] = input (at + i, 0);
                r1[(std::size_t) i] = input (at + i, 1);
            }
            if (step == Step::burst)
                l1[(std::size_t) (length / 2)] = std::numeric_limits<float>::infinity();
            auto l2 = l1, r2 = r1;
            at += length;

            float in1 = 0.0f, out1 = 0.0f, gr1 = 0.0f, in2 = 0.0f, out2 = 0.0f, gr2 = 0.0f;
            for (int i = 0; i < length; ++i)
                bySample.slot->process (l1[(std::size_t) i], r1[(std::size_t) i], modulation, slotIndex, forceWet, { in1, out1, gr1 });
            byBlock.slot->processBlock (l2.data(), r2.data(), length, modulation, slotIndex, forceWet, { in2, out2, gr2 });

            for (int i = 0; i < length; ++i)
            {
                expectSameBits (l1[(std::size_t) i], l2[(std::size_t) i], "left", kind, b, i);
                expectSameBits (r1[(std::size_t) i], r2[(std::size_t) i], "right", kind, b, i);
            }
            expectSameBits (in1, in2, "input peak", kind, b, -1);
            expectSameBits (out1, out2, "output peak", kind, b, -1);
            expectSameBits (gr1, gr2, "gain reduction", kind, b, -1);
        }
        EXPECT_EQ (bySample.slot->wasKindUsed (kind), byBlock.slot->wasKindUsed (kind)) << kind;
    }
}
} // namespace
