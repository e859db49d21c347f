#pragma once

#include "dsp/LinearSmoother.h"
#include "effects/FxRackSettings.h"

#include <array>
#include <vector>

namespace kvane
{
// Kind 4: a stereo feedback delay of up to 3 s, free or tempo-synced, with
// straight or crossed ("Ping-Pong") repeats, a one-pole low-pass on the
// repeats and tanh saturation on everything written into the lines. Time
// changes glide over 50 ms, bending the pitch of the repeats instead of
// clicking.
class FxDelay
{
public:
    void prepare (double sampleRate) noexcept;
    void applySettings (const FxDelaySettings& newSettings) noexcept;
    void reset() noexcept;
    void process (float& left, float& right) noexcept;

    // The time the ramps aim at for one channel, ms (1 to 3000).
    float delayTimeMs (float ms, float beats) const noexcept;
    const FxDelaySettings& getSettings() const noexcept { return settings; }

private:
    float readLine (const std::vector<float>& line, float delaySamples) const noexcept;
    float lowpass (float x, float cutoffHz, float& state) noexcept;
    std::array<float, 7> targets() const noexcept;

    double sampleRate = 44100.0;
    FxDelaySettings settings;
    std::vector<float> leftLine, rightLine;
    std::int32_t writePosition = 0;
    float lowpassLeft = 0.0f, lowpassRight = 0.0f;
    // timeL, timeR, feedback, cross, cutoff, mix, ping-pong amount
    std::array<LinearSmoother, 7> ramps;
    float cachedCutoff = -1.0f;
    float cachedCoefficient = 0.0f;
};

// Kind 5: a comb-and-all-pass stereo reverb (four damped combs and two
// all-pass diffusers per channel) with a free or synced pre-delay and a
// mid/side width.
class FxReverb
{
public:
    void prepare (double sampleRate) noexcept;
    void applySettings (const FxReverbSettings& newSettings) noexcept;
    void reset() noexcept;
    void process (float& left, float& right) noexcept;

    float effectivePreDelayMs() const noexcept;

    struct Comb
    {
        std::vector<float> line;
        std::int32_t position = 0;
        float memory = 0.0f;
    };
    struct AllPass
    {
        std::vector<float> line;
        std::int32_t position = 0;
    };

    // Line lengths, for the tests of the tuning.
    int getCombLength (int index) const noexcept { return static_cast<int> (combs[(std::size_t) index].line.size()); }
    int getAllPassLength (int index) const noexcept { return static_cast<int> (allPasses[(std::size_t) index].line.size()); }
    int getPreDelayLength() const noexcept { return static_cast<int> (preDelayLeft.size()); }

private:
    std::array<float, 6> targets() const noexcept;

    double sampleRate = 44100.0;
    FxReverbSettings settings;
    std::array<Comb, 8> combs;        // left bank, then right bank
    std::array<AllPass, 4> allPasses; // left 1, left 2, right 1, right 2
    std::vector<float> preDelayLeft, preDelayRight;
    std::int32_t preDelayPosition = 0;
    // size, damping, width, pre-delay ms, mix, input mode amount
    std::array<LinearSmoother, 6> ramps;
};
} // namespace kvane
