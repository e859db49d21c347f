#pragma once

#include <array>
#include <cstdint>

namespace kvane
{
class WavetableBank;

// One granular cloud of an oscillator: a handful of short, windowed grains
// read from the oscillator's bank, each with its own start phase, slight pitch
// offset, pan and travel through the frames. The grains are staggered so the
// cloud is steady; a grain that ends is drawn again at once.
struct NebulaCloud
{
    static constexpr std::uint32_t initialSeed = 1313161813u;
    static constexpr int maxGrains = 8;

    struct Grain
    {
        double phase = 0.0;          // starts at the drawn start phase
        double life = 0.0;           // 0..1 through the grain's window
        double lifeIncrement = 0.0;
        double pitchRatio = 1.0;
        double phaseIncrement = 0.0;
        float frameOffset = 0.0f;
        float frameSweep = 0.0f;
        float pan = 0.0f;
        unsigned mipLevel = 0;
    };

    std::array<Grain, maxGrains> grains {};
    float amount = 0.0f;
    float grainSizeMs = 80.0f;
    float spread = 0.65f;
    float travel = 0.35f;
    double rate = 44100.0;
    double lastFrequency = -1.0;
    int count = 6;
    float normaliser = 1.0f;
    std::uint32_t seed = initialSeed;
    bool initialised = false;

    // Grain count by quality (4 ECO, 6 normal, 8 HIGH) and the rate; the next
    // render draws fresh grains.
    void reset (int quality, double internalRate) noexcept;

    // One sample of the cloud at the oscillator's frequency and frame
    // position, placed by pan (-1..1); adds nothing to a bank without frames.
    void render (const WavetableBank& bank, double baseFrequency, float position, float pan, float& left, float& right) noexcept;

    void spawnGrain (Grain& grain) noexcept;
    float nextRandom() noexcept;
    void tuneGrain (Grain& grain, double frequency) const noexcept;
};
} // namespace kvane
