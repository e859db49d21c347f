/*
 * Cuts the page rectangle into pieces in a fixed order, each cut taking its strip from what the
 * earlier ones left: margins, header, toolbar, status, then the list and detail panels. Inside the
 * detail panel the name comes off the top and the controls off the bottom, so the preview gets the
 * remaining height and is the first to shrink.
 */
#include "editor/pages/wavetable/WavetableBrowserLayout.h"

#include <algorithm>

namespace kvane::editor::wavetable
{
namespace
{
// Gap before and width of each toolbar control.
constexpr std::array<std::pair<int, int>, BrowserLayout::numTools> toolSizes { {
    { 0, 112 }, { 8, 112 }, { 8, 260 }, { 6, 122 }, { 12, 112 }, { 6, 84 }, { 6, 110 }, { 18, 94 }, { 6, 38 },
} };
} // namespace

BrowserLayout layoutBrowser (int width, int height)
{
    BrowserLayout l;
    auto content = juce::Rectangle<int> (0, 0, std::max (0, width), std::max (0, height)).reduced (20);
    content.removeFromTop (50); // the painted page header

    auto toolbar = content.removeFromTop (38);
    // A cut takes no more than the width left, so below a page width of 1154 (1114 for the tools
    // and their gaps plus two margins of 20) the last tools shrink, down to zero.
    for (size_t i = 0; i < toolSizes.size(); ++i)
    {
        toolbar.removeFromLeft (toolSizes[i].first);
        l.tools[i] = toolbar.removeFromLeft (toolSizes[i].second);
    }

    content.removeFromTop (12);
    l.status = content.removeFromBottom (32);
    content.removeFromBottom (8);

    // A third of the content, up to 540: a page 1200 wide leaves 1160, which gives a list of 386
    // and a detail panel of 762.
    const int listWidth = std::min (content.getWidth(), std::min (content.getWidth() / 3, 540));
    l.list = content.removeFromLeft (listWidth);
    content.removeFromLeft (12);
    l.detail = content;

    auto inner = l.detail.reduced (22);
    const int innerWidth = inner.getWidth();
    l.nameHeader = inner.removeFromTop (46);

    auto buttons = inner.removeFromBottom (30);
    l.load = buttons.removeFromRight (std::min (innerWidth, 148));
    l.createRegion = buttons.removeFromLeft (std::min (innerWidth - l.load.getWidth(), 166));
    inner.removeFromBottom (10);

    auto range = inner.removeFromBottom (32);
    const int half = std::min (innerWidth / 2 - 6, innerWidth);
    auto left = range.removeFromLeft (std::max (0, half));
    l.startLabel = left.removeFromLeft (std::min (half, 54));
    l.startSlider = left;
    range.removeFromLeft (12);
    l.endLabel = range.removeFromLeft (42);
    l.endSlider = range;
    inner.removeFromBottom (6);

    l.regionText = inner.removeFromBottom (22);
    inner.removeFromBottom (6);
    l.region = inner.removeFromBottom (84);
    inner.removeFromBottom (10);
    l.info = inner.removeFromBottom (58);
    inner.removeFromBottom (8);

    l.preview = { l.detail.getX() + 24, inner.getY() + 2, std::max (0, l.detail.getWidth() - 48),
                  std::max (0, inner.getHeight() - 4) };
    return l;
}
} // namespace kvane::editor::wavetable
