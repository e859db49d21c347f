/*
 * Supplies the snapshot defaults that differ between elements of an array, and converts between
 * the engine's units and display units. The three section constructors run as part of building an
 * EngineParameters, after the member initialisers in the headers, and overwrite just the fields
 * named here. decibelsToGain and the dB helper inside valueForDestination are opposite conversions
 * that share a floor at -100 dB. valueForDestination reads the record without changing it.
 */
#include "engine/snapshot/EngineParameters.h"

#include "effects/FxKinds.h"
#include "params/EngineDefaults.h"
#include "params/SceneCustomTargetCodes.h"

#include <algorithm>
#include <cmath>

namespace kvane
{
VoiceAndFmParameters::VoiceAndFmParameters() noexcept
{
    // The table fmOperatorDefaults is indexed by operator, so it needs at least as many rows as
    // fmOperators has elements. The braces fill the settings by position, so the order must follow
    // the fields of FmOperatorSettings.
    for (std::size_t i = 0; i < fmOperators.size(); ++i)
    {
        const auto& d = fmOperatorDefaults[i];
        fmOperators[i] = { d.ratio, d.level, d.attackSeconds, d.decaySeconds, d.sustain, d.releaseSeconds };
    }
}

SceneBlock::SceneBlock() noexcept
{
    // Every bank starts from the same anchors, the ones activeSceneAnchors also starts with.
    for (auto& bank : sceneAnchors)
        bank = defaultSceneAnchors;

    // Turns the indexed default values into the named lanes: v[0] becomes value1 and v[3] becomes
    // value4.
    const auto toLanes = [] (const ScenePointValues& v) { return SceneLaneValues { v[0], v[1], v[2], v[3] }; };
    for (std::size_t p = 0; p < 4; ++p)
    {
        sceneTonePoints[p] = toLanes (sceneToneDefaults[p]);
        sceneFxPoints[p] = toLanes (sceneFxDefaults[p]);
    }
}

ModulatorParameters::ModulatorParameters() noexcept
{
    using namespace params;
    // Being constexpr, these arrays are worked out at compile time, so building a record does no
    // descriptor lookup for them.
    constexpr std::int32_t shapes[] { defaultIndex ("lfo1Wave"), defaultIndex ("lfo2Wave"), defaultIndex ("lfo3Wave"),
                                      defaultIndex ("lfo4Wave") };
    constexpr float rates[] { defaultOf ("lfo1RateHz"), defaultOf ("lfo2RateHz"), defaultOf ("lfo3RateHz"),
                              defaultOf ("lfo4RateHz") };
    constexpr float phases[] { defaultTurns ("lfo1PhaseDegrees"), defaultTurns ("lfo2PhaseDegrees"),
                               defaultTurns ("lfo3PhaseDegrees"), defaultTurns ("lfo4PhaseDegrees") };
    // The loop runs over the size of lfos, so each array above needs one entry per LFO; a fifth
    // LFO would read past their ends. Fields not set here keep the LfoSettings initialisers.
    for (std::size_t i = 0; i < lfos.size(); ++i)
    {
        lfos[i].shape = shapes[i];
        lfos[i].rateHz = rates[i];
        lfos[i].phase = phases[i];
    }

    // Envelopes 2-4.
    constexpr float attacks[] { defaultSeconds ("env2AttackMs"), defaultSeconds ("env3AttackMs"), defaultSeconds ("env4AttackMs") };
    constexpr float decays[] { defaultSeconds ("env2DecayMs"), defaultSeconds ("env3DecayMs"), defaultSeconds ("env4DecayMs") };
    constexpr float sustains[] { defaultFraction ("env2Sustain"), defaultFraction ("env3Sustain"), defaultFraction ("env4Sustain") };
    constexpr float releases[] { defaultSeconds ("env2ReleaseMs"), defaultSeconds ("env3ReleaseMs"),
                                 defaultSeconds ("env4ReleaseMs") };
    // Index 0 is envelope 2. Hold, curves, velocity and the two flags keep the ModEnvelopeSettings
    // initialisers.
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
    // -6 dB gives 10^-0.3, about 0.501. A NaN fails the comparison and so takes the 0 branch
    // instead of spreading through pow.
    return decibels > -100.0f ? std::pow (10.0f, decibels * 0.05f) : 0.0f;
}

float EngineParameters::valueForDestination (int code) const noexcept
{
    // The floor keeps log10 away from 0, where it would give minus infinity: a silent gain reads
    // as 20 x -5 = -100 dB.
    const auto dB = [] (float gain) { return 20.0f * std::log10 (std::max (gain, 0.00001f)); };

    // The record holds the oscillators as separately named fields; this gathers them so that a row
    // number can pick one.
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

    // Four rows per oscillator: position, warp, pan and level; the "All OSC"
    // rows read oscillator 1.
    const auto oscillatorRow = [&] (int row) {
        // Row 6 gives oscillator 2 (6 / 4 = 1) and its pan (6 % 4 = 2). The index is not checked,
        // so the ranges below must pass rows 0 to 15 only.
        const auto& o = oscillators[row / 4];
        switch (row % 4)
        {
            case 0: return o.position;
            case 1: return o.warp;
            case 2: return o.pan;
            default: return dB (o.gain);
        }
    };

    namespace ct = customtarget;
    if (code >= ct::allOscPosition && code <= ct::allOscLevel)
        return oscillatorRow (code - ct::allOscPosition);
    // The block of rows ends where the effect slot rows begin, so a code added between the two
    // would be taken for an oscillator row.
    if (code >= ct::osc1Position && code < ct::fxSlot1Mix)
        return oscillatorRow (code - ct::osc1Position);
    // ct::count is the exclusive end, and the offset from the first slot row is the slot index.
    if (code >= ct::fxSlot1Mix && code < ct::count)
        return fxSlots[(std::size_t) (code - ct::fxSlot1Mix)].mix;

    // Single rows with no regular spacing. Fields already in their display unit are returned as
    // they are; linear gains and drives go through dB, and seconds are multiplied by 1000, so 0.01
    // s reads as 10 ms.
    switch (code)
    {
        case ct::fm: return fmAmount;
        case ct::ring: return ringAmount;
        case ct::subLevel: return dB (subGain);
        case ct::noiseLevel: return dB (noiseGain);
        case ct::filter1Cutoff: return filter1CutoffHz;
        case ct::filter1Resonance: return filter1Resonance;
        case ct::filter1Drive: return dB (filter1Drive);
        case ct::filter1Mix: return filter1Mix;
        case ct::filter2Cutoff: return filter2CutoffHz;
        case ct::filter2Resonance: return filter2Resonance;
        case ct::filter2Drive: return dB (filter2Drive);
        case ct::filter2Mix: return filter2Mix;
        case ct::sculptAmount: return vectorSculptAmount;
        case ct::unisonDetune: return unisonDetuneCents;
        case ct::stereoSpread: return stereoSpread;
        case ct::ampAttack: return ampAttackSeconds * 1000.0f;
        case ct::ampRelease: return ampReleaseSeconds * 1000.0f;
        case ct::nebulaAmount: return nebulaAmount;
        case ct::nebulaSize: return nebulaSizeMs;
        case ct::nebulaSpread: return nebulaSpread;
        case ct::nebulaTravel: return nebulaTravel;
        default: return 0.0f; // "Off", "All OSC Pitch" and codes outside the table
    }
}
} // namespace kvane
