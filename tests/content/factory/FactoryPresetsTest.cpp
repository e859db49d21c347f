/*
 * Checks the built-in presets as data and then as sound. A preset definition is an ordered list of
 * parameter overrides plus names, a macro layout and an effect order, and the tests pin the
 * position of entries as well as their values. Small helpers look an entry up by id or compare a
 * run of entries from a given offset. Because the offsets are fixed numbers, adding or removing
 * one entry in a layer shifts the expectations for what follows it. The last test loads the
 * presets one by one into a processor and plays a chord through each.
 */
#include "content/factory/FactoryPresetLayers.h"
#include "../PresetTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <vector>

using kvane::test::PresetLibraryFixture;
using Definition = KorvanePresetLibrary::FactoryPresetDefinition;

namespace
{
// The id is owned, so that a list built at run time (sortedRoute) stays valid
// however it is copied and grown.
struct Expected
{
    juce::String id;
    // Compared with EXPECT_FLOAT_EQ, so a value may differ by a few rounding steps but not by a
    // visible amount.
    float value;
};

// Finds a preset by its exact name. The reference points into the library's own list, so do not
// keep it across a call to buildFactoryPresets.
const Definition& builtIn (const KorvanePresetLibrary& library, const char* name)
{
    for (const auto& d : library.getFactoryPresets())
        if (std::strcmp (d.name, name) == 0)
            return d;
    ADD_FAILURE() << "no built-in " << name;
    // Static because the function returns a reference: after a failed lookup the caller still gets
    // a valid, empty definition, and its own checks fail instead of crashing.
    static const Definition none;
    return none;
}

// Position of the first override with this id, compared with case, or -1 when the preset does not
// set it.
int indexOf (const Definition& d, const juce::String& id)
{
    for (size_t i = 0; i < d.overrides.size(); ++i)
        if (d.overrides[i].id == id)
            return (int) i;
    return -1;
}

// A missing id gives NaN, which equals nothing, so an EXPECT_FLOAT_EQ on it fails. A default of 0
// would let a missing entry pass wherever 0 is expected.
float valueOf (const Definition& d, const juce::String& id)
{
    const int i = indexOf (d, id);
    return i < 0 ? std::nanf ("") : d.overrides[(size_t) i].value;
}

// Compares a run of entries in order, starting at index `from`. Entries after the run are not
// looked at, so a caller that means the whole list must check the size as well.
void expectList (const Definition& d, size_t from, const std::vector<Expected>& expected)
{
    // Keeps the loop below inside the list. A fatal assertion in a helper leaves only the helper,
    // so the calling test carries on after it.
    ASSERT_GE (d.overrides.size(), from + expected.size()) << d.name;
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ (d.overrides[from + i].id, expected[i].id) << d.name << " entry " << from + i;
        EXPECT_FLOAT_EQ (d.overrides[from + i].value, expected[i].value) << d.name << " " << expected[i].id;
    }
}

// The 13 parameters of a route in byte order of their suffix, as a sorted block writes them.
std::vector<Expected> sortedRoute (int n, float source, float via, float destination, float amount)
{
    const auto p = "mod" + juce::String (n);
    // Via comes before the destination in the parameter list of this function, but last in the
    // block. For example sortedRoute (11, 28, 6, 31, 1.5f) starts with mod11Amount 1.5 and ends
    // with mod11Source 28, mod11SynthTargetCode 0 and mod11Via 6.
    const std::pair<const char*, float> fields[] = {
        { "Amount", amount }, { "Curve", 0 }, { "CurveMode", 0 }, { "Destination", destination }, { "Enabled", 1 },
        { "FxTarget", 0 }, { "FxTargetCode", 0 }, { "FxTargetWide", 0 }, { "Polarity", 0 }, { "SmoothingMs", 18 },
        { "Source", source }, { "SynthTargetCode", 0 }, { "Via", via },
    };
    std::vector<Expected> out;
    for (const auto& [suffix, value] : fields)
        out.push_back ({ p + suffix, value });
    return out;
}
} // namespace

