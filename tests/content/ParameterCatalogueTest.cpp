/*
 * Checks the list of parameters shown to the user: the section and description each id gets, and
 * the order and contents of the built catalogue. Section and description come from the id by rules
 * tried in order, so the tables hold ids that more than one rule could claim. The catalogue is
 * built once from a small processor whose names and ids disagree on purpose of the test, and once
 * from the real one, where the order is checked pair by pair.
 */
#include "content/ParameterCatalogue.h"
#include "processor/KorvaneAudioProcessor.h"

#include <gtest/gtest.h>
#include "TestHelpers.h"

namespace
{
using kvane::ui::parameterDescription;
using kvane::ui::sectionDisplayName;

// A parameter a host sees without a string id.
struct AnonymousParameter : juce::AudioProcessorParameter
{
    float getValue() const override { return 0.0f; }
    void setValue (float) override {}
    float getDefaultValue() const override { return 0.0f; }
    juce::String getName (int) const override { return "Anonymous"; }
    juce::String getLabel() const override { return {}; }
    float getValueForText (const juce::String&) const override { return 0.0f; }
};

// Six parameters, one of them without an id. Their names differ from what their ids suggest, so
// the result shows which of the two decides the section. addParameter takes ownership of each
// object.
struct FewParameters : kvane::test::EmptyProcessor
{
    FewParameters()
    {
        using juce::ParameterID;
        addParameter (new juce::AudioParameterFloat (ParameterID { "lfo1RateHz", 1 }, "LFO 10 Rate", 0.0f, 1.0f, 0.25f));
        addParameter (new juce::AudioParameterFloat (ParameterID { "lfo1Depth", 1 }, "lfo 2 rate", 0.0f, 1.0f, 0.0f));
        // Stands in the middle of the list, so after it a catalogue entry's place among those with
        // ids differs from the processor's parameter index.
        addParameter (new AnonymousParameter());
        addParameter (new juce::AudioParameterChoice (ParameterID { "lfo1Wave", 1 }, "LFO 2 Rate", juce::StringArray { "a", "b", "c" }, 1));
        addParameter (new juce::AudioParameterBool (ParameterID { "attackMs", 1 }, "Attack", false));
        addParameter (new juce::AudioParameterInt (ParameterID { "vectorX", 1 }, "X", 0, 10, 5));
    }
    // EmptyProcessor leaves getName open, so without this the struct would stay abstract.
    const juce::String getName() const override { return "few"; }
};
} // namespace

TEST (ParameterCatalogue, SectionsFollowTheFirstMatchingRule)
{
    // Narrow rules have to win over broad ones: filterStereoSpread goes to "Filter Routing" and
    // filter2CutoffHz to "Filter 2", though both begin like filterCutoffHz. Numbers are read right
    // after the prefix, so lfo3RateHz2 is LFO 3. "Unison" is found inside an id and in any case,
    // as oscUNISONWidth shows. An id that no rule claims, such as voiceLimit or an empty one, ends
    // in "Other".
    const std::pair<const char*, const char*> cases[] = {
        { "nebulaDensity", "Zuzar IRU / Nebula" }, { "modMidiCcNumber", "Modulation Matrix" },
        { "mod12Amount", "Modulation Matrix" },    { "lfo3RateHz2", "LFO 3" },
        { "env4AttackMs", "ENV 4" },               { "mseg2Rate", "MSEG 2" },
        { "fm4Algorithm", "Cross Mod" },           { "osc2WarpMode", "OSC 2" },
        { "osc1WarpMode", "OSC 1" },               { "filterStereoSpread", "Filter Routing" },
        { "filter2CutoffHz", "Filter 2" },         { "filterCutoffHz", "Filter 1" },
        { "fxSlot3Mix", "FX / Slot Rack" },        { "fxRackMode", "FX / Slot Rack" },
        { "fxDistDriveDb", "FX / Distortion" },    { "fxReverbMix", "FX / Reverb" },
        { "fxSendDb", "Other" },                   { "vectorX", "Rizovi Dire" },
        { "macro3", "Performance / Macros" },      { "macro3CC", "Performance / Macros" },
        { "arpRate", "Performance / Arpeggiator" }, { "chordMode", "Performance / Chord" },
        { "seq1Pitch", "Performance / Sequencer" }, { "performanceTempoBpm", "Performance / Clock" },
        { "pitchBendRange", "Performance" },       { "pan", "OSC 1" },
        { "unisonVoices", "Unison" },              { "oscUNISONWidth", "Unison" },
        { "detuneCents", "Unison" },               { "subLevel", "Sub / Noise" },
        { "noiseType", "Sub / Noise" },            { "ringAmount", "Cross Mod" },
        { "sustainPercent", "Amp" },               { "glideMs", "Voice" },
        { "qualityMode", "Engine" },               { "masterGain", "Master" },
        { "finishDrive", "Output / Finish" },      { "voiceLimit", "Other" },
        { "", "Other" },
    };
    for (const auto& [id, section] : cases)
        EXPECT_EQ (sectionDisplayName (id), section) << id;
}

