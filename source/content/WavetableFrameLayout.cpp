/*
 * Guesses how a run of mono samples divides into single-cycle frames, then cuts those frames out.
 * detectWavetableFrameLayout gives each candidate size that fits the length a score, lower being
 * better, from scoreFrameContinuity, which asks measureLagCorrelation whether a frame repeats
 * inside itself. A long file that does not divide into several frames is marked as sampled audio.
 * extractWavetableFrames follows the layout it is given and needs the samples that layout was made
 * from.
 */
#include "content/WavetableFrameLayout.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kvane
{
namespace
{
constexpr int candidateSizes[] = { 128, 256, 512, 1024, 2048, 4096 };

// Rounds halves away from zero, as the layout rules are written.
std::int64_t roundHalfAway (double value) noexcept
{
    return static_cast<std::int64_t> (std::round (value));
}
} // namespace

// Compares samples with those lag places later in the same frame and returns their normalised
// correlation, 1 for an exact repeat. An inverted repeat comes out negative and is clamped to 0.
// The mean is not removed, so a constant offset counts as likeness.
float measureLagCorrelation (SampleView s, int lag, int frameSize, int frameCount)
{
    if (lag <= 0 || frameCount <= 0 || frameSize <= 0)
        return 0.0f;

    const int step = std::max (1, frameSize / 96);
    const int framesToRead = std::min (frameCount, 12);
    double sxx = 0.0, sxy = 0.0, syy = 0.0;
    std::int64_t pairs = 0;
    for (int j = 0; j < framesToRead && lag < frameSize; ++j)
    {
        const auto base = static_cast<std::size_t> (j) * static_cast<std::size_t> (frameSize);
        for (int p = 0; p + lag < frameSize; p += step)
        {
            const auto later = base + static_cast<std::size_t> (lag + p);
            if (later >= s.size)
                break;
            const double x = s.data[later];
            const double y = s.data[base + static_cast<std::size_t> (p)];
            sxx += x * x;
            sxy += x * y;
            syy += y * y;
            ++pairs;
        }
    }

    if (pairs == 0 || syy <= 1.0e-12 || sxx <= 1.0e-12)
        return 0.0f;
    return static_cast<float> (std::clamp (sxy / std::sqrt (sxx * syy), 0.0, 1.0));
}

float scoreFrameContinuity (SampleView s, int frameSize, int frameCount)
{
    if (s.size == 0 || frameSize <= 0)
        return 0.0f;

    const auto n = s.size;
    const auto F = static_cast<std::size_t> (frameSize);

    // Strides through the whole file in fewer than 65536 reads; 1,000,000 samples give a step of
    // 30.
    const auto peakStep = std::max<std::size_t> (1, n / 32768);
    double peak = 0.0;
    for (std::size_t i = 0; i < n; i += peakStep)
        peak = std::max (peak, static_cast<double> (std::abs (s.data[i])));
    peak = std::max (peak, 0.00001);

    // The jump where each frame wraps from its end back to its start.
    double seams = 0.0;
    int seamCount = 0;
    for (int i = 0; i < std::min (frameCount, 64); ++i)
    {
        const auto first = static_cast<std::size_t> (i) * F;
        if (first + F - 1 >= n)
            break;
        seams += std::abs (static_cast<double> (s.data[first]) - s.data[first + F - 1]) / peak;
        ++seamCount;
    }
    if (seamCount > 0)
        seams /= seamCount;

    // How much neighbouring frames differ.
    double change = 0.0;
    std::int64_t changeCount = 0;
    const auto step = static_cast<std::size_t> (std::max (1, frameSize / 64));
    for (int j = 0; j < std::min (frameCount - 1, 32); ++j)
    {
        const auto base = static_cast<std::size_t> (j) * F;
        for (std::size_t p = 0; p < F; p += step)
        {
            if (base + F + p >= n)
                break;
            change += std::abs (static_cast<double> (s.data[base + p]) - s.data[base + F + p]) / peak;
            ++changeCount;
        }
    }
    if (changeCount > 0)
        change /= static_cast<double> (changeCount);

    // A frame that holds two or four cycles matches itself at half or quarter
    // length; penalising that steers the choice to the smaller size.
    const float half = frameSize >= 256 ? measureLagCorrelation (s, frameSize / 2, frameSize, frameCount) : 0.0f;
    const float quarter = frameSize >= 512 ? measureLagCorrelation (s, frameSize / 4, frameSize, frameCount) : 0.0f;

    const auto base = static_cast<float> (seams * 0.03 + change * 0.75);
    return std::clamp (base + std::max (0.75f * quarter, half) * 0.25f, 0.0f, 1.0f);
}

WavetableFrameLayout detectWavetableFrameLayout (SampleView s)
{
    WavetableFrameLayout layout;
    const auto n = s.size;
    if (n == 0)
        return layout;

    // A length equal to a candidate is one frame without any scoring, so 4096 samples are never
    // read as two frames of 2048. The confidence matches the formula at the end: 1 - 1.65 * 0.05 =
    // 0.9175.
    for (const int size : candidateSizes)
    {
        if (n == static_cast<std::size_t> (size))
        {
            layout.frameSize = size;
            layout.confidence = 0.92f;
            layout.score = 0.05f;
            layout.exactFit = true;
            return layout;
        }
    }

    bool chosen = false;
    // Stands when no candidate fits: 100 samples become one frame of 100, and the untouched
    // maximum score is clamped to 1, which gives confidence 0.
    std::size_t chosenSize = std::min<std::size_t> (n, 2048);
    std::size_t chosenFrames = 1;
    float chosenScore = std::numeric_limits<float>::max();
    for (const int size : candidateSizes)
    {
        const auto F = static_cast<std::size_t> (size);
        if (n < F)
            continue;
        const auto whole = n / F;
        const float remainder = static_cast<float> (n % F) / static_cast<float> (size);
        // Several frames with over 12% of a frame left are ruled out: 5000 samples at 2048 leave
        // 904, or 0.44. A single frame pays for its remainder in the score instead.
        if (whole > 1 && remainder > 0.12f)
            continue;

        const int frameCount = static_cast<int> (std::min<std::size_t> (whole, static_cast<std::size_t> (std::numeric_limits<int>::max())));
        float score = 0.012f * std::abs (std::log2 (static_cast<float> (size) / 2048.0f));
        score += scoreFrameContinuity (s, size, frameCount);
        score += 0.32f * remainder;
        // A lone frame has no neighbour, so scoreFrameContinuity finds no change to count against
        // it; this does.
        if (whole == 1)
            score += 0.035f;

        if (! chosen || score < chosenScore)
        {
            chosen = true;
            chosenSize = F;
            chosenFrames = whole;
            chosenScore = score;
        }
    }

    // Too long for one cycle and not divisible into several: 10100 samples leave too much over at
    // every size, so they become 5 windows of 2048, the count rounded up.
    if ((! chosen || chosenFrames == 1) && n > 4096)
    {
        layout.sampledAudio = true;
        layout.frameSize = 2048;
        layout.sourceFrames = static_cast<std::int32_t> ((n + 2047) / 2048);
        layout.frames = std::min (layout.sourceFrames, maxWavetableFrames);
        layout.confidence = 0.0f;
        layout.score = 1.0f;
        layout.exactFit = false;
        return layout;
    }

    layout.frameSize = static_cast<std::int32_t> (std::max<std::size_t> (chosenSize, 1));
    layout.sourceFrames = static_cast<std::int32_t> (std::max<std::size_t> (chosenFrames, 1));
    layout.frames = std::min (layout.sourceFrames, maxWavetableFrames);
    layout.exactFit = n % static_cast<std::size_t> (layout.frameSize) == 0;
    layout.score = std::clamp (chosenScore, 0.0f, 1.0f);
    layout.confidence = std::clamp (1.0f - 1.65f * layout.score, 0.0f, 1.0f);
    return layout;
}

std::vector<std::vector<float>> extractWavetableFrames (SampleView s, const WavetableFrameLayout& layout)
{
    std::vector<std::vector<float>> frames;
    const auto n = s.size;
    if (n == 0 || layout.frameSize <= 0 || layout.sourceFrames <= 0)
        return frames;

    const int count = std::clamp (layout.frames, 1, maxWavetableFrames);
    const int spread = std::max (1, count - 1);
    const auto F = static_cast<std::size_t> (layout.frameSize);
    frames.reserve (static_cast<std::size_t> (count));

    for (int i = 0; i < count; ++i)
    {
        std::int64_t sourceIndex = i;
        // With more source frames than the cap, the picks are spread so that the first and last
        // are both kept: 1000 frames into 256 gives 0, 4, 8 and so on up to 999.
        if (count < layout.sourceFrames)
            sourceIndex = roundHalfAway (static_cast<double> (layout.sourceFrames - 1) * i / spread);

        std::size_t start = 0;
        // Windows are spaced so that the last one ends on the last sample: 10100 samples in 5
        // windows start at 0, 2013, 4026, 6039 and 8052.
        if (layout.sampledAudio)
            start = static_cast<std::size_t> (roundHalfAway (static_cast<double> (n > F ? n - F : 0) * i / spread));
        else
            start = F * static_cast<std::size_t> (sourceIndex);
        if (start >= n)
            break;

        std::vector<float> frame (F);
        // At least 1 after the check above, so frame[copied - 1] exists; a short tail is padded
        // with its last value.
        const auto copied = std::min (n - start, F);
        std::copy (s.data + start, s.data + start + copied, frame.begin());
        std::fill (frame.begin() + static_cast<std::ptrdiff_t> (copied), frame.end(), frame[copied - 1]);

        // The Hann window brings both ends to 0, so a slice cut at an arbitrary place loops
        // without a jump. An F of 1 would divide by zero.
        if (layout.sampledAudio && F >= 2)
            for (std::size_t j = 0; j < F; ++j)
                frame[j] *= static_cast<float> (0.5 - 0.5 * std::cos (2.0 * M_PI * static_cast<double> (j) / static_cast<double> (F - 1)));

        frames.push_back (std::move (frame));
    }
    return frames;
}
} // namespace kvane