//==============================================================================
TEST (FactoryPresetHelpers, SetOverrideKeepsTheFirstPositionAndMacroRoutesWriteInOrder)
{
    // Two ids of route 2 are set beforehand with an unrelated one between them, so the macro route
    // meets entries that exist already and has to overwrite them where they stand.
    Definition d;
    d.setOverride ("mod2Source", 1);
    d.setOverride ("masterGain", -3);
    d.setOverride ("mod2Curve", 40);
    kvane::addFactoryMacroRoute (d, 2, 12, 7.5f, 6);

    // The route writes 14 ids, its 13 parameters and macro2. Two of them replace the entries at 0
    // and 2, and the other 12 are appended, which makes 3 + 12 = 15. The source is the macro
    // number plus 7, here 2 + 7 = 9, and the earlier curve of 40 is reset to 0.
    const std::vector<Expected> expected = {
        { "mod2Source", 9 },      { "masterGain", -3 },       { "mod2Curve", 0 },        { "mod2Destination", 12 },
        { "mod2Amount", 7.5f },   { "mod2Enabled", 1 },       { "mod2Via", 0 },          { "mod2SmoothingMs", 18 },
        { "mod2FxTarget", 6 },    { "mod2FxTargetWide", 0 },  { "mod2FxTargetCode", 0 }, { "mod2SynthTargetCode", 0 },
        { "mod2Polarity", 0 },    { "mod2CurveMode", 0 },     { "macro2", 0 },
    };
    // Needed beside expectList, which would not notice surplus entries at the end.
    EXPECT_EQ (d.overrides.size(), expected.size());
    expectList (d, 0, expected);

    // Case matters: "Mod2Source" is another id.
    d.setOverride ("Mod2Source", 3);
    EXPECT_EQ (d.overrides.size(), expected.size() + 1);
    EXPECT_FLOAT_EQ (valueOf (d, "mod2Source"), 9);
}

