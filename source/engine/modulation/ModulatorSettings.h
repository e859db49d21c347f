#pragma once

#include "engine/snapshot/EngineParametersModulation.h"
#include "engine/modulation/Lfo.h"

namespace kvane
{
// Hands an LFO record of the snapshot to an LFO, setter by setter (the LFO
// skips work for unchanged values). Scope and note-retrigger flags are read by
// the owner, not passed on. The engine uses it for its global LFOs and every
// voice for its own.
void applyLfoSettings (Lfo& lfo, const LfoSettings& settings) noexcept;
} // namespace kvane
