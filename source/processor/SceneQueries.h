#pragma once

#include "engine/snapshot/EngineParametersScene.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

namespace kvane
{
struct EngineParameters;

// What the interface asks of the scene system, answered from the parameter
// tree alone: how strongly a bank acts, what a filter's cutoff is under the
// scenes, whether a scene holds a parameter fully (so its control is locked)
// and the current A-D blend of the TONE or FX values. The engine plays the
// same scenes on the audio thread; these run its own evaluation code on
// private copies, on the message thread. They read by parameter ID and write
// nothing; a parameter the tree does not hold reads as 0.

// The plain value of a parameter, 0 when the tree has no such parameter.
float readParameterOrZero (const juce::AudioProcessorValueTreeState& tree, const juce::String& id);

// The bank that acts now: 3 (CUSTOM) while "sceneCustomEnabled" is on, else
// "homeSceneBank" truncated and held to 0-2.
int getActiveSceneBank (const juce::AudioProcessorValueTreeState& tree);

// How strongly bank 0-3 acts now, 0-100: the active bank acts with
// "vectorAmount", another bank with its stored layer depth while scene layers
// are on, else not at all. Banks outside 0-3 give 0.
float getSceneBankDepth (const juce::AudioProcessorValueTreeState& tree, int bank);

// Writes the layered and relative flags and, for each bank, its depth, base
// position and four points into the record; nothing else.
void fillSceneEngineParameters (EngineParameters& record, const juce::AudioProcessorValueTreeState& tree);

// The cutoff in Hz of filter 0 or 1 after the scenes, at the live vector-motion
// offsets (added only while vector motion is on; callers without motion pass 0, 0).
float evaluateSceneFilterCutoff (const juce::AudioProcessorValueTreeState& tree, int filterIndex, float motionX,
                                 float motionY);

// The filter's scene-cutoff switch is on and a scene can move its cutoff.
bool isFilterFollowingScene (const juce::AudioProcessorValueTreeState& tree, int filterIndex);

// The filter's cutoff is held fully by a scene (full depth, not relative).
bool isFilterCutoffSceneLocked (const juce::AudioProcessorValueTreeState& tree, int filterIndex);

// The parameter is held fully by a scene; its control shows as locked.
bool isParameterSceneLocked (const juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId);

// The scene state the lock rules read, captured once, so that a refresh can
// ask about hundreds of controls without reading the tree for each.
struct SceneLockContext
{
    static SceneLockContext capture (const juce::AudioProcessorValueTreeState& tree);
    bool isLocked (const juce::String& parameterId) const;

    bool customHolds = false, toneHolds = false, fxHolds = false; // full depth and not relative
    bool filter1Follows = false, filter2Follows = false;          // the scene-cutoff switches
    std::array<int, 8> laneTargets {};
    std::array<int, 16> slotKinds {};
};

// Whether a CUSTOM lane set to target row drives the parameter.
bool sceneTargetDrivesParameter (const juce::AudioProcessorValueTreeState& tree, int row,
                                 const juce::String& parameterId);

// The A-D blend of four values per point at x, y (0-1) over the four points.
// With logCutoff the second value (the TONE cutoff, held to 20-20,000 Hz)
// blends in the log domain.
std::array<float, 4> blendSceneValues (const std::array<std::array<float, 4>, 4>& values, float x, float y,
                                       bool logCutoff, const std::array<ScenePoint, 4>& points);

// The active bank's four points A-D, 0-1.
std::array<ScenePoint, 4> getActiveScenePoints (const juce::AudioProcessorValueTreeState& tree);

// The position the active bank plays at, 0-1: its own while "sceneOwnXY" is
// on, else the shared "vectorX" / "vectorY".
ScenePoint getActiveScenePosition (const juce::AudioProcessorValueTreeState& tree);

// The current base value of a CUSTOM target row as a lane position 0-1.
float getSceneTargetCurrentValue (const juce::AudioProcessorValueTreeState& tree, int row);

// A target value as text in the row's unit ("1200 Hz", "35.0 %", "-12.0 st").
juce::String formatSceneTargetValue (int row, float value);

// The current A-D blend of the TONE values (bank 1) or the FX values (any
// other bank), in the engine's units.
std::array<float, 4> getBlendedSceneValues (const juce::AudioProcessorValueTreeState& tree, int bank);
} // namespace kvane

namespace kvane::ui
{
// Whether the scenes can move the filter's cutoff at all: filter 1 under an
// acting TONE bank, or either filter under an acting CUSTOM bank with a lane
// on its cutoff row.
bool sceneDrivesFilterCutoff (const juce::AudioProcessorValueTreeState& tree, int filterIndex);
} // namespace kvane::ui
