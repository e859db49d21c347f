#pragma once

#include "engine/modulation/ModulationTargets.h"
#include "engine/snapshot/EngineParameters.h"
#include "engine/sources/WavetableBank.h"
#include "engine/voice/SynthVoice.h"

#include <memory>

namespace kvane::test
{
// A voice on the factory bank at 48 kHz, the settings applied and one note
// held: the starting point of the voice tests that compare two render paths.
inline std::unique_ptr<SynthVoice> makePlayingVoice (const EngineParameters& p, int note = 57, float velocity = 0.8f)
{
    auto voice = std::make_unique<SynthVoice>();
    const auto* factory = &WavetableBank::getFactoryBank();
    voice->prepare (48000.0, { factory, factory, factory, factory });
    voice->applySettings (p);
    voice->noteOn (note, velocity, 1, 1);
    return voice;
}

// The patch with one more modulation route, in its first free slot.
inline EngineParameters withRoute (EngineParameters p, ModSource source, ModDestination destination, float amount)
{
    for (auto& r : p.modRoutes)
        if (r.source == (int) ModSource::None)
        {
            r.source = (int) source;
            r.destination = (int) destination;
            r.amount = amount;
            break;
        }
    return p;
}
} // namespace kvane::test
