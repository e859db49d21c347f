#include "engine/scene/SceneCustomTargets.h"

#include <algorithm>
#include <cmath>

namespace kvane
{
// clang-format off
constexpr std::array<SceneCustomTarget, numSceneCustomTargets> sceneCustomTargets { {
    { "Off",                 "",                      "",    0.0f,   1.0f,     false },
    { "All OSC Pitch",       "",                      "st",  -24.0f, 24.0f,    false },
    { "All OSC WT Position", "wavetablePosition",     "%",   0.0f,   1.0f,     false },
    { "All OSC Warp",        "osc1WarpAmount",        "%",   0.0f,   1.0f,     false },
    { "All OSC Pan",         "pan",                   "pan", -1.0f,  1.0f,     false },
    { "All OSC Level",       "oscillatorGain",        "dB",  -60.0f, 6.0f,     false },
    { "FM",                  "fmAmount",              "%",   0.0f,   1.0f,     false },
    { "Ring",                "ringAmount",            "%",   0.0f,   1.0f,     false },
    { "SUB Level",           "subGain",               "dB",  -60.0f, 0.0f,     false },
    { "Noise Level",         "noiseGain",             "dB",  -60.0f, 0.0f,     false },
    { "Filter 1 Cutoff",     "filterCutoffHz",        "Hz",  20.0f,  20000.0f, true  },
    { "Filter 1 Resonance",  "filterResonance",       "%",   0.0f,   1.0f,     false },
    { "Filter 1 Drive",      "filterDriveDb",         "dB",  0.0f,   30.0f,    false },
    { "Filter 1 Mix",        "filter1Mix",            "%",   0.0f,   1.0f,     false },
    { "Filter 2 Cutoff",     "filter2CutoffHz",       "Hz",  20.0f,  20000.0f, true  },
    { "Filter 2 Resonance",  "filter2Resonance",      "%",   0.0f,   1.0f,     false },
    { "Filter 2 Drive",      "filter2DriveDb",        "dB",  0.0f,   30.0f,    false },
    { "Filter 2 Mix",        "filter2Mix",            "%",   0.0f,   1.0f,     false },
    { "Sculpt Amount",       "vectorSculptAmount",    "%",   0.0f,   1.0f,     false },
    { "Unison Detune",       "detuneCents",           "ct",  0.0f,   50.0f,    false },
    { "Stereo Spread",       "stereoSpread",          "%",   0.0f,   1.0f,     false },
    { "AMP Attack",          "attackMs",              "ms",  1.0f,   5000.0f,  true  },
    { "AMP Release",         "releaseMs",             "ms",  1.0f,   10000.0f, true  },
    { "Nebula Amount",       "nebulaAmount",          "%",   0.0f,   1.0f,     false },
    { "Nebula Size",         "nebulaSize",            "ms",  15.0f,  250.0f,   true  },
    { "Nebula Spread",       "nebulaSpread",          "%",   0.0f,   1.0f,     false },
    { "Nebula Travel",       "nebulaTravel",          "%",   0.0f,   1.0f,     false },
    { "OSC 1 WT Position",   "wavetablePosition",     "%",   0.0f,   1.0f,     false },
    { "OSC 1 Warp",          "osc1WarpAmount",        "%",   0.0f,   1.0f,     false },
    { "OSC 1 Pan",           "pan",                   "pan", -1.0f,  1.0f,     false },
    { "OSC 1 Level",         "oscillatorGain",        "dB",  -60.0f, 6.0f,     false },
    { "OSC 2 WT Position",   "osc2WavetablePosition", "%",   0.0f,   1.0f,     false },
    { "OSC 2 Warp",          "osc2WarpAmount",        "%",   0.0f,   1.0f,     false },
    { "OSC 2 Pan",           "osc2Pan",               "pan", -1.0f,  1.0f,     false },
    { "OSC 2 Level",         "osc2Gain",              "dB",  -60.0f, 6.0f,     false },
    { "OSC 3 WT Position",   "osc3WavetablePosition", "%",   0.0f,   1.0f,     false },
    { "OSC 3 Warp",          "osc3WarpAmount",        "%",   0.0f,   1.0f,     false },
    { "OSC 3 Pan",           "osc3Pan",               "pan", -1.0f,  1.0f,     false },
    { "OSC 3 Level",         "osc3Gain",              "dB",  -60.0f, 6.0f,     false },
    { "OSC 4 WT Position",   "osc4WavetablePosition", "%",   0.0f,   1.0f,     false },
    { "OSC 4 Warp",          "osc4WarpAmount",        "%",   0.0f,   1.0f,     false },
    { "OSC 4 Pan",           "osc4Pan",               "pan", -1.0f,  1.0f,     false },
    { "OSC 4 Level",         "osc4Gain",              "dB",  -60.0f, 6.0f,     false },
    { "FX Slot 1 Mix",       "fxSlot1Mix",            "%",   0.0f,   1.0f,     false },
    { "FX Slot 2 Mix",       "fxSlot2Mix",            "%",   0.0f,   1.0f,     false },
    { "FX Slot 3 Mix",       "fxSlot3Mix",            "%",   0.0f,   1.0f,     false },
    { "FX Slot 4 Mix",       "fxSlot4Mix",            "%",   0.0f,   1.0f,     false },
    { "FX Slot 5 Mix",       "fxSlot5Mix",            "%",   0.0f,   1.0f,     false },
    { "FX Slot 6 Mix",       "fxSlot6Mix",            "%",   0.0f,   1.0f,     false },
    { "FX Slot 7 Mix",       "fxSlot7Mix",            "%",   0.0f,   1.0f,     false },
    { "FX Slot 8 Mix",       "fxSlot8Mix",            "%",   0.0f,   1.0f,     false },
    { "FX Slot 9 Mix",       "fxSlot9Mix",            "%",   0.0f,   1.0f,     false },
    { "FX Slot 10 Mix",      "fxSlot10Mix",           "%",   0.0f,   1.0f,     false },
    { "FX Slot 11 Mix",      "fxSlot11Mix",           "%",   0.0f,   1.0f,     false },
    { "FX Slot 12 Mix",      "fxSlot12Mix",           "%",   0.0f,   1.0f,     false },
    { "FX Slot 13 Mix",      "fxSlot13Mix",           "%",   0.0f,   1.0f,     false },
    { "FX Slot 14 Mix",      "fxSlot14Mix",           "%",   0.0f,   1.0f,     false },
    { "FX Slot 15 Mix",      "fxSlot15Mix",           "%",   0.0f,   1.0f,     false },
    { "FX Slot 16 Mix",      "fxSlot16Mix",           "%",   0.0f,   1.0f,     false },
} };
// clang-format on

namespace
{
const SceneCustomTarget& targetRow (int row) noexcept
{
    return sceneCustomTargets[static_cast<std::size_t> (std::clamp (row, 0, numSceneCustomTargets - 1))];
}
} // namespace

float sceneCustomTargetValue (int row, float position) noexcept
{
    const auto& target = targetRow (row);

    // The engine calls this per block; a position that is not a number must not
    // reach the sound.
    const auto p = std::isnan (position) ? 0.0f : std::clamp (position, 0.0f, 1.0f);

    if (target.logarithmic)
        return std::exp (std::log (target.maximum / target.minimum) * p + std::log (target.minimum));

    return target.minimum + (target.maximum - target.minimum) * p;
}

float sceneCustomTargetPosition (int row, float value) noexcept
{
    const auto& target = targetRow (row);

    if (std::isnan (value))
        return 0.0f;

    float position = 0.0f;

    if (target.logarithmic)
        position = std::log (std::max (value, target.minimum) / target.minimum) / std::log (target.maximum / target.minimum);
    else
        position = (value - target.minimum) / (target.maximum - target.minimum);

    return std::clamp (position, 0.0f, 1.0f);
}
} // namespace kvane
