#pragma once

#include <array>

namespace kvane::ui
{
// The oscillator preview holds two cycles of 128 samples each (256 in all).
inline constexpr int previewSamplesPerCycle = 128;

// One sample of the oscillator's cycle at phase (its fractional part counts):
// linear between neighbouring samples of the preview's first whole cycle,
// wrapping from its last sample back to its first, so every phase reads the
// whole cycle, never a part of it.
float sampleCycleOfPreview (const std::array<float, 256>& preview, double phase) noexcept;
} // namespace kvane::ui
