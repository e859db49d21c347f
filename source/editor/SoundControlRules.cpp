/*
 * Decides from a parameter's id and the tree's present values whether a control can affect the
 * sound. For envelopes, actsAtCurrentSustain turns the id into an envelope index, then reads that
 * envelope's sustain. Nothing is cached, so an answer holds only until the next parameter change.
 * A parameter the tree lacks counts as letting the control act.
 */
#include "editor/SoundControlRules.h"

#include <iterator>
#include <utility>

namespace kvane::editor
{
namespace
{
// What each envelope shapes before its sustain, by envelope (amp, ENV 2-4).
constexpr std::pair<const char*, int> beforeSustain[] {
    { "ampEnvHoldMs", 0 },   { "decayMs", 0 },     { "ampEnvDecayCurve", 0 }, { "ampEnvLoop", 0 },
    { "env2HoldMs", 1 },     { "env2DecayMs", 1 }, { "env2DecayCurve", 1 },   { "env2Loop", 1 },
    { "env3HoldMs", 2 },     { "env3DecayMs", 2 }, { "env3DecayCurve", 2 },   { "env3Loop", 2 },
    { "env4HoldMs", 3 },     { "env4DecayMs", 3 }, { "env4DecayCurve", 3 },   { "env4Loop", 3 },
};

// Indexed by the envelope numbers in beforeSustain, so the order here must match them.
constexpr const char* sustainIds[] { "sustainPercent", "env2Sustain", "env3Sustain", "env4Sustain" };
} // namespace

int envelopeShapedBeforeSustain (const juce::String& parameterId)
{
    for (const auto& [name, envelope] : beforeSustain)
        if (parameterId == name)
            return envelope;
    return -1;
}

bool belowFullSustain (juce::AudioProcessorValueTreeState& tree, int envelope)
{
    if (envelope < 0 || envelope >= (int) std::size (sustainIds))
        return true;
    const auto* sustain = tree.getParameter (sustainIds[envelope]);
    // getValue is normalised, so 1.0 is the top of the range whatever the sustain's unit.
    return sustain == nullptr || sustain->getValue() < 1.0f;
}

bool actsAtCurrentSustain (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId)
{
    const int envelope = envelopeShapedBeforeSustain (parameterId);
    return envelope < 0 || belowFullSustain (tree, envelope);
}

bool isUnisonSpread (const juce::String& id)
{
    return id == "unisonPhaseSpread" || id == "detuneCents" || id == "stereoSpread" || id == "unisonCurve" || id == "unisonRandomDetune"
           || id == "unisonRandomPan";
}

bool hasSecondUnisonVoice (juce::AudioProcessorValueTreeState& tree)
{
    const auto* voices = tree.getRawParameterValue ("unisonVoices");
    // The raw value is a float: 1.0 gives false, 2.0 gives true.
    return voices == nullptr || voices->load() >= 1.5f;
}

bool anyOscillatorOnWavetables (juce::AudioProcessorValueTreeState& tree)
{
    // An engine value of 0 falls below 0.5 and counts as wavetable; the first match ends the
    // search.
    for (const char* id : { "osc1Engine", "osc2Engine", "osc3Engine", "osc4Engine" })
        if (const auto* engine = tree.getRawParameterValue (id); engine == nullptr || engine->load() < 0.5f)
            return true;
    return false;
}
} // namespace kvane::editor
