#pragma once

#include "engine/modulation/Envelope.h"
#include "engine/modulation/Lfo.h"

#include <array>
#include <cstdint>

namespace kvane
{
// The values of the per-voice modulators the routes read, worked out a run
// of samples ahead of the samples that read them (VoiceModulation.cpp): a
// modulator filling a run in one call keeps its state in registers and its
// branches out of the sample loop, where one call per modulator per sample
// does not. The modulators then stand at the run's end; the states they
// started the run from are kept, so a call that ends (or a reader that comes)
// before the run is used up puts them back where the samples taken left them.
struct VoiceModulatorRuns
{
    static constexpr int length = 16;

    // Per modulator bit (LFO 1-4, ENV 2-4, MSEG 1-2): the run's values, the
    // ENV ones with their velocity depth applied.
    alignas (16) std::array<std::array<float, length>, 9> values {};
    std::array<Lfo, 4> lfoStarts {};
    std::array<Envelope, 3> envelopeStarts {};
    std::array<double, 2> msegStarts {};
    std::uint32_t modulators = 0; // which modulators the run holds
    int taken = 0;                // samples of the run read so far
    int filled = 0;               // samples in the run (0: none)
    // The samples the routes alone read in this call so far and in the last
    // whole call: a host's calls mostly keep their length, so the last one
    // tells how long a run this one still uses up.
    int callSamples = 0;
    int lastCallSamples = 0;
};
} // namespace kvane
