// A voice rendered a block at a time must give, bit for bit, what it gives one
// host sample at a time: the block path splits its work into passes and runs,
// and any sample that saw another sample's state would show here.

#include "engine/modulation/ModulationTargets.h"
#include "engine/snapshot/EngineParameters.h"
#include "engine/sources/WavetableBank.h"
#include "engine/voice/SynthVoice.h"

#include "engine/voice/VoiceTestVoices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
using kvane::EngineParameters;
using kvane::SynthVoice;
using kvane::VoiceHostInputs;

struct BlockCase
{
    const char* name;
    int quality;       // 0 ECO, 1 NORMAL, 2 HIGH
    int filterRouting; // 0 parallel, 1 and 2 serial, 3 split
    int filter2Model;  // 0 keeps the vector path, 1 (ladder) leaves it
    bool routes;       // per-sample modulation
};

EngineParameters patchFor (const BlockCase& c)
{
    EngineParameters p;
    p.qualityMode = c.quality;
    p.unisonVoices = 4;
    p.unisonDetuneCents = 20.0f;
    p.osc2Gain = 0.4f;
    p.osc3Gain = 0.3f;
    p.osc4Gain = 0.3f;
    p.fmAmount = 0.2f;
    p.ringAmount = 0.3f;
    p.subGain = 0.4f;
    p.noiseGain = 0.05f;
    p.soundDnaMotion = 0.6f;
    p.osc2FilterRoute = 1;
    p.osc4FilterRoute = 3;
    p.filterRouting = c.filterRouting;
    p.filter1CutoffHz = 1800.0f;
    p.filter1Resonance = 0.6f;
    p.filter2Model = c.filter2Model;
    p.filter2Response = 1;
    p.filter2DriveStyle = 1;
    p.filterStereoSpread = 0.4f;
    p.ampAttackSeconds = 0.002f;
    p.ampReleaseSeconds = 0.004f;
    if (c.routes)
    {
        auto& r = p.modRoutes[0];
        r.source = (int) kvane::ModSource::Lfo1;
        r.destination = (int) kvane::ModDestination::Filter1Cutoff;
        r.amount = 0.4f;
    }
    return p;
}

TEST (VoiceBlockRender, BlocksMatchSampleBySampleRenderingBitForBit)
{
    const BlockCase cases[] {
        { "parallel vector path", 1, 0, 0, false },
        { "parallel with routes", 1, 0, 0, true },
        { "split, eco", 0, 3, 0, false },
        { "serial ladder, high", 2, 1, 1, true },
        { "legacy serial", 1, 2, 1, false },
    };
    // Block lengths: single samples, odd lengths, and more than one pass.
    const int lengths[] { 1, 7, 32, 45, 3, 64, 19 };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto p = patchFor (c);
        auto blockVoice = kvane::test::makePlayingVoice (p, 52, 0.9f);
        auto sampleVoice = kvane::test::makePlayingVoice (p, 52, 0.9f);

        int done = 0;
        for (int b = 0; b < 60 && (blockVoice->isActive() || sampleVoice->isActive()); ++b)
        {
            // Settings that glide (the filters' mix and cutoff, an oscillator
            // gain) on some blocks, and the note's release part-way.
            if (b % 5 == 2)
            {
                p.filter1Mix = 0.4f + 0.01f * (float) b;
                p.filter1CutoffHz = 600.0f + 40.0f * (float) b;
                p.osc3Gain = 0.005f * (float) b;
                blockVoice->applySettings (p);
                sampleVoice->applySettings (p);
            }
            if (b == 20)
            {
                blockVoice->noteOff();
                sampleVoice->noteOff();
            }

            const int n = lengths[b % std::size (lengths)];
            std::vector<VoiceHostInputs> inputs ((size_t) n);
            for (int k = 0; k < n; ++k)
            {
                const float t = (float) (done + k);
                inputs[(size_t) k].motionX = 0.3f * std::sin (0.01f * t);
                inputs[(size_t) k].motionY = 0.2f * std::cos (0.013f * t);
                inputs[(size_t) k].global = { std::sin (0.002f * t), 0.5f, -0.25f, 0.0f, 0.1f, 0.9f };
            }

            std::vector<float> blockL ((size_t) n), blockR ((size_t) n), sampleL ((size_t) n), sampleR ((size_t) n);
            blockVoice->renderBlock (blockL.data(), blockR.data(), n, inputs.data(), -1, true);
            for (int k = 0; k < n; ++k)
            {
                if (! sampleVoice->isActive())
                {
                    sampleVoice->renderSample (sampleL[(size_t) k], sampleR[(size_t) k], false);
                    continue;
                }
                const auto& in = inputs[(size_t) k];
                sampleVoice->setVectorMotionOffset (in.motionX, in.motionY);
                sampleVoice->setGlobalModulatorValues (in.global[0], in.global[1], in.global[2], in.global[3], in.global[4],
                                                       in.global[5]);
                sampleVoice->renderSample (sampleL[(size_t) k], sampleR[(size_t) k], false);
            }

            ASSERT_EQ (std::memcmp (blockL.data(), sampleL.data(), sizeof (float) * (size_t) n), 0) << "block " << b;
            ASSERT_EQ (std::memcmp (blockR.data(), sampleR.data(), sizeof (float) * (size_t) n), 0) << "block " << b;
            ASSERT_EQ (blockVoice->isActive(), sampleVoice->isActive()) << "block " << b;
            ASSERT_EQ (blockVoice->getNote(), sampleVoice->getNote()) << "block " << b;
            done += n;
        }
        // The release ran out within the blocks rendered.
        EXPECT_FALSE (blockVoice->isActive());
        EXPECT_GT (done, 600);
    }
}
} // namespace
