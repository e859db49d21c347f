#pragma once

#include <array>

namespace kvane
{
class WavetableBank;
}

namespace kvane::ui
{
// The oscillator preview holds two cycles of 128 samples each (256 in all).
inline constexpr int previewSamplesPerCycle = 128;

// One sample of the oscillator's cycle at phase (its fractional part counts):
// linear between neighbouring samples of the preview's first whole cycle,
// wrapping from its last sample back to its first, so every phase reads the
// whole cycle, never a part of it.
float sampleCycleOfPreview (const std::array<float, 256>& preview, double phase) noexcept;

// sampleTableLinear (bank, level, phases[k], position) into out[k] for each of
// count phases, the same values bit for bit: a card samples a trace's points
// at one position, so the frames it reads and their weight are found once.
void sampleTableRun (const WavetableBank& bank, int level, float position, const double* phases, int count, float* out) noexcept;
} // namespace kvane::ui
