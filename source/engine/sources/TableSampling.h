#pragma once

namespace kvane
{
class WavetableBank;
}

namespace kvane::ui
{
// The bank's interpolated read: linear within the 2,048-sample cycle of one mip
// level and linear between the two frames around a position 0..1. Used by the
// voice's grain clouds and the wavetable displays; the oscillator performs the
// same read with a cached frame selection. Returns 0 for a bank without frames.
float sampleTableLinear (const WavetableBank& bank, int level, double phase, float position) noexcept;
} // namespace kvane::ui
