/*
 * Holds the tables that give modulation sources and destinations their names, scopes, rates and
 * limits, and works out the places and names of targets in the FX rack. Lookups by number go
 * through getModSourceInfo and getModDestinationInfo, which turn a number outside the table into
 * entry 0, so the name and scope queries built on them need no check of their own. FX targets are
 * handled twice: locateFxModDestination computes slot and field, while the names come from
 * fxTargetRanges. Both follow the numbering of FxModDestination, so a change of layout has to be
 * made in all three.
 */
#include "engine/modulation/ModulationTargets.h"

#include <array>

namespace kvane
{
namespace
{
constexpr auto G = ModSourceScope::global;
constexpr auto V = ModSourceScope::perVoice;
constexpr auto S = ModSourceScope::bySetting;

// Indexed by ModSource, so the rows must keep the enum's order. With a row too few this would
// still compile and leave the last entry with a null name.
constexpr std::array<ModSourceInfo, numModSources> modSources { {
    { "None", false, G },
    { "LFO 1", false, S },
    { "LFO 2", false, S },
    { "ENV 2", true, V },
    { "ENV 3", true, V },
    { "Velocity", true, V },
    { "Mod Wheel", true, G },
    { "Aftertouch", true, V },
    { "Macro 1", true, G },
    { "Macro 2", true, G },
    { "Macro 3", true, G },
    { "Macro 4", true, G },
    { "Macro 5", true, G },
    { "Macro 6", true, G },
    { "Macro 7", true, G },
    { "Macro 8", true, G },
    { "MSEG 1", false, S },
    { "MSEG 2", false, S },
    { "AMP ENV", true, V },
    { "Key Track", false, V },
    { "Note Random", false, V },
    { "Gate", true, V },
    { "Pitch Bend", false, V },
    { "Channel Pressure", true, V },
    { "Poly Pressure", true, V },
    { "Vector Motion X", false, G },
    { "Vector Motion Y", false, G },
    { "MPE Timbre", true, V },
    { "LFO 3", false, S },
    { "LFO 4", false, S },
    { "ENV 4", true, V },
    { "Release Velocity", true, V },
    { "MIDI CC", true, V },
    { "MPE Pressure", true, V },
} };

// Rates for the table below, whose rows follow ModDestination. The last column does not follow the
// row: OSC3 WT Pos is destination 17 but sums at position 2, beside the other oscillators' WT Pos.
// Two full routes of 24 just reach a pitch's limit of 48, while two of 60 on a cutoff are held to
// 96.
constexpr auto A = ModRate::audio;
constexpr auto C = ModRate::control;

// Pitches and cutoffs are in semitones, drives in decibels; everything else is
// added to the setting it modulates.
constexpr std::array<ModDestinationInfo, numModDestinations> modDestinations { {
    { "None", ModRate::none, 0.0f, 0.0f, -1 },
    { "OSC1 WT Pos", A, 1.0f, 1.0f, 0 },
    { "OSC2 WT Pos", A, 1.0f, 1.0f, 1 },
    { "Filter1 Cutoff", C, 60.0f, 96.0f, 4 },
    { "Filter1 Resonance", C, 1.0f, 1.0f, 5 },
    { "OSC1 Pitch", C, 24.0f, 48.0f, 6 },
    { "OSC2 Pitch", C, 24.0f, 48.0f, 7 },
    { "OSC1 Pan", C, 1.0f, 1.0f, 10 },
    { "OSC2 Pan", C, 1.0f, 1.0f, 11 },
    { "OSC1 Level", A, 1.0f, 1.0f, 14 },
    { "OSC2 Level", A, 1.0f, 1.0f, 15 },
    { "Filter2 Cutoff", C, 60.0f, 96.0f, 18 },
    { "Filter2 Resonance", C, 1.0f, 1.0f, 19 },
    { "FM Amount", A, 1.0f, 1.0f, 20 },
    { "Ring Amount", A, 1.0f, 1.0f, 21 },
    { "OSC1 Warp", A, 1.0f, 1.0f, 22 },
    { "OSC2 Warp", A, 1.0f, 1.0f, 23 },
    { "OSC3 WT Pos", A, 1.0f, 1.0f, 2 },
    { "OSC4 WT Pos", A, 1.0f, 1.0f, 3 },
    { "OSC3 Pitch", C, 24.0f, 48.0f, 8 },
    { "OSC4 Pitch", C, 24.0f, 48.0f, 9 },
    { "OSC3 Pan", C, 1.0f, 1.0f, 12 },
    { "OSC4 Pan", C, 1.0f, 1.0f, 13 },
    { "OSC3 Level", A, 1.0f, 1.0f, 16 },
    { "OSC4 Level", A, 1.0f, 1.0f, 17 },
    { "OSC3 Warp", A, 1.0f, 1.0f, 24 },
    { "OSC4 Warp", A, 1.0f, 1.0f, 25 },
    { "Vector X", A, 1.0f, 1.0f, 26 },
    { "Vector Y", A, 1.0f, 1.0f, 27 },
    { "Vector Morph", A, 1.0f, 1.0f, 28 },
    { "All OSC WT Pos", A, 1.0f, 1.0f, 29 },
    { "All OSC Pitch", C, 24.0f, 48.0f, 30 },
    { "All OSC Warp", A, 1.0f, 1.0f, 31 },
    { "Amp Level", A, 1.0f, 1.0f, 32 },
    { "Sub Level", A, 1.0f, 1.0f, 33 },
    { "Noise Level", A, 1.0f, 1.0f, 34 },
    { "Both Filter Cutoff", C, 60.0f, 96.0f, 35 },
    { "Both Filter Resonance", C, 1.0f, 1.0f, 36 },
    { "Filter1 Drive", C, 24.0f, 24.0f, 37 },
    { "Filter1 Mix", C, 1.0f, 1.0f, 38 },
    { "Filter1 Key Track", C, 2.0f, 2.0f, 39 },
    { "Filter2 Drive", C, 24.0f, 24.0f, 40 },
    { "Filter2 Mix", C, 1.0f, 1.0f, 41 },
    { "Filter2 Key Track", C, 2.0f, 2.0f, 42 },
    { "Filter Balance", C, 1.0f, 1.0f, 43 },
    { "Filter Stereo Spread", C, 1.0f, 1.0f, 44 },
    { "Filter1 Cutoff Spread", C, 24.0f, 24.0f, 45 },
    { "Filter2 Cutoff Spread", C, 24.0f, 24.0f, 46 },
} };

constexpr int numNamedFxTargets = static_cast<int> (FxModDestination::FirstGenericParameter);
// 497 - 241 = 256, that is 16 slots of 16 parameters; the name loops and the divisions by 16 below
// rely on it.
constexpr int numGenericFxTargets = numFxModDestinations - numNamedFxTargets;

// One slot range of the named FX targets: its slots and the parameter words that
// follow "FX Slot <N> " in each name.
struct FxTargetRange
{
    int firstSlot;
    int lastSlot;
    // Only a view of the words, not their owner: the ranges are built in place as a static so that
    // the words live as long as they do.
    std::initializer_list<const char*> parameters;
};

// The ranges in target order, starting at target 1.
const std::array<FxTargetRange, 8>& fxTargetRanges()
{
    // Each half covers 8 * 3 + 3 * (8 * 4) = 120 targets, so the second half repeats the first 120
    // numbers later.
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
    // Built by the first caller and shared from then on; the language makes other threads wait
    // until the table is complete.
    static const auto names = []
    {
        std::array<juce::String, numNamedFxTargets> table;
        std::size_t target = 0;
        table[target++] = "None";

        for (const auto& range : fxTargetRanges())
            for (int slot = range.firstSlot; slot <= range.lastSlot; ++slot)
                for (auto* parameter : range.parameters)
                    table[target++] = "FX Slot " + juce::String (slot) + " " + parameter;

        // 1 for "None" plus two halves of 120 gives 241; another count means the ranges and the
        // enum disagree.
        jassert (target == table.size());
        return table;
    }();
    return names;
}

// Their meaning depends on the kind the slot holds, so they carry generic names.
const std::array<juce::String, numGenericFxTargets>& buildFxSlotParameterNames()
{
    static const auto names = []
    {
        std::array<juce::String, numGenericFxTargets> table;

        // Inverse of the division in locateFxModDestination: slot 2, parameter 1 is stored at 16,
        // which is target 257.
        for (int slot = 1; slot <= 16; ++slot)
            for (int parameter = 1; parameter <= 16; ++parameter)
                table[static_cast<std::size_t> ((slot - 1) * 16 + parameter - 1)] =
                    "FX Slot " + juce::String (slot) + " Parameter " + juce::String (parameter);

        return table;
    }();
    return names;
}
} // namespace

const ModSourceInfo& getModSourceInfo (int source) noexcept
{
    // The range is tested before the cast, since a negative number would become a huge index.
    return modSources[source >= 0 && source < numModSources ? static_cast<std::size_t> (source) : 0u];
}

const ModDestinationInfo& getModDestinationInfo (int destination) noexcept
{
    return modDestinations[destination >= 0 && destination < numModDestinations ? static_cast<std::size_t> (destination) : 0u];
}

const char* getModSourceName (int source) noexcept
{
    return getModSourceInfo (source).name;
}

const char* getModDestinationName (int destination) noexcept
{
    return getModDestinationInfo (destination).name;
}

bool isModRoutePoly (int firstSource, bool firstScopeIsPoly, int secondSource, bool secondScopeIsPoly) noexcept
{
    const auto perVoice = [] (int source, bool scopeIsPoly)
    {
        // A number outside the table reads as "None", which is global, so it cannot make a route
        // per voice.
        switch (getModSourceInfo (source).scope)
        {
            case ModSourceScope::perVoice:  return true;
            case ModSourceScope::bySetting: return scopeIsPoly;
            default:                        return false;
        }
    };

    const bool first = perVoice (firstSource, firstScopeIsPoly);
    // "None" would answer false below anyway; returning here only saves the lookup.
    if (secondSource == 0)
        return first;
    return first || perVoice (secondSource, secondScopeIsPoly);
}

bool canModRouteReachFxTarget (int fxTarget, bool routeIsPerVoice) noexcept
{
    // Only target 0 is ruled out here; numbers past the end are caught by locateFxModDestination,
    // which gives them slot 0.
    return fxTarget != 0 && ! routeIsPerVoice;
}

bool isModDestinationUsable (int destination, bool) noexcept
{
    return destination != 0;
}

// Plain arithmetic without the name tables, so it builds no strings.
FxModTargetLocation locateFxModDestination (int target) noexcept
{
    FxModTargetLocation location;
    if (target < 1 || target >= numFxModDestinations)
        return location;

    if (target >= numNamedFxTargets)
    {
        // Target 496 has index 255 and lands on slot 16, parameter 16.
        const int index = target - numNamedFxTargets;
        location.field = FxModField::genericParameter;
        location.slot = index / 16 + 1;
        location.parameter = index % 16 + 1;
        return location;
    }

    // The named ranges: levels (3 per slot), then Reactor, Ferrix and
    // Thermion (4 per slot), for slots 1-8 and again for slots 9-16.
    struct Range
    {
        // firstField is the FxModField number of the range's first parameter, so the enum's order
        // matters: 3 is reactorTwist, 7 ferrixMetal, 11 thermionHeat.
        int first, perSlot, firstField;
    };
    constexpr Range ranges[] { { 1, 3, 0 }, { 25, 4, 3 }, { 57, 4, 7 }, { 89, 4, 11 } };

    const bool upper = target >= 121;
    // Folds slots 9-16 onto the ranges of slots 1-8: 121 becomes 1, 145 becomes 25.
    const int t = upper ? target - 120 : target;
    // Searched from the highest start down, so the first start not above t is the right range. As
    // t is at least 1, the last one tried always matches.
    for (int r = 3; r >= 0; --r)
    {
        if (t < ranges[r].first)
            continue;
        const int offset = t - ranges[r].first;
        // Target 150 folds to 30, offset 5 in the range starting at 25: slot 5 / 4 + 1 + 8 = 10
        // and field 3 + 5 % 4 = 4, reactorBody.
        location.slot = offset / ranges[r].perSlot + 1 + (upper ? 8 : 0);
        location.field = static_cast<FxModField> (ranges[r].firstField + offset % ranges[r].perSlot);
        break;
    }
    return location;
}

// Not noexcept, because the first request for either table allocates its strings. The reference
// stays valid afterwards, as the tables are static.
const juce::String& getFxModDestinationName (int target)
{
    if (target >= numNamedFxTargets && target < numFxModDestinations)
        return buildFxSlotParameterNames()[static_cast<std::size_t> (target - numNamedFxTargets)];

    const auto& named = namedFxTargetNames();
    return target >= 0 && target < numNamedFxTargets ? named[static_cast<std::size_t> (target)] : named[0];
}
} // namespace kvane
