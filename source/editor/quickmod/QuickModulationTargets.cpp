/*
 * Maps a knob's parameter ID to the synth destination or FX target a modulation route can move,
 * with a display name. The table is filled from a few compact rows and loops, then each lookup
 * searches it for the exact ID. An entry carries either a synth destination or an FX target, with
 * the other number left at 0. An ID that is not in the table gives an empty result.
 */
#include "editor/quickmod/QuickModulationTargets.h"

#include "engine/modulation/ModulationTargets.h"

#include <map>

namespace kvane::editor
{
namespace
{
std::map<juce::String, QuickModulationTarget> buildTable()
{
    std::map<juce::String, QuickModulationTarget> table;
    // Synth entries only, so fxTarget stays 0. Adding an ID twice would overwrite the earlier
    // entry.
    const auto add = [&table] (const juce::String& id, int destination, const juce::String& name) {
        table[id] = { destination, 0, name };
    };

    // Oscillators A-D: WT POS, PITCH (coarse), LEVEL, PAN and WARP. The first
    // oscillator keeps its older unnumbered IDs.
    const int position[] { 1, 2, 17, 18 }, pitch[] { 5, 6, 19, 20 }, level[] { 9, 10, 23, 24 }, pan[] { 7, 8, 21, 22 },
              warp[] { 15, 16, 25, 26 };
    for (int i = 0; i < 4; ++i)
    {
        // i = 2 gives osc3CoarseSemitones, destination 19, named OSC C PITCH. Warp is numbered for
        // the first oscillator too, as osc1WarpAmount.
        const auto osc = "osc" + juce::String (i + 1);
        const auto name = juce::String ("OSC ") + juce::String::charToString ((juce::juce_wchar) ('A' + i)) + " ";
        add (i == 0 ? juce::String ("wavetablePosition") : osc + "WavetablePosition", position[i], name + "WT");
        add (i == 0 ? juce::String ("coarseSemitones") : osc + "CoarseSemitones", pitch[i], name + "PITCH");
        add (i == 0 ? juce::String ("oscillatorGain") : osc + "Gain", level[i], name + "LEVEL");
        add (i == 0 ? juce::String ("pan") : osc + "Pan", pan[i], name + "PAN");
        add (osc + "WarpAmount", warp[i], name + "WARP");
    }

    // Filters 1 and 2; filter 1 keeps its older unnumbered IDs.
    struct FilterRow
    {
        const char* first;
        const char* second;
        int destinations[2];
        const char* name;
    };
    const FilterRow filters[] {
        { "filterCutoffHz", "filter2CutoffHz", { 3, 11 }, "CUTOFF" },
        { "filterResonance", "filter2Resonance", { 4, 12 }, "RES" },
        { "filterDriveDb", "filter2DriveDb", { 38, 41 }, "DRIVE" },
        { "filterKeyTracking", "filter2KeyTracking", { 40, 43 }, "KEY TRACK" },
        { "filter1Mix", "filter2Mix", { 39, 42 }, "MIX" },
        { "filter1CutoffSpread", "filter2CutoffSpread", { 46, 47 }, "CUTOFF SPREAD" },
    };
    for (const auto& f : filters)
    {
        add (f.first, f.destinations[0], juce::String ("FILTER 1 ") + f.name);
        add (f.second, f.destinations[1], juce::String ("FILTER 2 ") + f.name);
    }

    add ("filterBalance", 44, "FILTER BALANCE");
    add ("filterStereoSpread", 45, "FILTER STEREO SPREAD");
    add ("fmAmount", 13, "FM / PM");
    add ("ringAmount", 14, "RING MOD");
    add ("vectorX", 27, "VECTOR X");
    add ("vectorY", 28, "VECTOR Y");
    add ("vectorAmount", 29, "VECTOR MORPH");
    add ("subGain", 34, "SUB LEVEL");
    add ("noiseGain", 35, "NOISE LEVEL");

    // Each FX slot's INPUT, OUTPUT and MIX.
    const char* const slotSuffixes[] { "InputDb", "OutputDb", "Mix" };
    for (int slot = 1; slot <= 16; ++slot)
        for (int k = 0; k < 3; ++k)
        {
            // Slots 1-8 fill targets 1-24 and slots 9-16 fill 121-144, so the numbering jumps
            // between them: slot 3 OutputDb is 1 + 6 + 1 = 8, slot 10 Mix is 121 + 3 + 2 = 126.
            const int target = slot <= 8 ? 1 + 3 * (slot - 1) + k : 121 + 3 * (slot - 9) + k;
            table["fxSlot" + juce::String (slot) + slotSuffixes[k]] = { 0, target, getFxModDestinationName (target) };
        }
    return table;
}
} // namespace

std::optional<QuickModulationTarget> quickModulationTargetFor (const juce::String& parameterId)
{
    // Built on the first call and kept; later calls only search it.
    static const auto table = buildTable();
    const auto found = table.find (parameterId);
    if (found == table.end())
        return std::nullopt;
    return found->second;
}
} // namespace kvane::editor
