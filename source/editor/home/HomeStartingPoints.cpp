/*
 * Builds ready-made CUSTOM scenes as plain values and returns them; no parameter or shared state
 * is touched. A starting point takes its eight targets from a table, turns each current position
 * into a real value, lets cornerValues choose the other corners in real units and converts those
 * back to 0-1 positions. The chaos scene ignores the current sound and computes its corners from
 * fixed patterns. In both, a lane's target has to be set before its corners, because the
 * conversions depend on it.
 */
#include "editor/home/HomeStartingPoints.h"

#include "engine/scene/SceneCustomTargets.h"

#include <algorithm>

namespace kvane
{
namespace
{
namespace ct = customtarget;

// The row is the clamped starting point index and the column is the lane, so reordering rows
// changes which scene an index gives. Each entry also indexes the 59 current positions and needs a
// case in cornerValues, or its lane stays flat.
constexpr int startingPointTargets[6][8] {
    { ct::filter1Cutoff, ct::allOscPosition, ct::filter1Resonance, ct::filter1Drive, ct::sculptAmount, ct::fm, ct::ring, ct::stereoSpread },
    { ct::allOscPitch, ct::allOscPosition, ct::allOscPan, ct::unisonDetune, ct::stereoSpread, ct::ampRelease, ct::sculptAmount, ct::fm },
    { ct::filter1Drive, ct::filter2Drive, ct::fm, ct::ring, ct::sculptAmount, ct::allOscPitch, ct::allOscPosition, ct::allOscPan },
    { ct::filter1Cutoff, ct::filter2Cutoff, ct::filter1Resonance, ct::filter2Resonance, ct::filter1Drive, ct::filter2Drive, ct::sculptAmount, ct::allOscPosition },
    { ct::nebulaAmount, ct::nebulaSize, ct::nebulaSpread, ct::nebulaTravel, ct::ampRelease, ct::stereoSpread, ct::sculptAmount, ct::allOscPitch },
    { ct::ampAttack, ct::ampRelease, ct::nebulaAmount, ct::nebulaSize, ct::nebulaSpread, ct::nebulaTravel, ct::allOscPosition, ct::sculptAmount },
};

constexpr int smoothCurve = 3;

// The corners B, C, D of a target whose current real value is c, in the
// target's own units; false for a target that keeps c at every corner.
bool cornerValues (int row, float c, bool orbitPitch, float& b, float& cc, float& d) noexcept
{
    const auto set = [&] (float x, float y, float z) { b = x; cc = y; d = z; return true; };
    switch (row)
    {
        case ct::allOscPitch: return orbitPitch ? set (7.0f, 12.0f, -12.0f) : set (-12.0f, 7.0f, 12.0f);
        case ct::allOscPosition:
            // Moves away from c in both directions and stops at the range ends: c = 0.5 gives
            // 0.95, 0.15 and 1.0, the last cut from 1.2.
            return set (std::clamp (c + 0.45f, 0.0f, 1.0f), std::clamp (c - 0.35f, 0.0f, 1.0f), std::clamp (c + 0.7f, 0.0f, 1.0f));
        case ct::allOscPan: return set (-0.8f, 0.8f, 0.0f);
        // The maximum keeps a corner from falling below the current amount: c = 0.6 gives 0.6, 0.6
        // and 0.75.
        case ct::fm: return set (std::max (c, 0.25f), std::max (c, 0.5f), std::max (c, 0.75f));
        case ct::ring: return set (std::max (c, 0.15f), std::max (c, 0.4f), std::max (c, 0.65f));
        case ct::filter1Cutoff: return set (2000.0f, 180.0f, 16000.0f);
        case ct::filter2Cutoff: return set (160.0f, 1600.0f, 8000.0f);
        case ct::filter1Resonance:
        case ct::filter2Resonance: return set (0.38f, 0.55f, 0.12f);
        case ct::filter1Drive:
        // Drive is added to the current value and capped at 30: c = 20 gives 26, 30 and 30.
        case ct::filter2Drive: return set (std::min (c + 6.0f, 30.0f), std::min (c + 12.0f, 30.0f), std::min (c + 18.0f, 30.0f));
        case ct::sculptAmount: return set (std::max (c, 0.4f), std::max (c, 0.75f), 1.0f);
        case ct::unisonDetune: return set (12.0f, 28.0f, 45.0f);
        case ct::stereoSpread: return set (0.4f, 1.0f, 0.8f);
        case ct::ampAttack: return set (5.0f, 180.0f, 1200.0f);
        case ct::ampRelease: return set (500.0f, 2200.0f, 7000.0f);
        case ct::nebulaAmount: return set (std::min (c + 0.35f, 1.0f), std::min (c + 0.65f, 1.0f), 1.0f);
        case ct::nebulaSize: return set (60.0f, 120.0f, 220.0f);
        case ct::nebulaSpread: return set (0.4f, 0.75f, 1.0f);
        case ct::nebulaTravel: return set (0.2f, 0.6f, 0.9f);
        default: return false;
    }
}
} // namespace

// Corner A, at index 0, is left untouched, so the caller has to fill it.
void setSceneLaneCorners (SceneCustomLane& lane, float b, float c, float d) noexcept
{
    lane.corners[1] = sceneCustomTargetPosition (lane.target, b);
    lane.corners[2] = sceneCustomTargetPosition (lane.target, c);
    lane.corners[3] = sceneCustomTargetPosition (lane.target, d);
}

SceneStartingPoint makeSceneStartingPoint (int index, const std::array<float, 59>& currentPositions) noexcept
{
    SceneStartingPoint point;
    const int k = std::clamp (index, 0, 5);
    for (size_t i = 0; i < 8; ++i)
    {
        auto& lane = point.lanes[i];
        lane.target = startingPointTargets[k][i];
        lane.curve = smoothCurve;
        const float raw = currentPositions[(size_t) lane.target];
        const float p = raw == raw ? std::clamp (raw, 0.0f, 1.0f) : 0.0f; // a position that is not a number counts as 0
        // Every corner starts at the current position, so a target without corner values holds
        // still. Pitch then replaces A, and cornerValues supplies B to D.
        lane.corners.fill (p);
        const float c = sceneCustomTargetValue (lane.target, p);
        if (lane.target == ct::allOscPitch)
            lane.corners[0] = 0.5f; // pitch starts from 0 semitones, not from the sound's offset
        float b = 0, cc = 0, d = 0;
        if (cornerValues (lane.target, c, index == 1, b, cc, d))
            setSceneLaneCorners (lane, b, cc, d);
    }
    return point;
}

SceneStartingPoint makeCosmicChaosStartingPoint() noexcept
{
    static constexpr int targets[8] { ct::allOscPitch, ct::allOscPosition, ct::allOscWarp, ct::fm,
                                      ct::ring, ct::sculptAmount, ct::nebulaAmount, ct::nebulaTravel };
    static constexpr float pattern[4] { 0.0f, 0.65f, 0.3f, 1.0f };
    static constexpr float pitches[4] { -24.0f, 12.0f, -7.0f, 24.0f };
    SceneStartingPoint point;
    for (size_t i = 0; i < 8; ++i)
    {
        auto& lane = point.lanes[i];
        lane.target = targets[i];
        lane.curve = 0;
        for (size_t j = 0; j < 4; ++j)
        {
            // Lane i starts reading the pattern at step i, so neighbouring lanes peak at different
            // corners. The four steps become 0.12, 0.575, 0.33 and 0.82; the lane at index 1
            // therefore gets 0.575, 0.33, 0.82 and 0.12.
            float position = std::clamp (pattern[(i + j) % 4] * 0.7f + 0.12f, 0.0f, 1.0f);
            if (lane.target == ct::fm || lane.target == ct::ring)
                position *= 0.55f; // FM and ring at full scale drown everything else
            // Pitch discards the pattern and takes its corners in semitones, which need converting
            // to positions.
            if (lane.target == ct::allOscPitch)
                position = sceneCustomTargetPosition (lane.target, pitches[j]);
            lane.corners[j] = position;
        }
    }
    return point;
}
} // namespace kvane