//==============================================================================
TEST_F (PresetLibraryFixture, TheBuiltInListHoldsTheTextsLayersAndSizes)
{
    // Rows stand in the order of the built-in list, since the loop below pairs them by index. A
    // new preset needs its row at the same position.
    const struct
    {
        const char* name;
        const char* category;
        // Overrides left after the layers are merged. An id that a later layer sets again is
        // replaced in place and counts once.
        size_t total;
        const char* thirdMacro; // nullptr: no layout
    } cases[] = {
        { "Init", "Init", 0, nullptr },
        { "ZBQ Wide Saw", "Lead", 194, "Phase" },
        { "Neon Bass", "Bass", 198, "Phase" },
        { "Dark Reactor Pad", "Pad", 211, "Phase" },
        { "Sync Vector Lead", "Lead", 197, "Phase" },
        { "Analog Brass", "Brass", 196, "Phase" },
        { "Metal Keys", "Keys", 195, "Metal" },
        { "Comb Pluck", "Pluck", 193, "Metal" },
        { "PWM Motion", "Sequence", 212, "Phase" },
        { "Glass Motion", "Keys", 197, "Metal" },
        { "Pressure Sweep", "Performance", 160, "Phase" },
        { "Sub Gravity", "Bass", 183, "Heat" },
        { "Nuclear Atmosphere", "Atmosphere", 213, "Phase" },
        { "Wide Chorus Heaven", "Pad", 216, "Heat" },
        { "Tape Space Bass", "Bass", 208, "Heat" },
        { "Vadev Azedaza", "Sequence", 217, "Phase" },
        { "Cathedral Glass", "Atmosphere", 205, "Metal" },
        { "Macro Morph Performance", "Performance", 201, "Phase" },
        { "Nuclear Sequence", "Sequence", 243, "Phase" },
        { "One Finger Minor 7", "Performance", 194, "Phase" },
        { "Nuclear Sequence 32", "Sequence", 241, "Phase" },
        { "Four Source Foundation", "Performance", 205, "Phase" },
        { "Rizovi Dire Morph", "Performance", 205, "Phase" },
        { "Vector Orbit Motion", "Performance", 212, "Phase" },
        { "OSC D Filter Check", "Utility", 11, nullptr },
        { "MSEG Vector Sweep", "Performance", 213, "Phase" },
        { "Velvet Voltage", "Bass", 182, "Resonance" },
        { "Hardline Stack", "Lead", 178, "Resonance" },
        { "Electric Alloy", "Keys", 177, "Resonance" },
        { "Operator Glass", "Keys", 183, "Resonance" },
        { "Operator Current", "Bass", 185, "Resonance" },
        { "Hybrid Horizon", "Pad", 185, "Resonance" },
    };
    const auto& presets = library().getFactoryPresets();
    // Fatal, because the loop uses one index for both lists and would read past the end of the
    // shorter one.
    ASSERT_EQ (presets.size(), std::size (cases));

    std::set<juce::String> catalogueIds;
    for (size_t i = 0; i < presets.size(); ++i)
    {
        const auto& d = presets[i];
        const auto& c = cases[i];
        EXPECT_STREQ (d.name, c.name) << i;
        EXPECT_STREQ (d.category, c.category) << c.name;
        EXPECT_EQ (d.overrides.size(), c.total) << c.name;
        EXPECT_EQ (d.hasLayout, c.thirdMacro != nullptr) << c.name;
        if (c.thirdMacro != nullptr)
            EXPECT_STREQ (d.macroNames[2], c.thirdMacro) << c.name;
        else
            for (auto* macroName : d.macroNames)
                EXPECT_EQ (macroName, nullptr) << c.name;

        // Every id once, and every id a parameter of the layout.
        std::set<juce::String> ids;
        for (const auto& o : d.overrides)
        {
            // insert() reports false for an id already in the set. A duplicate would leave it to
            // the order of application which value wins.
            EXPECT_TRUE (ids.insert (o.id).second) << c.name << " sets " << o.id << " twice";
            // Catches a misspelt or renamed id, which has no parameter in the processor's tree.
            EXPECT_NE (tree().getParameter (o.id), nullptr) << c.name << ": " << o.id;
        }

        // The catalogue starts with the built-ins in the same order, so entry i and preset i
        // belong together.
        const auto& entry = library().getEntries()[i];
        EXPECT_EQ (entry.builtInIndex, (int) i);
        EXPECT_TRUE (catalogueIds.insert (entry.id).second) << entry.id;
        // The catalogue adds a phrase to the description of presets that have a layout, and only
        // to those. Init and OSC D Filter Check keep their plain text.
        EXPECT_EQ (entry.description.contains (" Modern v1.1: Zuzar IRU"), d.hasLayout) << c.name;
    }
    EXPECT_EQ (library().getEntries()[31].name, "Hybrid Horizon");

    const auto& init = presets.front();
    EXPECT_STREQ (init.description, "Clean default state for sound design.");
    // The order is a permutation of 0 to 7; Init keeps the identity.
    EXPECT_EQ (init.fxOrder, (std::array<std::int32_t, 8> { 0, 1, 2, 3, 4, 5, 6, 7 }));
    EXPECT_STREQ (presets[22].description,
                  "Full A/B/C/D equal-power vector morph centered in the XY field; drag the Rizovi Dire point or "
                  "modulate X/Y in the matrix.");
    EXPECT_STREQ (presets[24].description,
                  "Diagnostic patch: OSC D only, routed through Filter 1 low-pass so cutoff movement is unmistakable.");
    EXPECT_EQ (library().getEntries()[24].description, presets[24].description);

    // A second build gives the same list.
    const auto before = presets;
    // `presets` refers to the list that is rebuilt here, which is why the comparison uses a copy.
    // A build that appended instead of starting afresh would give 64 presets, not 32.
    library().buildFactoryPresets();
    ASSERT_EQ (library().getFactoryPresets().size(), before.size());
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ (library().getFactoryPresets()[i].overrides.size(), before[i].overrides.size());
}

// This preset has no layout and gets none of the shared layers: its 11 overrides are the complete
// patch. The first three oscillators sit at -100, which leaves the fourth at -8 to be heard.
TEST_F (PresetLibraryFixture, TheDiagnosticPatchIsItsCoreListAlone)
{
    const auto& d = builtIn (library(), "OSC D Filter Check");
    EXPECT_EQ (d.overrides.size(), 11u);
    expectList (d, 0,
                { { "oscillatorGain", -100 }, { "osc2Gain", -100 }, { "osc3Gain", -100 }, { "osc4WavetablePosition", 66 },
                  { "osc4CoarseSemitones", 12 }, { "osc4Gain", -8 }, { "osc4FilterRoute", 0 }, { "filterMode", 0 },
                  { "filterCutoffHz", 700 }, { "filterResonance", 18 }, { "vectorAmount", 0 } });
}

