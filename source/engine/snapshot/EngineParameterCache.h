#pragma once

#include "engine/snapshot/EngineParameters.h"

#include <atomic>
#include <cstdint>

namespace kvane
{
// The processor's guarded copy of the scene block of the engine snapshot.
//
// A scene edit on the HOME page changes many parameters one after another. The
// edit bracket makes changeCounter odd while it runs (and moves it again at the
// end); a block whose fill saw an odd or moving counter plays the last
// consistent scene block from here instead of a half-edited one. The counter
// is the only synchronisation: everything else is written and read by the
// audio thread alone.
struct EngineParameterCache
{
    std::atomic<std::uint64_t> changeCounter { 0 };

    SceneBlock scene;
    float vectorX = 0.5f;
    float vectorY = 0.5f;
    float vectorAmount = 0.0f;
    bool filter1SceneCutoffEnabled = true;
    bool filter2SceneCutoffEnabled = true;

    void store (const EngineParameters& p) noexcept
    {
        scene = p;
        vectorX = p.vectorX;
        vectorY = p.vectorY;
        vectorAmount = p.vectorAmount;
        filter1SceneCutoffEnabled = p.filter1SceneCutoffEnabled;
        filter2SceneCutoffEnabled = p.filter2SceneCutoffEnabled;
    }

    void restoreInto (EngineParameters& p) const noexcept
    {
        static_cast<SceneBlock&> (p) = scene;
        p.vectorX = vectorX;
        p.vectorY = vectorY;
        p.vectorAmount = vectorAmount;
        p.filter1SceneCutoffEnabled = filter1SceneCutoffEnabled;
        p.filter2SceneCutoffEnabled = filter2SceneCutoffEnabled;
    }
};
} // namespace kvane
