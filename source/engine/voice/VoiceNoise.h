#pragma once

#include <array>
#include <cstdint>

namespace kvane
{
// The voice's noise source: white, pink, brown and twelve coloured kinds built
// from one white generator. The white values come from the voice's own random
// state (a linear congruential generator it also draws its per-note randoms
// from), so the caller hands that state in.
struct VoiceNoise
{
    enum Kind : std::int32_t
    {
        white = 0, pink, brown, blue, violet, air, dark, crackle, geiger, rain, wind, ocean, digital, radio, steam
    };

    static constexpr int numKinds = 15;

    // Rates for the internal sample rate; clears every state.
    void prepare (double internalRate) noexcept;
    // Pink rows, brown state and the colour filters and counters back to rest.
    void clear() noexcept;

    // The next sample of the kind (clamped to 0..14), in -1..1.
    float next (int kind, std::uint32_t& randomState) noexcept;
    // The next count samples (count >= 0), each what next would give: white
    // noise draws them as four interleaved generator runs, pink and brown
    // take such a run of white values in turn, the other kinds go one by one.
    void fill (int kind, std::uint32_t& randomState, float* out, int count) noexcept;

    static float whiteFrom (std::uint32_t& state) noexcept
    {
        state = state * 1664525u + 1013904223u;
        return static_cast<float> (static_cast<double> (state >> 8) * (1.0 / 16777216.0) * 2.0 - 1.0);
    }
    // The state count whiteFrom draws on (count >= 0), in a few steps: the
    // generator's step composed with itself by squaring.
    static void skipWhite (std::uint32_t& state, int count) noexcept
    {
        std::uint32_t multiplier = 1u, increment = 0u;     // the steps taken so far
        std::uint32_t stepMultiplier = 1664525u, stepIncrement = 1013904223u; // 2^i steps
        for (auto n = static_cast<std::uint32_t> (count > 0 ? count : 0); n != 0; n >>= 1)
        {
            if ((n & 1u) != 0)
            {
                multiplier *= stepMultiplier;
                increment = increment * stepMultiplier + stepIncrement;
            }
            stepIncrement = (stepMultiplier + 1u) * stepIncrement;
            stepMultiplier *= stepMultiplier;
        }
        state = state * multiplier + increment;
    }

    // Pink (Voss-McCartney rows) and brown (a 20 Hz one-pole) state.
    std::array<float, 16> pinkRows {};
    float pinkSum = 0.0f;
    std::int32_t pinkCounter = 0;
    bool pinkInitialised = false;
    float brownState = 0.0f;
    float brownCoefficient = 0.0f;
    float brownGain = 0.0f;

    // The colour kinds' shared state.
    struct Colour
    {
        float lp650 = 0.0f, lp3500 = 0.0f, slow = 0.0f;
        float previous = 0.0f, previousDifference = 0.0f;
        double swellPhase = 0.0;
        float impulse = 0.0f;
        float stepped = 0.0f;
        std::int32_t stepCounter = 0;
    } colour;

    float c650 = 0.0f, c3500 = 0.0f, cSlow = 0.0f, impulseDecay = 0.0f;
    double limitedRate = 8000.0; // max(internal rate, 8000)
    std::int32_t stepInterval = 1;

private:
    static void fillWhite (std::uint32_t& randomState, float* out, int count) noexcept;
    float colourNoise (int kind, float w) noexcept;
};
} // namespace kvane
