/*
 * Keeps three running means per sample (left squared, right squared, left times right) and once
 * per block derives RMS, correlation and mono loss from them. process hands the result to publish,
 * which writes it between two steps of a sequence counter; read copies the values on another
 * thread and retries when the counter shows a write in between. reset has to run before the first
 * block, since the coefficient starts at 0 and the means would not move. The two peak helpers use
 * none of this state.
 */
#include "processor/OutputAnalysisMeter.h"

#include <algorithm>
#include <cmath>

namespace kvane
{
void OutputAnalysisMeter::process (const float* left, const float* right, int numSamples) noexcept
{
    if (! enabled.load (std::memory_order_relaxed))
    {
        // While disabled nothing is published: the last reading stays up and its sequence number
        // stands still. Clearing primed makes the next enabled block start from zero means instead
        // of old ones.
        primed = false;
        return;
    }

    if (! primed)
    {
        primed = true;
        meanSquareLeft = meanSquareRight = meanProduct = 0.0;
    }

    // A sample that is not finite counts as silence: once in a running mean it
    // would stay there, and the meter would read NaN until the next prepare.
    const auto finite = [] (float x) noexcept { return std::isfinite (x) ? static_cast<double> (x) : 0.0; };
    const double c = coefficient;
    for (int i = 0; i < numSamples; ++i)
    {
        const double l = finite (left[i]);
        const double r = right != nullptr ? finite (right[i]) : l;
        meanSquareLeft += (l * l - meanSquareLeft) * c;
        meanSquareRight += (r * r - meanSquareRight) * c;
        meanProduct += (l * r - meanProduct) * c;
    }

    Reading out;
    out.rmsLeft = static_cast<float> (std::sqrt (std::max (meanSquareLeft, 0.0)));
    out.rmsRight = static_cast<float> (std::sqrt (std::max (meanSquareRight, 0.0)));

    // In silence the quotient would be 0/0, so correlation reads 0; rounding can push it just past
    // 1, hence the clamp.
    const double d = std::sqrt (std::max (meanSquareLeft * meanSquareRight, 0.0));
    out.correlation = d > 1.0e-16 ? static_cast<float> (std::clamp (meanProduct / d, -1.0, 1.0)) : 0.0f;

    const double m = (meanSquareLeft + meanSquareRight) * 0.5;
    if (m > 1.0e-16)
    {
        // Mean square of the mid signal (l + r) / 2. Equal channels at 0.5 give (0.5 + 0.5 + 1.0)
        // * 0.25 = 0.5, a loss of 0 dB; with a mean product of 0 it is 0.25, about -3 dB; opposite
        // channels give 0, which ends at the -60 dB floor.
        const double s = std::max ((meanSquareLeft + meanSquareRight + 2.0 * meanProduct) * 0.25, 0.0);
        out.monoLossDb = static_cast<float> (std::max (10.0 * std::log10 (std::max (s / m, 1.0e-16)), -60.0));
    }

    publish (out);
}

void OutputAnalysisMeter::reset (double sampleRate) noexcept
{
    // One-pole smoothing with a 0.4 s time constant: at 48000 Hz, 1 - exp(-1 / 19200), about
    // 0.00005 per sample.
    coefficient = 1.0 - std::exp (-1.0 / (std::max (sampleRate, 1.0) * 0.4));
    primed = false;
    meanSquareLeft = meanSquareRight = meanProduct = 0.0;
    publish ({});
}

void OutputAnalysisMeter::publish (const Reading& r) noexcept
{
    sequence.fetch_add (1, std::memory_order_relaxed);
    // Keeps the value stores below from becoming visible before the odd count.
    std::atomic_thread_fence (std::memory_order_release);
    rmsLeft.store (r.rmsLeft, std::memory_order_relaxed);
    rmsRight.store (r.rmsRight, std::memory_order_relaxed);
    correlation.store (r.correlation, std::memory_order_relaxed);
    monoLossDb.store (r.monoLossDb, std::memory_order_relaxed);
    sequence.fetch_add (1, std::memory_order_release);
}

bool OutputAnalysisMeter::read (Reading& out, int tries) const noexcept
{
    for (int attempt = 0; attempt < tries; ++attempt)
    {
        const auto before = sequence.load (std::memory_order_acquire);
        // An odd count means a write is under way; this uses up one try.
        if ((before & 1) != 0)
            continue;

        Reading copy;
        copy.rmsLeft = rmsLeft.load (std::memory_order_relaxed);
        copy.rmsRight = rmsRight.load (std::memory_order_relaxed);
        copy.correlation = correlation.load (std::memory_order_relaxed);
        copy.monoLossDb = monoLossDb.load (std::memory_order_relaxed);

        std::atomic_thread_fence (std::memory_order_acquire);
        if (sequence.load (std::memory_order_relaxed) == before)
        {
            copy.sequence = before;
            out = copy;
            return true;
        }
    }
    out = {};
    return false;
}

float OutputAnalysisMeter::blockPeak (const float* samples, int numSamples) noexcept
{
    if (samples == nullptr)
        return 0.0f;

    float peak = 0.0f;
    for (int i = 0; i < numSamples; ++i)
        peak = std::max (peak, std::abs (samples[i])); // NaN samples never win
    return std::isfinite (peak) ? peak : 0.0f;
}

void OutputAnalysisMeter::raisePeak (std::atomic<float>& stored, float p) noexcept
{
    auto current = stored.load (std::memory_order_relaxed);
    // A failed exchange reloads current, so p is compared again with whatever the other thread
    // stored.
    while (p > current && ! stored.compare_exchange_weak (current, p, std::memory_order_relaxed))
    {
    }
}
} // namespace kvane
