#pragma once

#include "engine/sources/UnisonLanes.h"
#include "engine/sources/UnisonRampLanes.h"

namespace kvane::unisonlanes
{
// Runs of three to eight copies sixteen lanes at a time, for the processors
// that have AVX-512: the run kernel of the AVX2 kind hands them to it there.
// Bit for bit the same samples and state as renderRunAvx2 (and so as the
// single-sample kernels); other copy counts go to renderRunAvx2.
void renderRunAvx512 (CopyLanes& lanes, int n, const FramePair& frames, int count, float* out) noexcept;

// renderModulatedHeldAvx2's work two samples of eight copies a step, for the
// processors that have AVX-512: the same samples and state bit for bit, and
// false, with nothing done, where that one does (other copy counts, phases or
// increments outside [0, 1)). Call it only where the CPU has AVX-512.
bool renderModulatedHeldAvx512 (CopyLanes& lanes, int n, const FramePair& frames, const float* phaseOffsets, int count,
                                float* out) noexcept;
bool renderModulatedHeldAvx512 (CopyLanes& lanes, int n, const FramePair& frames, const PhaseModulator& modulator, int count,
                                float* out) noexcept;

// The held modulated ramp of the AVX2 kind: renderModulatedHeldAvx512 where
// the wide runs are in use and it is the faster (as the runs choose it, see
// UnisonLanes.cpp), else renderModulatedHeldAvx2. AVX2 only: call it
// where the AVX2 kind is in use.
bool renderModulatedHeld (CopyLanes& lanes, int n, const FramePair& frames, const float* phaseOffsets, int count,
                          float* out) noexcept;
bool renderModulatedHeld (CopyLanes& lanes, int n, const FramePair& frames, const PhaseModulator& modulator, int count,
                          float* out) noexcept;

// The AVX2 kind's run kernel with the wide runs, or nullptr when the CPU lacks
// AVX-512. Chosen at start-up where it can run.
RunKernel getWideRunKernel() noexcept;
// Tests and benchmarks only: whether the AVX2 kind's runs (and its held
// modulated ramps) take the wide kernels (false, and no change, when turning it on on a CPU that lacks it).
// Not for the audio thread.
bool useWideRuns (bool on) noexcept;
bool wideRunsInUse() noexcept;
} // namespace kvane::unisonlanes
