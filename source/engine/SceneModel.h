#pragma once

namespace kvane
{
struct EngineParameters;

// The HOME scene blend: turns a snapshot into the effective parameters the
// engine plays. The caller first makes output a copy of input; the engine
// passes the current vector motion offsets, the editor 0, 0.
//
// Until the scene model is built the effective parameters are the snapshot
// itself, so output is left as the caller's copy.
void evaluateSceneState (EngineParameters& output, const EngineParameters& input, float motionX, float motionY) noexcept;
} // namespace kvane
