#pragma once

#include "editor/home/KorvaneDashboard.h"
#include "processor/KorvaneAudioProcessor.h"

#include "TestHelpers.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace kvane::test
{
inline juce::StringArray homeStepNames (juce::UndoManager& history) { return undoStepNames (history); }

// A processor with a clean history, every pending value already flushed.
struct HomeProcessor
{
    HomeProcessor()
    {
        tree.copyState();
        history.clearUndoHistory();
    }
    float plain (const juce::String& id) const
    {
        const auto* raw = tree.getRawParameterValue (id);
        return raw != nullptr ? raw->load() : -999.0f;
    }
    void setPlain (const juce::String& id, float value)
    {
        setPlainValue (tree, id, value);
        tree.copyState();
        history.clearUndoHistory();
    }

    KorvaneAudioProcessor processor;
    juce::AudioProcessorValueTreeState& tree = processor.getParameterTree();
    juce::UndoManager& history = processor.getUndoManager();
};

// Readies a processor to play blocks at 48 kHz with the live snapshot HOME
// reads, at visual quality 2.
inline void prepareToPlayWithSnapshot (KorvaneAudioProcessor& processor)
{
    processor.setUiVisualQuality (2);
    processor.prepareToPlay (48000.0, 512);
    processor.getEngine().setUiSnapshotEnabled (true);
}

// Counts begin / end gestures and host value changes of a processor.
struct HostCounter : juce::AudioProcessorListener
{
    explicit HostCounter (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~HostCounter() override { processor.removeListener (this); }
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++changes; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++gestures; }

    juce::AudioProcessor& processor;
    int changes = 0, gestures = 0;
};

// A dashboard at the size the page is drawn for, shown (so its refresh runs)
// but on no window, over a processor with a clean history.
struct ShownHome
{
    ShownHome()
    {
        dashboard.setSize (1600, 915);
        dashboard.setVisible (true);
        p.tree.copyState();
        p.history.clearUndoHistory();
    }
    HomeProcessor p;
    KorvaneDashboard dashboard { p.processor, 0 };
};
} // namespace kvane::test
