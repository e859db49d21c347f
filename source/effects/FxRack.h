#pragma once

namespace kvane
{
// The effects rack the engine runs the voice sum through. Until the slot
// runtime exists it passes audio unchanged and adds no latency.
class FxRack
{
public:
    void prepare (double sampleRate, int maxBlockSize) noexcept;
    void reset() noexcept;

    void beginBlock() noexcept {}
    void process (float& left, float& right) noexcept
    {
        (void) left;
        (void) right;
    }
    void updateMeters (int numSamples) noexcept { (void) numSamples; }

    int getLatencySamples() const noexcept { return latencySamples; }

private:
    double sampleRate = 44100.0;
    int latencySamples = 0;
};
} // namespace kvane
