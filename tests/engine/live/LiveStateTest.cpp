/*
 * Checks the live state that SynthEngine hands to a user interface: a record published while
 * blocks render and fetched with readUiSnapshot(). The fixture tests drive a real engine through
 * parameters, notes and resets, then compare fields of the record, which stays at its defaults
 * until publishing is switched on and a block has been rendered. The last test leaves the engine
 * out and runs LiveStatePublisher with one writing and one reading thread. Both levels rely on the
 * sequence number, which grows by two with each publication.
 */
#include "engine/live/LiveStatePublisher.h"
#include "engine/SynthEngine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace
{
using kvane::EngineEvent;
using kvane::EngineParameters;
using kvane::SceneEvaluationState;
using kvane::SynthEngine;

EngineEvent noteOn (int note)
{
    EngineEvent e;
    e.type = kvane::EngineEventType::noteOn;
    e.note = note;
    e.channel = 1;
    e.velocity = 0.9f;
    return e;
}

// Samples fields rather than the whole record. Row 10 of customTargetValues carries the filter 1
// cutoff once a block is published, so 0 there tells an untouched record from a published one.
void expectDefaultRecord (const SceneEvaluationState& s)
{
    EXPECT_EQ (s.activeVoiceCount, 0);
    EXPECT_EQ (s.voiceNote, -1);
    EXPECT_EQ (s.filterCutoffsHz[0], 18000.0f);
    EXPECT_EQ (s.filterCutoffsHz[1], 18000.0f);
    EXPECT_EQ (s.displayVectorX, 0.5f);
    EXPECT_EQ (s.displayVectorY, 0.5f);
    EXPECT_EQ (s.sequence, 0);
    EXPECT_EQ (s.outputPeak, 0.0f);
    EXPECT_EQ (s.customTargetValues[10], 0.0f);
}

struct LiveStateFixture : ::testing::Test
{
    void SetUp() override
    {
        engine->prepare (48000.0);
        engine->applyParameters (*snapshot);
    }

    // Replaces both buffers with zeros for each call, so afterwards left and right hold just this
    // block; the peak test scans left for silence.
    void render (int numSamples, const std::vector<EngineEvent>& events = {})
    {
        left.assign ((size_t) numSamples, 0.0f);
        right.assign ((size_t) numSamples, 0.0f);
        engine->render (left.data(), right.data(), numSamples, events.data(), (int) events.size());
    }

    std::unique_ptr<SynthEngine> engine = std::make_unique<SynthEngine>();
    std::unique_ptr<EngineParameters> snapshot = std::make_unique<EngineParameters>();
    std::vector<float> left, right;
};

TEST_F (LiveStateFixture, PublishingOffGivesTheDefaultRecord)
{
    // A sounding note makes the check meaningful: the count of 0 and note of -1 must come from the
    // default record, not from an idle engine.
    render (256, { noteOn (60) });
    expectDefaultRecord (engine->readUiSnapshot());

    // On, but nothing published yet.
    engine->setUiSnapshotEnabled (true);
    expectDefaultRecord (engine->readUiSnapshot());

    // Published, then switched off again: the reader gets the default record.
    render (256);
    EXPECT_NE (engine->readUiSnapshot().sequence, 0);
    engine->setUiSnapshotEnabled (false);
    expectDefaultRecord (engine->readUiSnapshot());
}

TEST_F (LiveStateFixture, WithoutVoicesTheGlobalModulationAndParametersShow)
{
    snapshot->macroValues[2] = 0.25f;
    snapshot->filter1CutoffHz = 1234.0f;
    snapshot->osc2CoarseSemitones = -7;
    snapshot->legacyDelay.mix = 0.33f;
    snapshot->fxSlots[4].distortion.driveDb = 17.0f;
    snapshot->vectorX = 0.2f;
    snapshot->vectorY = 0.9f;
    snapshot->osc3WavetablePosition = 0.4f;
    engine->applyParameters (*snapshot);
    engine->setUiSnapshotEnabled (true);
    render (480);

    const auto s = engine->readUiSnapshot();
    EXPECT_EQ (s.activeVoiceCount, 0);
    EXPECT_EQ (s.voiceNote, -1);
    EXPECT_EQ (s.sourceValues.get (10), 0.25f); // Macro 3
    EXPECT_EQ (s.customTargetValues[10], 1234.0f);
    EXPECT_EQ (s.coarseSemitones[1], -7.0f);
    EXPECT_EQ (s.legacyFxValues[1], 0.33f);
    EXPECT_EQ (s.slotDriveDb[4], 17.0f);
    EXPECT_EQ (s.wavetablePositions[2], 0.4f);
    EXPECT_FLOAT_EQ (s.displayVectorX, 0.2f);
    EXPECT_FLOAT_EQ (s.displayVectorY, 0.9f);
    // With no voice playing, every destination row must equal the plain parameter value the engine
    // holds, so row 10 gives 1234.
    for (int row = 0; row < 59; ++row)
        EXPECT_EQ (s.customTargetValues[(size_t) row], engine->getParameters().valueForDestination (row)) << row;
}

TEST_F (LiveStateFixture, AChordShowsItsNewestVoice)
{
    engine->setUiSnapshotEnabled (true);
    // The three events share one sample offset, so their order in the list decides which is
    // newest: 67.
    render (64, { noteOn (60), noteOn (64), noteOn (67) });
    const auto s = engine->readUiSnapshot();
    EXPECT_EQ (s.activeVoiceCount, 3);
    EXPECT_EQ (s.voiceNote, 67);
    EXPECT_FLOAT_EQ (s.voiceVelocity, 0.9f);
    for (const float v : s.fxTargetValues.genericParameters)
        ASSERT_EQ (v, 0.0f);
}

TEST_F (LiveStateFixture, SequenceMovesOncePerBlockAndResetClearsTheDisplays)
{
    engine->setUiSnapshotEnabled (true);
    render (64, { noteOn (60) });
    const auto first = engine->readUiSnapshot();
    EXPECT_EQ (engine->readUiSnapshot().sequence, first.sequence); // no block in between
    render (64);
    EXPECT_EQ (engine->readUiSnapshot().sequence, first.sequence + 2);

    engine->reset();
    const auto cleared = engine->readUiSnapshot();
    // reset() publishes a cleared record itself: one publication for the second block and one for
    // the reset make 2 + 2 = 4, with no render in between.
    EXPECT_EQ (cleared.sequence, first.sequence + 4);
    EXPECT_EQ (cleared.activeVoiceCount, 0);
    EXPECT_EQ (cleared.voiceNote, -1);
}

TEST_F (LiveStateFixture, ThePeakDecaysWithATimeConstantOfTwelveHundredthsOfASecond)
{
    engine->setUiSnapshotEnabled (true);
    // A 1 ms release is 48 samples at 48 kHz, so the voice ends early in the long block below and
    // later blocks can be silent.
    snapshot->ampReleaseSeconds = 0.001f;
    engine->applyParameters (*snapshot);
    render (480, { noteOn (60) });
    EngineEvent off = noteOn (60);
    off.type = kvane::EngineEventType::noteOff;
    render (48000, { off });

    // Once the output is silent, each 480-sample block keeps exp (-480 / 5,760) of the peak.
    float previous = engine->readUiSnapshot().outputPeak;
    ASSERT_GT (previous, 0.0f);
    int checked = 0;
    for (int block = 0; block < 4; ++block)
    {
        render (480);
        const float now = engine->readUiSnapshot().outputPeak;
        bool silent = true;
        for (float v : left)
            silent = silent && v == 0.0f;
        // A block with sound left in it may raise the peak, so only silent ones are measured; a
        // previous peak of 0 would divide by zero.
        if (silent && previous > 0.0f)
        {
            // 0.12 s at 48 kHz is 5,760 samples, so the ratio is exp (-1/12), about 0.920.
            EXPECT_NEAR (now / previous, std::exp (-480.0 / 5760.0), 1.0e-5);
            ++checked;
        }
        previous = now;
    }
    // Without this the test would pass even if no block had been silent.
    EXPECT_GT (checked, 0);
}

TEST (LiveStatePublisher, ReadersNeverSeeAMixOfTwoPublications)
{
    // Every publication fills the whole record with one value; a reader that
    // copies across a publication must drop its copy, never return it.
    auto publisher = std::make_unique<kvane::LiveStatePublisher>();
    std::atomic<bool> done { false };
    std::atomic<int> consistent { 0 };
    std::atomic<int> mixed { 0 };

    std::thread writer ([&] {
        SceneEvaluationState s;
        for (std::uint32_t k = 1; k <= 20000; ++k)
        {
            // Every 32-bit word of the record holds k, so words from two publications differ
            // visibly.
            std::vector<std::uint32_t> words ((size_t) kvane::LiveStatePublisher::numWords, k);
            std::memcpy (&s, words.data(), sizeof s);
            publisher->publish (s);
        }
        done = true;
    });

    std::thread reader ([&] {
        while (! done)
        {
            SceneEvaluationState s;
            // A refused read is no failure; the loop tries again until the writer is done.
            if (! publisher->tryRead (s))
                continue;
            std::uint32_t words[kvane::LiveStatePublisher::numWords];
            std::memcpy (words, &s, sizeof s);
            bool same = true;
            // The last word is left out because the publisher puts its own sequence there, which
            // differs from k.
            for (int i = 1; i < kvane::LiveStatePublisher::numWords - 1; ++i)
                same = same && words[i] == words[0];
            ++(same ? consistent : mixed);
        }
    });

    // Joining both threads first makes the counts final and leaves no writer to disturb the last
    // read.
    writer.join();
    reader.join();
    EXPECT_EQ (mixed.load(), 0);
    EXPECT_EQ (publisher->getSequence(), 40000u);

    SceneEvaluationState last;
    ASSERT_TRUE (publisher->tryRead (last));
    // The sequence is stamped by the publisher, 2 x 20,000, while the other fields keep the
    // writer's last k, 20,000.
    EXPECT_EQ (last.sequence, 40000);
    EXPECT_EQ (last.activeVoiceCount, 20000);
}
} // namespace