TEST (ParameterCatalogue, DescriptionsFollowTheFirstMatchingRule)
{
    // Several ids contain the word of a broader rule, so moving a rule can change their text:
    // filter1CutoffSpread and filter2SceneCutoffEnabled must be caught before plain cutoff, and
    // mod3CurveMode before mod3Curve.
    const std::pair<const char*, const char*> cases[] = {
        { "finishDrive", "Controls the optional post-FX, pre-Master Output Finish processor. Default-off preserves existing sounds." },
        { "filter2CutoffHz", "Controls filter cutoff frequency." },
        { "filter1CutoffSpread", "Separates left/right cutoff frequencies by this total interval in semitones, around the current Cutoff. Positive values put the higher cutoff on the right. Zero preserves the original sound." },
        { "filter2SceneCutoffEnabled", "Allows scenes to control cutoff." },
        { "mod7SynthTargetCode", "Stores an extended synth destination while preserving the original host automation range of the legacy destination selector." },
        { "osc1WavetablePosition", "Controls position inside the active wavetable." },
        { "filterResonance", "Controls filter resonance or feedback." },
        { "osc2Pan", "Controls stereo panorama position." },
        { "osc3Level", "Controls signal level." },
        { "masterGain", "Controls signal level." },
        { "lfo1RateHz", "Controls modulation rate." },
        { "mod3Enabled", "Enables or bypasses this modulation route without deleting its settings." },
        { "mod3Source", "Selects the primary modulation source." },
        { "mod3FxTargetWide", "Selects an append-only Global FX rack target without changing the frozen Phase 4 destination list." },
        { "mod3Destination", "Selects the modulation destination." },
        { "mod3Via", "Selects a secondary source that scales the routing depth." },
        { "mod3CurveMode", "Selects the route curve family: legacy-compatible Power or symmetric S-Curve." },
        { "mod3Curve", "Shapes the selected modulation curve; zero is linear." },
        { "mod3SmoothingMs", "Applies per-routing lag/smoothing to modulation changes." },
        { "mod3Amount", "Controls bipolar modulation depth." },
        { "qualityMode", "Selects internal DSP quality and oversampling factor." },
        { "voiceLimit", "Korvane parameter: Voice Limit" },
    };
    // Each row passes the same display name, but it appears just in the last one, where no rule
    // matches and the text is made from the name.
    for (const auto& [id, text] : cases)
        EXPECT_EQ (parameterDescription (id, "Voice Limit"), text) << id;
}

TEST (ParameterCatalogue, SortsBySectionThenNaturalNameAndSkipsParametersWithoutId)
{
    FewParameters processor;
    std::vector<kvane::ui::ParameterCatalogueEntry> catalogue;
    kvane::ui::buildParameterCatalogue (catalogue, processor);

    // Six parameters less the one without an id. The assertion also keeps the loop below within
    // the five expected ids.
    ASSERT_EQ (catalogue.size(), 5u);
    // "Amp" first; in "LFO 1" the names sort naturally ignoring case, and the
    // two equal names ("lfo 2 rate", "LFO 2 Rate") keep the processor's order.
    const char* expectedIds[] = { "attackMs", "lfo1Depth", "lfo1Wave", "lfo1RateHz", "vectorX" };
    // Natural order compares digits as numbers, so "LFO 10 Rate" comes after "LFO 2 Rate"; plain
    // text order would put it first.
    for (size_t i = 0; i < catalogue.size(); ++i)
        EXPECT_EQ (catalogue[i].id, expectedIds[i]) << i;

    const auto* wave = kvane::ui::findCatalogueEntry (catalogue, "lfo1Wave");
    ASSERT_NE (wave, nullptr);
    // The section follows the id lfo1Wave, not the name "LFO 2 Rate".
    EXPECT_EQ (wave->section, "LFO 1");
    EXPECT_EQ (wave->numSteps, 3);
    EXPECT_TRUE (wave->isDiscrete);
    // Defaults are stored normalised: choice 1 of three is 1 / (3 - 1) = 0.5.
    EXPECT_FLOAT_EQ (wave->defaultValue, 0.5f);
    EXPECT_EQ (kvane::ui::findCatalogueEntry (catalogue, "attackMs")->numSteps, 2);
    // JUCE's integer parameter has a step count but does not report itself as discrete, and the
    // entry says the same.
    EXPECT_FALSE (kvane::ui::findCatalogueEntry (catalogue, "vectorX")->isDiscrete);
    // The lookup needs the whole id; a mere beginning of one finds nothing and gives null.
    EXPECT_EQ (kvane::ui::findCatalogueEntry (catalogue, "lfo1"), nullptr);
}

TEST (ParameterCatalogue, CoversEveryProcessorParameterInSectionOrder)
{
    KorvaneAudioProcessor p;
    const auto& catalogue = p.getPresetLibrary().getParameterCatalogue();
    // Equal counts mean that no parameter of the real processor was skipped for lack of an id.
    EXPECT_EQ (catalogue.size(), (size_t) p.getParameters().size());
    EXPECT_EQ (catalogue.front().section, "Amp");
    for (size_t i = 1; i < catalogue.size(); ++i)
    {
        // Negative, zero or positive as the first section sorts before, with or after the second,
        // ignoring case. Names are compared just when the sections tie, because they restart in
        // each section.
        const int bySection = catalogue[i - 1].section.compareNatural (catalogue[i].section, false);
        ASSERT_LE (bySection, 0) << catalogue[i].id;
        if (bySection == 0)
            ASSERT_LE (catalogue[i - 1].name.compareNatural (catalogue[i].name, false), 0) << catalogue[i].id;
    }
    // Sections are alphabetical, not page order: "Rizovi Dire" comes late.
    const auto position = [&] (const char* id) {
        for (size_t i = 0; i < catalogue.size(); ++i)
            if (catalogue[i].id == id)
                return i;
        // An id that is not found gives the size, which is past every real position, so a missing
        // first id fails the comparisons below.
        return catalogue.size();
    };
    // "Filter 1" and "Master" both sort before "Rizovi Dire", although vectorX belongs to the
    // oscillator group when sounds are varied.
    EXPECT_LT (position ("filterCutoffHz"), position ("vectorX"));
    EXPECT_LT (position ("masterGain"), position ("vectorX"));
}
