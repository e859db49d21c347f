// The scene evaluation: ZUZAR IRU, then either the one active bank or, with
// scene layers on, TONE, CUSTOM and FX in that order, each working on the
// result of the one before. The OSC MIX bank is played by the voices through
// vectorAmount and the active points.

#include "engine/scene/SceneModel.h"

#include "effects/FxKinds.h"
#include "engine/snapshot/EngineParameters.h"
#include "engine/scene/SceneModelDetail.h"
#include "engine/UnitRange.h"

#include <algorithm>
#include <cmath>

namespace kvane
{
namespace
{
enum Bank : int
{
    oscMixBank = 0,
    toneBank = 1,
    fxBank = 2,
    customBank = 3
};

constexpr float driveDbPerOctave = 6.0206f;

// What one bank's evaluation reads from its source: the scene block (points,
// values, lanes, switches), the bank's own points, number, depth and position,
// and whether filter 1 follows the scenes.
struct BankSource
{
    const SceneBlock& scene;
    const std::array<ScenePoint, 4>& points;
    int bank;
    float depth;
    float x, y;
    bool filter1FollowsScene;
};

void applySoundDna (EngineParameters& out, const EngineParameters& in) noexcept
{
    const float mass = unit (in.soundDnaMass);
    if (mass > 0.0f)
    {
        out.subGain = std::min (out.subGain + 0.2f * mass, 1.0f);
        const float scale = 1.0f - 0.12f * mass;
        out.osc1Gain *= scale;
        out.osc2Gain *= scale;
        out.osc3Gain *= scale;
        out.osc4Gain *= scale;
    }

    const float grain = unit (in.soundDnaGrain);
    if (grain > 0.0f)
    {
        out.fmAmount = std::clamp (out.fmAmount + 0.8f * grain, 0.0f, 1.0f);
        out.ringAmount = std::clamp (out.ringAmount + 0.32f * grain, 0.0f, 1.0f);
    }
}

void applyToneBank (EngineParameters& out, const BankSource& src, float depth) noexcept
{
    const auto w = computeSceneWeights (src.x, src.y, src.points);
    const bool rel = src.scene.sceneRelativeTone;
    const auto& a = src.scene.sceneTonePoints[0];

    const float previousSculpt = out.vectorSculptMode != 0 ? out.vectorSculptAmount : 0.0f;

    float t1 = 0.0f, logCutoff = 0.0f, t3 = 0.0f, t4 = 0.0f;
    for (std::size_t k = 0; k < 4; ++k)
    {
        const auto& p = src.scene.sceneTonePoints[k];
        t1 += w[k] * p.value1;
        logCutoff += w[k] * std::log2 (std::clamp (p.value2, 20.0f, 20000.0f));
        t3 += w[k] * p.value3;
        t4 += w[k] * p.value4;
    }
    const float t2 = std::exp2 (logCutoff);

    const float position = std::clamp (t1, 0.0f, 1.0f);
    for (auto* field : { &out.osc1WavetablePosition, &out.osc2WavetablePosition, &out.osc3WavetablePosition,
                         &out.osc4WavetablePosition })
        *field = std::clamp (*field + (position - (rel ? a.value1 : *field)) * depth, 0.0f, 1.0f);

    // The cutoff moves in octaves; filter 2 does not follow the TONE bank.
    if (src.filter1FollowsScene)
    {
        const float base = std::log2 (std::max (out.filter1CutoffHz, 20.0f));
        const float shift = std::log2 (std::max (t2, 20.0f)) - (rel ? std::log2 (std::max (a.value2, 20.0f)) : base);
        out.filter1CutoffHz = std::clamp (std::exp2 (base + shift * depth), 20.0f, 20000.0f);
    }

    // The drive is a linear gain, moved in decibels: 0 to 30 dB.
    const float driveBase = std::log2 (std::max (out.filter1Drive, 0.001f));
    const float driveShift = t4 / driveDbPerOctave - (rel ? a.value4 / driveDbPerOctave : driveBase);
    out.filter1Drive = std::clamp (std::exp2 (driveBase + driveShift * depth), 1.0f, 31.62278f);

    if (out.vectorSculptMode == 0)
    {
        out.vectorSculptMode = 2; // "Round"
        out.vectorSculptAmount = std::clamp ((t3 - (rel ? a.value3 : 0.0f)) * depth, 0.0f, 1.0f);
    }
    else
    {
        const float s = out.vectorSculptAmount;
        out.vectorSculptAmount = std::clamp (s + (t3 - (rel ? a.value3 : s)) * depth, 0.0f, 1.0f);
    }
    out.sceneSculptAmountDelta = out.vectorSculptAmount - previousSculpt;
}

void applyFxBank (EngineParameters& out, const BankSource& src, float depth) noexcept
{
    const auto w = computeSceneWeights (src.x, src.y, src.points);
    const bool rel = src.scene.sceneRelativeFx;
    const auto& a = src.scene.sceneFxPoints[0];

    float blended[4] {};
    for (std::size_t k = 0; k < 4; ++k)
    {
        const auto& p = src.scene.sceneFxPoints[k];
        blended[0] += w[k] * p.value1;
        blended[1] += w[k] * p.value2;
        blended[2] += w[k] * p.value3;
        blended[3] += w[k] * p.value4;
    }
    const float reference[] { a.value1, a.value2, a.value3, a.value4 };

    const auto move = [&] (float& field, int lane, float high) {
        const float f = field;
        field = std::clamp (f + (blended[lane] - (rel ? reference[lane] : f)) * depth, 0.0f, high);
    };

    move (out.legacyDistortion.driveDb, 0, 48.0f);
    move (out.legacyDelay.mix, 1, 1.0f);
    move (out.legacyReverb.mix, 2, 1.0f);
    move (out.legacyChorus.mix, 3, 1.0f);

    for (auto& slot : out.fxSlots)
    {
        switch (static_cast<FxKind> (slot.kind))
        {
            case FxKind::Distortion: move (slot.distortion.driveDb, 0, 48.0f); break;
            case FxKind::Delay: move (slot.mix, 1, 1.0f); break;
            case FxKind::Reverb: move (slot.mix, 2, 1.0f); break;
            case FxKind::Chorus: move (slot.mix, 3, 1.0f); break;
            default: break;
        }
    }
}

void evaluateBank (EngineParameters& out, const BankSource& src) noexcept
{
    const float depth = unit (src.depth);
    if (src.bank != oscMixBank)
        out.vectorAmount = 0.0f; // the oscillator mix holds still while another bank plays

    if (depth <= 0.0f)
        return;

    switch (src.bank)
    {
        case toneBank: applyToneBank (out, src, depth); break;
        case fxBank: applyFxBank (out, src, depth); break;
        case customBank:
            scenedetail::applyCustomLanes (out, src.scene, src.points, src.x, src.y, depth);
            if (src.scene.sceneGlobalSculpt)
                scenedetail::applyGlobalSculpt (out, src.scene, src.points, src.x, src.y, depth);
            break;
        default: break;
    }
}

void evaluateLayers (EngineParameters& out, const EngineParameters& in, float motionX, float motionY) noexcept
{
    // Each layer plays its bank at its own depth, position and points, on
    // the result of the layer before.
    for (const int bank : { toneBank, customBank, fxBank })
    {
        const auto b = static_cast<std::size_t> (bank);
        const float depth = in.sceneLayerDepths[b];
        if (! (depth > 0.0f))
            continue;

        const auto& position = in.scenePositions[b];
        const bool moving = out.vectorMotionEnabled;
        const BankSource layer { in,
                                 in.sceneAnchors[b],
                                 bank,
                                 depth,
                                 moving ? position.x + motionX : position.x,
                                 moving ? position.y + motionY : position.y,
                                 out.filter1SceneCutoffEnabled };
        evaluateBank (out, layer);
    }

    // The OSC MIX bank plays in the voices with its own depth, position and points.
    static_cast<SceneBlock&> (out) = in;
    out.vectorAmount = in.sceneLayerDepths[0];
    out.vectorX = in.scenePositions[0].x;
    out.vectorY = in.scenePositions[0].y;
    out.activeSceneAnchors = in.sceneAnchors[0];
}
} // namespace

void evaluateSceneState (EngineParameters& out, const EngineParameters& in, float motionX, float motionY) noexcept
{
    applySoundDna (out, in);

    if (in.sceneLayered)
    {
        evaluateLayers (out, in, motionX, motionY);
        return;
    }

    const bool moving = in.vectorMotionEnabled;
    const BankSource single { in,
                              in.activeSceneAnchors,
                              in.sceneBank,
                              in.sceneDepth,
                              moving ? in.vectorX + motionX : in.vectorX,
                              moving ? in.vectorY + motionY : in.vectorY,
                              in.filter1SceneCutoffEnabled };
    evaluateBank (out, single);
}

bool sceneEvaluationKeepsSound (const EngineParameters& in) noexcept
{
    // The tests written as the evaluation makes them, so that a depth which is
    // not a number counts as the evaluation counts it.
    if (unit (in.soundDnaMass) > 0.0f || unit (in.soundDnaGrain) > 0.0f)
        return false;

    if (in.sceneLayered)
    {
        for (const int bank : { toneBank, customBank, fxBank })
            if (in.sceneLayerDepths[static_cast<std::size_t> (bank)] > 0.0f)
                return false;
        return true;
    }
    return in.sceneBank == oscMixBank || unit (in.sceneDepth) <= 0.0f;
}

void applySceneCustomLanes (EngineParameters& out, const EngineParameters& source, float x, float y, float depth) noexcept
{
    scenedetail::applyCustomLanes (out, source, source.activeSceneAnchors, x, y, depth);
}
} // namespace kvane
