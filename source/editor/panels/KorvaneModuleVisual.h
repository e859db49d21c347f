#pragma once

#include "engine/live/SceneEvaluationState.h"
#include "ui/ThemePalette.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <cstdint>
#include <vector>

class KorvaneAudioProcessor;

// A picture of one part of the sound drawn from parameter values: vector
// position and motion, signal flow, an oscillator's phase shape, unison,
// macros, an LFO, the sequencer, an envelope or the FX flow. It edits
// nothing, takes no clicks and is hidden from accessibility clients.
//
// It repaints only when what it shows changed: refreshIfChanged folds the
// displayed value of every watched parameter (and the few facts of its kind
// that are no parameters) into a 64-bit signature and compares it.
class KorvaneModuleVisual : public juce::Component
{
public:
    enum Kind : int
    {
        vectorCore = 0,
        vectorMotion,
        signalFlow,
        oscillatorWarp,
        unisonField,
        macrosA,
        macrosB,
        lfo,
        sequencer,
        envelope,
        fxFlow,

        // The same kinds by what they show.
        VectorPosition = vectorCore,
        VectorMotion = vectorMotion,
        SignalFlow = signalFlow,
        PhaseShape = oscillatorWarp,
        UnisonSpread = unisonField,
        MacroWall = macrosA,
        MacroLevels = macrosB,
        LfoShape = lfo,
        SequencerSteps = sequencer,
        Envelope = envelope,
        FxFlow = fxFlow,
    };

    KorvaneModuleVisual (KorvaneAudioProcessor& processor, int kind, int index);
    ~KorvaneModuleVisual() override;

    // Repaints when the signature moved; nothing while hidden. live allows
    // the engine's live vector position from the snapshot.
    void refreshIfChanged (const kvane::SceneEvaluationState& snapshot, bool live);

    // The value a drawing shows for the parameter: the editor's effective
    // frame when it publishes one, else the parameter's own value (0 when no
    // parameter has the ID).
    float getDisplayedValue (const juce::String& parameterId) const;
    // The value of watched ID number position (0 when out of range).
    float getWatchedValue (int position) const;
    // The scene bank the vector visuals show, 0-3.
    int getSceneBank() const;
    // The XY position the vector visuals show, 0-1, as the parameters give it.
    juce::Point<float> getVectorPosition() const;

    int getKind() const noexcept { return kind; }
    int getIndex() const noexcept { return index; }
    std::uint64_t getSignature() const noexcept { return stateSignature; }
    const juce::StringArray& getParameterIds() const noexcept { return watchedParameterIds; }
    juce::Point<float> getDisplayedVectorPosition() const noexcept { return displayedVectorPosition; }
    // How often the refresh found a change and asked for a repaint.
    int getRepaintRequestCount() const noexcept { return repaintRequests; }

    void paint (juce::Graphics& g) override;

    // The IDs a kind watches, in the order the drawings read them.
    static juce::StringArray watchedIdsFor (int kind, int index);

private:
    struct Watched
    {
        juce::Identifier id;
        std::atomic<float>* raw = nullptr; // null: no such parameter
    };

    const juce::DynamicObject* findEffectiveFrame() const;
    float displayedValue (const Watched& watched, const juce::DynamicObject* frame) const;
    std::uint64_t computeSignature (const kvane::SceneEvaluationState& snapshot, bool live);

    void paintVector (juce::Graphics& g, juce::Rectangle<float> area, const kvane::ui::ThemePalette& palette);
    void paintSignalFlow (juce::Graphics& g, juce::Rectangle<float> area, const kvane::ui::ThemePalette& palette);
    void paintFxFlow (juce::Graphics& g, juce::Rectangle<float> area, const kvane::ui::ThemePalette& palette);
    void paintPhaseShape (juce::Graphics& g, juce::Rectangle<float> area, const kvane::ui::ThemePalette& palette);
    void paintUnison (juce::Graphics& g, juce::Rectangle<float> area, const kvane::ui::ThemePalette& palette);
    void paintMacroWall (juce::Graphics& g, juce::Rectangle<float> area, const kvane::ui::ThemePalette& palette);
    void paintMacroLevels (juce::Graphics& g, juce::Rectangle<float> area, const kvane::ui::ThemePalette& palette);
    void paintSequencer (juce::Graphics& g, juce::Rectangle<float> area, const kvane::ui::ThemePalette& palette);
    void paintEnvelope (juce::Graphics& g, juce::Rectangle<float> area, const kvane::ui::ThemePalette& palette, bool full);
    void paintLfo (juce::Graphics& g, juce::Rectangle<float> area, const kvane::ui::ThemePalette& palette, bool full);

    juce::Colour macroColour (int macro, const kvane::ui::ThemePalette& palette) const;

    KorvaneAudioProcessor& processor;
    const int kind;
    const int index;
    juce::StringArray watchedParameterIds;
    std::vector<Watched> watched;
    std::uint64_t stateSignature = 0;
    juce::Point<float> displayedVectorPosition { 0.5f, 0.5f };
    int repaintRequests = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KorvaneModuleVisual)
};
