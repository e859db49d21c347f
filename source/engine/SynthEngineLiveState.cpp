// The engine's live state for the editor: built at the end of a block while
// the editor asks for it, published under the sequence counter, read on the
// message thread.

#include "engine/SynthEngine.h"

#include <algorithm>
#include <cmath>

namespace kvane
{
// Takes the newest active voice's telemetry as the base, or the global modulation and plain
// parameters when no voice sounds, then lays the engine-wide values on top. publishLiveState calls
// it after render has written the block's last sample, so the scope, the motion and the captured
// global sources belong to the same block.
void SynthEngine::buildLiveState (SceneEvaluationState& state) const noexcept
{
    int active = 0;
    const SynthVoice* newest = nullptr;
    for (int i = 0; i < numVoices; ++i)
    {
        const auto& voice = voices[i];
        if (! voice.isActive())
            continue;
        ++active;
        // Only a strictly later start order replaces the choice, so on a tie the lower voice index
        // stays.
        if (newest == nullptr || voice.getStartOrder() > newest->getStartOrder())
            newest = &voice;
    }

    const auto& p = parameters;
    const auto& motion = vectorMotionOutput;
    if (newest != nullptr)
    {
        // The newest voice describes itself; it holds no FX modulation.
        state = newest->getTelemetry();
        state.fxTargetValues = {};
    }
    else
    {
        state = SceneEvaluationState {};
        // render captures these at the block's last sample while publishing.
        state.sourceValues = lastGlobalSources;
        state.destinationValues = globalModulation.destinations;
        state.fxTargetValues = globalModulation.fx;
        state.wavetablePositions = { p.osc1WavetablePosition, p.osc2WavetablePosition, p.osc3WavetablePosition,
                                     p.osc4WavetablePosition };
        state.displayVectorX = std::clamp (p.vectorX + motion.x, 0.0f, 1.0f);
        state.displayVectorY = std::clamp (p.vectorY + motion.y, 0.0f, 1.0f);
    }

    // Set after the branches, since both overwrite the whole state.
    state.activeVoiceCount = active;
    if (p.sceneLayered)
    {
        // The clamp keeps an out-of-range bank from indexing past the positions. In layered mode
        // this replaces the vector position of either branch, the newest voice's included.
        const auto& position = p.scenePositions[(std::size_t) std::clamp (p.sceneBank, 0, 3)];
        state.displayVectorX = std::clamp (position.x + motion.x, 0.0f, 1.0f);
        state.displayVectorY = std::clamp (position.y + motion.y, 0.0f, 1.0f);
    }

    for (std::size_t row = 0; row < state.customTargetValues.size(); ++row)
        state.customTargetValues[row] = p.valueForDestination (static_cast<int> (row));
    state.coarseSemitones = { static_cast<float> (p.osc1CoarseSemitones), static_cast<float> (p.osc2CoarseSemitones),
                              static_cast<float> (p.osc3CoarseSemitones), static_cast<float> (p.osc4CoarseSemitones) };
    state.fineCents = { p.osc1FineCents, p.osc2FineCents, p.osc3FineCents, p.osc4FineCents };
    state.legacyFxValues = { p.legacyDistortion.driveDb, p.legacyDelay.mix, p.legacyReverb.mix, p.legacyChorus.mix };
    for (std::size_t s = 0; s < state.slotDriveDb.size(); ++s)
        state.slotDriveDb[s] = p.fxSlots[s].distortion.driveDb;
    state.vectorSculptMode = p.vectorSculptMode;

    state.outputPeak = outputPeak;

    // Oldest point first.
    const auto size = scopeRing.size();
    // The write position is the next slot to be overwritten, hence the oldest. With a ring of 4
    // and position 6, the slots are read as 2, 3, 0, 1.
    for (std::size_t k = 0; k < size; ++k)
        state.scope[k] = scopeRing[(std::size_t) ((scopeWritePosition + k) % size)];
}

void SynthEngine::publishLiveState (int numSamples, float blockPeak) noexcept
{
    // The peak rises at once and decays with a 0.12 s time constant, counted in samples so that
    // block size does not alter the fall: at 48 kHz, 480 samples keep about 92 %. It must precede
    // buildLiveState, which copies it.
    outputPeak = std::max (static_cast<float> (std::exp (-numSamples / (0.12 * sampleRate))) * outputPeak, blockPeak);

    SceneEvaluationState state;
    buildLiveState (state);
    uiSnapshot.publish (state);
}

SceneEvaluationState SynthEngine::readUiSnapshot() const noexcept
{
    SceneEvaluationState state;
    // When publishing is off or the read fails, the caller gets a default state, not whatever
    // tryRead left behind.
    if (! uiSnapshotEnabled.load (std::memory_order_relaxed) || ! uiSnapshot.tryRead (state))
        return {};
    return state;
}
} // namespace kvane