TEST_F (PresetLibraryFixture, ZbqWideSawIsBuiltEntryByEntry)
{
    // The 194 entries fall into three runs: 11 core entries at 0 to 10, 147 of the character block
    // at 11 to 157, and 36 of the vibrato layer at 158 to 193. The three expectList calls cover
    // them without a gap.
    const auto& d = builtIn (library(), "ZBQ Wide Saw");
    ASSERT_EQ (d.overrides.size(), 194u);
    expectList (d, 0,
                { { "wavetablePosition", 66 }, { "unisonVoices", 7 }, { "detuneCents", 14 }, { "stereoSpread", 95 },
                  { "oscillatorGain", -10 }, { "filterCutoffHz", 7500 }, { "filterResonance", 8 }, { "releaseMs", 320 },
                  { "unisonCurve", 55 }, { "unisonRandomDetune", 2.5f }, { "unisonRandomPan", 18 } });

    // The character block, except that the vibrato layer's rate replaced 0.18 in place.
    std::vector<Expected> character = {
    { "ampEnvAttackCurve", -10 }, { "ampEnvDecayCurve", 34 }, { "ampEnvReleaseCurve", 28 },
    { "env2AttackCurve", -12 }, { "env2DecayCurve", 30 }, { "env2ReleaseCurve", 25 }, { "env2ReleaseMs", 250 },
    { "env2Velocity", 28 }, { "fxRackMode", 1 }, { "fxSlot1Enabled", 1 }, { "fxSlot1Mix", 0 },
    { "fxSlot1TypeCode", 5 }, { "fxSlot2Enabled", 1 }, { "fxSlot2Mix", 0 }, { "fxSlot2TypeCode", 6 },
    { "fxSlot7Enabled", 1 }, { "fxSlot7Mix", 21 }, { "fxSlot7OutputDb", -1.5f }, { "fxSlot7ReactorBite", 20 },
    { "fxSlot7ReactorBodyHz", 760 }, { "fxSlot7ReactorCharacter", 1 }, { "fxSlot7ReactorCoupling", 12 },
    { "fxSlot7ReactorKeepLow", 1 }, { "fxSlot7ReactorQuality", 1 }, { "fxSlot7ReactorTwist", 44 },
    { "fxSlot7TypeCode", 12 }, { "fxSlot8InputDb", 24 }, { "fxSlot8Mix", 100 }, { "fxSlot8OutputDb", 1.59f },
    { "fxSlot8TypeCode", 9 }, { "lfo1RateHz2", 1 }, { "lfo1UseRateHz2", 1 }, { "lfo2RateHz2", 0.35f },
    { "lfo2UseRateHz2", 1 }, { "lfo3RateHz2", 0.18f }, { "lfo3UseRateHz2", 1 }, { "lfo4FadeInMs", 90 },
    { "lfo4RateHz2", 0.456f }, { "lfo4Retrigger", 0 }, { "lfo4Scope", 0 }, { "lfo4SlewMs", 14 },
    { "lfo4SyncDivision", 21 }, { "lfo4TempoSync", 0 }, { "lfo4UseRateHz2", 1 }, { "lfo4Wave", 1 },
    { "lfo4WaveExtension", 0 }, { "mod10Amount", 12 }, { "mod10Destination", 30 }, { "mod10SmoothingMs", 18 },
    { "mod10Source", 15 }, { "mod1Amount", 38 }, { "mod1Destination", 0 }, { "mod1Enabled", 1 },
    { "mod1FxTarget", 0 }, { "mod1FxTargetCode", 50 }, { "mod1SmoothingMs", 18 }, { "mod1Source", 10 },
    { "mod1Via", 0 }, { "mod2Amount", 19 }, { "mod2Destination", 0 }, { "mod2Enabled", 1 }, { "mod2FxTarget", 0 },
    { "mod2FxTargetCode", 52 }, { "mod2SmoothingMs", 18 }, { "mod2Source", 14 }, { "mod2Via", 0 },
    { "mod3Amount", 11 }, { "mod3Destination", 0 }, { "mod3Enabled", 1 }, { "mod3FxTarget", 0 },
    { "mod3FxTargetCode", 50 }, { "mod3SmoothingMs", 18 }, { "mod3Source", 29 }, { "mod3Via", 9 },
    { "mod4Amount", 7 }, { "mod4Destination", 30 }, { "mod4Enabled", 1 }, { "mod4FxTarget", 0 },
    { "mod4FxTargetCode", 0 }, { "mod4SmoothingMs", 18 }, { "mod4Source", 29 }, { "mod4Via", 9 },
    { "mod5Amount", 24 }, { "mod5Destination", 0 }, { "mod5FxTarget", 3 }, { "mod5SmoothingMs", 18 },
    { "mod5Source", 13 }, { "mod6Amount", 24 }, { "mod6Destination", 0 }, { "mod6FxTarget", 6 },
    { "mod6SmoothingMs", 18 }, { "mod6Source", 12 }, { "mod7Amount", 15 }, { "mod7Destination", 3 },
    { "mod7SmoothingMs", 18 }, { "mod7Source", 8 }, { "mod8Amount", 12 }, { "mod8Destination", 34 },
    { "mod8SmoothingMs", 18 }, { "mod8Source", 11 }, { "mod9Amount", 12 }, { "mod9Destination", 38 },
    { "mod9SmoothingMs", 18 }, { "mod9Source", 14 }, { "nebulaAmount", 0 }, { "nebulaSize", 54 },
    { "nebulaSpread", 46 }, { "nebulaTravel", 40 }, { "noiseType", 0 }, { "sceneFxA1", 4 }, { "sceneFxA2", 8 },
    { "sceneFxA3", 14 }, { "sceneFxA4", 18 }, { "sceneFxB1", 8 }, { "sceneFxB2", 14 }, { "sceneFxB3", 19 },
    { "sceneFxB4", 24 }, { "sceneFxC1", 14 }, { "sceneFxC2", 24 }, { "sceneFxC3", 25 }, { "sceneFxC4", 32 },
    { "sceneFxD1", 6 }, { "sceneFxD2", 30 }, { "sceneFxD3", 36 }, { "sceneFxD4", 44 }, { "sceneToneA1", 46 },
    { "sceneToneA2", 4875 }, { "sceneToneA3", 8 }, { "sceneToneA4", 0 }, { "sceneToneB1", 78 },
    { "sceneToneB2", 10500 }, { "sceneToneB3", 24 }, { "sceneToneB4", 2 }, { "sceneToneC1", 59 },
    { "sceneToneC2", 6375 }, { "sceneToneC3", 36 }, { "sceneToneC4", 4 }, { "sceneToneD1", 92 },
    { "sceneToneD2", 15000 }, { "sceneToneD3", 12 }, { "sceneToneD4", 1 }, { "soundDnaGrain", 5 },
    { "soundDnaKeepLow", 0 }, { "soundDnaMass", 0.75f }, { "soundDnaMotion", 5 }, { "vectorSculptAmount", 14 },
    { "vectorSculptMode", 1 },
    };
    // The table above shows what the character block writes by itself. The later layer sets 5.2,
    // so the value changes while the entry stays where it was.
    for (auto& e : character)
        if (e.id == "lfo3RateHz2")
            e.value = 5.2f;
    expectList (d, 11, character);
    // 34 entries of the block sort before this id, which puts it at index 45. Had the vibrato
    // layer removed and appended it, it would sit beyond 157.
    EXPECT_EQ (indexOf (d, "lfo3RateHz2"), 11 + 34);

    // Ten settings of the third LFO. lfo3RateHz2 and lfo3UseRateHz2 are missing here because the
    // character block has already placed them, so setting them again adds no entry.
    std::vector<Expected> vibrato = {
        { "lfo3DelayMs", 0 },   { "lfo3FadeInMs", 40 }, { "lfo3Polarity", 0 },           { "lfo3Retrigger", 1 },
        { "lfo3Scope", 0 },     { "lfo3SlewMs", 0 },    { "lfo3TempoSync", 0 },          { "lfo3TransportRetrigger", 0 },
        { "lfo3Wave", 0 },      { "lfo3WaveExtension", 0 },
    };
    // Two routes of 13 entries follow the ten settings: route 11 fills 168 to 180 and route 12
    // fills 181 to 193, the end of the list.
    for (const auto& e : sortedRoute (11, 28, 6, 31, 1.5f))
        vibrato.push_back (e);
    for (const auto& e : sortedRoute (12, 6, 0, 33, -12))
        vibrato.push_back (e);
    expectList (d, 158, vibrato);

    // Macro names are in macro order, so "Space" at index 4 is macro 5 with source 12, and "Echo"
    // at index 5 is macro 6 with source 13.
    const char* macroNames[] = { "Brightness", "Motion", "Phase", "Body", "Space", "Echo", "Drive", "Contour" };
    for (size_t i = 0; i < 8; ++i)
        EXPECT_STREQ (d.macroNames[i], macroNames[i]);
    // Here 0 and 1 move behind 6, while 7 stays last.
    EXPECT_EQ (d.fxOrder, (std::array<std::int32_t, 8> { 2, 3, 4, 5, 6, 0, 1, 7 }));
}

