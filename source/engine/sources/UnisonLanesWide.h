#pragma once

#include "engine/sources/UnisonLanes.h"

namespace kvane::unisonlanes
{
// Runs of three to eight copies sixteen lanes at a time, for the processors
// that have AVX-512: the run kernel of the AVX2 kind hands them to it there.
// Bit for bit the same samples and state as renderRunAvx2 (and so as the
// single-sample kernels); other copy counts go to renderRunAvx2.
void renderRunAvx512 (CopyLanes& lanes, int n, const FramePair& frames, int count, float* out) noexcept;

// The AVX2 kind's run kernel with the wide runs, or nullptr when the CPU lacks
// AVX-512. Chosen at start-up where it can run.
RunKernel getWideRunKernel() noexcept;
// Tests and benchmarks only: whether the AVX2 kind's runs take the wide
// kernel (false, and no change, when turning it on on a CPU that lacks it).
// Not for the audio thread.
bool useWideRuns (bool on) noexcept;
bool wideRunsInUse() noexcept;
} // namespace kvane::unisonlanes
