/*
 * Computes the panel's rectangles from its size, view and column, with fixed heights and offsets
 * and no stored state. The painting code and paintedTextAreas use the same functions, so a moved
 * text changes in both. Some areas derive from others: the dials start at the status line's
 * bottom, and the preview caption sits inside the preview.
 */
#include "editor/panels/OscillatorLabLayout.h"

#include <algorithm>

namespace kvane::editor::oscillatorlab
{
namespace
{
int columnWidth (int width) noexcept { return (width - 36) / 4; }
} // namespace

juce::Rectangle<int> fmStatusArea (int width) noexcept
{
    // Starting 604 from the right edge with a width of 584 leaves a margin of 20.
    return { width - 604, 72, 584, 22 };
}

juce::Rectangle<int> bankDialArea (int i) noexcept
{
    // Only the bottom edge is used, which does not depend on the width, so 0 will do. It is 72 +
    // 22 = 94, making the dials 121 high.
    const int top = fmStatusArea (0).getBottom(), bottom = 215;
    return { 815 + 170 * i, top, 145, bottom - top };
}

FmHeaderTexts fmHeaderTexts (int width) noexcept
{
    // The values fill the struct by position, so its field order matters.
    return { { 18, 12, 310, 18 }, { 351, 12, 230, 18 }, { width - 604, 12, 584, 18 }, { 30, 92, 715, 98 }, { 18, 199, 600, 18 } };
}

ColumnTexts columnTexts (bool fmMode, int width, int column) noexcept
{
    const int h = columnWidth (width);
    // Texts are inset 18 on both sides: at width 1236, column 1 starts at 330 and is 264 wide.
    const int x = (h + 12) * column + 18, w = h - 36;
    ColumnTexts t;
    t.title = { x, fmMode ? 246 : 12, w, 22 };
    if (fmMode)
        return t;
    t.engineCaption = { x, 32, w, 16 };
    t.baseWaveCaption = { x, 96, w, 16 };
    t.preview = { x, 174, w, 165 };
    t.previewCaption = previewCaptionArea (t.preview);
    t.engineName = { x, 548, w, 24 };
    return t;
}

juce::Rectangle<int> previewCaptionArea (juce::Rectangle<int> preview) noexcept
{
    return { preview.getX() + 9, preview.getY() + 9, std::max (0, preview.getWidth() - 18), 15 };
}

juce::Rectangle<int> footerHintArea (int width, int height) noexcept
{
    return { 18, height - 28, width - 80, 24 };
}

std::vector<juce::Rectangle<int>> paintedTextAreas (bool fmMode, int width, int height)
{
    std::vector<juce::Rectangle<int>> areas;
    if (fmMode)
    {
        const auto t = fmHeaderTexts (width);
        areas.insert (areas.end(), { t.algorithmCaption, t.modSourceCaption, t.switchesCaption, t.graph, t.bankNote });
    }
    for (int k = 0; k < 4; ++k)
    {
        const auto t = columnTexts (fmMode, width, k);
        // The preview's own area is a picture; only its caption is text.
        areas.insert (areas.end(), { t.title, t.engineCaption, t.baseWaveCaption, t.previewCaption, t.engineName });
    }
    areas.push_back (footerHintArea (width, height));
    // Rectangles with a zero or negative side go too, so a very narrow panel also loses areas.
    areas.erase (std::remove_if (areas.begin(), areas.end(), [] (const auto& r) { return r.isEmpty(); }), areas.end());
    return areas;
}
} // namespace kvane::editor::oscillatorlab
