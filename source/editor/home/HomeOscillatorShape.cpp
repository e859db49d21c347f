#include "editor/home/HomeOscillatorShape.h"

#include <cmath>

namespace kvane::ui
{
float sampleCycleOfPreview (const std::array<float, 256>& preview, double phase) noexcept
{
    double fraction = phase - std::floor (phase);
    if (! std::isfinite (fraction))
        fraction = 0.0;
    const double position = fraction * previewSamplesPerCycle;
    const int index = (int) position % previewSamplesPerCycle;
    const int next = (index + 1) % previewSamplesPerCycle;
    const float t = (float) (position - std::floor (position));
    return preview[(size_t) index] + t * (preview[(size_t) next] - preview[(size_t) index]);
}
} // namespace kvane::ui
