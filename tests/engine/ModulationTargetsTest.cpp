/*
 * Pins the text shown for modulation sources, destinations and FX targets to their numbers. The
 * first test compares two complete name lists index by index; the second samples the FX target
 * numbering at the edges of its ranges, then checks that no two targets share a name. Reordering
 * or inserting an entry therefore fails here.
 */
#include "engine/ModulationTargets.h"

#include <gtest/gtest.h>

TEST (ModulationTargets, SourceAndDestinationNames)
{
    // The route choice lists show these names by index.
    const char* sources[] = {
        "None", "LFO 1", "LFO 2", "ENV 2", "ENV 3", "Velocity", "Mod Wheel", "Aftertouch", "Macro 1", "Macro 2",
        "Macro 3", "Macro 4", "Macro 5", "Macro 6", "Macro 7", "Macro 8", "MSEG 1", "MSEG 2", "AMP ENV", "Key Track",
        "Note Random", "Gate", "Pitch Bend", "Channel Pressure", "Poly Pressure", "Vector Motion X", "Vector Motion Y",
        "MPE Timbre", "LFO 3", "LFO 4", "ENV 4", "Release Velocity", "MIDI CC", "MPE Pressure"
    };
    // Stops the test on a length mismatch, since the loop below would otherwise read past the end
    // of the shorter list.
    ASSERT_EQ (std::size (sources), (std::size_t) kvane::numModSources);
    for (int i = 0; i < kvane::numModSources; ++i)
        EXPECT_STREQ (kvane::getModSourceName (i), sources[i]) << i;

    const char* destinations[] = {
        "None", "OSC1 WT Pos", "OSC2 WT Pos", "Filter1 Cutoff", "Filter1 Resonance", "OSC1 Pitch", "OSC2 Pitch",
        "OSC1 Pan", "OSC2 Pan", "OSC1 Level", "OSC2 Level", "Filter2 Cutoff", "Filter2 Resonance", "FM Amount",
        "Ring Amount", "OSC1 Warp", "OSC2 Warp", "OSC3 WT Pos", "OSC4 WT Pos", "OSC3 Pitch", "OSC4 Pitch", "OSC3 Pan",
        "OSC4 Pan", "OSC3 Level", "OSC4 Level", "OSC3 Warp", "OSC4 Warp", "Vector X", "Vector Y", "Vector Morph",
        "All OSC WT Pos", "All OSC Pitch", "All OSC Warp", "Amp Level", "Sub Level", "Noise Level",
        "Both Filter Cutoff", "Both Filter Resonance", "Filter1 Drive", "Filter1 Mix", "Filter1 Key Track",
        "Filter2 Drive", "Filter2 Mix", "Filter2 Key Track", "Filter Balance", "Filter Stereo Spread",
        "Filter1 Cutoff Spread", "Filter2 Cutoff Spread"
    };
    ASSERT_EQ (std::size (destinations), (std::size_t) kvane::numModDestinations);
    for (int i = 0; i < kvane::numModDestinations; ++i)
        EXPECT_STREQ (kvane::getModDestinationName (i), destinations[i]) << i;

    // Ties enumerators to the positions checked above: MpePressure has to be 33 and FilterBalance
    // 44.
    EXPECT_STREQ (kvane::getModSourceName (static_cast<int> (kvane::ModSource::MpePressure)), "MPE Pressure");
    EXPECT_STREQ (kvane::getModDestinationName (static_cast<int> (kvane::ModDestination::FilterBalance)), "Filter Balance");
    // Indices on either side of a list fall back to "None"; 34 and 48 are the first past the ends.
    EXPECT_STREQ (kvane::getModSourceName (-1), "None");
    EXPECT_STREQ (kvane::getModSourceName (34), "None");
    EXPECT_STREQ (kvane::getModDestinationName (48), "None");
}

TEST (ModulationTargets, FxTargetNamesFollowTheSlotRanges)
{
    struct Case
    {
        int target;
        const char* name;
    };

    // Slots 1 to 8 fill their ranges before slots 9 to 16 start, so 24 is slot 8's mix but slot
    // 9's input is 121. From 241 on, each slot has 16 parameters in a row: slot 2 starts at 241 +
    // 16 = 257, and slot 16 ends at 241 + 15 * 16 + 15 = 496.
    const Case cases[] = {
        { 0, "None" },
        { 1, "FX Slot 1 Input" },
        { 2, "FX Slot 1 Output" },
        { 3, "FX Slot 1 Mix" },
        { 24, "FX Slot 8 Mix" },
        { 25, "FX Slot 1 Reactor Twist" },
        { 56, "FX Slot 8 Reactor Coupling" },
        { 57, "FX Slot 1 Ferrix Metal" },
        { 88, "FX Slot 8 Ferrix Raw" },
        { 89, "FX Slot 1 Thermion Heat" },
        { 120, "FX Slot 8 Thermion Tone" },
        { 121, "FX Slot 9 Input" },
        { 144, "FX Slot 16 Mix" },
        { 145, "FX Slot 9 Reactor Twist" },
        { 177, "FX Slot 9 Ferrix Metal" },
        { 209, "FX Slot 9 Thermion Heat" },
        { 240, "FX Slot 16 Thermion Tone" },
        { 241, "FX Slot 1 Parameter 1" },
        { 250, "FX Slot 1 Parameter 10" },
        { 256, "FX Slot 1 Parameter 16" },
        { 257, "FX Slot 2 Parameter 1" },
        { 496, "FX Slot 16 Parameter 16" },
        { 497, "None" },
        { -1, "None" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (kvane::getFxModDestinationName (c.target), c.name) << c.target;

    // Every target has its own name.
    juce::StringArray names;
    for (int t = 0; t < kvane::numFxModDestinations; ++t)
        names.add (kvane::getFxModDestinationName (t));
    // The comparison is case-sensitive. Target 0 is already "None", so a count reaching past 496
    // would add a second one and fail.
    names.removeDuplicates (false);
    EXPECT_EQ (names.size(), kvane::numFxModDestinations);
}
