// The engine decimates the sum of its voices once instead of each voice on its
// own. The filter is linear, so the two differ only in float summation order
// (and in a voice's filter tail, which now rings out with the sum instead of
// being cut where the voice ends); a voice handing back its internal-rate run
// must give, decimated, exactly what it gives when it decimates itself.

#include "effects/AntiAliasFilter.h"
#include "engine/SynthEngine.h"
#include "engine/sources/WavetableBank.h"
#include "engine/voice/SynthVoice.h"
#include "engine/voice/VoiceDecimation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace
{
using kvane::EngineEvent;
using kvane::EngineParameters;
using kvane::SynthEngine;
using kvane::SynthVoice;

// Four oscillators with unison through both filters.
EngineParameters busyPatch (int quality, float releaseSeconds)
{
    EngineParameters p;
    p.qualityMode = quality;
    p.unisonVoices = 4;
    p.unisonDetuneCents = 25.0f;
    p.osc2Gain = 0.5f;
    p.osc3Gain = 0.4f;
    p.osc4Gain = 0.3f;
    p.ringAmount = 0.2f;
    p.subGain = 0.3f;
    p.noiseGain = 0.05f;
    p.osc2FilterRoute = 1;
    p.osc4FilterRoute = 3;
    p.filter1CutoffHz = 2500.0f;
    p.filter1Resonance = 0.5f;
    p.filterStereoSpread = 0.5f;
    p.ampAttackSeconds = 0.001f;
    p.ampDecaySeconds = 0.05f;
    p.ampSustain = 0.7f;
    p.ampReleaseSeconds = releaseSeconds;
    return p;
}

EngineEvent noteEvent (std::int32_t type, int note, int offset)
{
    EngineEvent e;
    e.type = type;
    e.note = note;
    e.channel = 1;
    e.velocity = 0.8f;
    e.sampleOffset = offset;
    return e;
}

struct EngineCase
{
    const char* name;
    int quality;       // 0 ECO, 1 NORMAL, 2 HIGH
    int voiceLimit;    // below the notes played: voices are stolen
    int voiceMode;     // 0 poly, 1 mono, 2 legato
    int qualityAfter;  // the quality switched to part-way, -1 none
};

// Renders the case's note pattern with the voices' outputs decimated together
// (or each voice on its own). Released notes ring on to the end (a voice that
// ends leaves a filter tail, looked at below), except where all notes are cut
// at once.
std::vector<float> renderCase (const EngineCase& c, bool separately)
{
    auto engine = std::make_unique<SynthEngine>();
    auto p = std::make_unique<EngineParameters> (busyPatch (c.quality, 4.0f));
    p->voiceCount = c.voiceLimit;
    p->voiceMode = c.voiceMode;
    engine->setDecimateVoicesSeparately (separately);
    engine->prepare (48000.0);
    engine->applyParameters (*p);

    namespace EngineEventType = kvane::EngineEventType;
    // Block sizes that split stretches unevenly; chords and releases at odd
    // offsets inside the blocks, more notes than voices, and all notes cut
    // part-way through a block.
    const int sizes[] { 128, 37, 100, 64, 1, 255 };
    std::vector<float> out;
    for (int b = 0; b < 48; ++b)
    {
        const int n = sizes[b % (int) std::size (sizes)];
        const int chord = b < 27 ? b : b - 30;
        std::vector<EngineEvent> events;
        if (chord >= 0 && chord < 27 && chord % 3 == 0)
            for (int k = 0; k < 3; ++k)
                events.push_back (noteEvent (EngineEventType::noteOn, 40 + 7 * k + chord, std::min (n - 1, 5 + 11 * k)));
        if (chord >= 2 && chord < 27 && chord % 3 == 2)
            for (int k = 0; k < 3; ++k)
                events.push_back (noteEvent (EngineEventType::noteOff, 40 + 7 * k + chord - 2, std::min (n - 1, 3 + 17 * k)));
        if (b == 28)
            events.push_back (noteEvent (EngineEventType::allNotesOff, 0, std::min (n - 1, 20)));
        if (b == 12 && c.qualityAfter >= 0)
        {
            p->qualityMode = c.qualityAfter;
            engine->applyParameters (*p);
        }
        std::vector<float> left ((size_t) n), right ((size_t) n);
        engine->render (left.data(), right.data(), n, events.data(), (int) events.size());
        for (int k = 0; k < n; ++k)
        {
            out.push_back (left[(size_t) k]);
            out.push_back (right[(size_t) k]);
        }
    }
    EXPECT_GT (engine->getActiveVoiceCount(), 0) << "the notes still sound";
    return out;
}

TEST (SynthEngineDecimation, SumDecimatedOnceMatchesEachVoiceDecimatedWithinSummationOrder)
{
    const EngineCase cases[] {
        { "normal, poly", 1, 16, 0, -1 },
        { "high, poly", 2, 16, 0, -1 },
        { "normal, four voices stolen in turn", 1, 4, 0, -1 },
        { "high, two voices stolen in turn", 2, 2, 0, -1 },
        { "normal, mono", 1, 16, 1, -1 },
        { "high, legato", 2, 16, 2, -1 },
        { "normal to high while playing", 1, 16, 0, 2 },
        { "high to eco while playing", 2, 16, 0, 0 },
        { "eco to normal while playing", 0, 16, 0, 1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto shared = renderCase (c, false);
        const auto separate = renderCase (c, true);
        ASSERT_EQ (shared.size(), separate.size());

        float peak = 0.0f, worst = 0.0f;
        for (std::size_t i = 0; i < shared.size(); ++i)
        {
            ASSERT_TRUE (std::isfinite (shared[i])) << i;
            peak = std::max (peak, std::abs (separate[i]));
            worst = std::max (worst, std::abs (shared[i] - separate[i]));
        }
        EXPECT_GT (peak, 0.05f) << "the patch sounds";
        EXPECT_LE (worst, 1.0e-5f * peak) << "largest difference " << worst << " against peak " << peak;
    }
}

TEST (SynthEngineDecimation, EcoHasNothingToDecimateAndStaysBitIdentical)
{
    const EngineCase c { "eco, voices stolen", 0, 4, 0, -1 };
    const auto shared = renderCase (c, false);
    const auto separate = renderCase (c, true);
    ASSERT_EQ (shared.size(), separate.size());
    EXPECT_EQ (std::memcmp (shared.data(), separate.data(), sizeof (float) * shared.size()), 0);
}

TEST (SynthEngineDecimation, AnEndingVoiceLeavesOnlyTheDecimationTailAVoiceCutsOff)
{
    // A single note: the sum is the voice, so while it sounds nothing is summed
    // in another order and the two are equal bit for bit. Where the voice
    // ends, its own decimation is cut; the engine's rings out (the filter's
    // answer to the last, nearly silent samples) until a stretch with no voice
    // clears it.
    for (int quality : { 1, 2 })
    {
        SCOPED_TRACE (quality);
        const auto render = [quality] (bool separately)
        {
            auto engine = std::make_unique<SynthEngine>();
            engine->setDecimateVoicesSeparately (separately);
            engine->prepare (48000.0);
            engine->applyParameters (busyPatch (quality, 0.0123f));
            std::vector<float> left (4800), right (4800);
            const EngineEvent events[] { noteEvent (kvane::EngineEventType::noteOn, 57, 3),
                                         noteEvent (kvane::EngineEventType::noteOff, 57, 2000) };
            engine->render (left.data(), right.data(), 4800, events, 2);
            EXPECT_EQ (engine->getActiveVoiceCount(), 0);
            return std::pair { left, right };
        };
        const auto [sharedL, sharedR] = render (false);
        const auto [separateL, separateR] = render (true);

        const auto peak = [] (const std::vector<float>& v)
        { return std::abs (*std::max_element (v.begin(), v.end(), [] (float a, float b) { return std::abs (a) < std::abs (b); })); };
        const float loudest = std::max (peak (separateL), peak (separateR));
        ASSERT_GT (loudest, 0.05f);

        std::size_t end = 0;
        while (end < 4800 && sharedL[end] == separateL[end] && sharedR[end] == separateR[end])
            ++end;
        EXPECT_GT (end, 2000u) << "equal until the release";
        ASSERT_LT (end, 4800u) << "the tail rings out";
        for (std::size_t i = end; i < 4800; ++i)
        {
            ASSERT_EQ (separateL[i], 0.0f) << i << ": the voice had ended";
            ASSERT_EQ (separateR[i], 0.0f) << i;
            const bool inTail = i < end + 32;
            const float bound = inTail ? 1.0e-4f * loudest : 0.0f;
            ASSERT_LE (std::abs (sharedL[i]), bound) << i;
            ASSERT_LE (std::abs (sharedR[i]), bound) << i;
        }
    }
}

TEST (SynthEngineDecimation, VoiceHandingBackItsInternalRunDecimatesToItsOwnOutputBitForBit)
{
    // The run a voice hands back, decimated by filters designed as the voice's,
    // is what the voice gives when it decimates itself, up to the block in
    // which it falls silent (there the voice's own output stops, while the
    // decimation of a handed-back run rings out over the zeros after it).
    const int lengths[] { 32, 7, 45, 1, 64, 19 };
    for (int quality : { 0, 1, 2 })
    {
        SCOPED_TRACE (quality);
        const auto p = busyPatch (quality, 0.01f);
        const auto* factory = &kvane::WavetableBank::getFactoryBank();
        auto own = std::make_unique<SynthVoice>();
        auto handing = std::make_unique<SynthVoice>();
        for (auto* v : { own.get(), handing.get() })
        {
            v->prepare (48000.0, { factory, factory, factory, factory });
            v->applySettings (p);
            v->noteOn (50, 0.9f, 1, 1);
        }
        const int factor = handing->getOversamplingFactor();
        ASSERT_EQ (factor, SynthVoice::oversamplingFor (quality));
        std::array<kvane::AntiAliasFilter, 2> filters;
        for (auto& f : filters)
            f.prepare (48000.0, factor);

        int done = 0;
        for (int b = 0; b < 400; ++b)
        {
            if (b == 40)
            {
                own->noteOff();
                handing->noteOff();
            }
            const int n = lengths[b % (int) std::size (lengths)];
            std::vector<kvane::VoiceHostInputs> inputs ((size_t) n);
            std::vector<float> ownL ((size_t) n), ownR ((size_t) n), l ((size_t) n), r ((size_t) n);
            std::vector<float> internalL ((size_t) (n * factor)), internalR ((size_t) (n * factor));
            own->renderBlock (ownL.data(), ownR.data(), n, inputs.data(), -1, false);
            handing->renderInternalBlock (internalL.data(), internalR.data(), n, inputs.data(), -1, false);
            kvane::voicedecimation::decimateAdd (filters, factor, internalL.data(), internalR.data(), n, l.data(), r.data());
            ASSERT_EQ (own->isActive(), handing->isActive()) << "block " << b;
            if (! own->isActive())
                break;
            ASSERT_EQ (std::memcmp (ownL.data(), l.data(), sizeof (float) * (size_t) n), 0) << "block " << b;
            ASSERT_EQ (std::memcmp (ownR.data(), r.data(), sizeof (float) * (size_t) n), 0) << "block " << b;
            done += n;
        }
        EXPECT_FALSE (own->isActive());
        EXPECT_GT (done, 1000);
    }
}
} // namespace
