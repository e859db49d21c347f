#pragma once

#include <algorithm>
#include <cmath>

namespace kvane
{
// Takes the host tempo into a tempo-synced modulator's own copy: only finite
// values, held to 20-400 BPM. True when the copy changed, so the caller
// recomputes its step only then.
inline bool takeModulatorTempo (double& tempo, double bpm) noexcept
{
    if (! std::isfinite (bpm))
        return false;

    bpm = std::clamp (bpm, 20.0, 400.0);
    if (bpm == tempo)
        return false;

    tempo = bpm;
    return true;
}
} // namespace kvane
