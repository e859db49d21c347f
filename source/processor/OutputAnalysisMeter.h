#pragma once

#include <atomic>
#include <cstdint>

namespace kvane
{
// Level, stereo correlation and mono-compatibility of what the processor
// delivers. The audio thread measures once per block; the message thread reads
// the four published values as one consistent set through a sequence counter.
class OutputAnalysisMeter
{
public:
    struct Reading
    {
        float rmsLeft = 0.0f, rmsRight = 0.0f, correlation = 0.0f, monoLossDb = 0.0f;
        // The publication the copy came from (read fills it in; 0: none). A
        // steady signal publishes the same values block after block, so only
        // this number tells a reader that the meter is still running.
        std::int32_t sequence = 0;
    };

    // Audio thread, once per block. right may be null (a mono buffer).
    void process (const float* left, const float* right, int numSamples) noexcept;

    // New sample rate: running means and published values back to zero.
    void reset (double sampleRate) noexcept;

    // Message thread: a consistent copy with its sequence number, or false
    // (and zeros, sequence 0) when the writer kept interfering for every one
    // of the tries.
    bool read (Reading& out, int tries = 8) const noexcept;

    void setEnabled (bool shouldRun) noexcept { enabled.store (shouldRun); }
    bool isEnabled() const noexcept { return enabled.load(); }

    double getCoefficient() const noexcept { return coefficient; }

    // Sample peaks of the output: the largest absolute sample of a block, where
    // a block whose peak is infinite or not a number counts as 0.
    static float blockPeak (const float* samples, int numSamples) noexcept;

    // Raises a stored peak to p unless another thread already stored more; the
    // reader clears it with an exchange, so no raise is lost.
    static void raisePeak (std::atomic<float>& stored, float p) noexcept;

private:
    void publish (const Reading& r) noexcept;

    std::atomic<bool> enabled { false };
    bool primed = false;
    double coefficient = 0.0;
    double meanSquareLeft = 0.0, meanSquareRight = 0.0, meanProduct = 0.0;
    std::atomic<std::int32_t> sequence { 0 };
    // Relaxed atomics: the sequence counter orders them; being atomic keeps the
    // reader's copy free of data races.
    std::atomic<float> rmsLeft { 0.0f }, rmsRight { 0.0f }, correlation { 0.0f }, monoLossDb { 0.0f };
};
} // namespace kvane
