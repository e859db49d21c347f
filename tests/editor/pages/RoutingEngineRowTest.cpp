// ROUTING's engine row: five choice boxes side by side in the CROSS MOD /
// ENGINE section, each wide enough for its longest item at the largest text
// size ("Legacy Inject" was cut off even in English).

#include "editor/pages/RoutingPageModel.h"

#include <gtest/gtest.h>

namespace routing = kvane::editor::routingpage;

TEST (RoutingEngineRow, BoxesFitTheSectionAndSerialChainShowsItsItems)
{
    const auto frames = routing::sectionFrames();
    const auto section = frames[2].bounds.reduced (12, 0);
    const auto row = routing::engineRowChoices();
    ASSERT_EQ (row.size(), 5u);
    for (size_t i = 0; i < row.size(); ++i)
    {
        EXPECT_TRUE (section.contains (row[i].box)) << i << ": " << row[i].box.toString();
        EXPECT_EQ (row[i].caption.getX(), row[i].box.getX());
        EXPECT_EQ (row[i].caption.getWidth(), row[i].box.getWidth());
        if (i > 0)
            EXPECT_GT (row[i].box.getX(), row[i - 1].box.getRight());
    }

    // The box's text area is its width less the arrow and insets (as the
    // look-and-feel places it); its font is 12 px, 130 % at the largest size.
    const auto serial = std::find_if (row.begin(), row.end(), [] (const auto& r) { return r.index == 15; });
    ASSERT_NE (serial, row.end());
    const float textWidth = (float) serial->box.getWidth() - 6.0f - 25.76f - 4.0f;
    const juce::Font largest (12.0f * 1.3f);
    for (const auto* item : { "Legacy Inject", "Strict Chain" })
        EXPECT_LE (largest.getStringWidthFloat (item), textWidth) << item;
}
