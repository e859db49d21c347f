#include "engine/SynthEngine.h"

#include "engine/modulation/CurveBend.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

// The engine's voices share the bends of their curved ramps (the amplifier's
// and a modulation envelope's, a per-voice MSEG's) while they render: a chord
// of such voices, struck together and one after another, must come out bit
// for bit as it does with every bend worked out by each voice.
namespace
{
using kvane::EngineEvent;
using kvane::EngineParameters;
using kvane::ModDestination;
using kvane::ModSource;
using kvane::SynthEngine;

struct SharingRestored
{
    ~SharingRestored() { kvane::curvebends::setSharing (true); }
};

EngineEvent noteEvent (bool on, int note, int offset)
{
    EngineEvent e;
    e.type = on ? kvane::EngineEventType::noteOn : kvane::EngineEventType::noteOff;
    e.note = note;
    e.channel = 1;
    e.velocity = 0.8f;
    e.sampleOffset = offset;
    return e;
}

std::unique_ptr<EngineParameters> curvedPatch()
{
    auto p = std::make_unique<EngineParameters>();
    p->ampAttackSeconds = 0.03f;
    p->ampDecaySeconds = 0.05f;
    p->ampSustain = 0.5f;
    p->ampReleaseSeconds = 0.04f;
    p->ampAttackCurve = 0.6f;
    p->ampDecayCurve = -0.35f;
    p->ampReleaseCurve = 0.45f;

    auto& env2 = p->modEnvelopes[0];
    env2.attackSeconds = 0.02f;
    env2.decaySeconds = 0.06f;
    env2.sustain = 0.3f;
    env2.attackCurve = -0.6f; // the amplifier's attack curve with the other sign
    env2.decayCurve = 0.8f;

    auto& mseg = p->msegs[0];
    mseg.perVoice = 1;
    mseg.mode = kvane::MsegGenerator::loop;
    mseg.durationSeconds = 0.05f;
    mseg.segmentTypes.fill (kvane::MsegGenerator::smooth);
    for (std::size_t k = 0; k < mseg.curves.size(); ++k)
        mseg.curves[k] = k % 2 == 0 ? 0.6f : -0.25f;

    p->modRoutes[0].source = static_cast<int> (ModSource::Env2);
    p->modRoutes[0].destination = static_cast<int> (ModDestination::Osc1WtPos);
    p->modRoutes[0].amount = 0.5f;
    p->modRoutes[1].source = static_cast<int> (ModSource::Mseg1);
    p->modRoutes[1].destination = static_cast<int> (ModDestination::Filter1Cutoff);
    p->modRoutes[1].amount = 0.3f;
    return p;
}

// A chord of eight notes struck together, four more struck a few blocks
// later within a block, all released; the output of every block.
std::vector<float> renderChord()
{
    const auto patch = curvedPatch();
    auto engine = std::make_unique<SynthEngine>();
    engine->prepare (48000.0);
    engine->applyParameters (*patch);
    constexpr int blockSize = 256, blocks = 120;
    std::vector<float> left (blockSize), right (blockSize), out;
    for (int b = 0; b < blocks; ++b)
    {
        std::vector<EngineEvent> events;
        for (int n = 0; n < 8; ++n)
        {
            if (b == 0)
                events.push_back (noteEvent (true, 40 + 3 * n, 0));
            if (b == 80)
                events.push_back (noteEvent (false, 40 + 3 * n, 7 * n));
        }
        for (int n = 0; n < 4; ++n)
            if (b == 3 + n)
                events.push_back (noteEvent (true, 70 + n, 50 * n + 13));
        engine->render (left.data(), right.data(), blockSize, events.data(), (int) events.size());
        out.insert (out.end(), left.begin(), left.end());
        out.insert (out.end(), right.begin(), right.end());
    }
    return out;
}

TEST (SynthEngineCurveBends, SharedBendsRenderTheChordBitForBit)
{
    const SharingRestored restore;
    kvane::curvebends::setSharing (false);
    const auto own = renderChord();
    kvane::curvebends::setSharing (true);
    const auto shared = renderChord();

    float loudest = 0.0f;
    for (float v : own)
        loudest = std::max (loudest, std::abs (v));
    ASSERT_GT (loudest, 0.01f); // the chord sounds

    ASSERT_EQ (shared.size(), own.size());
    for (std::size_t i = 0; i < own.size(); ++i)
        ASSERT_EQ (std::bit_cast<std::uint32_t> (shared[i]), std::bit_cast<std::uint32_t> (own[i])) << "value " << i;
}
} // namespace
