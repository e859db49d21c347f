#include "engine/SynthEngine.h"

#include "effects/FxKinds.h"
#include "engine/sources/WavetableBank.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace
{
using kvane::EngineEvent;
using kvane::EngineParameters;
using kvane::SynthEngine;

EngineEvent noteOn (int note, int offset = 0)
{
    EngineEvent e;
    e.type = kvane::EngineEventType::noteOn;
    e.note = note;
    e.channel = 1;
    e.velocity = 0.8f;
    e.sampleOffset = offset;
    return e;
}

EngineEvent noteOff (int note, int offset = 0)
{
    auto e = noteOn (note, offset);
    e.type = kvane::EngineEventType::noteOff;
    return e;
}

// An engine prepared at 48 kHz with the default snapshot applied.
struct EngineFixture : ::testing::Test
{
    void SetUp() override
    {
        engine = std::make_unique<SynthEngine>();
        snapshot = std::make_unique<EngineParameters>();
        engine->prepare (48000.0);
        engine->applyParameters (*snapshot);
    }

    void render (int numSamples, const std::vector<EngineEvent>& events = {})
    {
        left.assign ((size_t) numSamples, 0.5f);
        right.assign ((size_t) numSamples, 0.5f);
        engine->render (left.data(), right.data(), numSamples, events.data(), (int) events.size());
    }

    std::vector<int> activeNotes() const
    {
        std::vector<int> notes;
        for (int i = 0; i < SynthEngine::numVoices; ++i)
            if (engine->getVoice (i).isActive())
                notes.push_back (engine->getVoice (i).getNote());
        return notes;
    }

    std::unique_ptr<SynthEngine> engine;
    std::unique_ptr<EngineParameters> snapshot;
    std::vector<float> left, right;
};

TEST_F (EngineFixture, VoiceLimitIsHeldToOneToSixtyFour)
{
    for (const auto& [asked, inForce] : { std::pair { 0, 1 }, { -3, 1 }, { 65, 64 }, { 1000, 64 }, { 8, 8 } })
    {
        snapshot->voiceCount = asked;
        engine->applyParameters (*snapshot);
        EXPECT_EQ (engine->getParameters().voiceCount, inForce) << asked;
    }
}

TEST_F (EngineFixture, LoweringTheLimitDropsReleasingVoicesFirstThenTheOldest)
{
    // Ten notes, one per sample; then three of them released at different
    // times, so their release levels differ.
    std::vector<EngineEvent> starts;
    for (int i = 0; i < 10; ++i)
        starts.push_back (noteOn (60 + i, i));
    render (64, starts);
    render (4800, { noteOff (61, 0), noteOff (63, 2000), noteOff (65, 4000) });
    ASSERT_EQ (engine->getActiveVoiceCount(), 10);

    snapshot->voiceCount = 4;
    engine->applyParameters (*snapshot);

    // The releasing ones go first, then the oldest held ones: the four newest
    // held notes survive, moved to the front of the voice block.
    EXPECT_EQ (engine->getActiveVoiceCount(), 4);
    auto survivors = activeNotes();
    std::sort (survivors.begin(), survivors.end());
    EXPECT_EQ (survivors, (std::vector<int> { 66, 67, 68, 69 }));
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE (engine->getVoice (i).isActive()) << i;

    // Raising the limit again starts and moves nothing.
    std::vector<int> before;
    for (int i = 0; i < 4; ++i)
        before.push_back (engine->getVoice (i).getNote());
    snapshot->voiceCount = 16;
    engine->applyParameters (*snapshot);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (engine->getVoice (i).getNote(), before[(size_t) i]);
    EXPECT_EQ (engine->getActiveVoiceCount(), 4);
}

TEST_F (EngineFixture, EventsAreTakenAtTheirOffsetWithinTheBlockOnly)
{
    render (64, { noteOn (40, -5), noteOn (41, 63), noteOn (42, 64), noteOn (43, 500) });
    auto notes = activeNotes();
    std::sort (notes.begin(), notes.end());
    EXPECT_EQ (notes, (std::vector<int> { 40, 41 }));

    // Two events at one offset apply in array order: on, then off (which
    // lets the key go once the note has sounded for the minimum gate).
    render (64, { noteOn (50, 3), noteOff (50, 3) });
    render ((int) engine->getNoteGate().getGateSamples());
    bool found = false;
    for (int i = 0; i < SynthEngine::numVoices; ++i)
        if (engine->getVoice (i).isActive() && engine->getVoice (i).getNote() == 50)
        {
            found = true;
            EXPECT_FALSE (engine->getVoice (i).isKeyHeld());
            EXPECT_TRUE (engine->getVoice (i).isReleasing());
        }
    EXPECT_TRUE (found);
}

TEST_F (EngineFixture, RenderOverwritesTheBuffersAndSkipsEmptyBlocks)
{
    render (0);
    left.assign (8, 0.5f);
    engine->render (left.data(), nullptr, 0, nullptr, 0);
    EXPECT_EQ (left[0], 0.5f); // nothing written for 0 samples
    engine->render (nullptr, nullptr, 8, nullptr, 0);

    engine->render (left.data(), nullptr, 8, nullptr, 0); // mono: left only
    for (float s : left)
        EXPECT_EQ (s, 0.0f);

    render (32);
    for (size_t i = 0; i < left.size(); ++i)
    {
        EXPECT_EQ (left[i], 0.0f);
        EXPECT_EQ (right[i], 0.0f);
    }
}

TEST_F (EngineFixture, KindChangesDeclickOnlyOnceTheEngineHasRendered)
{
    snapshot->fxSlots[4].kind = (int) kvane::FxKind::Space;
    engine->applyParameters (*snapshot);
    EXPECT_FALSE (engine->getOutputStage().isDeclickPending());

    render (16);
    snapshot->fxSlots[4].kind = (int) kvane::FxKind::Echo;
    engine->applyParameters (*snapshot);
    EXPECT_TRUE (engine->getOutputStage().isDeclickPending());

    render (16);
    snapshot->qualityMode = 2;
    engine->applyParameters (*snapshot);
    EXPECT_TRUE (engine->getOutputStage().isDeclickPending());

    // Reordering the rack or moving a slot to another branch: the path jumps.
    render (16);
    std::swap (snapshot->fxSlotOrder[0], snapshot->fxSlotOrder[1]);
    engine->applyParameters (*snapshot);
    EXPECT_TRUE (engine->getOutputStage().isDeclickPending());
    render (16);
    snapshot->fxSlotBranches[3] = 1;
    engine->applyParameters (*snapshot);
    EXPECT_TRUE (engine->getOutputStage().isDeclickPending());

    // A setting that moves smoothly asks for none.
    render (16);
    snapshot->fxSlots[4].extendedFor ((int) kvane::FxKind::Echo).params[0] += 0.1f;
    engine->applyParameters (*snapshot);
    EXPECT_FALSE (engine->getOutputStage().isDeclickPending());
}

TEST_F (EngineFixture, AReverbSlotRingsOnInTheTailRackAfterARackChange)
{
    // A long, fully wet reverb hears a short note; then the slot is emptied.
    // With tails kept the old rack's reverb goes on under the new sound.
    const auto afterChange = [this] (bool preserveTails) {
        SetUp();
        snapshot->fxRackMode = true;
        snapshot->fxSlots[0].kind = (int) kvane::FxKind::Reverb;
        snapshot->fxSlots[0].reverb.size = 1.0f;
        engine->prepareFxSlotKinds ({ (int) kvane::FxKind::Reverb }); // the processor's message-thread poll
        engine->applyParameters (*snapshot);
        render (4800, { noteOn (60) });
        render (480, { noteOff (60) });

        snapshot->fxSlots[0].kind = 0;
        engine->beginFxRackChange (preserveTails);
        engine->applyParameters (*snapshot);
        std::vector<float> out;
        for (int b = 0; b < 40; ++b)
        {
            render (480);
            out.insert (out.end(), left.begin(), left.end());
        }
        return out;
    };
    const auto withTail = afterChange (true);
    const auto without = afterChange (false);
    float late = 0.0f;
    for (std::size_t i = withTail.size() / 2; i < withTail.size(); ++i)
        late += (withTail[i] - without[i]) * (withTail[i] - without[i]);
    EXPECT_GT (late, 1.0e-4f); // still ringing 0.2 s after the change
}

TEST_F (EngineFixture, RackChangeWithTailsKeepsTheOldRackRingingForThirtySeconds)
{
    const auto* first = &engine->getCurrentFxRack();

    engine->beginFxRackChange (true); // nothing rendered yet: nothing happens
    EXPECT_EQ (engine->getTailSamplesRemaining(), 0);
    EXPECT_FALSE (engine->getOutputStage().isDeclickPending());

    render (16);
    engine->beginFxRackChange (true); // nothing can ring: a declick only
    EXPECT_EQ (&engine->getCurrentFxRack(), first);
    EXPECT_EQ (engine->getTailSamplesRemaining(), 0);
    EXPECT_TRUE (engine->getOutputStage().isDeclickPending());

    snapshot->legacyReverb.enabled = true;
    snapshot->fxSlots[0].extendedFor ((int) kvane::FxKind::Space).params[6] = 1.0f; // frozen
    engine->applyParameters (*snapshot);
    render (16);
    engine->beginFxRackChange (true);
    EXPECT_NE (&engine->getCurrentFxRack(), first);
    EXPECT_EQ (&engine->getTailFxRack(), first);
    EXPECT_EQ (engine->getTailSamplesRemaining(), 1440000);
    EXPECT_EQ (engine->getTailFxRack().getSettings().fxSlots[0].extendedFor ((int) kvane::FxKind::Space).params[6], 0.0f);

    render (480);
    EXPECT_EQ (engine->getTailSamplesRemaining(), 1440000 - 480);

    // A second hand-over cuts the older tail: the rack that played rings now.
    const auto* second = &engine->getCurrentFxRack();
    engine->beginFxRackChange (true);
    EXPECT_EQ (&engine->getCurrentFxRack(), first);
    EXPECT_EQ (&engine->getTailFxRack(), second);
    EXPECT_EQ (engine->getTailSamplesRemaining(), 1440000);

    engine->resetFxTails();
    EXPECT_EQ (engine->getTailSamplesRemaining(), 0);
    EXPECT_TRUE (engine->getOutputStage().isDeclickPending());
}

// The rack in force holds the global matrix's FX record after every block,
// the rack that takes over at a change of racks included: the record, which
// reaches the rack only when it changes, does not change as the rack takes
// over (a steady macro, its smoothing settled).
TEST_F (EngineFixture, TheRackInForceHoldsTheGlobalMatrixRecord)
{
    snapshot->legacyReverb.enabled = true; // something rings: a change of racks keeps a tail
    auto& macro = snapshot->modRoutes[0];
    macro.source = static_cast<int> (kvane::ModSource::Macro1);
    macro.fxTarget = 3; // slot 1 mix
    macro.amount = 0.5f;
    macro.smoothingSeconds = 0.002f;
    auto& lfo = snapshot->modRoutes[1];
    lfo.source = static_cast<int> (kvane::ModSource::Lfo1);
    lfo.fxTarget = 6; // slot 2 mix
    lfo.amount = 0.3f;
    snapshot->lfos[0].perVoice = false;
    snapshot->macroValues[0] = 0.8f;
    engine->setUiSnapshotEnabled (true);

    for (int b = 0; b < 60; ++b)
    {
        if (b == 20)
            lfo.enabled = false; // from here the record holds still
        if (b == 40)
            snapshot->macroValues[0] = 0.2f;
        engine->applyParameters (*snapshot);
        if (b == 30 || b == 45 || b == 50)
            engine->beginFxRackChange (true);
        render (256);
        const auto live = engine->readUiSnapshot();
        const auto& held = engine->getCurrentFxRack().getModulation();
        ASSERT_EQ (std::memcmp (&live.fxTargetValues, &held, sizeof held), 0) << "block " << b;
        ASSERT_NE (held.mix[0], 0.0f) << "block " << b;
    }
}

TEST_F (EngineFixture, MasterGainRampsOverTenMilliseconds)
{
    render (16);
    engine->setMasterGain (0.0f);
    render (479);
    EXPECT_GT (engine->getOutputStage().getGain(), 0.0f);
    engine->setMasterGain (0.0f); // the same value does not restart the ramp
    render (1);
    EXPECT_EQ (engine->getOutputStage().getGain(), 0.0f);
}

// Before anything sounds (new, or after a reset) the gain is set, not ramped:
// a new engine does not start its first note from unity gain, and starts it
// as an engine reset at that gain does.
TEST_F (EngineFixture, TheGainSetBeforeTheFirstRenderHoldsFromItsFirstSample)
{
    engine->setMasterGain (0.25f);
    EXPECT_EQ (engine->getOutputStage().getGain(), 0.25f);
    EXPECT_EQ (engine->getOutputStage().getRampSamplesLeft(), 0);
    render (16, { noteOn (60) });
    const auto first = left;

    engine->reset();
    engine->setMasterGain (0.25f);
    render (16, { noteOn (60) });
    EXPECT_EQ (left, first);

    engine->setMasterGain (1.0f); // sounding: the ramp runs
    EXPECT_EQ (engine->getOutputStage().getGain(), 0.25f);
    EXPECT_EQ (engine->getOutputStage().getRampSamplesLeft(), 480);
}

TEST_F (EngineFixture, VoiceModeOrMidiInputChangesSilenceEveryVoice)
{
    const auto change = [] (EngineParameters& p) { p.voiceMode = 1; };
    const auto changeInput = [] (EngineParameters& p) { p.midiInputChannel = 5; };
    for (const auto& apply : { +change, +changeInput })
    {
        SetUp();
        render (16, { noteOn (60), noteOn (64) });
        ASSERT_EQ (engine->getActiveVoiceCount(), 2);
        apply (*snapshot);
        engine->applyParameters (*snapshot);
        EXPECT_EQ (engine->getActiveVoiceCount(), 0);
    }
}

TEST_F (EngineFixture, VoicesLiveInOneAlignedBlock)
{
    for (int i = 0; i < SynthEngine::numVoices; ++i)
    {
        const auto address = reinterpret_cast<std::uintptr_t> (&engine->getVoice (i));
        EXPECT_EQ (address % 32, 0u) << i;
        if (i > 0)
            EXPECT_EQ (address - reinterpret_cast<std::uintptr_t> (&engine->getVoice (i - 1)), sizeof (kvane::SynthVoice));
        EXPECT_FALSE (engine->getVoice (i).isActive());
        EXPECT_EQ (engine->getVoice (i).getNote(), -1);
    }
}

TEST_F (EngineFixture, NullBanksMeanTheFactoryBank)
{
    const auto* factory = &kvane::WavetableBank::getFactoryBank();
    engine->setOscillatorBanks (nullptr, nullptr, nullptr, nullptr);
    for (const auto* bank : engine->getOscillatorBanks())
        EXPECT_EQ (bank, factory);
}

TEST_F (EngineFixture, LeavingTheTransportKeepsTheArpeggiatorRunning)
{
    engine->setTransport (1000.0, 8.0, true);
    EXPECT_TRUE (engine->isTransportPlaying());
    EXPECT_TRUE (engine->getArpeggiator().isTransportKnown());
    EXPECT_EQ (engine->getArpeggiator().getTempo(), 400.0); // the arpeggiator limits what it is given

    engine->clearTransport();
    engine->setTempo (90.0);
    EXPECT_FALSE (engine->isTransportPlaying());
    EXPECT_FALSE (engine->getArpeggiator().isTransportKnown());
    EXPECT_EQ (engine->getArpeggiator().getTempo(), 90.0);
    EXPECT_EQ (engine->getArpeggiator().getBeatPosition(), 8.0); // left, not reset

    engine->setTransport (90.0, 8.1, true); // playing again counts as a start
    EXPECT_TRUE (engine->isTransportPlaying());
}

TEST_F (EngineFixture, ResetSilencesVoicesAndLandsTheGain)
{
    render (16, { noteOn (60) });
    engine->setMasterGain (2.0f);
    engine->reset();
    EXPECT_EQ (engine->getActiveVoiceCount(), 0);
    EXPECT_EQ (engine->getOutputStage().getGain(), 2.0f);
    EXPECT_EQ (engine->getOutputStage().getRampSamplesLeft(), 0);
}
// The engine takes a record's voice part once; voices playing when it arrives,
// voices started after it, and voices started after a block that kept it all
// hold it clamped the same way.
TEST_F (EngineFixture, VoicesHoldAWildRecordClampedWhenEverTheyStart)
{
    render (32, { noteOn (60) });

    snapshot->unisonVoices = 99;
    snapshot->fmModSource = 40;
    snapshot->unisonRandomDetune = 1.0e9f;
    snapshot->randomPhase = -5.0f;
    snapshot->filterBalance = std::numeric_limits<float>::quiet_NaN();
    engine->applyParameters (*snapshot);
    render (32, { noteOn (64) });
    engine->applyParameters (*snapshot, false);
    render (32, { noteOn (67) });

    int checked = 0;
    for (int i = 0; i < SynthEngine::numVoices; ++i)
    {
        const auto& voice = engine->getVoice (i);
        if (! voice.isActive())
            continue;
        const auto& s = voice.getSettings();
        EXPECT_EQ (s.unisonVoices, 8) << voice.getNote();
        EXPECT_EQ (s.fmModSource, 16) << voice.getNote();
        EXPECT_EQ (s.unisonRandomDetune, 50.0f) << voice.getNote();
        EXPECT_EQ (s.randomPhase, 0.0f) << voice.getNote();
        EXPECT_EQ (s.filterBalance, 0.0f) << voice.getNote();
        ++checked;
    }
    EXPECT_EQ (checked, 3);
}

// The finish stage's gain match shown in dB follows the gain from block to
// block (it is worked out again only when the gain moved) and reads 0 dB once
// the engine is reset.
TEST_F (EngineFixture, TheGainMatchReadOutFollowsTheFinishStage)
{
    snapshot->finishEnabled = true;
    snapshot->finishGainMatch = true;
    snapshot->finishBody = 12.0f;
    engine->applyParameters (*snapshot);
    render (256, { noteOn (48) });

    std::vector<float> shown;
    for (int b = 0; b < 40; ++b)
    {
        render (256);
        shown.push_back (engine->getFinishGainMatchDb());
        ASSERT_TRUE (std::isfinite (shown.back())) << b;
    }
    EXPECT_LT (shown.back(), -0.5f); // the body boost is matched down
    EXPECT_NE (shown.front(), shown.back());

    engine->reset();
    EXPECT_EQ (engine->getFinishGainMatchDb(), 0.0f);
    render (256);
    EXPECT_EQ (engine->getFinishGainMatchDb(), 0.0f); // silence moves no gain
}
} // namespace
