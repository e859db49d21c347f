/*
 * Pins the tables that describe modulation sources, destinations and FX targets, with the expected
 * entries written out as plain indices. Routes refer to these entries by number, so an entry that
 * moves changes what a route does, and these checks then fail. The FX target numbers are checked
 * twice, once as names and once as the field, slot and parameter they resolve to. Further checks
 * cover the lookup of indices outside the tables and the predicates that decide whether a route is
 * per voice and what it can reach.
 */
#include "engine/modulation/ModulationTargets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

TEST (ModulationTargets, SourceAndDestinationNames)
{
    // The route choice lists show these names by index.
    const char* sources[] = {
        "None", "LFO 1", "LFO 2", "ENV 2", "ENV 3", "Velocity", "Mod Wheel", "Aftertouch", "Macro 1", "Macro 2",
        "Macro 3", "Macro 4", "Macro 5", "Macro 6", "Macro 7", "Macro 8", "MSEG 1", "MSEG 2", "AMP ENV", "Key Track",
        "Note Random", "Gate", "Pitch Bend", "Channel Pressure", "Poly Pressure", "Vector Motion X", "Vector Motion Y",
        "MPE Timbre", "LFO 3", "LFO 4", "ENV 4", "Release Velocity", "MIDI CC", "MPE Pressure"
    };
    // The sizes are asserted before the loop because it indexes the expected array up to
    // numModSources. A mismatch ends the test here instead of reading past the end.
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

    // The loops above tie names to numbers. These two tie enumerators to names, so an enum out of
    // step with its table shows up.
    EXPECT_STREQ (kvane::getModSourceName (static_cast<int> (kvane::ModSource::MpePressure)), "MPE Pressure");
    EXPECT_STREQ (kvane::getModDestinationName (static_cast<int> (kvane::ModDestination::FilterBalance)), "Filter Balance");
    // Valid sources end at 33 and destinations at 47. The first index past the end and a negative
    // one fall back to the name of entry 0.
    EXPECT_STREQ (kvane::getModSourceName (-1), "None");
    EXPECT_STREQ (kvane::getModSourceName (34), "None");
    EXPECT_STREQ (kvane::getModDestinationName (48), "None");
}

// Slots 1 to 8 come first: 3 common targets each (1 to 24), then 4 each for Reactor (25 to 56),
// Ferrix (57 to 88) and Thermion (89 to 120). Slots 9 to 16 repeat that layout 120 higher, from
// 121 to 240. Last come 16 parameters for each of the 16 slots, 241 to 496. Slot 8 Mix is 1 + 7 *
// 3 + 2 = 24, and slot 2 parameter 1 is 241 + 16 = 257.
TEST (ModulationTargets, FxTargetNamesFollowTheSlotRanges)
{
    struct Case
    {
        int target;
        const char* name;
    };

    // The cases sit mostly on the first and last target of a block, where a wrong offset or block
    // size would show.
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
    // Target 0 is included, so "None" may appear once. A real target that fell back to "None"
    // would be a duplicate and make the count too small.
    for (int t = 0; t < kvane::numFxModDestinations; ++t)
        names.add (kvane::getFxModDestinationName (t));
    // The argument is ignoreCase, so names that differ only in case count as different.
    names.removeDuplicates (false);
    EXPECT_EQ (names.size(), kvane::numFxModDestinations);
}

TEST (ModulationTargets, SourceAndDestinationEntries)
{
    using kvane::ModSourceScope;
    struct SourceCase
    {
        int source;
        bool unipolar;
        ModSourceScope scope;
    };
    // The scope is global, per voice, or left to a setting of the source, as for the LFOs and
    // MSEGs. The flag tells whether the source's own range is 0..1 instead of -1..1, which the
    // polarity and via mappings depend on.
    const SourceCase sources[] = {
        { 0, false, ModSourceScope::global },   { 1, false, ModSourceScope::bySetting },
        { 3, true, ModSourceScope::perVoice },  { 6, true, ModSourceScope::global },
        { 8, true, ModSourceScope::global },    { 16, false, ModSourceScope::bySetting },
        { 19, false, ModSourceScope::perVoice }, { 22, false, ModSourceScope::perVoice },
        { 25, false, ModSourceScope::global },  { 29, false, ModSourceScope::bySetting },
        { 33, true, ModSourceScope::perVoice },
    };
    for (const auto& c : sources)
    {
        EXPECT_EQ (kvane::getModSourceInfo (c.source).nativeUnipolar, c.unipolar) << c.source;
        EXPECT_EQ (kvane::getModSourceInfo (c.source).scope, c.scope) << c.source;
    }
    // The lookup gives back the "None" entry for an index outside the table, so a caller still
    // gets an entry it can read.
    for (int outside : { -1, 34 })
        EXPECT_STREQ (kvane::getModSourceInfo (outside).name, "None");

    // Scale, sum range and sum position of a few destinations.
    struct DestinationCase
    {
        int destination;
        float scale, range;
        int position;
        kvane::ModRate rate;
    };
    // Scale is what an amount of 1 adds to the sum, and range is the limit of the sum either way.
    // The position is not simply the index less one: destination 17 sits at 2, ahead of
    // destination 3 at 4.
    const DestinationCase destinations[] = {
        { 1, 1.0f, 1.0f, 0, kvane::ModRate::audio },       { 3, 60.0f, 96.0f, 4, kvane::ModRate::control },
        { 5, 24.0f, 48.0f, 6, kvane::ModRate::control },    { 17, 1.0f, 1.0f, 2, kvane::ModRate::audio },
        { 38, 24.0f, 24.0f, 37, kvane::ModRate::control },  { 40, 2.0f, 2.0f, 39, kvane::ModRate::control },
        { 47, 24.0f, 24.0f, 46, kvane::ModRate::control },
    };
    for (const auto& c : destinations)
    {
        const auto& info = kvane::getModDestinationInfo (c.destination);
        // Exact comparison works here because the values are whole numbers that a float holds
        // exactly.
        EXPECT_EQ (info.scale, c.scale) << c.destination;
        EXPECT_EQ (info.range, c.range) << c.destination;
        EXPECT_EQ (info.sumPosition, c.position) << c.destination;
        EXPECT_EQ (info.rate, c.rate) << c.destination;
    }
    EXPECT_STREQ (kvane::getModDestinationInfo (48).name, "None");

    // Every sum position is used exactly once.
    std::vector<int> positions;
    // The loop starts at 1 because None has no sum of its own.
    for (int d = 1; d < kvane::numModDestinations; ++d)
        positions.push_back (kvane::getModDestinationInfo (d).sumPosition);
    // Once sorted, the positions must read 0, 1, 2 and so on. A position used twice would let two
    // destinations add into one sum, and a gap would leave a sum unused; either breaks the match.
    std::sort (positions.begin(), positions.end());
    for (int i = 0; i < (int) positions.size(); ++i)
        EXPECT_EQ (positions[(size_t) i], i);
}

