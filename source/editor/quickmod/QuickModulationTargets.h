#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// Which knobs quick modulation can reach: a knob is a target by the parameter
// it is bound to, so every page's knobs are found without the page naming
// them, and a knob that is rebound (the SYNTH page's oscillator pair or
// filter) changes target with its binding.
namespace kvane::editor
{
struct QuickModulationTarget
{
    int destination = 0; // synth destination 1-47, or 0 for an FX target
    int fxTarget = 0;    // FX target 1-496, or 0
    juce::String name;   // "OSC A PITCH", "FILTER 2 RES", "FX Slot 3 Output"
};

// The target of a knob bound to the parameter; nothing for parameters no
// route can move.
std::optional<QuickModulationTarget> quickModulationTargetFor (const juce::String& parameterId);
} // namespace kvane::editor
