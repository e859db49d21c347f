#pragma once

#include <array>
#include <vector>

// The starter pack's eight wavetables, computed from recipes: each is 64
// single-cycle frames of 2048 samples that morph from the first frame to the
// last. Everything is plain double arithmetic on exact table look-ups, with no
// randomness, so a build always computes the same samples.
namespace kvane::starterpack
{
inline constexpr int frameSize = 2048;
inline constexpr int frameCount = 64;
inline constexpr int wavetableCount = 8;

// File names without extension, in pack order.
extern const std::array<const char*, wavetableCount> wavetableNames;

// The 131,072 samples of table `index`, each frame peak-normalised to 0.9.
std::vector<float> renderWavetable (int index);
} // namespace kvane::starterpack