TEST (ModulationTargets, RouteScopePredicates)
{
    using kvane::ModSource;
    const auto s = [] (ModSource m) { return static_cast<int> (m); };

    // The second argument is the source's own poly setting and the fourth the via's. A setting
    // counts only for a source whose scope depends on it: LFO 1 follows it, while the Mod Wheel
    // stays global even with true.
    EXPECT_FALSE (kvane::isModRoutePoly (s (ModSource::Lfo1), false, 0, false));
    EXPECT_TRUE (kvane::isModRoutePoly (s (ModSource::Lfo1), true, 0, false));
    EXPECT_FALSE (kvane::isModRoutePoly (s (ModSource::ModWheel), true, 0, false));
    // One per-voice side is enough. The Mod Wheel is global, but an envelope or Velocity as its
    // via makes the whole route per voice. MSEG 2 as a via does so only when its setting is on.
    EXPECT_TRUE (kvane::isModRoutePoly (s (ModSource::ModWheel), false, s (ModSource::Env2), false));
    EXPECT_TRUE (kvane::isModRoutePoly (s (ModSource::ModWheel), false, s (ModSource::Velocity), false));
    EXPECT_FALSE (kvane::isModRoutePoly (s (ModSource::Macro3), false, s (ModSource::Mseg2), false));
    EXPECT_TRUE (kvane::isModRoutePoly (s (ModSource::Macro3), false, s (ModSource::Mseg2), true));
    EXPECT_FALSE (kvane::isModRoutePoly (99, true, 0, false)); // outside: "None", global

    // A route reaches an FX target only if it is not per voice and the target is not 0.
    EXPECT_TRUE (kvane::canModRouteReachFxTarget (5, false));
    EXPECT_FALSE (kvane::canModRouteReachFxTarget (5, true));
    EXPECT_FALSE (kvane::canModRouteReachFxTarget (0, false));

    // Destination 0 stands for no destination and is not usable. Real ones are accepted here with
    // the flag set and with it clear.
    EXPECT_FALSE (kvane::isModDestinationUsable (0, false));
    EXPECT_TRUE (kvane::isModDestinationUsable (3, true));
    EXPECT_TRUE (kvane::isModDestinationUsable (47, false));
}

// Slot and parameter count from 1, and parameter is 0 for each field other than genericParameter.
// Target 146 is one past slot 9's first Reactor target, 145, and so resolves to reactorBody in
// slot 9.
TEST (ModulationTargets, FxTargetsLandInTheirSlotAndField)
{
    using F = kvane::FxModField;
    struct Case
    {
        int target;
        F field;
        int slot, parameter;
    };
    const Case cases[] = {
        { 1, F::inputGainDb, 1, 0 },      { 3, F::mix, 1, 0 },            { 24, F::mix, 8, 0 },
        { 25, F::reactorTwist, 1, 0 },    { 56, F::reactorCoupling, 8, 0 }, { 58, F::ferrixTone, 1, 0 },
        { 120, F::thermionTone, 8, 0 },   { 121, F::inputGainDb, 9, 0 },  { 144, F::mix, 16, 0 },
        { 146, F::reactorBody, 9, 0 },    { 240, F::thermionTone, 16, 0 }, { 241, F::genericParameter, 1, 1 },
        { 256, F::genericParameter, 1, 16 }, { 257, F::genericParameter, 2, 1 }, { 496, F::genericParameter, 16, 16 },
    };
    for (const auto& c : cases)
    {
        const auto where = kvane::locateFxModDestination (c.target);
        EXPECT_EQ (where.field, c.field) << c.target;
        EXPECT_EQ (where.slot, c.slot) << c.target;
        EXPECT_EQ (where.parameter, c.parameter) << c.target;
    }
    // Slot 0 is the sign that a target leads nowhere. Code that turns a slot into an array index
    // by subtracting 1 has to test for it first, or it would index at -1.
    for (int nowhere : { 0, -1, 497 })
        EXPECT_EQ (kvane::locateFxModDestination (nowhere).slot, 0) << nowhere;
}
