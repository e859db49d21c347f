#pragma once

#include "processor/parameters/ParameterRows.h"

// Family tables of the modulation side: the amplitude envelope and envelopes 2-4,
// LFOs 1-4, MSEGs 1-2, the 64 modulation routes, the macros and MIDI / MPE input.
namespace kvane::params
{
extern const Rows ampEnvelopeRows;
extern const Rows lfoOneTwoEnvelopeTwoThreeRows;
extern const Rows pitchBendRows;
extern const Rows macroRows;                 // per macro N = 1-8
extern const Rows msegRows;                  // per MSEG N = 1-2
extern const Rows scopeRows;
extern const Rows lfoThreeFourRows;
extern const Rows envelopeFourRows;
extern const Rows modMidiControllerRows;
extern const Rows lfoExtensionRows;          // per LFO N = 1-4
extern const Rows envelopeShapeRows;         // per envelope (Var::Env 1 = amp, 2-4)
extern const Rows envelopeVelocityRows;      // envelopes 2-4 only
extern const Rows envelopeRetriggerRows;
extern const Rows envelopeLoopRows;
extern const Rows msegExtensionRows;         // per MSEG N = 1-2
extern const Rows midiInputRows;

// The thirteen fields of route N, in the blocks they were added in.
extern const Rows modRouteCoreRows;          // Source, Destination, Amount
extern const Rows modRouteDetailRows;        // Enabled, Via, Polarity, Curve, Smoothing
extern const Rows modRouteCurveModeRows;
extern const Rows modRouteFxTargetRows;
extern const Rows modRouteFxTargetCodeRows;
extern const Rows modRouteFxTargetWideRows;
extern const Rows modRouteSynthTargetCodeRows;
} // namespace kvane::params