TEST_F (PresetLibraryFixture, EnginePresetsShareTheMacroBlockAndPutRouteTenBeforeNine)
{
    const auto& d = builtIn (library(), "Operator Glass");
    ASSERT_EQ (d.overrides.size(), 183u);
    // The effect set-up takes the 11 entries from 22 to 32, so the first macro route begins at 33.
    // The offsets further down build on that number.
    expectList (d, 22,
                { { "fxRackMode", 1 }, { "fxSlot1TypeCode", 5 }, { "fxSlot1Enabled", 1 }, { "fxSlot1Mix", 0 },
                  { "fxSlot1DelayTempoSync", 0 }, { "fxSlot1DelayTimeLeftMs", 250 }, { "fxSlot1DelayTimeRightMs", 375 },
                  { "fxSlot1DelayFeedback", 24 }, { "fxSlot2TypeCode", 6 }, { "fxSlot2Enabled", 1 }, { "fxSlot2Mix", 0 },
                  { "mod1Source", 8 }, { "mod1Destination", 3 }, { "mod1Amount", 24 } });
    // One row for each macro route. Routes 5 and 6 have destination 0 and use fxTarget instead;
    // the others have a destination and no effect target.
    const struct
    {
        int n;
        float destination, amount, fxTarget;
    } routes[] = { { 1, 3, 24, 0 }, { 2, 31, 5, 0 }, { 3, 4, 12, 0 }, { 4, 33, -12, 0 },
                   { 5, 0, 18, 6 }, { 6, 0, 18, 3 }, { 7, 38, 4, 0 }, { 8, 3, -18, 0 } };
    for (const auto& r : routes)
    {
        const auto p = "mod" + juce::String (r.n);
        // Each route takes 14 entries, 13 parameters and then its macro value. Route 3, for
        // example, starts at 33 + 28 = 61 and ends with macro3 at 74.
        EXPECT_EQ (indexOf (d, p + "Source"), 33 + 14 * (r.n - 1)) << r.n;
        EXPECT_FLOAT_EQ (valueOf (d, p + "Source"), (float) r.n + 7);
        EXPECT_FLOAT_EQ (valueOf (d, p + "Destination"), r.destination);
        EXPECT_FLOAT_EQ (valueOf (d, p + "Amount"), r.amount);
        EXPECT_FLOAT_EQ (valueOf (d, p + "FxTarget"), r.fxTarget);
        EXPECT_FLOAT_EQ (valueOf (d, p + "FxTargetCode"), 0);
        EXPECT_EQ (indexOf (d, "macro" + juce::String (r.n)), 33 + 14 * r.n - 1);
    }
    // The eight routes end at 144, so the next block starts at 145. This id is the tenth in it, at
    // 154.
    EXPECT_EQ (indexOf (d, "lfo3UseRateHz2"), 145 - 1 + 10);
    // The block is sorted by bytes, not by number: '1' comes before '9', so route 10 precedes
    // route 9.
    EXPECT_LT (indexOf (d, "mod10Via"), indexOf (d, "mod9Amount"));
    // The macros occupy routes 1 to 8 in this preset, so the vibrato layer uses 9 and 10. In ZBQ
    // Wide Saw the routes with the same source 28 and destination 33 are 11 and 12.
    EXPECT_FLOAT_EQ (valueOf (d, "mod9Source"), 28);
    EXPECT_FLOAT_EQ (valueOf (d, "mod10Destination"), 33);
    EXPECT_STREQ (d.macroNames[1], "Pitch");
    EXPECT_EQ (d.fxOrder, (std::array<std::int32_t, 8> { 0, 1, 2, 3, 4, 5, 6, 7 }));
}

