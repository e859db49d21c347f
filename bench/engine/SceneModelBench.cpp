// Cost of one scene evaluation, which runs per block on the audio thread and
// per refresh (up to 120 Hz) on the message thread. The case is the heaviest
// one the HOME page can build: scene layers on with TONE, CUSTOM and FX all
// active, moved (non-default) points, and all eight CUSTOM lanes on targets of
// every rule (logarithmic, decibel, milliseconds, pitch, sculpt, slot mix),
// with curves and the relative switch. The target is 20 us per evaluation.

#include "effects/FxKinds.h"
#include "engine/snapshot/EngineParameters.h"
#include "engine/scene/SceneModel.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
std::unique_ptr<kvane::EngineParameters> makeLayeredScene()
{
    auto p = std::make_unique<kvane::EngineParameters>();
    p->soundDnaMass = 0.3f;
    p->soundDnaGrain = 0.2f;
    p->sceneLayered = true;
    p->sceneLayerDepths = { 0.5f, 0.7f, 0.6f, 0.8f };
    p->scenePositions = { { { 0.4f, 0.6f }, { 0.3f, 0.7f }, { 0.65f, 0.35f }, { 0.55f, 0.45f } } };
    for (auto& bank : p->sceneAnchors)
        bank = { { { 0.1f, 0.9f }, { 0.85f, 0.95f }, { 0.05f, 0.15f }, { 0.9f, 0.1f } } };
    p->sceneCustomRelativeControls = true;
    p->sceneGlobalSculpt = true;
    p->vectorMotionEnabled = true;
    p->vectorSculptMode = 1;

    constexpr int targets[8] { 1, 5, 10, 18, 21, 24, 43, 34 };
    for (std::size_t k = 0; k < 8; ++k)
    {
        auto& lane = p->sceneCustomTargets[k];
        lane.target = targets[k];
        lane.pointValues = { 0.5f, 0.2f + 0.1f * (float) k, 0.8f - 0.05f * (float) k, 0.35f };
        lane.curve = (int) (k % 5);
    }
    for (std::size_t s = 0; s < 16; ++s)
        p->fxSlots[s].kind = (int) (s % 6);
    return p;
}

// The engine's path: copy the snapshot into the effective record, evaluate.
void BM_SceneEvaluationLayeredEightLanes (benchmark::State& state)
{
    const auto input = makeLayeredScene();
    auto output = std::make_unique<kvane::EngineParameters>();
    for (auto _ : state)
    {
        *output = *input;
        kvane::evaluateSceneState (*output, *input, 0.05f, -0.03f);
        benchmark::DoNotOptimize (output->filter1CutoffHz);
        benchmark::ClobberMemory();
    }
}
BENCHMARK (BM_SceneEvaluationLayeredEightLanes)->Unit (benchmark::kMicrosecond);

// The evaluation alone, without the copy of the record.
void BM_SceneEvaluationLayeredEightLanesNoCopy (benchmark::State& state)
{
    const auto input = makeLayeredScene();
    auto output = std::make_unique<kvane::EngineParameters>(*input);
    for (auto _ : state)
    {
        kvane::evaluateSceneState (*output, *input, 0.05f, -0.03f);
        benchmark::DoNotOptimize (output->filter1CutoffHz);
        benchmark::ClobberMemory();
    }
}
BENCHMARK (BM_SceneEvaluationLayeredEightLanesNoCopy)->Unit (benchmark::kMicrosecond);

// The scene weights of a moved convex layout (the inverse bilinear solve).
void BM_SceneWeightsMovedPoints (benchmark::State& state)
{
    const std::array<kvane::ScenePoint, 4> points { { { 0.1f, 0.9f }, { 0.85f, 0.95f }, { 0.05f, 0.15f }, { 0.9f, 0.1f } } };
    float x = 0.3f;
    for (auto _ : state)
    {
        x = x > 0.8f ? 0.2f : x + 0.0137f;
        benchmark::DoNotOptimize (kvane::computeSceneWeights (x, 0.6f, points));
    }
}
BENCHMARK (BM_SceneWeightsMovedPoints)->Unit (benchmark::kNanosecond);
} // namespace
