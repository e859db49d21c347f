#include "engine/sources/TableSampling.h"

#include "engine/sources/WavetableBank.h"

#include <algorithm>
#include <cmath>

namespace kvane::ui
{
float sampleTableLinear (const WavetableBank& bank, int level, double phase, float position) noexcept
{
    const int frames = bank.getNumFrames();
    if (frames <= 0)
        return 0.0f;

    int frameA = 0;
    int frameB = 0;
    float weight = 0.0f;

    if (frames >= 2)
    {
        const int last = frames - 1;
        // A position that is not a number reads the first frame.
        const float clamped = std::isnan (position) ? 0.0f : std::clamp (position, 0.0f, 1.0f);
        const float s = static_cast<float> (last) * clamped;
        frameA = std::clamp (static_cast<int> (s), 0, last);
        frameB = std::min (frameA + 1, last);
        weight = s - static_cast<float> (frameA);
    }

    if (! std::isfinite (phase))
        phase = 0.0;

    phase -= std::floor (phase);
    if (phase < 0.0)
        phase += 1.0;

    level = std::clamp (level, 0, WavetableBank::numMipLevels - 1);

    const double x = phase * WavetableBank::tableSize;
    // A phase a hair below 0 wraps to exactly 1.0; reading index 2047 with a
    // fraction of 1 lands on the guard sample, the same value as phase 0, and
    // keeps the read inside the level.
    const int i = std::min (static_cast<int> (x), WavetableBank::tableSize - 1);
    const float f = static_cast<float> (x - i);

    const float* a = bank.getTable (frameA, level);
    const float va = a[i] + (a[i + 1] - a[i]) * f;

    if (frames < 2)
        return va;

    const float* b = bank.getTable (frameB, level);
    const float vb = b[i] + (b[i + 1] - b[i]) * f;
    return va + (vb - va) * weight;
}
} // namespace kvane::ui
