#pragma once

namespace kvane
{
// The highest host rate the engine is built for, and the highest rate any of
// its parts runs at: a voice oversamples by up to four, so the envelopes,
// LFOs and MSEGs it runs must accept four times the highest host rate, or
// they would run fast at the top rates.
inline constexpr double maxHostSampleRate = 768000.0;
inline constexpr int maxOversamplingFactor = 4;
inline constexpr double maxInternalSampleRate = maxHostSampleRate * maxOversamplingFactor;
} // namespace kvane
