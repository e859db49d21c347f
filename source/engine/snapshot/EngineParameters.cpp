#include "engine/snapshot/EngineParameters.h"

#include "effects/FxKinds.h"
#include "params/EngineDefaults.h"

#include <algorithm>
#include <cmath>

namespace kvane
{
VoiceAndFmParameters::VoiceAndFmParameters() noexcept
{
    for (std::size_t i = 0; i < fmOperators.size(); ++i)
    {
        const auto& d = fmOperatorDefaults[i];
        fmOperators[i] = { d.ratio, d.level, d.attackSeconds, d.decaySeconds, d.sustain, d.releaseSeconds };
    }
}

SceneBlock::SceneBlock() noexcept
{
    for (auto& bank : sceneAnchors)
        bank = defaultSceneAnchors;

    const auto toLanes = [] (const ScenePointValues& v) { return SceneLaneValues { v[0], v[1], v[2], v[3] }; };
    for (std::size_t p = 0; p < 4; ++p)
    {
        sceneTonePoints[p] = toLanes (sceneToneDefaults[p]);
        sceneFxPoints[p] = toLanes (sceneFxDefaults[p]);
    }
}

ModulatorParameters::ModulatorParameters() noexcept
{
    constexpr std::int32_t shapes[] { 0, 1, 0, 1 };
    constexpr float rates[] { 1.0f, 0.35f, 0.18f, 2.0f };
    constexpr float phases[] { 0.0f, 0.25f, 0.5f, 0.0f };
    for (std::size_t i = 0; i < lfos.size(); ++i)
    {
        lfos[i].shape = shapes[i];
        lfos[i].rateHz = rates[i];
        lfos[i].phase = phases[i];
    }

    constexpr float attacks[] { 0.01f, 0.25f, 0.005f };
    constexpr float decays[] { 0.25f, 0.75f, 0.3f };
    constexpr float sustains[] { 0.0f, 0.5f, 0.0f };
    constexpr float releases[] { 0.25f, 1.0f, 0.5f };
    for (std::size_t i = 0; i < modEnvelopes.size(); ++i)
    {
        modEnvelopes[i].attackSeconds = attacks[i];
        modEnvelopes[i].decaySeconds = decays[i];
        modEnvelopes[i].sustain = sustains[i];
        modEnvelopes[i].releaseSeconds = releases[i];
    }
}

float decibelsToGain (float decibels) noexcept
{
    return decibels > -100.0f ? std::pow (10.0f, decibels * 0.05f) : 0.0f;
}

float EngineParameters::valueForDestination (int code) const noexcept
{
    const auto dB = [] (float gain) { return 20.0f * std::log10 (std::max (gain, 0.00001f)); };

    struct OscillatorView
    {
        float position, warp, pan, gain;
    };
    const OscillatorView oscillators[] {
        { osc1WavetablePosition, osc1WarpAmount, osc1Pan, osc1Gain },
        { osc2WavetablePosition, osc2WarpAmount, osc2Pan, osc2Gain },
        { osc3WavetablePosition, osc3WarpAmount, osc3Pan, osc3Gain },
        { osc4WavetablePosition, osc4WarpAmount, osc4Pan, osc4Gain },
    };

    // Rows 27-42: position, warp, pan and level of oscillators 1-4; rows 2-5
    // ("All OSC") read oscillator 1 like rows 27-30.
    const auto oscillatorRow = [&] (int row) {
        const auto& o = oscillators[row / 4];
        switch (row % 4)
        {
            case 0: return o.position;
            case 1: return o.warp;
            case 2: return o.pan;
            default: return dB (o.gain);
        }
    };

    if (code >= 2 && code <= 5)
        return oscillatorRow (code - 2);
    if (code >= 27 && code <= 42)
        return oscillatorRow (code - 27);
    if (code >= 43 && code <= 58)
        return fxSlots[(std::size_t) (code - 43)].mix;

    switch (code)
    {
        case 6: return fmAmount;
        case 7: return ringAmount;
        case 8: return dB (subGain);
        case 9: return dB (noiseGain);
        case 10: return filter1CutoffHz;
        case 11: return filter1Resonance;
        case 12: return dB (filter1Drive);
        case 13: return filter1Mix;
        case 14: return filter2CutoffHz;
        case 15: return filter2Resonance;
        case 16: return dB (filter2Drive);
        case 17: return filter2Mix;
        case 18: return vectorSculptAmount;
        case 19: return unisonDetuneCents;
        case 20: return stereoSpread;
        case 21: return ampAttackSeconds * 1000.0f;
        case 22: return ampReleaseSeconds * 1000.0f;
        case 23: return nebulaAmount;
        case 24: return nebulaSizeMs;
        case 25: return nebulaSpread;
        case 26: return nebulaTravel;
        default: return 0.0f; // 0 "Off", 1 "All OSC Pitch" and codes outside the table
    }
}
} // namespace kvane