TEST_F (PresetLibraryFixture, CharacterLayerRulesShowAtTheirEdges)
{
    // Scene formulas at their bounds.
    const struct
    {
        const char* name;
        float tone1[4], tone2[4];
    } scenes[] = {
        { "Comb Pluck", { 80, 100, 93, 100 }, { 312, 672, 408, 960 } },
        { "Metal Keys", { 0, 12, 0, 26 }, { 5850, 12600, 7650, 16000 } },
        { "Wide Chorus Heaven", { 42, 74, 55, 88 }, { 11700, 16000, 15300, 16000 } },
    };
    for (const auto& s : scenes)
    {
        const auto& d = builtIn (library(), s.name);
        for (int i = 0; i < 4; ++i)
        {
            // Turns 0 to 3 into the letters A to D that the scene ids contain, as in sceneToneA1.
            const auto corner = juce::String::charToString ((juce::juce_wchar) ('A' + i));
            EXPECT_FLOAT_EQ (valueOf (d, "sceneTone" + corner + "1"), s.tone1[i]) << s.name << corner;
            EXPECT_FLOAT_EQ (valueOf (d, "sceneTone" + corner + "2"), s.tone2[i]) << s.name << corner;
        }
    }

    // Route FX targets: the character routes store code + 1; Echo and Space
    // follow their effect's slot through the older, unshifted code.
    const struct
    {
        const char* name;
        const char* id;
        float value;
    } values[] = {
        { "ZBQ Wide Saw", "mod1FxTargetCode", 50 },
        { "ZBQ Wide Saw", "mod5FxTarget", 3 },
        { "Cathedral Glass", "mod5Source", 13 },
        { "Cathedral Glass", "mod5FxTarget", 6 },
        { "Cathedral Glass", "mod6Source", 12 },
        { "Cathedral Glass", "mod6FxTarget", 3 },
        { "Wide Chorus Heaven", "mod5FxTarget", 9 },
        { "Wide Chorus Heaven", "fxSlot1ChorusRateHz", 0.28f },
        { "Wide Chorus Heaven", "fxSlot2ReverbSize", 72 },
        { "Tape Space Bass", "fxSlot2DelayLowpassHz", 3200 },
        { "Tape Space Bass", "mod5FxTarget", 6 },
        { "Tape Space Bass", "mod6FxTarget", 9 },
        { "Sub Gravity", "mod4Source", 13 },
        { "Sub Gravity", "mod1FxTargetCode", 114 },
        { "Sub Gravity", "mod1Amount", 28 },
        { "Sub Gravity", "sceneToneB3", 4 },
        { "Metal Keys", "mod3FxTargetCode", 83 },
        { "Pressure Sweep", "lfo3RateHz2", 0.18f },
        { "Dark Reactor Pad", "lfo1RateHz2", 0.18f },
        { "Dark Reactor Pad", "vectorMotionRateHz", 0.069f },
        { "Nuclear Sequence", "mod6Source", 4 },
        { "Nuclear Sequence", "env3AttackMs", 17 },
        { "Vadev Azedaza", "fxSlot1PhaserRateHz", 0.42f },
        { "Vadev Azedaza", "mod5Source", 4 },
        { "Vadev Azedaza", "mod5Amount", 6 },
        { "Sub Gravity", "mod10Source", 28 },
    };
    // A misspelt id in the table fails too, since valueOf then gives NaN.
    for (const auto& v : values)
        EXPECT_FLOAT_EQ (valueOf (builtIn (library(), v.name), v.id), v.value) << v.name << " " << v.id;

    const auto& sub = builtIn (library(), "Sub Gravity");
    // The entries must be absent, not merely 0, because a stored 0 would still be an override.
    for (auto* id : { "vectorSculptMode", "vectorSculptAmount" })
        EXPECT_EQ (indexOf (sub, id), -1) << id;
    const auto& pressure = builtIn (library(), "Pressure Sweep");
    // Without the vibrato layer there is no delay entry, and lfo3RateHz2 keeps the 0.18 listed
    // above instead of 5.2.
    EXPECT_EQ (indexOf (pressure, "lfo3DelayMs"), -1);
    EXPECT_EQ (indexOf (pressure, "mod1FxTargetCode"), -1) << "its character routes start at 3";
    const auto& cathedral = builtIn (library(), "Cathedral Glass");
    // The order can also bring a late position to the front: 6 comes first here, and 1 moves back
    // to just before 7.
    EXPECT_EQ (cathedral.fxOrder, (std::array<std::int32_t, 8> { 6, 0, 2, 3, 4, 5, 1, 7 }));
}

