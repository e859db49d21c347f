#pragma once

#include "engine/live/SceneEvaluationState.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <vector>

class KorvaneAudioProcessor;

// A detail visual of one module (vector, signal flow, oscillator warp, unison,
// macros, LFO, sequencer, envelope, FX flow). It repaints only when what it
// shows changed: a 64-bit signature over its parameters' published values
// (and the few non-parameter facts of its kind) is compared on every refresh.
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
    };

    KorvaneModuleVisual (KorvaneAudioProcessor& processor, int kind, int index);

    // Repaints when the signature moved; nothing while not showing.
    void refreshIfChanged (const kvane::SceneEvaluationState& snapshot, bool live);
    // The XY position the vector visuals show, 0-1.
    juce::Point<float> getVectorPosition() const;

    int getKind() const noexcept { return kind; }
    int getIndex() const noexcept { return index; }
    std::uint64_t getSignature() const noexcept { return signature; }
    const juce::StringArray& getParameterIds() const noexcept { return parameterIds; }

    void paint (juce::Graphics& g) override;

private:
    KorvaneAudioProcessor& processor;
    const int kind;
    const int index;
    juce::StringArray parameterIds;
    std::uint64_t signature = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KorvaneModuleVisual)
};
