/*
 * Renders a faded, levelled note from a wavetable bank and mixes it into the host's output,
 * resampled to the host rate. The writer, the reader and sharedIndex each hold a different one of
 * the three slots, and an atomic exchange swaps them, so neither side touches the slot the other
 * is using. A stop only raises a generation number; the mixing side compares it with the number
 * stored in the slot and then fades or drops the preview.
 */
#include "processor/WavetableAuditionBuffer.h"

#include "engine/sources/WavetableOscillator.h"

#include <algorithm>
#include <cmath>

namespace
{
// Lies above the slot numbers 0 to 2, so one atomic holds both: slot 2 published is 2 | 4 = 6, and
// 6 & 3 gives 2 again.
constexpr std::int32_t newPreviewBit = 4;
constexpr double previewFrequency = 130.81278265; // C3

int fadeLengthFor (double hostRate) noexcept
{
    // At least 1, because mixInto divides by this length; 48000 Hz gives 240 samples.
    return std::max (1, static_cast<int> (hostRate * 0.005)); // 5 ms
}
} // namespace

float WavetableAuditionBuffer::gainForMasterDb (float masterGainDb) noexcept
{
    if (! std::isfinite (masterGainDb) || masterGainDb <= -100.0f)
        return 0.0f;
    // For example -20 dB gives 0.1, while +6 dB is held at 0 dB and gives 1.
    return std::pow (10.0f, std::min (masterGainDb, 0.0f) * 0.05f);
}

void WavetableAuditionBuffer::scalePreview (float* samples, int numSamples) noexcept
{
    float peak = 0.0f;
    for (int i = 0; i < numSamples; ++i)
        peak = std::max (peak, std::abs (samples[i]));

    // A peak of 0.5 ends at 0.0625, a peak of 4 at 0.125.
    const float scale = 0.125f / std::max (peak, 1.0f);
    for (int i = 0; i < numSamples; ++i)
        samples[i] *= scale;
}

void WavetableAuditionBuffer::renderPreview (const kvane::WavetableBank& bank) noexcept
{
    auto& slot = slots[(size_t) writerIndex];
    // Read before rendering, so a stop that arrives meanwhile makes the numbers differ and
    // acquireLatest drops the preview.
    slot.generation = stopGeneration.load();

    kvane::WavetableOscillator oscillator;
    oscillator.prepare (previewRate, &bank);
    oscillator.setFrequency (previewFrequency);

    constexpr int last = previewSamples - 1;
    for (int i = 0; i < previewSamples; ++i)
    {
        const float x = oscillator.renderSample (static_cast<float> (i) / static_cast<float> (last), 0.0, 0, 0.0f, 0.0f);
        const float fadeIn = std::min (1.0f, static_cast<float> (i) / 960.0f);           // 20 ms
        const float fadeOut = std::min (1.0f, static_cast<float> (last - i) / 2400.0f);  // 50 ms
        // One infinite sample would make the peak infinite and the scale 0, wiping out the whole
        // note.
        slot.samples[(size_t) i] = std::isfinite (x) ? x * fadeOut * fadeIn : 0.0f;
    }
    scalePreview (slot.samples.data(), previewSamples);
    slot.length = previewSamples;

    // Publish; a preview that was still waiting is discarded and its slot is
    // the next one to write.
    const auto previous = sharedIndex.exchange (writerIndex | newPreviewBit);
    writerIndex = previous & 3;
}

void WavetableAuditionBuffer::acquireLatest() noexcept
{
    // Without this test the exchange would bring back a slot that was already played or never
    // filled.
    if ((sharedIndex.load() & newPreviewBit) == 0)
        return;

    // Swap our slot for the waiting one; the bit is cleared by the exchange.
    const auto previous = sharedIndex.exchange (readerIndex);
    readerIndex = previous & 3;

    const auto& slot = slots[(size_t) readerIndex];
    playLength = slot.length;
    playGeneration = slot.generation;
    playPosition = 0.0;
    fadeCounter = 0;

    // Rendering began before a stop: the preview is dropped unheard.
    if (playGeneration != stopGeneration.load())
        playLength = 0;
}

void WavetableAuditionBuffer::silence() noexcept
{
    playLength = 0;
    fadeCounter = 0;
    playPosition = 0.0;
}

void WavetableAuditionBuffer::mixInto (juce::AudioBuffer<float>& output, bool active, float gain) noexcept
{
    if (! active)
    {
        // Takes the waiting preview only to discard it, so it does not sound once mixing is active
        // again.
        acquireLatest();
        silence();
        return;
    }

    const int fadeLength = fadeLengthFor (hostRate);
    const bool replacedOrStopped = (sharedIndex.load() & newPreviewBit) != 0 || playGeneration != stopGeneration.load();
    // Starts the fade once; restarting it in each block would keep the old preview from ending.
    if (replacedOrStopped && playLength > 0 && fadeCounter == 0)
        fadeCounter = fadeLength;

    if (playLength == 0)
        acquireLatest();
    if (playLength == 0)
        return;

    // Preview samples per host sample: 0.5 at 96 kHz, 2 at 24 kHz.
    const double step = previewRate / hostRate;
    const int numSamples = output.getNumSamples();
    const int numChannels = output.getNumChannels();

    for (int i = 0; i < numSamples; ++i)
    {
        if (playLength == 0)
        {
            // A preview that ends inside a block hands over to the waiting one at this very
            // sample.
            acquireLatest();
            if (playLength == 0)
                break;
        }

        const auto& samples = slots[(size_t) readerIndex].samples;
        const int n = playLength;
        const int k = std::min (static_cast<int> (playPosition), n - 1);
        // The last sample has no successor and is interpolated with itself.
        const int k1 = std::min (k + 1, n - 1);
        float s = samples[(size_t) k] + (samples[(size_t) k1] - samples[(size_t) k]) * static_cast<float> (playPosition - k);

        if (fadeCounter > 0)
            s *= static_cast<float> (fadeCounter) / static_cast<float> (fadeLength);

        if (numChannels > 0)
        {
            s *= gain;
            for (int ch = 0; ch < numChannels; ++ch)
                output.addSample (ch, i, s);
        }

        playPosition += step;

        if (fadeCounter > 0 && --fadeCounter == 0)
        {
            playLength = 0; // the faded preview ends; a waiting one starts next
            playPosition = 0.0;
        }
        if (playPosition >= playLength)
        {
            playLength = 0;
            playPosition = 0.0;
        }
    }
}
