#pragma once

#include <array>

namespace kvane
{
// One CUSTOM lane as a ready-made scene writes it: a target row of the Custom
// target table (0 "Off"), its corner positions A-D (0-1 on the target's
// range) and its morph curve (0 linear ... 3 smooth, 4 stepped).
struct SceneCustomLane
{
    int target = 0;
    std::array<float, 4> corners {};
    int curve = 0;
};

// The eight lanes of a ready-made CUSTOM scene, lanes 1-8 in order.
struct SceneStartingPoint
{
    std::array<SceneCustomLane, 8> lanes {};
};

// The POWER XY starting point 0-5 (DARK TO BRIGHT, ORBIT PITCH, CLEAN TO
// DESTROY, FILTER JOURNEY, NEBULA SPACE, TIGHT TO SPACE; clamped) for a sound
// whose targets sit at currentPositions (0-1 by target row). Corner A keeps
// every target where it is, so applying it changes nothing heard until the
// point moves; only pitch starts from 0 semitones. The ORBIT PITCH pitch
// variant is taken only for an index of exactly 1.
SceneStartingPoint makeSceneStartingPoint (int index, const std::array<float, 59>& currentPositions) noexcept;

// Sets corners B, C and D of the lane to the positions of three real values
// on its target's range (clamped into it).
void setSceneLaneCorners (SceneCustomLane& lane, float b, float c, float d) noexcept;

// COSMIC CHAOS: eight fixed lanes, each corner a rotation of one pattern, so
// every corner sounds different from every other; linear curves.
SceneStartingPoint makeCosmicChaosStartingPoint() noexcept;
} // namespace kvane
