#pragma once

#include "processor/parameters/ParameterRows.h"

// Family tables of performance and morphing: tempo, arpeggiator and chord memory,
// the 32-step sequencer, the vector core with motion and sculpt, and the HOME scenes.
namespace kvane::params
{
extern const Rows tempoArpChordRows;
extern const Rows sequencerRows;
extern const Rows sequencerStepRows;     // per step N = 1-32
extern const Rows vectorRows;
extern const Rows vectorSculptRows;
extern const Rows homeSceneBankRows;
extern const Rows sceneValueRows;        // per scene point C = A-D
extern const Rows sceneModeRows;
extern const Rows scenePositionRows;     // per scene bank B = 0-3
extern const Rows sceneCustomLaneRows;   // per Custom lane K = 1-8
extern const Rows sceneCustomCurveRows;  // per Custom lane K = 1-8
extern const Rows sceneSwitchRows;
extern const Rows sceneLayerDepthRows;   // per scene bank B = 0-3
extern const Rows sceneRelativeRows;
} // namespace kvane::params
