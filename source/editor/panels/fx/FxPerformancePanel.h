#pragma once

#include "editor/pages/fx/FxPresetsMenu.h"
#include "editor/panels/fx/SpaceVisual.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

class KorvaneAudioProcessor;

// The performance strip of one FX rack slot: a row of ten controls (HOLD,
// LATCH and its MIDI CC, quality, key and scale, level MATCH, A/B compare,
// PRESETS) over a display of the slot's effect, where the parametric EQ's
// bands are dragged. Every value it shows is read from the parameter tree's
// atomics, the rack's meter atomics and the processor's message-thread state.
// The pad names no undo step of its own: its writes are plain parameter
// changes that the history records as any other (a momentary HOLD not at
// all), and only the rack operations it calls name their steps.
class FxPerformancePanel : public juce::Component,
                           private juce::Timer
{
public:
    explicit FxPerformancePanel (KorvaneAudioProcessor& processor);
    ~FxPerformancePanel() override;

    // Binds the pad to a rack slot 0-15: a held HOLD and an open EQ drag of
    // the old slot are released first; then it refreshes at once.
    void setSlot (int n);
    int getSlot() const noexcept { return slot; }
    int getSlotKind() const noexcept { return slotKind; }
    int getDraggedBand() const noexcept { return eqBand; }

    // The refresh: 20 times a second while the pad is visible, and at once
    // from setSlot and the pad's own actions.
    void timerCallback() override;
    void refresh();
    void showPresets();
    void showHoldCcMenu();
    // The MIDI CC menu's answer: 0 dismissed, 1 "Off", 2-129 CC 0-127.
    void handleHoldCcResult (int result);

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void visibilityChanged() override;

    // The hold target of a kind ("" when it has none) and its button text.
    static juce::String holdTarget (int kind);
    juce::String holdText (int kind) const;

    // The Space visual's inputs for kind 5 or 14 from this slot's values.
    kvane::ui::SpaceVisualState spaceState() const;

    // The EQ drag, for the mouse handlers and tests: band at the point, the
    // write for a drag to it, and the end of the drag.
    void beginEqDrag (juce::Point<float> at);
    void dragEqTo (juce::Point<float> at);
    void endEqDrag();

    juce::ComboBox keyBox, scaleBox, qualityBox;
    juce::TextButton holdButton, latchButton, midiCcButton, storeAButton, abButton, presetsButton, matchButton;
    kvane::editor::fx::FxPresetsMenu presets;

private:
    float getSlotParameterValue (const juce::String& name) const;
    float getSlotFrameValue (const juce::String& name) const;
    juce::RangedAudioParameter* slotParameter (const juce::String& name) const;
    // The parametric EQ's parameter n (band b: 3b + 1 frequency, 3b + 2 gain, 3b + 3 Q).
    juce::RangedAudioParameter* getParamEqParameter (int n) const;
    void setSlotParameter (const juce::String& name, float value);
    void holdButtonStateChanged();
    void releaseHold();
    void releaseHoldAndDrag();
    void layoutRow();
    const kvane::ui::ThemePalette& palette (kvane::ui::ThemePalette& fallback) const;
    // Everything the display draws from values, as one text: the display is
    // repainted when it differs from the last one painted (or while the
    // reverbs' picture animates), not at every tick.
    juce::String displayKey() const;
    bool displayAnimates() const;
    // The reverbs' picture moves while the slot's sound moves: its phase
    // advances in the refresh, never in a paint, so a paint of a part draws
    // what a paint of the whole does; with the slot's meters still (silence,
    // or no audio coming) it rests at phase 0, the picture a fresh pad draws.
    void advanceSpacePhase();

    float spacePhase = 0.0f;
    double spacePhaseMs = -1.0;
    std::array<float, 2> lastSlotLevels { -1000.0f, -1000.0f };

    KorvaneAudioProcessor& processor;
    int slot = 0;
    int slotKind = 0;
    int eqBand = -1;
    juce::String shownDisplay;
    bool holdDown = false;
    // How the hold now down behaves, fixed at its press: toggled (LATCH was
    // on), or momentary from rest, whose writes stay out of the history.
    bool holdLatched = false;
    bool holdFromRest = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FxPerformancePanel)
};
