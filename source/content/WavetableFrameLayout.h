#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Frame layout detection and frame extraction for wavetable WAVs: how many
// samples make one single-cycle frame, how many frames there are and how sure
// the guess is, or that the file is a recording to be read in windows. Pure
// functions of their input; the reading stays bounded whatever the length.
namespace kvane
{
struct WavetableFrameLayout
{
    std::int32_t frameSize = 2048;
    std::int32_t sourceFrames = 1;
    std::int32_t frames = 1;
    float confidence = 0.0f;
    float score = 1.0f;
    bool exactFit = false;
    bool sampledAudio = false;
};

// A read-only view of decoded mono samples.
struct SampleView
{
    const float* data = nullptr;
    std::size_t size = 0;
};

inline constexpr int maxWavetableFrames = 256;

WavetableFrameLayout detectWavetableFrameLayout (SampleView samples);
float scoreFrameContinuity (SampleView samples, int frameSize, int frameCount);
float measureLagCorrelation (SampleView samples, int lag, int frameSize, int frameCount);
std::vector<std::vector<float>> extractWavetableFrames (SampleView samples, const WavetableFrameLayout& layout);
} // namespace kvane
