/*
 * Builds the table of scene lane targets at compile time and converts between a lane position of 0
 * to 1 and a value in the target's unit. Rows take their range either from the parameter
 * descriptors or from limits written here, and both conversions read that range and the curve flag
 * from the same row. Within a row's range the two conversions undo each other, so a change to one
 * formula needs the matching change in the other.
 */
#include "engine/scene/SceneCustomTargets.h"

#include "params/Descriptors.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace kvane
{
// clang-format off
namespace
{
namespace ct = customtarget;

// A row that drives its parameter over the parameter's whole range, in the
// engine's unit: a percent or pan parameter as a fraction, Hz, ms and cents as
// they are. descriptorId names the family row of a numbered parameter.
consteval SceneCustomTarget follows (const char* name, const char* id, const char* unit, bool logarithmic = false,
                                     std::string_view descriptorId = {})
{
    // The lookup key and the stored id can differ: the third oscillator's pan row stores "osc3Pan"
    // but takes its range from "osc<N>Pan". With no descriptorId the id serves as both.
    const auto& d = params::descriptor (descriptorId.empty() ? std::string_view (id) : descriptorId);
    const std::string_view u (unit);
    // Only these two unit strings are scaled, so a descriptor range of 0 to 100 in "%" becomes 0
    // to 1, while any other unit keeps the descriptor's numbers.
    const float scale = u == "%" || u == "pan" ? 100.0f : 1.0f;
    return { name, id, unit, d.minimum / scale, d.maximum / scale, logarithmic };
}

// A row with a span of its own: levels stop at -60 dB (and reach +6 dB for the
// oscillators), drive reaches 30 dB, and the logarithmic amp times start at 1 ms.
consteval SceneCustomTarget own (const char* name, const char* id, const char* unit, float minimum, float maximum,
                                 bool logarithmic = false)
{
    return { name, id, unit, minimum, maximum, logarithmic };
}

// Rows are placed by their index constant, not by the order of the lines: 27 single rows, 16 for
// the oscillators and 16 for the FX slots. As this runs at compile time, an index outside the
// table stops the build.
consteval std::array<SceneCustomTarget, numSceneCustomTargets> makeTable()
{
    std::array<SceneCustomTarget, numSceneCustomTargets> t {};
    // Has no parameter id. The 0 to 1 span keeps the conversions defined, as an empty span would
    // make the position divide by zero.
    t[ct::off]              = own     ("Off",                "",                  "",    0.0f, 1.0f);
    t[ct::allOscPitch]      = own     ("All OSC Pitch",      "",                  "st",  -24.0f, 24.0f);
    // This row shares its id with the OSC 1 row filled further down, as do the warp, pan and level
    // rows for all oscillators. An id alone therefore doesn't identify a row.
    t[ct::allOscPosition]   = follows ("All OSC WT Position", "wavetablePosition", "%");
    t[ct::allOscWarp]       = follows ("All OSC Warp",       "osc1WarpAmount",    "%");
    t[ct::allOscPan]        = follows ("All OSC Pan",        "pan",               "pan");
    t[ct::allOscLevel]      = own     ("All OSC Level",      "oscillatorGain",    "dB",  -60.0f, 6.0f);
    t[ct::fm]               = follows ("FM",                 "fmAmount",          "%");
    t[ct::ring]             = follows ("Ring",               "ringAmount",        "%");
    t[ct::subLevel]         = own     ("SUB Level",          "subGain",           "dB",  -60.0f, 0.0f);
    t[ct::noiseLevel]       = own     ("Noise Level",        "noiseGain",         "dB",  -60.0f, 0.0f);
    t[ct::filter1Cutoff]    = follows ("Filter 1 Cutoff",    "filterCutoffHz",    "Hz",  true);
    t[ct::filter1Resonance] = follows ("Filter 1 Resonance", "filterResonance",   "%");
    t[ct::filter1Drive]     = own     ("Filter 1 Drive",     "filterDriveDb",     "dB",  0.0f, 30.0f);
    t[ct::filter1Mix]       = follows ("Filter 1 Mix",       "filter1Mix",        "%");
    t[ct::filter2Cutoff]    = follows ("Filter 2 Cutoff",    "filter2CutoffHz",   "Hz",  true);
    t[ct::filter2Resonance] = follows ("Filter 2 Resonance", "filter2Resonance",  "%");
    t[ct::filter2Drive]     = own     ("Filter 2 Drive",     "filter2DriveDb",    "dB",  0.0f, 30.0f);
    t[ct::filter2Mix]       = follows ("Filter 2 Mix",       "filter2Mix",        "%");
    t[ct::sculptAmount]     = follows ("Sculpt Amount",      "vectorSculptAmount", "%");
    t[ct::unisonDetune]     = follows ("Unison Detune",      "detuneCents",       "ct");
    t[ct::stereoSpread]     = follows ("Stereo Spread",      "stereoSpread",      "%");
    // A logarithmic row needs a minimum above 0, because both conversions divide by it and one
    // takes its logarithm. From 1 to 5000 ms, position 0.5 gives about 71 ms, where a linear row
    // would give about 2500.
    t[ct::ampAttack]        = own     ("AMP Attack",         "attackMs",          "ms",  1.0f, 5000.0f, true);
    t[ct::ampRelease]       = own     ("AMP Release",        "releaseMs",         "ms",  1.0f, 10000.0f, true);
    t[ct::nebulaAmount]     = follows ("Nebula Amount",      "nebulaAmount",      "%");
    t[ct::nebulaSize]       = follows ("Nebula Size",        "nebulaSize",        "ms",  true);
    t[ct::nebulaSpread]     = follows ("Nebula Spread",      "nebulaSpread",      "%");
    t[ct::nebulaTravel]     = follows ("Nebula Travel",      "nebulaTravel",      "%");

    // Oscillators 1-4: the first two keep their older IDs.
    struct OscillatorIds
    {
        const char *position, *warp, *pan, *level;
        const char *positionName, *warpName, *panName, *levelName;
    };
    constexpr OscillatorIds oscillators[4] {
        { "wavetablePosition", "osc1WarpAmount", "pan", "oscillatorGain", "OSC 1 WT Position", "OSC 1 Warp", "OSC 1 Pan", "OSC 1 Level" },
        { "osc2WavetablePosition", "osc2WarpAmount", "osc2Pan", "osc2Gain", "OSC 2 WT Position", "OSC 2 Warp", "OSC 2 Pan", "OSC 2 Level" },
        { "osc3WavetablePosition", "osc3WarpAmount", "osc3Pan", "osc3Gain", "OSC 3 WT Position", "OSC 3 Warp", "OSC 3 Pan", "OSC 3 Level" },
        { "osc4WavetablePosition", "osc4WarpAmount", "osc4Pan", "osc4Gain", "OSC 4 WT Position", "OSC 4 Warp", "OSC 4 Pan", "OSC 4 Level" },
    };
    for (int o = 0; o < 4; ++o)
    {
        const auto& ids = oscillators[o];
        const bool numbered = o >= 2; // oscillators 3 and 4 are rows of the "osc<N>" family
        // Each oscillator fills four neighbouring rows in the order position, warp, pan, level, so
        // the stride must be at least four or one oscillator would overwrite rows of the one
        // before.
        const int row = ct::osc1Position + o * ct::oscillatorRowsPerOscillator;
        t[(std::size_t) row + 0] = follows (ids.positionName, ids.position, "%", false, numbered ? "osc<N>WavetablePosition" : "");
        t[(std::size_t) row + 1] = follows (ids.warpName, ids.warp, "%", false, numbered ? "osc<N>WarpAmount" : "");
        t[(std::size_t) row + 2] = follows (ids.panName, ids.pan, "pan", false, numbered ? "osc<N>Pan" : "");
        t[(std::size_t) row + 3] = own (ids.levelName, ids.level, "dB", -60.0f, 6.0f);
    }

    // FX slots 1-16.
    constexpr const char* slotIds[16] { "fxSlot1Mix", "fxSlot2Mix", "fxSlot3Mix", "fxSlot4Mix", "fxSlot5Mix", "fxSlot6Mix",
                                        "fxSlot7Mix", "fxSlot8Mix", "fxSlot9Mix", "fxSlot10Mix", "fxSlot11Mix",
                                        "fxSlot12Mix", "fxSlot13Mix", "fxSlot14Mix", "fxSlot15Mix", "fxSlot16Mix" };
    constexpr const char* slotNames[16] { "FX Slot 1 Mix", "FX Slot 2 Mix", "FX Slot 3 Mix", "FX Slot 4 Mix",
                                          "FX Slot 5 Mix", "FX Slot 6 Mix", "FX Slot 7 Mix", "FX Slot 8 Mix",
                                          "FX Slot 9 Mix", "FX Slot 10 Mix", "FX Slot 11 Mix", "FX Slot 12 Mix",
                                          "FX Slot 13 Mix", "FX Slot 14 Mix", "FX Slot 15 Mix", "FX Slot 16 Mix" };
    // The loop counts from 0 while names and ids count from 1: s = 4 fills the row of "FX Slot 5
    // Mix". All sixteen rows take their range from the one family descriptor.
    for (int s = 0; s < 16; ++s)
        t[(std::size_t) (ct::fxSlot1Mix + s)] = follows (slotNames[s], slotIds[s], "%", false, "fxSlot<N>Mix");

    return t;
}
} // namespace

// clang-format on

constexpr std::array<SceneCustomTarget, numSceneCustomTargets> sceneCustomTargets = makeTable();

namespace
{
const SceneCustomTarget& targetRow (int row) noexcept
{
    // A row outside the table reads the nearest end instead, so -1 gives row 0.
    return sceneCustomTargets[static_cast<std::size_t> (std::clamp (row, 0, numSceneCustomTargets - 1))];
}
} // namespace

float sceneCustomTargetValue (int row, float position) noexcept
{
    const auto& target = targetRow (row);

    // The engine calls this per block; a position that is not a number must not
    // reach the sound.
    const auto p = std::isnan (position) ? 0.0f : std::clamp (position, 0.0f, 1.0f);

    // Equal steps of position multiply the value by equal factors: on the 1 to 10000 ms release
    // row, 0.25 gives 10 ms, 0.5 gives 100 ms and 0.75 gives 1000 ms.
    if (target.logarithmic)
        return std::exp (std::log (target.maximum / target.minimum) * p + std::log (target.minimum));

    // On an oscillator level row, -60 to 6 dB, position 0.5 gives -27 dB.
    return target.minimum + (target.maximum - target.minimum) * p;
}

float sceneCustomTargetPosition (int row, float value) noexcept
{
    const auto& target = targetRow (row);

    // Tested first because NaN compares false with everything and would pass through the final
    // clamp unchanged.
    if (std::isnan (value))
        return 0.0f;

    float position = 0.0f;

    // Raising the value to the minimum keeps zero and negative input out of the logarithm, so it
    // lands on position 0. On the release row 100 ms gives log 100 / log 10000 = 0.5.
    if (target.logarithmic)
        position = std::log (std::max (value, target.minimum) / target.minimum) / std::log (target.maximum / target.minimum);
    else
        position = (value - target.minimum) / (target.maximum - target.minimum);

    // Values beyond the row's range land on its ends: +12 dB on an oscillator level row works out
    // at about 1.09 and returns 1.
    return std::clamp (position, 0.0f, 1.0f);
}
} // namespace kvane
