#pragma once

#include "engine/modulation/ModMatrix.h"

#include <array>
#include <cstdint>

namespace kvane
{
// What the engine shows the editor of itself: voices, the newest voice's
// envelopes, modulation and oscillators, modulation targets, scene read-outs,
// the output scope and peak. A plain record of 842 four-byte words; a default
// record is what readers get while nothing consistent is published. The engine
// publishes it once per block through LiveStatePublisher.
struct SceneEvaluationState
{
    struct EnvelopeView
    {
        float level = 0.0f;
        float progress = 0.0f;
        std::int32_t stage = 0;
    };

    std::int32_t activeVoiceCount = 0;
    std::int32_t voiceNote = -1;
    float voiceVelocity = 0.0f;
    float outputPeak = 0.0f;
    std::array<EnvelopeView, 4> envelopes {}; // amplitude, ENV 2-4
    ModSourceValues sourceValues;
    ModDestinationValues destinationValues;
    FxModulationBlock fxTargetValues;
    std::array<float, 4> wavetablePositions {};
    std::array<float, 4> oscillatorPhases {};
    std::array<float, 2> filterCutoffsHz { 18000.0f, 18000.0f };
    std::array<float, 2> filterResonances {};
    std::array<float, 59> customTargetValues {};
    std::array<float, 4> coarseSemitones {};
    std::array<float, 4> fineCents {};
    std::array<float, 4> legacyFxValues {};
    std::array<float, 16> slotDriveDb {};
    std::int32_t vectorSculptMode = 0;
    std::array<float, 4> oscillatorLevels {};
    std::array<float, 4> oscillatorPans {};
    std::array<float, 4> warpAmounts {};
    float fmAmount = 0.0f;
    float ringAmount = 0.0f;
    float pitchBendSemitones = 0.0f;
    float displayVectorX = 0.5f;
    float displayVectorY = 0.5f;
    std::array<float, 4> sculptWeights {};
    std::array<float, 128> scope {};
    std::int32_t sequence = 0;
};

static_assert (sizeof (SceneEvaluationState) == 842 * 4, "the live state is 842 words");
} // namespace kvane