//==============================================================================
namespace
{
// Plays a 4-note chord at velocity 100 for about 0.4 s and releases it; gives
// the peak, or NaN when a sample is not finite.
float playChord (KorvaneAudioProcessor& p)
{
    // The 48 blocks of 512 samples last 0.512 s at 48 kHz. The release falls at the start of block
    // 40, after 20480 samples or about 0.43 s, so the last 8 blocks also check the release phase.
    const int notes[] = { 48, 55, 60, 63 };
    juce::MidiBuffer on, off;
    for (int note : notes)
    {
        on.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
        off.addEvent (juce::MidiMessage::noteOff (1, note), 0);
    }
    float peak = 0.0f;
    for (int block = 0; block < 48; ++block)
    {
        juce::AudioBuffer<float> buffer (2, 512);
        buffer.clear();
        // Each block gets its own buffer, because processBlock takes it by non-const reference and
        // may change it. Blocks other than 0 and 40 carry no events.
        juce::MidiBuffer midi = block == 0 ? on : block == 40 ? off : juce::MidiBuffer();
        p.processBlock (buffer, midi);
        for (int ch = 0; ch < 2; ++ch)
            for (int s = 0; s < 512; ++s)
            {
                const float x = buffer.getSample (ch, s);
                // Has to be tested before the maximum: std::max (peak, NaN) returns peak, so a NaN
                // sample would otherwise vanish. Infinity is reported as NaN as well.
                if (! std::isfinite (x))
                    return std::nanf ("");
                peak = std::max (peak, std::abs (x));
            }
    }
    return peak;
}
} // namespace

