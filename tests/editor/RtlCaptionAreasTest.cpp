// Captions that share a row with a figure, a second text or a button each get
// an area of their own: mirrored for Arabic, a caption turns to its area's
// other edge and would run into whatever shared its area.

#include "editor/pages/SynthPageModel.h"
#include "editor/panels/ModuleCard.h"
#include "editor/panels/OutputMonitorModel.h"
#include "ui/DrawingHelpers.h"

#include <gtest/gtest.h>

TEST (RtlCaptionAreas, OutputCaptionsAndFiguresDoNotShareSpace)
{
    namespace output = kvane::editor::output;
    for (const auto& row : { output::gainCompensationRow(), output::stereoCorrelationRow() })
    {
        EXPECT_FALSE (row.caption.intersects (row.value)) << row.caption.toString() << " / " << row.value.toString();
        EXPECT_LT (row.caption.getRight(), row.value.getX());
        // The correlation figure ("-0.87") and the gain ("+12.5 dB") still fit.
        EXPECT_GE (row.value.getWidth(), 100);
    }
}

TEST (RtlCaptionAreas, CardRowHalvesStayApartInsideTheRow)
{
    const struct
    {
        juce::Rectangle<float> row;
    } cases[] { { { 16.0f, 10.0f, 300.0f, 18.0f } }, { { 0.0f, 0.0f, 9.0f, 12.0f } }, { { 5.0f, 5.0f, 0.0f, 10.0f } } };
    for (const auto& c : cases)
    {
        const auto halves = kvane::ui::splitRow (c.row);
        EXPECT_LE (halves.start.getRight(), halves.end.getX()) << c.row.toString();
        EXPECT_TRUE (c.row.contains (halves.start.getTopLeft()) || c.row.isEmpty()) << c.row.toString();
        EXPECT_LE (halves.end.getRight(), c.row.getRight());
        EXPECT_GE (halves.start.getX(), c.row.getX());
        EXPECT_FLOAT_EQ (halves.start.getWidth(), halves.end.getWidth());
    }
    const auto wide = kvane::ui::splitRow ({ 16.0f, 10.0f, 300.0f, 18.0f });
    EXPECT_FLOAT_EQ (wide.end.getX() - wide.start.getRight(), 8.0f);
}

TEST (RtlCaptionAreas, AmpEnvelopeTitleStaysClearOfItsLoopButton)
{
    const juce::Rectangle<int> loopButton { 868, 537, 68, 22 }; // where the page places the amplifier's LOOP
    for (int pair = 0; pair < 2; ++pair)
        for (const auto& frame : kvane::editor::synthpage::sectionFrames (pair, 0))
        {
            if (! frame.bounds.intersects (loopButton))
                continue;
            const auto area = frame.bounds.toFloat().withTrimmedRight ((float) frame.headerEndInset);
            const auto layout = kvane::ui::sectionMarkerLayout (area, frame.caption.isNotEmpty());
            EXPECT_FALSE (layout.caption.intersects (loopButton)) << frame.title << ": " << layout.caption.toString();
            EXPECT_GE (layout.caption.getWidth(), 300) << frame.title;
        }
}
