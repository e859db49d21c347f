#pragma once

#include "engine/live/SceneEvaluationState.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// The points of the MODULATION card's preview of one source, as functions of
// the source's values, so that each shape is checked without pixels. Times and
// positions run 0-1 across the plot; levels are the source's own values.
namespace kvane::home::drawing
{
struct ShapePoint
{
    float time = 0.0f, level = 0.0f;
};

// --- Envelope ---------------------------------------------------------------

struct EnvelopePreviewValues
{
    float attackMs = 0.0f, holdMs = 0.0f, decayMs = 0.0f, sustainPercent = 0.0f, releaseMs = 0.0f;
};

// The six corners as (milliseconds, level); the sustain plateau lasts at least
// 400 ms, or half of attack + decay + release when that is longer, so a
// percussive envelope still shows where its sustain sits.
std::array<ShapePoint, 6> envelopePreviewPoints (const EnvelopePreviewValues&) noexcept;

// The newest voice's record of the envelope that modulation source 0-9 plays,
// while it is in a stage the outline shows (1 attack ... 5 release). Nothing
// for an LFO or an MSEG: the engine publishes records of its four envelopes
// only, and a source number is no index into them.
std::optional<SceneEvaluationState::EnvelopeView>
    newestVoiceEnvelopeStage (int source, const std::array<SceneEvaluationState::EnvelopeView, 4>& envelopes) noexcept;

// --- LFO --------------------------------------------------------------------

inline constexpr int lfoPreviewPointCount = 250;
inline constexpr std::uint32_t lfoPreviewSeed = 686983322u;
inline constexpr double lfoPreviewFirstHeldValue = 0.8947938617941058;

// 250 values over two cycles from phaseDegrees; shape as the engine numbers it
// (0 sine, 1 triangle, 2 saw up, 3 square, 4 saw down, 5 held random). The
// held random steps start from the same seed on every call, so the picture
// never flickers between paints.
std::array<float, lfoPreviewPointCount> lfoPreviewValues (int shape, float phaseDegrees, bool unipolar) noexcept;

// --- MSEG -------------------------------------------------------------------

inline constexpr int msegPreviewMaxPoints = 32;

// The number of points a stored "PointCount" value shows: count + 2, at most
// 32, and 2 for a negative value.
int msegPreviewPointCount (float storedPointCount) noexcept;

struct MsegPreviewInput
{
    int count = 2;
    bool usePointTimes = false;
    // Stored per point index 0-31 (percent): times 0-100, values -100..100.
    std::array<float, msegPreviewMaxPoints> timesPercent {}, valuesPercent {};
    bool unipolar = false;
};

// count points with times 0-1 strictly rising by at least 0.0005 when stored
// times are used (no two points share an x) and values mapped like the LFO.
std::vector<ShapePoint> msegPreviewPoints (const MsegPreviewInput&);

// The loop band's first and last point index: the start clamped into the
// points, the end after the start (one segment when it is not).
std::array<int, 2> msegLoopBand (float loopStart, float loopEnd, int count) noexcept;
} // namespace kvane::home::drawing
