// A record that moved is compared with the last one section by section, and
// the engine applies again only what follows from the sections that moved.
// These tests move one section at a time in every block, at blocks of 1, 16
// and 512 samples, and require the output of an engine applying the record
// whole to the bit, also from an engine told which pieces moved; and check the rule that lets the scene evaluation be
// skipped.

#include "engine/SynthEngine.h"

#include "engine/modulation/ModulationTargets.h"
#include "engine/scene/SceneModel.h"
#include "engine/snapshot/EngineParameterSections.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace
{
using kvane::EngineEvent;
using kvane::EngineParameters;
using kvane::SynthEngine;

EngineEvent note (int type, int key, int offset)
{
    EngineEvent e;
    e.type = type;
    e.note = key;
    e.channel = 1;
    e.velocity = 0.7f;
    e.sampleOffset = offset;
    return e;
}

// Busy enough that every section reaches the sound: a per-voice LFO on the
// cutoff, a global one on an effect, an MSEG on the table position, an echo
// and the finish stage.
void busyPatch (EngineParameters& p)
{
    p.lfos[0].perVoice = true;
    p.lfos[0].rateHz = 4.0f;
    p.lfos[1].perVoice = false;
    p.lfos[1].rateHz = 2.5f;
    p.modRoutes[0] = {};
    p.modRoutes[0].enabled = true;
    p.modRoutes[0].source = static_cast<int> (kvane::ModSource::Lfo1);
    p.modRoutes[0].destination = static_cast<int> (kvane::ModDestination::Filter1Cutoff);
    p.modRoutes[0].amount = 0.3f;
    p.modRoutes[1] = {};
    p.modRoutes[1].enabled = true;
    p.modRoutes[1].source = static_cast<int> (kvane::ModSource::Lfo2);
    p.modRoutes[1].fxTarget = static_cast<int> (kvane::FxModDestination::FirstSlotLevel) + 2;
    p.modRoutes[1].amount = 0.4f;
    p.modRoutes[3] = {};
    p.modRoutes[3].enabled = true;
    p.modRoutes[3].source = static_cast<int> (kvane::ModSource::Mseg1);
    p.modRoutes[3].destination = static_cast<int> (kvane::ModDestination::Osc1WtPos);
    p.modRoutes[3].amount = 0.6f;
    p.fxRackMode = true;
    p.fxSlots[0].kind = 4; // Delay
    p.fxSlots[0].mix = 0.4f;
    p.fxSlots[1].kind = 1;
    p.fxSlots[1].mix = 0.3f;
    p.finishEnabled = true;
    p.finishAir = 2.0f;
    p.filter1CutoffHz = 3000.0f;
    p.filter1Resonance = 0.4f;
    p.ampReleaseSeconds = 0.05f;
    p.velocityAmount = 0.6f; // so that fixed velocity sounds apart
}

struct SectionMove
{
    const char* name;
    std::uint32_t section;
    // Moves only that section; step counts the blocks.
    std::function<void (EngineParameters&, int step)> move;
};

const SectionMove moves[] {
    { "voices and FM: FM index", kvane::recordsection::voiceAndFm,
      [] (EngineParameters& p, int s) { p.fmIndex = 0.2f + 0.01f * (float) (s % 30); } },
    { "voices and FM: voice count", kvane::recordsection::voiceAndFm,
      [] (EngineParameters& p, int s) { p.voiceCount = s % 40 < 20 ? 16 : 2; } },
    { "oscillators: gain and unison", kvane::recordsection::oscillators,
      [] (EngineParameters& p, int s)
      {
          p.osc1Gain = 0.4f + 0.005f * (float) (s % 50);
          p.unisonVoices = 1 + (s / 25) % 3;
      } },
    { "routing: ring and quality", kvane::recordsection::routing,
      [] (EngineParameters& p, int s)
      {
          p.ringAmount = 0.01f * (float) (s % 40);
          p.qualityMode = (s / 30) % 3;
      } },
    { "vector position", kvane::recordsection::vector,
      [] (EngineParameters& p, int s) { p.vectorX = 0.3f + 0.01f * (float) (s % 40); } },
    { "scene depth on the TONE bank", kvane::recordsection::scene,
      [] (EngineParameters& p, int s)
      {
          p.sceneBank = 1;
          p.sceneDepth = 0.02f * (float) (s % 40);
      } },
    { "nebula", kvane::recordsection::nebula,
      [] (EngineParameters& p, int s) { p.nebulaAmount = 0.01f * (float) (s % 50); } },
    { "vector motion rate", kvane::recordsection::vectorMotion,
      [] (EngineParameters& p, int s) { p.vectorMotionRateHz = 0.5f + 0.1f * (float) (s % 20); } },
    { "filter cutoff and noise", kvane::recordsection::subNoiseFilter,
      [] (EngineParameters& p, int s)
      {
          p.filter1CutoffHz = 1000.0f + 50.0f * (float) (s % 60);
          p.noiseGain = 0.002f * (float) (s % 20);
      } },
    { "amplitude envelope and glide", kvane::recordsection::ampVoiceMidi,
      [] (EngineParameters& p, int s)
      {
          p.ampSustain = 0.5f + 0.01f * (float) (s % 40);
          p.glideSeconds = 0.001f * (float) (s % 10);
      } },
    { "voice mode", kvane::recordsection::ampVoiceMidi,
      [] (EngineParameters& p, int s) { p.voiceMode = (s / 40) % 2; } },
    { "LFO rates and scope", kvane::recordsection::modulators,
      [] (EngineParameters& p, int s)
      {
          p.lfos[0].rateHz = 2.0f + 0.1f * (float) (s % 30);
          p.lfos[1].rateHz = 1.0f + 0.2f * (float) (s % 10);
          p.lfos[2].perVoice = (s / 35) % 2 == 0;
      } },
    { "MSEG shape", kvane::recordsection::modulators,
      [] (EngineParameters& p, int s) { p.msegs[0].points[2] = 0.01f * (float) (s % 80); } },
    { "route amounts and sources", kvane::recordsection::modRoutes,
      [] (EngineParameters& p, int s)
      {
          p.modRoutes[0].amount = 0.01f * (float) (s % 50);
          p.modRoutes[1].amount = 0.5f - 0.01f * (float) (s % 50);
          p.modRoutes[2].enabled = true;
          p.modRoutes[2].source = (s / 20) % 2 == 0 ? 0 : static_cast<int> (kvane::ModSource::Lfo1);
          p.modRoutes[2].destination = static_cast<int> (kvane::ModDestination::Osc1WtPos);
          p.modRoutes[2].amount = 0.5f;
      } },
    { "arpeggiator", kvane::recordsection::arpeggiator,
      [] (EngineParameters& p, int s)
      {
          p.arpGate = 0.3f + 0.01f * (float) (s % 40);
          p.arpEnabled = (s / 45) % 2 == 1;
      } },
    { "effects: slot mix and kind", kvane::recordsection::effects,
      [] (EngineParameters& p, int s)
      {
          p.fxSlots[0].mix = 0.2f + 0.01f * (float) (s % 50);
          p.fxSlots[5].kind = (s / 30) % 2 == 0 ? 0 : 2;
      } },
    { "effects: one slot's distortion drive", kvane::recordsection::effects,
      [] (EngineParameters& p, int s) { p.fxSlots[1].distortion.driveDb = 3.0f + 0.5f * (float) (s % 30); } },
    { "finish", kvane::recordsection::finish,
      [] (EngineParameters& p, int s) { p.finishWidth = 0.5f + 0.02f * (float) (s % 40); } },
    { "fixed velocity", kvane::recordsection::fixedVelocity,
      [] (EngineParameters& p, int s)
      {
          p.fixedVelocityEnabled = (s / 10) % 2 == 1;
          p.fixedVelocityLevel = 40 + s % 80;
      } },
};

struct Player
{
    Player()
    {
        engine->prepare (48000.0);
        engine->setTempo (120.0);
    }

    std::unique_ptr<SynthEngine> engine = std::make_unique<SynthEngine>();
    std::vector<float> out;
};

// Whether every playing voice holds exactly the settings the engine's record
// gives (the voices take their settings by the groups that moved). The
// expected settings start as a copy of the voice's, so bytes no field owns
// compare equal.
bool voicesHoldTheRecord (const SynthEngine& engine)
{
    for (int v = 0; v < SynthEngine::numVoices; ++v)
    {
        const auto& voice = engine.getVoice (v);
        if (! voice.isActive())
            continue;
        auto expected = voice.getSettings();
        expected.takeFrom (engine.getParameters());
        if (std::memcmp (&expected, &voice.getSettings(), sizeof (expected)) != 0)
            return false;
    }
    return true;
}

// Plays notes over 6,144 samples in blocks of blockSize, moving the record
// before every block. Returns whether both engines played the same bits and
// their voices held the record's settings after every block.
bool movedSectionPlaysAlike (const SectionMove& m, int blockSize, std::vector<float>& played)
{
    bool voicesHeldTheRecord = true;
    constexpr int total = 6144;
    auto record = std::make_unique<EngineParameters>();
    busyPatch (*record);
    auto previous = std::make_unique<EngineParameters> (*record);
    // byPieces is told exactly the pieces that moved, as a caller naming what
    // it wrote at the finest: a mask that misses nothing and holds no more.
    Player whole, byParts, byPieces;
    const kvane::EngineParameterSections sections (*record);
    std::vector<float> left ((std::size_t) blockSize), right ((std::size_t) blockSize);

    for (int start = 0, b = 0; start < total; start += blockSize, ++b)
    {
        // Every block moves the section once the notes play, the first 32
        // samples keep it (a record kept between moves).
        if (start >= 32)
            m.move (*record, start / 16);
        const bool changed = b == 0 || std::memcmp (record.get(), previous.get(), sizeof (EngineParameters)) != 0;
        const auto moved = b == 0 ? kvane::EngineParameterSections::allPieces : sections.takeChanged (*record, *previous).pieces;
        *previous = *record;

        std::vector<EngineEvent> events;
        for (const auto& [at, type, key] : { std::tuple { 8, 1, 48 }, std::tuple { 20, 1, 55 }, std::tuple { 700, 1, 63 },
                                              std::tuple { 3000, 0, 55 }, std::tuple { 4100, 1, 70 },
                                              std::tuple { 5000, 0, 48 } })
            if (at >= start && at < start + blockSize)
                events.push_back (note (type == 1 ? kvane::EngineEventType::noteOn : kvane::EngineEventType::noteOff,
                                        key, at - start));

        whole.engine->applyParameters (*record);
        byParts.engine->applyParameters (*record, changed);
        byPieces.engine->applyParameterPieces (*record, moved);
        for (auto* player : { &whole, &byParts, &byPieces })
        {
            player->engine->render (left.data(), right.data(), blockSize, events.data(), (int) events.size());
            player->out.insert (player->out.end(), left.begin(), left.end());
            player->out.insert (player->out.end(), right.begin(), right.end());
            voicesHeldTheRecord = voicesHeldTheRecord && voicesHoldTheRecord (*player->engine);
        }
    }

    played = whole.out;
    const auto same = [&whole] (const Player& other)
    {
        return whole.out.size() == other.out.size()
               && std::memcmp (whole.out.data(), other.out.data(), whole.out.size() * sizeof (float)) == 0;
    };
    return same (byParts) && same (byPieces) && voicesHeldTheRecord;
}

TEST (SynthEngineRecordSections, EachMovedSectionPlaysExactlyLikeTheWholeRecord)
{
    for (const auto& m : moves)
    {
        // The move stays inside its section.
        auto a = std::make_unique<EngineParameters>(), b = std::make_unique<EngineParameters>();
        m.move (*b, 77);
        kvane::EngineParameterSections sections (*a);
        EXPECT_EQ (sections.takeChanged (*b, *a).sections, m.section) << m.name;

        for (const int blockSize : { 1, 16, 512 })
        {
            std::vector<float> played;
            EXPECT_TRUE (movedSectionPlaysAlike (m, blockSize, played)) << m.name << ", blocks of " << blockSize;
            float peak = 0.0f;
            for (const float v : played)
                peak = std::max (peak, std::abs (v));
            EXPECT_GT (peak, 0.01f) << m.name << ": the patch should be heard";
        }
    }
}

TEST (SynthEngineRecordSections, PiecesCoverTheRecordOnceInSectionOrder)
{
    auto p = std::make_unique<EngineParameters>();
    kvane::EngineParameterSections sections (*p);
    std::size_t next = 0;
    for (int s = 0; s < kvane::recordsection::count; ++s)
    {
        EXPECT_EQ (sections.span (s).offset, next) << s;
        EXPECT_GT (sections.span (s).size, 0u) << s;
        next += sections.span (s).size;
    }
    EXPECT_EQ (next, sizeof (EngineParameters));
    EXPECT_LE (sections.getNumPieces(), kvane::EngineParameterSections::maxPieces);

    // A change in the last byte of each section is found and taken there.
    auto kept = std::make_unique<EngineParameters> (*p);
    for (int s = 0; s < kvane::recordsection::count; ++s)
    {
        auto* bytes = reinterpret_cast<unsigned char*> (p.get());
        bytes[sections.span (s).offset + sections.span (s).size - 1] ^= 0x5a;
        const auto changes = sections.takeChanged (*p, *kept);
        EXPECT_EQ (changes.sections, 1u << s) << s;
        EXPECT_EQ (std::memcmp (p.get(), kept.get(), sizeof (EngineParameters)), 0) << s;
        auto copy = std::make_unique<EngineParameters>();
        std::memcpy (static_cast<void*> (copy.get()), p.get(), sizeof (EngineParameters));
        bytes[sections.span (s).offset + sections.span (s).size - 1] ^= 0x5a;
        sections.copy (changes, *p, *copy);
        EXPECT_EQ (std::memcmp (p.get(), copy.get(), sizeof (EngineParameters)), 0) << s;
        kept = std::make_unique<EngineParameters> (*p);
    }
}

TEST (SynthEngineRecordSections, EachSlotsPiecesNameThatSlotAndTheRestNameTheChain)
{
    // A byte changed at either end of a slot's record lies in that slot's
    // pieces and names that slot to the rack (and perhaps a neighbour sharing
    // the piece, never a slot the piece does not hold); one in the fixed chain
    // or the rack's globals names the chain.
    auto p = std::make_unique<EngineParameters>();
    const kvane::EngineParameterSections sections (*p);
    auto* base = reinterpret_cast<unsigned char*> (p.get());
    const auto changedAt = [&] (std::size_t offset)
    {
        auto moved = std::make_unique<EngineParameters> (*p);
        reinterpret_cast<unsigned char*> (moved.get())[offset] ^= 0x5a;
        auto kept = std::make_unique<EngineParameters> (*p);
        return sections.takeChanged (*moved, *kept).pieces;
    };
    const auto effects = sections.piecesOf (kvane::recordsection::effects);
    std::uint64_t slotPieces = 0;
    for (int slot = 0; slot < kvane::numFxSlots; ++slot)
    {
        const auto first = (std::size_t) (reinterpret_cast<unsigned char*> (&p->fxSlots[(std::size_t) slot]) - base);
        for (const auto offset : { first, first + sizeof (kvane::FxSlotSettings) - 1 })
        {
            const auto pieces = changedAt (offset);
            ASSERT_EQ (std::popcount (pieces), 1) << slot;
            EXPECT_NE (pieces & sections.piecesOfSlot (slot), 0u) << slot;
            const auto parts = sections.rackPartsOf (pieces);
            EXPECT_NE (parts & (1u << slot), 0u) << slot;
            EXPECT_EQ (parts & ~((7u << slot) >> 1) & ~kvane::fxrackpart::chain, 0u) << slot;
        }
        EXPECT_EQ (sections.piecesOfSlot (slot) & ~effects, 0u) << slot;
        slotPieces |= sections.piecesOfSlot (slot);
    }
    EXPECT_EQ (sections.rackPartsOf (slotPieces) & kvane::fxrackpart::all & ~kvane::fxrackpart::chain,
               kvane::fxrackpart::all & ~kvane::fxrackpart::chain);

    for (const auto* field : { reinterpret_cast<unsigned char*> (&p->legacyReverb),
                               reinterpret_cast<unsigned char*> (&p->fxLevelMatch),
                               reinterpret_cast<unsigned char*> (&p->fxSlotOrder.back()) })
        EXPECT_NE (sections.rackPartsOf (changedAt ((std::size_t) (field - base))) & kvane::fxrackpart::chain, 0u);
    EXPECT_EQ (sections.rackPartsOf (sections.piecesOf (kvane::recordsection::all & ~kvane::recordsection::effects)), 0u);
}

TEST (SynthEngineRecordSections, AnEvaluationThatKeepsTheSoundTouchesOnlyTheSceneFields)
{
    // The rule says the evaluation leaves everything but the vector and scene
    // fields alone: checked on records it accepts, and refused where the
    // evaluation does reach further.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* name;
        std::function<void (EngineParameters&)> set;
        bool keepsSound;
    };
    const Case cases[] {
        { "default", [] (EngineParameters&) {}, true },
        { "OSC MIX at full depth", [] (EngineParameters& p) { p.sceneBank = 0; p.sceneDepth = 1.0f; }, true },
        { "TONE at depth 0", [] (EngineParameters& p) { p.sceneBank = 1; p.sceneDepth = 0.0f; }, true },
        { "TONE at a depth that is not a number", [=] (EngineParameters& p) { p.sceneBank = 1; p.sceneDepth = nan; }, true },
        { "layers without depth",
          [] (EngineParameters& p)
          {
              p.sceneLayered = true;
              p.sceneLayerDepths = { 1.0f, 0.0f, -1.0f, 0.0f };
          },
          true },
        { "TONE at depth", [] (EngineParameters& p) { p.sceneBank = 1; p.sceneDepth = 0.5f; }, false },
        { "FX at depth", [] (EngineParameters& p) { p.sceneBank = 2; p.sceneDepth = 0.5f; }, false },
        { "CUSTOM at depth",
          [] (EngineParameters& p)
          {
              p.sceneBank = 3;
              p.sceneDepth = 0.5f;
              p.sceneCustomTargets[0].target = 10; // filter 1 cutoff
              p.sceneCustomTargets[0].pointValues = { 0.1f, 0.9f, 0.3f, 0.7f };
          },
          false },
        { "mass", [] (EngineParameters& p) { p.soundDnaMass = 0.3f; }, false },
        { "grain", [] (EngineParameters& p) { p.soundDnaGrain = 0.3f; }, false },
        { "an FX layer", [] (EngineParameters& p) { p.sceneLayered = true; p.sceneLayerDepths[2] = 0.4f; }, false },
    };

    for (const auto& c : cases)
    {
        auto in = std::make_unique<EngineParameters>();
        busyPatch (*in);
        in->vectorSculptMode = 0;
        c.set (*in);
        EXPECT_EQ (kvane::sceneEvaluationKeepsSound (*in), c.keepsSound) << c.name;

        auto out = std::make_unique<EngineParameters> (*in);
        kvane::evaluateSceneState (*out, *in, 0.0f, 0.0f);
        kvane::EngineParameterSections sections (*in);
        const auto moved = sections.takeChanged (*out, *in).sections
                           & ~(kvane::recordsection::vector | kvane::recordsection::scene);
        if (c.keepsSound)
            EXPECT_EQ (moved, 0u) << c.name;
        else
            EXPECT_NE (moved, 0u) << c.name << ": the case should reach beyond the scene fields";
    }
}
} // namespace