// Every built-in loads into a processor through the library and a chord renders
// finite, audible sound.
TEST_F (PresetLibraryFixture, EveryBuiltInLoadsAndSounds)
{
    // Rate and block size match the 512-sample buffers that playChord and the silent block pass
    // in.
    processor->prepareToPlay (48000.0, 512);
    const int presetCount = (int) library().getFactoryPresets().size();
    for (int i = 0; i < presetCount; ++i)
    {
        const juce::String name = library().getFactoryPresets()[(size_t) i].name;
        // Fatal, so the first preset that fails to load ends the test instead of playing the sound
        // of the one before it under the wrong name.
        ASSERT_TRUE (library().loadFactoryPreset (i)) << name;
        // One processor serves all presets in turn. The reset keeps the tail of the previous chord
        // from counting towards this preset's peak.
        processor->getEngine().reset();
        // One block between loading and playing, as in a host: a load that
        // switches the arpeggiator, sequencer or chord memory off silences
        // everything on the first sample of the block that applies it, which
        // would also end a chord struck in that very block.
        {
            juce::AudioBuffer<float> buffer (2, 512);
            juce::MidiBuffer none;
            processor->processBlock (buffer, none);
        }
        const float peak = playChord (*processor);
        // A NaN peak would fail the comparison below too; the separate check shows in the output
        // that the samples were not finite rather than too quiet.
        EXPECT_FALSE (std::isnan (peak)) << name;
        // The limit is about -80 dB relative to full scale, low enough for quiet patches yet above
        // plain silence.
        EXPECT_GT (peak, 1.0e-4f) << name;
    }
}
