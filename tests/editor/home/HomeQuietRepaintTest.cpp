// HOME with a held sound (Init, four notes held): a moving view whose inputs
// have come to rest (a silent oscillator's trace, a filter's curve, the
// envelope in its sustain) stops asking to be painted, though the engine
// publishes block after block; one whose input moves still repaints at the
// refresh's rate. The editor runs as in the program: its timers on the real
// message loop, real time, the sound from its own processor.

#include "editor/EditorTestSupport.h"
#include "editor/RepaintSpy.h"
#include "editor/KorvaneAudioProcessorEditor.h"
#include "editor/home/KorvaneDashboard.h"
#include "editor/pages/SynthPageFixture.h"
#include "engine/modulation/Envelope.h"
#include "processor/KorvaneAudioProcessor.h"

#include "TestHelpers.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>


namespace
{
struct Region
{
    juce::String name;
    juce::Rectangle<int> area; // in the editor's coordinates
};

struct PlayingHome
{
    PlayingHome()
    {
        processor.setUiVisualQuality (2);
        processor.prepareToPlay (48000.0, 256);
        editor.reset (dynamic_cast<KorvaneAudioProcessorEditor*> (processor.createEditorIfNeeded()));
    }
    ~PlayingHome()
    {
        if (editor == nullptr)
            return;
        editor->setCachedComponentImage (nullptr);
        processor.editorBeingDeleted (editor.get());
        editor.reset();
    }
    bool show()
    {
        if (! kvane::test::showOnTestDisplay (*editor))
            return false;
        // The display's pointer is shared with the tests running beside
        // this one: a control it rests on would repaint for the hover.
        editor->setInterceptsMouseClicks (false, false);
        editor->showPage (0);
        recorder = &kvane::test::recordRepaints (*editor);
        return true;
    }
    void notes (bool on)
    {
        for (const int note : { 48, 55, 60, 64 })
            midi.addEvent (on ? juce::MidiMessage::noteOn (1, note, 0.9f) : juce::MidiMessage::noteOff (1, note), 0);
    }
    void run (double seconds) { kvane::test::playInRealTime (processor, block, midi, seconds); }
    KorvaneDashboard& home() { return *editor->getDashboard(); }
    juce::Rectangle<int> inEditor (juce::Component& c, juce::Rectangle<int> area) { return editor->getLocalArea (&c, area); }
    juce::Component& byId (const juce::String& id)
    {
        auto* c = kvane::test::findById (*editor, id);
        EXPECT_NE (c, nullptr) << id;
        return c != nullptr ? *c : *editor;
    }

    // A region by a component's ID, in the editor's coordinates.
    Region component (const juce::String& id)
    {
        auto& c = byId (id);
        return { id, inEditor (c, c.getLocalBounds()) };
    }
    // The views whose inputs rest while Init holds its notes: the oscillators
    // that do not sound (C and D) stand at phase 0, the filters hold their
    // cutoffs, and the envelope sits in its sustain.
    std::vector<Region> restingRegions()
    {
        std::vector<Region> regions;
        for (const auto* id : { "home.osc3.preview", "home.osc4.preview", "home.filter1.preview", "home.filter2.preview" })
            regions.push_back (component (id));
        auto& h = home();
        const auto m = h.getLayout().modulationCard();
        regions.push_back ({ "modulation plot", inEditor (h, m.withTrimmedLeft (161).withTrimmedTop (60).withTrimmedRight (13).withTrimmedBottom (78)) });
        return regions;
    }

    // Which regions were asked to repaint since the last call.
    juce::String askedOf (const std::vector<Region>& regions)
    {
        const auto asked = recorder->take();
        juce::String text;
        for (const auto& region : regions)
            if (asked.intersectsRectangle (region.area.reduced (1)))
                text << region.name << "; ";
        return text;
    }

    KorvaneAudioProcessor processor;
    std::unique_ptr<KorvaneAudioProcessorEditor> editor;
    kvane::test::RepaintRecorder* recorder = nullptr;
    juce::AudioBuffer<float> block { 2, 256 };
    juce::MidiBuffer midi;
};
} // namespace

TEST (HomeQuietRepaint, AHeldSoundAtRestAsksForNoRepaintOfWhatItShows)
{
    PlayingHome h;
    if (! h.show())
        GTEST_SKIP() << "needs an X display (run the tests under xvfb-run)";
    const auto regions = h.restingRegions();
    h.notes (true);
    // The attack and decay settle and what the page builds in the background lands.
    h.run (2.0);
    // In the sound's own time: a build that renders slower than real time (the
    // sanitizers') is still in the decays when the wall clock says 2 s.
    const auto atRest = [&h] {
        const auto s = h.processor.getEngine().readUiSnapshot();
        bool rest = s.envelopes[0].stage == kvane::Envelope::sustainStage;
        for (const auto& e : s.envelopes)
            rest = rest && (e.stage == kvane::Envelope::sustainStage || e.stage == kvane::Envelope::idle);
        return rest;
    };
    for (int wait = 0; wait < 600 && ! atRest(); ++wait)
        h.run (0.1);
    ASSERT_TRUE (atRest()) << "the held sound never reached its sustain";
    h.run (0.3);
    h.recorder->clear();
    juce::String asked;
    for (int window = 0; window < 10; ++window)
    {
        h.run (0.1);
        if (const auto text = h.askedOf (regions); text.isNotEmpty())
            asked << "window " << window << ": " << text;
    }
    EXPECT_TRUE (asked.isEmpty()) << asked;
}

// What moves still repaints at the refresh's rate: a cutoff that modulation
// sweeps moves its filter's curve on most ticks, a changed setting repaints
// at once, and released notes move the meter as it falls.
TEST (HomeQuietRepaint, WhatMovesStillRepaints)
{
    PlayingHome h;
    if (! h.show())
        GTEST_SKIP() << "needs an X display (run the tests under xvfb-run)";
    auto& tree = h.processor.getParameterTree();
    const std::vector<Region> preview { h.component ("home.osc1.preview") }, filter { h.component ("home.filter1.preview") },
        meter { h.component ("chrome.outputMeter") };
    h.notes (true);
    h.run (2.5);

    const auto windowsAsking = [&h] (const std::vector<Region>& regions) {
        h.recorder->clear();
        int windows = 0;
        for (int window = 0; window < 10; ++window)
        {
            h.run (0.1);
            windows += h.askedOf (regions).isNotEmpty() ? 1 : 0;
        }
        return windows;
    };

    // A setting changed by the host repaints within a tick or two.
    h.recorder->clear();
    kvane::test::setPlainValue (tree, "wavetablePosition", 40.0f);
    h.run (0.1);
    EXPECT_TRUE (h.askedOf (preview).isNotEmpty());

    // LFO 1 sweeps filter 1's cutoff (which rests at 1 kHz): its curve,
    // still while the sound is at rest, moves with it.
    for (const auto& [id, plain] : { std::pair { "filterCutoffHz", 1000.0f }, { "mod1Source", 1.0f }, { "mod1Destination", 3.0f },
                                     { "mod1Amount", 60.0f }, { "mod1Enabled", 1.0f } })
        kvane::test::setPlainValue (tree, id, plain);
    h.run (0.5);
    EXPECT_GE (windowsAsking (filter), 9);

    // Released, the sound fades and the meter falls with it.
    h.notes (false);
    EXPECT_GE (windowsAsking (meter), 9);
}
