#pragma once

// The rows of the Custom scene target table by name. A row's number is its target
// code, the value "sceneCustom<K>Target" stores, so the numbers never change; the
// table itself (kvane::sceneCustomTargets) is written in this order.
namespace kvane::customtarget
{
enum Code : int
{
    off = 0,
    allOscPitch,
    allOscPosition, // "All OSC" rows: position, warp, pan, level, as oscillator 1's rows
    allOscWarp,
    allOscPan,
    allOscLevel,
    fm,
    ring,
    subLevel,
    noiseLevel,
    filter1Cutoff,
    filter1Resonance,
    filter1Drive,
    filter1Mix,
    filter2Cutoff,
    filter2Resonance,
    filter2Drive,
    filter2Mix,
    sculptAmount,
    unisonDetune,
    stereoSpread,
    ampAttack,
    ampRelease,
    nebulaAmount,
    nebulaSize,
    nebulaSpread,
    nebulaTravel,
    osc1Position, // + 4 x (oscillator - 1) + (0 position, 1 warp, 2 pan, 3 level)
    fxSlot1Mix = osc1Position + 16, // + (slot - 1), slots 1-16
    count = fxSlot1Mix + 16
};

inline constexpr int oscillatorRowsPerOscillator = 4;
} // namespace kvane::customtarget
