#pragma once

#include <juce_core/juce_core.h>

#include <array>

namespace kvane::home
{
// The parameter IDs HOME reads from the editor's published frames on every
// frame, resolved to identifiers once: making an identifier from a text looks
// it up in JUCE's global string pool, under its lock, each time.
struct HomeFrameIds
{
    juce::Identifier x { "vectorX" }, y { "vectorY" };
    juce::Identifier sculptMode { "vectorSculptMode" }, sculptAmount { "vectorSculptAmount" };
    std::array<juce::Identifier, 4> gains { juce::Identifier ("oscillatorGain"), juce::Identifier ("osc2Gain"), juce::Identifier ("osc3Gain"),
                                            juce::Identifier ("osc4Gain") };
    std::array<juce::Identifier, 4> positions { juce::Identifier ("wavetablePosition"), juce::Identifier ("osc2WavetablePosition"),
                                                juce::Identifier ("osc3WavetablePosition"), juce::Identifier ("osc4WavetablePosition") };
    // Filter 1 and 2: cutoff and resonance (filter 1 keeps the older "filter" prefix), and the stereo spread.
    std::array<juce::Identifier, 2> cutoffs { juce::Identifier ("filterCutoffHz"), juce::Identifier ("filter2CutoffHz") };
    std::array<juce::Identifier, 2> resonances { juce::Identifier ("filterResonance"), juce::Identifier ("filter2Resonance") };
    std::array<juce::Identifier, 2> spreads { juce::Identifier ("filter1CutoffSpread"), juce::Identifier ("filter2CutoffSpread") };
};

// Built on first use, on the message thread.
const HomeFrameIds& frameIds();
} // namespace kvane::home
