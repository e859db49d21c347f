#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>

namespace kvane
{
class WavetableBank;
}

// A short preview note of a wavetable the user is browsing, rendered on the
// message thread and mixed in on the audio thread. Three preview slots form a
// lock-free triple buffer, so a new preview can be rendered while the previous
// one plays; a newer preview or a stop fades the playing one out.
class WavetableAuditionBuffer
{
public:
    static constexpr int previewSamples = 86400;   // 1.8 s at 48 kHz
    static constexpr double previewRate = 48000.0;

    struct Slot
    {
        std::array<float, previewSamples> samples {};
        std::int32_t length = 0;
        std::int32_t generation = 0;
    };

    // Message thread: renders a C3 note sweeping the bank's frames into the
    // writer slot and hands it to the audio thread.
    void renderPreview (const kvane::WavetableBank& bank) noexcept;

    // Audio thread (or while no block runs): takes a waiting preview.
    void acquireLatest() noexcept;

    // Audio thread: adds the playing preview to every channel. While the host
    // renders offline (active false) the preview is dropped, never mixed.
    void mixInto (juce::AudioBuffer<float>& output, bool active, float gain) noexcept;

    // Stops whatever plays, at once: play length, fade and position cleared.
    void silence() noexcept;

    // Any thread: the playing preview fades out and a waiting one is dropped.
    void stop() noexcept { stopGeneration.fetch_add (1); }

    void setHostRate (double rate) noexcept { hostRate = rate < 1.0 ? 1.0 : rate; }
    double getHostRate() const noexcept { return hostRate; }
    bool isPlaying() const noexcept { return playLength > 0; }

    // Scales a rendered preview: one at most at full scale keeps its shape at
    // an eighth of its level, a louder one comes down to a peak of 0.125.
    static void scalePreview (float* samples, int numSamples) noexcept;

    // The gain a preview is mixed at for the masterGain parameter in dB:
    // never louder than 0 dB, silent at -100 dB and below.
    static float gainForMasterDb (float masterGainDb) noexcept;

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
