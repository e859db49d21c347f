#pragma once

#include <array>
#include <atomic>
#include <cstdint>

// A short preview note of a wavetable the user is browsing, rendered on the
// message thread and mixed in on the audio thread. Three preview slots form a
// lock-free triple buffer, so a new preview can be rendered while the previous
// one plays.
class WavetableAuditionBuffer
{
public:
    static constexpr int previewSamples = 86400; // 1.8 s at 48 kHz

    struct Slot
    {
        std::array<float, previewSamples> samples {};
        std::int32_t length = 0;
        std::int32_t generation = 0;
    };

    // Audio thread (or while no block runs): takes a waiting preview.
    void acquireLatest() noexcept;

    // Stops whatever plays, at once: play length, fade and position cleared.
    void silence() noexcept;

    // Every stop fades the playing preview out.
    void stop() noexcept { stopGeneration.fetch_add (1); }

    void setHostRate (double rate) noexcept { hostRate = rate < 1.0 ? 1.0 : rate; }
    double getHostRate() const noexcept { return hostRate; }
    bool isPlaying() const noexcept { return playLength > 0; }

private:
    std::array<Slot, 3> slots {};
    std::atomic<std::int32_t> sharedIndex { 1 };
    std::atomic<std::int32_t> stopGeneration { 0 };
    std::int32_t writerIndex = 2;
    std::int32_t readerIndex = 0;
    std::int32_t playLength = 0;
    std::int32_t fadeCounter = 0;
    double playPosition = 0.0;
    double hostRate = 48000.0;
    std::int32_t playGeneration = 0;
};
