#include "ui/UiScale.h"

#include <cmath>

namespace kvane::ui
{
int nearestUiScaleIndex (float scale) noexcept
{
    if (! std::isfinite (scale))
        return defaultUiScaleIndex;
    int best = 0;
    for (int i = 1; i < (int) uiScales.size(); ++i)
        if (std::abs (scale - uiScales[(std::size_t) i]) < std::abs (scale - uiScales[(std::size_t) best]))
            best = i;
    return best;
}

int largestFittingUiScaleIndex (int availableWidth, int availableHeight) noexcept
{
    for (int i = (int) uiScales.size() - 1; i > 0; --i)
    {
        const auto s = (double) uiScales[(std::size_t) i];
        if (std::lround (1600.0 * s) <= availableWidth && std::lround (1000.0 * s) <= availableHeight)
            return i;
    }
    return 0;
}
} // namespace kvane::ui
