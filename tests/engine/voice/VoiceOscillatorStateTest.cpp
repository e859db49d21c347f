// The oscillators' state is built four oscillators at a time: each lane must
// hold, bit for bit, what the scalar formula gives for its oscillator, the sums
// added in their order and clamped as std::clamp clamps them. LFOs drive every
// oscillator's position, level and warp (and the shared position and warp)
// across both bounds, and each sample's state, as the telemetry shows it, is
// checked against the formula over the sums the telemetry shows with it.

#include "engine/modulation/ModulationTargets.h"
#include "engine/snapshot/EngineParameters.h"
#include "engine/sources/WavetableBank.h"
#include "engine/voice/SynthVoice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <memory>

namespace
{
using kvane::EngineParameters;
using kvane::ModSource;
using Sum = kvane::ModDestinationValues;

std::uint32_t bitsOf (float x) { return std::bit_cast<std::uint32_t> (x); }

TEST (VoiceOscillatorState, EachOscillatorsLaneIsItsScalarFormula)
{
    auto p = std::make_unique<EngineParameters>();
    p->soundDnaMotion = 0.0f; // no drift: the positions are the settings and the sums alone
    const std::array<float, 4> positions { 0.31f, 0.57f, 0.13f, 0.92f };
    const std::array<float, 4> warps { 0.2f, 0.45f, 0.7f, 0.05f };
    const std::array<float, 4> gains { 0.5f, 0.4f, 0.3f, 0.6f };
    using Osc = kvane::OscillatorParameters;
    const struct
    {
        float Osc::*position;
        float Osc::*warp;
        float Osc::*gain;
    } oscillators[] { { &Osc::osc1WavetablePosition, &Osc::osc1WarpAmount, &Osc::osc1Gain },
                      { &Osc::osc2WavetablePosition, &Osc::osc2WarpAmount, &Osc::osc2Gain },
                      { &Osc::osc3WavetablePosition, &Osc::osc3WarpAmount, &Osc::osc3Gain },
                      { &Osc::osc4WavetablePosition, &Osc::osc4WarpAmount, &Osc::osc4Gain } };
    for (std::size_t k = 0; k < 4; ++k)
    {
        Osc& o = *p;
        o.*oscillators[k].position = positions[k];
        o.*oscillators[k].warp = warps[k];
        o.*oscillators[k].gain = gains[k];
    }
    for (std::size_t i = 0; i < 4; ++i)
    {
        p->lfos[i].shape = (int) i % 2;
        p->lfos[i].rateHz = 37.0f + 23.0f * (float) i;
    }
    using D = kvane::ModDestination;
    // Each oscillator's own sum from a different LFO than the shared one, so
    // the lanes' values fall apart from each other.
    const struct
    {
        ModSource source;
        D destination;
        float amount;
    } routes[] {
        { ModSource::Lfo1, D::Osc1WtPos, 0.9f },   { ModSource::Lfo2, D::Osc2WtPos, -0.7f },
        { ModSource::Lfo3, D::Osc3WtPos, 0.6f },   { ModSource::Lfo4, D::Osc4WtPos, 0.35f },
        { ModSource::Lfo2, D::AllOscWtPos, 0.45f }, { ModSource::Lfo3, D::Osc1Level, -1.3f },
        { ModSource::Lfo4, D::Osc2Level, 1.2f },   { ModSource::Lfo1, D::Osc3Level, 0.7f },
        { ModSource::Lfo2, D::Osc4Level, -0.9f },  { ModSource::Lfo4, D::Osc2Warp, 0.8f },
        { ModSource::Lfo1, D::Osc4Warp, -0.6f },   { ModSource::Lfo3, D::AllOscWarp, 0.55f },
    };
    for (std::size_t r = 0; r < std::size (routes); ++r)
    {
        auto& route = p->modRoutes[r];
        route.source = (int) routes[r].source;
        route.destination = (int) routes[r].destination;
        route.amount = routes[r].amount;
    }

    auto voice = std::make_unique<kvane::SynthVoice>();
    const auto* factory = &kvane::WavetableBank::getFactoryBank();
    voice->prepare (48000.0, { factory, factory, factory, factory });
    voice->applySettings (*p);
    voice->noteOn (60, 1.0f, 1, 1);

    const Sum::Sum positionSums[] { Sum::osc1WtPos, Sum::osc2WtPos, Sum::osc3WtPos, Sum::osc4WtPos };
    const Sum::Sum levelSums[] { Sum::osc1Level, Sum::osc2Level, Sum::osc3Level, Sum::osc4Level };
    const Sum::Sum warpSums[] { Sum::osc1Warp, Sum::osc2Warp, Sum::osc3Warp, Sum::osc4Warp };
    int clampedLow = 0, clampedHigh = 0;
    for (int i = 0; i < 3000; ++i)
    {
        float l = 0.0f, r = 0.0f;
        voice->renderSample (l, r, true);
        const auto t = voice->getTelemetry();
        const auto& s = t.destinationValues;
        const auto corners = voice->getCornerGains();
        for (std::size_t k = 0; k < 4; ++k)
        {
            const float position = std::clamp (positions[k] + 0.0f + s[positionSums[k]] + s[Sum::allOscWtPos], 0.0f, 1.0f);
            const float level = std::clamp (1.0f + s[levelSums[k]], 0.0f, 2.0f);
            const float warp = std::clamp (s[warpSums[k]] + warps[k] + s[Sum::allOscWarp], 0.0f, 1.0f);
            ASSERT_EQ (bitsOf (t.wavetablePositions[k]), bitsOf (position)) << "oscillator " << k << ", sample " << i;
            ASSERT_EQ (bitsOf (t.warpAmounts[k]), bitsOf (warp)) << "oscillator " << k << ", sample " << i;
            ASSERT_EQ (bitsOf (t.oscillatorLevels[k]), bitsOf (gains[k] * level * corners[k]))
                << "oscillator " << k << ", sample " << i;
            clampedLow += position == 0.0f || level == 0.0f || warp == 0.0f ? 1 : 0;
            clampedHigh += position == 1.0f || level == 2.0f || warp == 1.0f ? 1 : 0;
        }
    }
    // The LFOs took the sums past both bounds.
    EXPECT_GT (clampedLow, 0);
    EXPECT_GT (clampedHigh, 0);
}
} // namespace
