/*
 * Turns the SYNTH page's selection and filter values into plain data: which parameter and
 * modulation destination each dial takes, what the filter summary says and where the frames and
 * cells sit. Dial numbers tie it together: the role tables, selectedBindings and dialCells all use
 * the index of a row in dialTable, as choiceCells uses that of choiceTable. The two tables carry
 * the captions and the parameters of the initial selection, and selectedBindings gives those of
 * any pair and filter. Nothing here keeps state, so the functions can be called in any order.
 */
#include "editor/pages/SynthPageModel.h"

#include "processor/SceneQueries.h"
#include "ui/FilterType.h"
#include "ui/Translate.h"

namespace kvane::editor::synthpage
{
using kvane::ui::translatable;

// A row's position is its dial number, which the slot arrays, filterRoles, dialCells and the dial
// constants in SynthPageControls repeat as plain numbers. Inserting a row in the middle would
// shift all of them, which is why MIX, a filter dial, can stand at 34 after the envelope curves.
const std::array<DialRow, 35> dialTable { {
    { translatable ("WT POS"), " %", "wavetablePosition" },
    { translatable ("PHASE"), " deg", "phaseDegrees" },
    { translatable ("RANDOM"), " %", "randomPhase" },
    { translatable ("PHASE SPREAD"), " %", "unisonPhaseSpread" },
    { translatable ("VOICES"), "", "unisonVoices" },
    { translatable ("DETUNE"), " ct", "detuneCents" },
    { translatable ("STEREO"), " %", "stereoSpread" },
    { translatable ("PAN"), " %", "pan" },
    { translatable ("COARSE"), " st", "coarseSemitones" },
    { translatable ("FINE"), " ct", "fineCents" },
    { translatable ("LEVEL"), " dB", "oscillatorGain" },
    { translatable ("WT POS"), " %", "osc2WavetablePosition" },
    { translatable ("PHASE"), " deg", "osc2PhaseDegrees" },
    { translatable ("PAN"), " %", "osc2Pan" },
    { translatable ("COARSE"), " st", "osc2CoarseSemitones" },
    { translatable ("FINE"), " ct", "osc2FineCents" },
    { translatable ("LEVEL"), " dB", "osc2Gain" },
    { translatable ("SUB LEVEL"), " dB", "subGain" },
    { translatable ("NOISE"), " dB", "noiseGain" },
    { translatable ("CUTOFF"), " Hz", "filterCutoffHz" },
    { translatable ("RESONANCE"), " %", "filterResonance" },
    { translatable ("DRIVE"), " dB", "filterDriveDb" },
    { translatable ("KEY TRACK"), " %", "filterKeyTracking" },
    { translatable ("ATTACK"), " ms", "attackMs" },
    { translatable ("DECAY"), " ms", "decayMs" },
    { translatable ("SUSTAIN"), " %", "sustainPercent" },
    { translatable ("RELEASE"), " ms", "releaseMs" },
    { translatable ("VELOCITY"), " %", "velocityAmount" },
    { translatable ("GLIDE"), " ms", "glideMs" },
    { translatable ("MASTER"), " dB", "masterGain" },
    { translatable ("HOLD"), " ms", "ampEnvHoldMs" },
    { translatable ("A CURVE"), " %", "ampEnvAttackCurve" },
    { translatable ("D CURVE"), " %", "ampEnvDecayCurve" },
    { translatable ("R CURVE"), " %", "ampEnvReleaseCurve" },
    { translatable ("MIX"), " %", "filter1Mix" },
} };

// Row order counts here too: legacyTypeChoice in SynthPageControls is 2, the LEGACY TYPE row, and
// choiceCells places the rows by the same index. The octave items are bare numbers, so they carry
// no translation mark.
const std::array<ChoiceRow, 6> choiceTable { {
    { translatable ("WAVE"), "subWaveform", { translatable ("Sine"), translatable ("Square"), nullptr, nullptr } },
    { translatable ("OCTAVE"), "subOctave", { "-1", "-2", nullptr, nullptr } },
    { translatable ("LEGACY TYPE"), "filterMode", { translatable ("LP"), translatable ("HP"), translatable ("BP"), translatable ("Bypass") } },
    { translatable ("MODE"), "voiceMode", { translatable ("Poly"), translatable ("Mono"), translatable ("Legato"), nullptr } },
    { translatable ("RETRIGGER"), "retriggerMode", { translatable ("Full"), translatable ("Envelope"), translatable ("Legato"), nullptr } },
    { translatable ("ENV RETRIG"), "ampEnvRetrigger", { translatable ("From Zero"), translatable ("From Current"), nullptr, nullptr } },
} };

namespace
{
// Oscillator roles in the order of the dial slots {0, 1, 7, 8, 9, 10} and
// {11, 12, 13, 14, 15, 16}.
struct OscillatorRole
{
    // Joined after the letter, so the PITCH role of oscillator 2 becomes "OSC C PITCH".
    const char* name;      // in the target name ("OSC C PITCH")
    const char* firstId;   // oscillator A's parameter
    const char* suffix;    // oscillators B-D: "osc" + n + suffix
    std::array<int, 4> destinations;
};
// Each destinations entry is indexed by oscillator, 0 to 3 for A to D. PITCH therefore reaches 5
// on A and 19 on C. A 0 marks a role that is no modulation target, as for PHASE and FINE.
constexpr std::array<OscillatorRole, 6> oscillatorRoles { {
    { "WT", "wavetablePosition", "WavetablePosition", { 1, 2, 17, 18 } },
    { "PHASE", "phaseDegrees", "PhaseDegrees", { 0, 0, 0, 0 } },
    { "PAN", "pan", "Pan", { 7, 8, 21, 22 } },
    { "PITCH", "coarseSemitones", "CoarseSemitones", { 5, 6, 19, 20 } },
    { "FINE", "fineCents", "FineCents", { 0, 0, 0, 0 } },
    { "LEVEL", "oscillatorGain", "Gain", { 9, 10, 23, 24 } },
} };
// Entry r is the dial that shows oscillatorRoles[r], so the slot arrays and the role table must
// keep the same length and order. Dials 2 to 6 are missing because they belong to the shared
// unison section and keep their parameter when the pair changes.
constexpr std::array<int, 6> leftSlots { 0, 1, 7, 8, 9, 10 };
constexpr std::array<int, 6> rightSlots { 11, 12, 13, 14, 15, 16 };

struct FilterRole
{
    // The index in dialTable; ids and destinations below it are indexed by filter, 0 or 1.
    int dial;
    const char* name;
    const char* ids[2];
    int destinations[2];
};
// The first id of each row repeats the one dialTable holds for that dial, so selecting filter 0
// gives back the initial binding.
constexpr std::array<FilterRole, 5> filterRoles { {
    { 19, "CUTOFF", { "filterCutoffHz", "filter2CutoffHz" }, { 3, 11 } },
    { 20, "RES", { "filterResonance", "filter2Resonance" }, { 4, 12 } },
    { 21, "DRIVE", { "filterDriveDb", "filter2DriveDb" }, { 38, 41 } },
    { 22, "KEY TRACK", { "filterKeyTracking", "filter2KeyTracking" }, { 40, 43 } },
    { 34, "MIX", { "filter1Mix", "filter2Mix" }, { 39, 42 } },
} };

// Indexed by the resolved filter family, so the order is fixed: describeFilter tests family 5 for
// Formant and families 0 and 1 for the slope.
const char* const modelNames[] { translatable ("Clean SVF"), translatable ("Ladder"), translatable ("OTA"),
                                 translatable ("Comb"), translatable ("State Variable"), translatable ("Formant") };
const char* const responseNames[] { translatable ("LP"),     translatable ("HP"),     translatable ("BP"),
                                    translatable ("Bypass"), translatable ("Notch"),  translatable ("Peak"),
                                    translatable ("Vowel"),  translatable ("Comb +"), translatable ("Comb -") };
} // namespace

// Returns 17 entries: six for the left oscillator, six for the right and five for the filter.
// Out-of-range arguments are clamped, so pair 5 gives C/D. The whole set is built anew on each
// call, which means a caller needs no knowledge of the selection before it.
std::vector<SelectedBinding> selectedBindings (int pair, int filter)
{
    pair = juce::jlimit (0, 1, pair);
    filter = juce::jlimit (0, 1, filter);
    std::vector<SelectedBinding> result;
    for (int side = 0; side < 2; ++side)
    {
        // Pair 1 with side 0 gives 2 * 1 + 0 = 2, oscillator C.
        const int oscillator = 2 * pair + side; // 0-3: A-D
        const auto letter = juce::String::charToString ((juce::juce_wchar) ('A' + oscillator));
        const auto& slots = side == 0 ? leftSlots : rightSlots;
        for (size_t r = 0; r < oscillatorRoles.size(); ++r)
        {
            const auto& role = oscillatorRoles[r];
            // Oscillator A's ids have no number and do not follow the pattern of the others, hence
            // firstId. For C the number is 2 + 1, which makes "osc3WavetablePosition".
            const juce::String id = oscillator == 0 ? juce::String (role.firstId)
                                                    : "osc" + juce::String (oscillator + 1) + role.suffix;
            result.push_back ({ slots[r], id, role.destinations[(size_t) oscillator], "OSC " + letter + " " + role.name });
        }
    }
    for (const auto& role : filterRoles)
        result.push_back ({ role.dial, role.ids[filter], role.destinations[filter],
                            "FILTER " + juce::String (filter + 1) + " " + role.name });
    return result;
}

// Dials 17 and 18 do not depend on the selection and are answered directly. The rest are looked up
// in the bindings of pair 0 and filter 0, so dial 19 gives destination 3 and "FILTER 1 CUTOFF". A
// dial found in neither place, such as 23, gets the default destination 0.
ModulationTarget initialModulationTarget (int dial)
{
    if (dial == 17)
        return { 34, "SUB LEVEL" };
    if (dial == 18)
        return { 35, "NOISE LEVEL" };
    // Only the roles with a destination; PHASE and FINE are no targets.
    for (const auto& b : selectedBindings (0, 0))
        if (b.dial == dial && b.destination > 0)
            return { b.destination, b.targetName };
    return {};
}

// resolveFilterType settles the older and the V2 values into one family, response and slope, and
// the text is built from that result alone. The clamps keep an unexpected value inside the name
// arrays.
FilterSummary describeFilter (int model, int mode, int modelV2, int responseV2, bool steep)
{
    const auto type = kvane::ui::resolveFilterType (model, mode, modelV2, responseV2, steep);
    FilterSummary summary;
    summary.legacy = type.legacyModel;
    summary.formant = type.family == 5;
    summary.text = juce::String (modelNames[juce::jlimit (0, 5, type.family)]) + " / "
                   + responseNames[juce::jlimit (0, 8, type.response)];
    // The slope is named for LP and HP of family 0 and for LP of family 1. Family 1 with response
    // 0 and a steep slope reads "Ladder / LP / 24 dB", while family 2 with response 0 ends at "OTA
    // / LP".
    const bool slopeMatters = (type.family == 0 && (type.response == 0 || type.response == 1)) || (type.family == 1 && type.response == 0);
    if (slopeMatters)
        summary.text << (type.steepSlope ? " / 24 dB" : " / 12 dB");
    return summary;
}

FilterSummary describeFilter (const juce::AudioProcessorValueTreeState& tree, int filter)
{
    filter = juce::jlimit (0, 1, filter);
    // The prefix is "filter1" or "filter2", but the first filter's mode parameter is plain
    // "filterMode", which is why that id is chosen separately below.
    const juce::String p = "filter" + juce::String (filter + 1);
    const auto read = [&tree] (const juce::String& id) { return kvane::readParameterOrZero (tree, id); };
    return describeFilter ((int) read (p + "Model"), (int) read (filter == 0 ? "filterMode" : "filter2Mode"),
                           (int) read (p + "ModelV2"), (int) read (p + "ResponseV2"), read (p + "SlopeV2") >= 0.5f);
}

// The selection changes titles but no rectangle, so dialCells and choiceCells hold for every pair
// and filter.
std::vector<KorvanePageBackground::SectionFrame> sectionFrames (int pair, int filter)
{
    const bool pairCD = pair == 1;
    return {
        { { 20, 70, 770, 230 }, pairCD ? translatable ("OSC C") : translatable ("OSC A"), "", 0, true },
        { { 810, 70, 770, 230 }, pairCD ? translatable ("OSC D") : translatable ("OSC B"), translatable ("OSCILLATOR SOURCE"), 0, true },
        { { 20, 310, 500, 210 }, translatable ("UNISON / STEREO"), translatable ("SHARED OSCILLATOR STACK"), 1, false },
        { { 530, 310, 360, 210 }, translatable ("SUB / NOISE"), translatable ("FOUNDATION LAYERS"), 2, false },
        // The filter's CHARACTER button and filter choice take the header's end (1326..1566).
        { { 900, 310, 680, 210 }, filter == 1 ? translatable ("FILTER 2") : translatable ("FILTER 1"), "", 0, false, 260 },
        // The amplifier envelope's LOOP button sits at the header's end (868..936).
        { { 20, 530, 930, 235 }, translatable ("AMP ENVELOPE"), "", 1, false, 90 },
        { { 960, 530, 620, 235 }, translatable ("VOICE / OUTPUT"), translatable ("MODE / GLIDE / MASTER"), 2, false },
    };
}

// Gives each of the 35 dials one cell, in layout order rather than dial order, so a caller must go
// by Cell::index and not by the position in the vector.
std::vector<Cell> dialCells()
{
    std::vector<Cell> cells;
    for (int i = 0; i < 3; ++i)
    {
        // The right half repeats the left one 790 further on (1084 - 294), the same distance as
        // between the two oscillator frames (810 - 20). Slots 0 to 2 fill the upper row and 3 to 5
        // the lower.
        cells.push_back ({ leftSlots[(size_t) i], { 294 + 161 * i, 113, 161, 88 } });
        cells.push_back ({ leftSlots[(size_t) i + 3], { 294 + 161 * i, 201, 161, 88 } });
        cells.push_back ({ rightSlots[(size_t) i], { 1084 + 161 * i, 113, 161, 88 } });
        cells.push_back ({ rightSlots[(size_t) i + 3], { 1084 + 161 * i, 201, 161, 88 } });
    }
    for (int i = 0; i < 5; ++i) // RANDOM, PHASE SPREAD, VOICES, DETUNE, STEREO
        cells.push_back ({ 2 + i, { 31 + 95 * i, 354, 95, 150 } });
    cells.push_back ({ 17, { 552, 433, 140, 83 } });
    cells.push_back ({ 18, { 726, 433, 140, 83 } });
    for (int i = 0; i < 4; ++i) // CUTOFF, RESONANCE, DRIVE, KEY TRACK
        cells.push_back ({ 19 + i, { 1066 + 100 * i, 356, 100, 150 } });
    // MIX continues the filter row: 1066 + 100 * 4 = 1466. It stands outside the loop because its
    // index is 34 and not 23.
    cells.push_back ({ 34, { 1466, 356, 100, 150 } });
    constexpr int envelopeRow[] { 23, 30, 24, 25, 26 }; // ATTACK, HOLD, DECAY, SUSTAIN, RELEASE
    for (int i = 0; i < 5; ++i)
        cells.push_back ({ envelopeRow[i], { 330 + 121 * i, 572, 121, 88 } });
    // Four cells of 96 from 330 end at 714, where the ENV RETRIG choice begins.
    constexpr int curveRow[] { 31, 32, 33, 27 }; // A, D, R CURVE, VELOCITY
    for (int i = 0; i < 4; ++i)
        cells.push_back ({ curveRow[i], { 330 + 96 * i, 665, 96, 82 } });
    cells.push_back ({ 28, { 1286, 578, 132, 160 } });
    cells.push_back ({ 29, { 1426, 578, 132, 160 } });
    return cells;
}

// Cell::index refers to choiceTable here, not to dialTable.
std::vector<Cell> choiceCells()
{
    return {
        { 0, { 544, 345, 156, 46 } },   { 1, { 544, 388, 156, 46 } },   { 2, { 912, 358, 142, 100 } },
        { 3, { 974, 578, 140, 92 } },   { 4, { 1120, 578, 150, 92 } },  { 5, { 714, 672, 224, 72 } },
    };
}
} // namespace kvane::editor::synthpage
