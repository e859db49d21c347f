/*
 * Assigns each processor parameter a section and a one-line description by matching its string id
 * against two constant tables, then builds a sorted list of display records from the results. Both
 * tables are read top down and the first matching row wins, so row order is part of the logic. In
 * a section row the conditions are alternatives, while a description row needs all the conditions
 * it names. Building fills the caller's vector and lookup searches it by id; nothing is kept here
 * between calls.
 */
#include "content/ParameterCatalogue.h"

#include <algorithm>
#include <initializer_list>

namespace kvane::ui
{
namespace
{
using Texts = std::initializer_list<const char*>;

// Case-sensitive, and false for an empty list, so a section row with no prefixes can't match
// through this test.
bool startsWithAny (const juce::String& id, Texts prefixes)
{
    for (auto* p : prefixes)
        if (id.startsWith (p))
            return true;
    return false;
}

bool equalsAny (const juce::String& id, Texts names)
{
    for (auto* n : names)
        if (id == n)
            return true;
    return false;
}

// Ignoring case lets a lower-case part match inside a camel-case id: "cutoff" is found in
// "filter1CutoffSpread". The part may sit anywhere, even inside a longer word, so short parts
// reach many ids.
bool containsAnyIgnoringCase (const juce::String& id, Texts parts)
{
    for (auto* p : parts)
        if (id.containsIgnoreCase (p))
            return true;
    return false;
}

// A section rule matches when any of its lists matches ("starts" is
// case-sensitive, "contains" ignores case). The first matching row decides.
struct SectionRule
{
    // These lists don't own their strings' array. They stay valid because the rows are plain
    // aggregates, brace-initialised in a table that lives as long as the program. A constructor
    // taking the lists as parameters would leave them dangling once the row was built.
    Texts prefixes, exact, contains;
    const char* section;
};

// Narrow rows must stand above broad ones. "filterBalance" is caught by its exact name before the
// "filter" prefix could claim it, while "filter1CutoffSpread" passes that row and "filter2" and
// ends at "filter", giving "Filter 1". The oscillator rows stand above the "unison" row, so an id
// starting with "osc2" stays in "OSC 2" even if it contains that word. Row order only decides the
// match; the display order comes from the sort. Two rows may share a section name, as "Cross Mod"
// does.
const SectionRule sectionRules[] = {
    { { "nebula" }, {}, {}, "Zuzar IRU / Nebula" },
    { { "mod" }, {}, {}, "Modulation Matrix" },
    { { "lfo1" }, {}, {}, "LFO 1" },
    { { "lfo2" }, {}, {}, "LFO 2" },
    { { "lfo3" }, {}, {}, "LFO 3" },
    { { "lfo4" }, {}, {}, "LFO 4" },
    { { "env2" }, {}, {}, "ENV 2" },
    { { "env3" }, {}, {}, "ENV 3" },
    { { "env4" }, {}, {}, "ENV 4" },
    { { "mseg1" }, {}, {}, "MSEG 1" },
    { { "mseg2" }, {}, {}, "MSEG 2" },
    { { "fm4" }, {}, {}, "Cross Mod" },
    { { "osc1" }, {}, {}, "OSC 1" },
    { { "osc2" }, {}, {}, "OSC 2" },
    { { "osc3" }, {}, {}, "OSC 3" },
    { { "osc4" }, {}, {}, "OSC 4" },
    { {}, { "filterRouting", "filterBalance", "filterSplitMode", "filterStrictSerial", "filterStereoSpread" }, {},
      "Filter Routing" },
    { { "filter2" }, {}, {}, "Filter 2" },
    { { "fxRack", "fxSlot" }, {}, {}, "FX / Slot Rack" },
    { { "fxDist" }, {}, {}, "FX / Distortion" },
    { { "fxChorus" }, {}, {}, "FX / Chorus" },
    { { "fxPhaser" }, {}, {}, "FX / Phaser" },
    { { "fxDelay" }, {}, {}, "FX / Delay" },
    { { "fxReverb" }, {}, {}, "FX / Reverb" },
    { { "vector" }, {}, {}, "Rizovi Dire" },
    { { "macro" }, {}, {}, "Performance / Macros" },
    { { "arp" }, {}, {}, "Performance / Arpeggiator" },
    { { "chord" }, {}, {}, "Performance / Chord" },
    { { "seq" }, {}, {}, "Performance / Sequencer" },
    { {}, { "performanceTempoBpm" }, {}, "Performance / Clock" },
    { {}, { "pitchBendRange" }, {}, "Performance" },
    { {},
      { "wavetablePosition", "phaseDegrees", "randomPhase", "pan", "coarseSemitones", "fineCents", "oscillatorGain",
        "osc1FilterRoute", "osc1WarpMode", "osc1WarpAmount" },
      {},
      "OSC 1" },
    { {}, { "detuneCents", "stereoSpread" }, { "unison" }, "Unison" },
    { { "sub", "noise" }, {}, {}, "Sub / Noise" },
    { { "filter" }, {}, {}, "Filter 1" },
    { {}, { "syncMode", "fmAmount", "ringAmount" }, {}, "Cross Mod" },
    { {}, { "attackMs", "decayMs", "sustainPercent", "releaseMs", "velocityAmount" }, {}, "Amp" },
    { {}, { "voiceMode", "fixedVelocityEnabled", "fixedVelocityLevel", "glideMs", "retriggerMode" }, {}, "Voice" },
    { {}, { "qualityMode" }, {}, "Engine" },
    { {}, { "masterGain" }, {}, "Master" },
    { { "finish" }, {}, {}, "Output / Finish" },
};

// A description rule matches when every condition it names holds: the id
// starts (case-sensitive) or ends with the given text, equals one of the
// names, contains one of the parts (ignoring case). The first match decides.
struct DescriptionRule
{
    // A null prefix or suffix, or an empty list, sets no condition. A row with none of the four
    // would match every id and hide all rows below it.
    const char* prefix;
    const char* suffix;
    Texts exact, contains;
    const char* text;
};

// Exact names come before the general word rows: "filter1CutoffSpread" has to be caught before
// "cutoff" is tried. The same holds among the words: "osc1WarpAmount" stops at "warp" and never
// reaches "amount", and "curvemode" must precede "curve", which it contains.
const DescriptionRule descriptionRules[] = {
    { "finish", nullptr, {}, {},
      "Controls the optional post-FX, pre-Master Output Finish processor. Default-off preserves existing sounds." },
    { nullptr, nullptr, { "filterStereoSpread" }, {},
      "Moves Filter 1 and Filter 2 toward opposite sides in Parallel or Split routing. Zero retains the original "
      "stereo image; serial routing ignores this control." },
    { nullptr, nullptr, { "filter1CutoffSpread", "filter2CutoffSpread" }, {},
      "Separates left/right cutoff frequencies by this total interval in semitones, around the current Cutoff. "
      "Positive values put the higher cutoff on the right. Zero preserves the original sound." },
    { nullptr, nullptr, { "filter1StereoEnabled", "filter2StereoEnabled" }, {},
      "Enables stereo cutoff separation. OFF matches left/right cutoffs while retaining L/R Spread and its "
      "modulation assignments." },
    { nullptr, nullptr, { "filter1SceneCutoffEnabled", "filter2SceneCutoffEnabled" }, {},
      "Allows scenes to control cutoff." },
    { nullptr, nullptr, { "sceneCustomRelativeControls" }, {}, "Base controls offset CUSTOM scenes relative to corner A." },
    { "mod", "SynthTargetCode", {}, {},
      "Stores an extended synth destination while preserving the original host automation range of the legacy "
      "destination selector." },
    { nullptr, nullptr, {}, { "wavetable" }, "Controls position inside the active wavetable." },
    { nullptr, nullptr, {}, { "cutoff" }, "Controls filter cutoff frequency." },
    { nullptr, nullptr, {}, { "resonance" }, "Controls filter resonance or feedback." },
    { nullptr, nullptr, {}, { "drive" }, "Controls nonlinear gain and saturation before or inside the filter model." },
    { nullptr, nullptr, {}, { "warp" }, "Controls oscillator phase-domain waveform warping." },
    { nullptr, nullptr, {}, { "unison" }, "Controls multi-oscillator unison behaviour." },
    { nullptr, nullptr, {}, { "pan" }, "Controls stereo panorama position." },
    { nullptr, nullptr, {}, { "level", "gain" }, "Controls signal level." },
    { nullptr, nullptr, {}, { "attack" }, "Controls envelope attack time." },
    { nullptr, nullptr, {}, { "decay" }, "Controls envelope decay time." },
    { nullptr, nullptr, {}, { "sustain" }, "Controls envelope sustain level." },
    { nullptr, nullptr, {}, { "release" }, "Controls envelope release time." },
    { nullptr, nullptr, {}, { "rate" }, "Controls modulation rate." },
    { nullptr, nullptr, {}, { "phase" }, "Controls oscillator or modulation phase." },
    { "mod", nullptr, {}, { "enabled" }, "Enables or bypasses this modulation route without deleting its settings." },
    { nullptr, nullptr, {}, { "source" }, "Selects the primary modulation source." },
    { "mod", nullptr, {}, { "fxtarget" },
      "Selects an append-only Global FX rack target without changing the frozen Phase 4 destination list." },
    { nullptr, nullptr, {}, { "destination" }, "Selects the modulation destination." },
    { nullptr, nullptr, {}, { "via" }, "Selects a secondary source that scales the routing depth." },
    { nullptr, nullptr, {}, { "polarity" }, "Chooses native, bipolar, unipolar or inverted source interpretation." },
    { "mod", nullptr, {}, { "curvemode" },
      "Selects the route curve family: legacy-compatible Power or symmetric S-Curve." },
    { "mod", nullptr, {}, { "curve" }, "Shapes the selected modulation curve; zero is linear." },
    { nullptr, nullptr, {}, { "smoothing", "lag" }, "Applies per-routing lag/smoothing to modulation changes." },
    { nullptr, nullptr, {}, { "amount" }, "Controls bipolar modulation depth." },
    { nullptr, nullptr, { "qualityMode" }, {}, "Selects internal DSP quality and oversampling factor." },
};

bool matches (const DescriptionRule& rule, const juce::String& id)
{
    if (rule.prefix != nullptr && ! id.startsWith (rule.prefix))
        return false;
    if (rule.suffix != nullptr && ! id.endsWith (rule.suffix))
        return false;
    // The size test is needed because equalsAny returns false for an empty list, which would
    // reject every row that names no exact ids.
    if (rule.exact.size() > 0 && ! equalsAny (id, rule.exact))
        return false;
    // Reached only when the other conditions hold, so an empty list here accepts the id.
    return rule.contains.size() == 0 || containsAnyIgnoringCase (id, rule.contains);
}
} // namespace

juce::String sectionDisplayName (const juce::String& id)
{
    // Empty lists match nothing here, unlike in matches, so the unused columns of a row have no
    // effect.
    for (const auto& rule : sectionRules)
        if (startsWithAny (id, rule.prefixes) || equalsAny (id, rule.exact) || containsAnyIgnoringCase (id, rule.contains))
            return rule.section;
    return "Other";
}

juce::String parameterDescription (const juce::String& id, const juce::String& name)
{
    for (const auto& rule : descriptionRules)
        if (matches (rule, id))
            return rule.text;
    // The only use of the name: ids no row matches, such as "filterRouting", get this fallback.
    return "Korvane parameter: " + name;
}

void buildParameterCatalogue (std::vector<ParameterCatalogueEntry>& catalogue, const juce::AudioProcessor& processor)
{
    const auto& parameters = processor.getParameters();
    catalogue.clear();
    // An upper bound, since parameters without a string id are skipped below.
    catalogue.reserve (static_cast<size_t> (parameters.size()));

    for (auto* p : parameters)
    {
        const auto* withId = dynamic_cast<const juce::AudioProcessorParameterWithID*> (p);
        if (withId == nullptr)
            continue;

        ParameterCatalogueEntry e;
        e.id = withId->paramID;
        e.name = p->getName (128);
        e.section = sectionDisplayName (e.id);
        e.label = p->getLabel();
        // Needs the id and name set above; the fallback text therefore carries the name as already
        // limited to 128 characters.
        e.description = parameterDescription (e.id, e.name);
        e.defaultValue = p->getDefaultValue();
        e.numSteps = p->getNumSteps();
        e.isDiscrete = p->isDiscrete();
        catalogue.push_back (std::move (e));
    }

    // Names are compared only when the sections are equal. The stable sort keeps equal pairs in
    // processor order, so the same parameters give the same sequence on each rebuild.
    std::stable_sort (catalogue.begin(), catalogue.end(), [] (const ParameterCatalogueEntry& a, const ParameterCatalogueEntry& b) {
        if (const int bySection = a.section.compareNatural (b.section, false); bySection != 0)
            return bySection < 0;
        return a.name.compareNatural (b.name, false) < 0;
    });
}

// A linear search, because the catalogue is ordered by section and name, not by id. The pointer
// refers into the caller's vector and must not be used after that vector is rebuilt or changed.
const ParameterCatalogueEntry* findCatalogueEntry (const std::vector<ParameterCatalogueEntry>& catalogue,
                                                   const juce::String& parameterId)
{
    for (const auto& e : catalogue)
        if (e.id == parameterId)
            return &e;
    return nullptr;
}
} // namespace kvane::ui
