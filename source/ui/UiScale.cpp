#include "ui/UiScale.h"

#include <algorithm>
#include <cmath>

namespace kvane::ui
{
namespace
{
// The editor's size at a scale, as the editor itself rounds it.
juce::Point<int> editorSize (double scale)
{
    return { (int) std::lround (1600.0 * scale), (int) std::lround (1000.0 * scale) };
}
} // namespace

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

WindowFit fitWindowToWorkArea (juce::Rectangle<int> workArea, juce::BorderSize<int> frame, float chosenScale,
                               std::optional<juce::Point<int>> topLeft)
{
    const int freeWidth = workArea.getWidth() - frame.getLeftAndRight();
    const int freeHeight = workArea.getHeight() - frame.getTopAndBottom();
    const auto fits = [&] (double scale) {
        const auto size = editorSize (scale);
        return size.x <= freeWidth && size.y <= freeHeight;
    };

    WindowFit fit;
    int index = nearestUiScaleIndex (chosenScale);
    while (index > 0 && ! fits (uiScales[(std::size_t) index]))
        --index;
    fit.scale = uiScales[(std::size_t) index];
    if (! fits (fit.scale))
    {
        // Smaller than the smallest choice: whole percents, so that the
        // scale choice can name it.
        int percent = (int) std::floor (100.0 * std::min (freeWidth / 1600.0, freeHeight / 1000.0));
        while (percent > 0 && ! fits (percent / 100.0))
            --percent;
        fit.scale = std::max (minimumWindowFitScale, (float) percent / 100.0f);
    }

    const auto size = editorSize (fit.scale);
    const int width = size.x + frame.getLeftAndRight();
    const int height = size.y + frame.getTopAndBottom();
    auto position = topLeft.value_or (juce::Point<int> (workArea.getCentreX() - width / 2, workArea.getCentreY() - height / 2));
    // Inside the area; a window larger than the area keeps its top left corner
    // (the title bar) on screen.
    position.x = juce::jlimit (workArea.getX(), std::max (workArea.getX(), workArea.getRight() - width), position.x);
    position.y = juce::jlimit (workArea.getY(), std::max (workArea.getY(), workArea.getBottom() - height), position.y);
    fit.bounds = { position.x, position.y, width, height };
    return fit;
}
} // namespace kvane::ui
