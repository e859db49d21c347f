#pragma once

#include "engine/snapshot/EngineParametersScene.h"

#include <array>
#include <cstddef>

namespace kvane
{
struct EngineParameters;

// The HOME scene system morphs sound settings between four captured points
// A-D on an XY field. These functions are the computation behind it, shared by
// the engine (once per block, on its own copy of the snapshot) and the editor
// (on records of its own). They keep no state and touch only their arguments,
// so any thread may call them.

// Blend weights of the points A, B, C, D: non-negative, summing to 1.
struct SceneWeights
{
    std::array<float, 4> weights {};

    float operator[] (std::size_t k) const noexcept { return weights[k]; }
    float& operator[] (std::size_t k) noexcept { return weights[k]; }
};

// Weights of the four points for a position. Positions and point coordinates
// are held to 0..1 where they are measured. The default corners blend
// bilinearly; a moved convex quadrilateral is inverted exactly; a position on
// a point gives that point the whole weight; any other layout falls back to
// inverse squared distance.
SceneWeights computeSceneWeights (float x, float y, const std::array<ScenePoint, 4>& points) noexcept;

// Response curve of a custom lane: 1 ease in, 2 ease out, 3 smooth, any other
// value stepped. Callers handle curve 0 (linear) themselves.
float applySceneLaneCurve (int curve, float value) noexcept;

// The weights a custom lane with a curve of 1-4 uses: the curve bends the
// horizontal and vertical fractions of the plain weights. Other curves leave
// the weights unchanged.
SceneWeights curvedSceneWeights (const SceneWeights& plain, int curve) noexcept;

// Turns a snapshot into the effective parameters the engine plays. The caller
// first makes output a copy of input; the engine passes the current vector
// motion offsets, the editor 0, 0.
void evaluateSceneState (EngineParameters& output, const EngineParameters& input, float motionX, float motionY) noexcept;

// Whether evaluateSceneState changes nothing of input but its vector and scene
// fields (VectorParameters and the SceneBlock): no ZUZAR IRU mass or grain, and
// no bank but OSC MIX playing at a depth. What it then writes follows from
// those fields alone, so a record that moved only elsewhere needs no new
// evaluation.
bool sceneEvaluationKeepsSound (const EngineParameters& input) noexcept;

// The CUSTOM bank's eight lanes at position x, y with depth; called by
// evaluateSceneState only. source holds the lanes, points and switches.
void applySceneCustomLanes (EngineParameters& output, const EngineParameters& source, float x, float y,
                            float depth) noexcept;
} // namespace kvane
