#pragma once

namespace kvane::lfosine
{
// The sine waveform over a run of an LFO's phases, four at a time in one AVX2
// register: values[j] is oscmath::sinTwoPi (phases[j]) as a float, bit for
// bit (LfoSineLanesAvx2.cpp; taken only where the processor has AVX2). count
// is a multiple of 4.
void runAvx2 (const double* phases, float* values, int count) noexcept;

// Whether the LFOs take runAvx2 where the processor has it (on; a test turns
// it off to check the baseline form on the same machine).
void allowAvx2 (bool allowed) noexcept;
} // namespace kvane::lfosine
