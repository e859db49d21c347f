/*
 * Turns the stored numbers of modulation sources, synth destinations and FX targets into display
 * names. Sources and destinations index constant tables directly. FX targets are split at
 * FirstGenericParameter into a named and a generic table, each built from slot and parameter loops
 * when first needed and kept from then on. Numbers outside a table's range end up at its "None"
 * entry.
 */
#include "engine/ModulationTargets.h"

#include <array>

namespace kvane
{
namespace
{
// Indexed by the ModSource value, so the order must match the enum. The array size is fixed: a
// missing entry would shift the later names and leave a null pointer at the end.
constexpr std::array<const char*, numModSources> modSourceNames {
    "None", "LFO 1", "LFO 2", "ENV 2", "ENV 3", "Velocity", "Mod Wheel", "Aftertouch",
    "Macro 1", "Macro 2", "Macro 3", "Macro 4", "Macro 5", "Macro 6", "Macro 7", "Macro 8",
    "MSEG 1", "MSEG 2", "AMP ENV", "Key Track", "Note Random", "Gate", "Pitch Bend",
    "Channel Pressure", "Poly Pressure", "Vector Motion X", "Vector Motion Y", "MPE Timbre",
    "LFO 3", "LFO 4", "ENV 4", "Release Velocity", "MIDI CC", "MPE Pressure"
};

// Follows the order of ModDestination in the same way, including 45 to 47, which the destination
// choice does not offer.
constexpr std::array<const char*, numModDestinations> modDestinationNames {
    "None", "OSC1 WT Pos", "OSC2 WT Pos", "Filter1 Cutoff", "Filter1 Resonance",
    "OSC1 Pitch", "OSC2 Pitch", "OSC1 Pan", "OSC2 Pan", "OSC1 Level", "OSC2 Level",
    "Filter2 Cutoff", "Filter2 Resonance", "FM Amount", "Ring Amount", "OSC1 Warp", "OSC2 Warp",
    "OSC3 WT Pos", "OSC4 WT Pos", "OSC3 Pitch", "OSC4 Pitch", "OSC3 Pan", "OSC4 Pan",
    "OSC3 Level", "OSC4 Level", "OSC3 Warp", "OSC4 Warp", "Vector X", "Vector Y", "Vector Morph",
    "All OSC WT Pos", "All OSC Pitch", "All OSC Warp", "Amp Level", "Sub Level", "Noise Level",
    "Both Filter Cutoff", "Both Filter Resonance", "Filter1 Drive", "Filter1 Mix",
    "Filter1 Key Track", "Filter2 Drive", "Filter2 Mix", "Filter2 Key Track", "Filter Balance",
    "Filter Stereo Spread", "Filter1 Cutoff Spread", "Filter2 Cutoff Spread"
};

// Named targets are 0 to 240 with "None" included, which leaves 497 - 241 = 256 generic ones: 16
// slots of 16 parameters.
constexpr int numNamedFxTargets = static_cast<int> (FxModDestination::FirstGenericParameter);
constexpr int numGenericFxTargets = numFxModDestinations - numNamedFxTargets;

// One slot range of the named FX targets: its slots and the parameter words that
// follow "FX Slot <N> " in each name.
struct FxTargetRange
{
    int firstSlot;
    // Inclusive, so 1 to 8 covers eight slots.
    int lastSlot;
    std::initializer_list<const char*> parameters;
};

// The ranges in target order, starting at target 1.
const std::array<FxTargetRange, 8>& fxTargetRanges()
{
    // The order here defines which number gets which name and must agree with the First... values
    // of FxModDestination. Each half covers 8 x (3 + 4 + 4 + 4) = 120 targets, so slot 9 Input
    // lands on 121.
    static const std::array<FxTargetRange, 8> ranges { {
        { 1, 8, { "Input", "Output", "Mix" } },
        { 1, 8, { "Reactor Twist", "Reactor Body", "Reactor Bite", "Reactor Coupling" } },
        { 1, 8, { "Ferrix Metal", "Ferrix Tone", "Ferrix Attack", "Ferrix Raw" } },
        { 1, 8, { "Thermion Heat", "Thermion Body", "Thermion Pressure", "Thermion Tone" } },
        { 9, 16, { "Input", "Output", "Mix" } },
        { 9, 16, { "Reactor Twist", "Reactor Body", "Reactor Bite", "Reactor Coupling" } },
        { 9, 16, { "Ferrix Metal", "Ferrix Tone", "Ferrix Attack", "Ferrix Raw" } },
        { 9, 16, { "Thermion Heat", "Thermion Body", "Thermion Pressure", "Thermion Tone" } },
    } };
    return ranges;
}

const std::array<juce::String, numNamedFxTargets>& namedFxTargetNames()
{
    // A static local is initialised once even when several threads ask at the same time. The first
    // call pays for building the strings.
    static const auto names = []
    {
        // Parameters run fastest within a slot: after "None" at 0, slot 1 takes 1 to 3 and slot 2
        // Output is 5.
        std::array<juce::String, numNamedFxTargets> table;
        std::size_t target = 0;
        table[target++] = "None";

        for (const auto& range : fxTargetRanges())
            for (int slot = range.firstSlot; slot <= range.lastSlot; ++slot)
                for (auto* parameter : range.parameters)
                    table[target++] = "FX Slot " + juce::String (slot) + " " + parameter;

        // Debug builds check that the ranges fill the table exactly; too few would leave empty
        // names at the end.
        jassert (target == table.size());
        return table;
    }();
    return names;
}

// Their meaning depends on the kind the slot holds, so they carry generic names.
const std::array<juce::String, numGenericFxTargets>& genericFxTargetNames()
{
    static const auto names = []
    {
        std::array<juce::String, numGenericFxTargets> table;

        // Uses the slot-major layout of FxModulationBlock::genericParameters, so slot 2 parameter
        // 1 is element 16.
        for (int slot = 1; slot <= 16; ++slot)
            for (int parameter = 1; parameter <= 16; ++parameter)
                table[static_cast<std::size_t> ((slot - 1) * 16 + parameter - 1)] =
                    "FX Slot " + juce::String (slot) + " Parameter " + juce::String (parameter);

        return table;
    }();
    return names;
}
} // namespace

const char* getModSourceName (int source) noexcept
{
    return source >= 0 && source < numModSources ? modSourceNames[static_cast<std::size_t> (source)]
                                                 : modSourceNames[0];
}

const char* getModDestinationName (int destination) noexcept
{
    // The range check comes before the cast, since a negative number would turn into a huge index.
    return destination >= 0 && destination < numModDestinations
               ? modDestinationNames[static_cast<std::size_t> (destination)]
               : modDestinationNames[0];
}

const juce::String& getFxModDestinationName (int target)
{
    // The generic table starts at element 0, so target 257 reads element 16, "FX Slot 2 Parameter
    // 1". Returning here leaves the named table unbuilt until it is needed.
    if (target >= numNamedFxTargets && target < numFxModDestinations)
        return genericFxTargetNames()[static_cast<std::size_t> (target - numNamedFxTargets)];

    const auto& named = namedFxTargetNames();
    // The returned reference stays valid after the call because both tables are static.
    return target >= 0 && target < numNamedFxTargets ? named[static_cast<std::size_t> (target)] : named[0];
}
} // namespace kvane
