#pragma once

#include "processor/parameters/ParameterRows.h"

// Family tables of the sound sources and the output path: oscillators 1-4 with
// their engines, warp and filter routes, unison, sub and noise, both filters, sync,
// FM and ring, the four-operator FM engine, Nebula, Zuzar IRU, voice settings,
// master gain and quality, and the finish stage.
namespace kvane::params
{
extern const Rows oscillatorAndFilterOneRows; // oscillators 1-2, unison, sub, noise, filter 1
extern const Rows voiceAndMasterRows;
extern const Rows filterTwoAndRoutingRows;    // filter 2, routing, sync, FM and ring amount
extern const Rows qualityAndFilterModelRows;
extern const Rows warpOneTwoRows;
extern const Rows unisonExtensionRows;
extern const Rows oscillatorMemberRows;       // "osc<N>..." for oscillators 3 and 4
extern const Rows filterMixRows;
extern const Rows filterSplitRows;
extern const Rows filterModelV2Rows;          // "filter<N>ModelV2" .. per filter N
extern const Rows noiseTypeRows;
extern const Rows soundDnaRows;
extern const Rows nebulaRows;
extern const Rows voiceLimitRows;
extern const Rows noiseExtensionRows;
extern const Rows finishRows;
extern const Rows filterSpreadRows;
extern const Rows oscillatorEngineRows;       // per oscillator N = 1-4
extern const Rows fmOperatorGlobalRows;
extern const Rows fmOperatorRows;             // per operator N = 1-4
extern const Rows filterSwitchRows;
extern const Rows fixedVelocityEnabledRows;
extern const Rows fixedVelocityLevelRows;
} // namespace kvane::params
