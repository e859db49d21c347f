// The FX rack row: its drag format, its drop target and its look.

#include "editor/pages/fx/KorvaneFxSlotRow.h"

#include <gtest/gtest.h>

namespace
{
// Holds what the row's drop callback last reported. The -1 defaults are no valid slot, so a value
// left over from a reset can't pass for a real one, and calls tells no report from one or several.
struct Drop
{
    int source = -1, target = -1;
    bool after = false;
    int calls = 0;
};

struct RowFixture
{
    Drop drop;
    // The row stands for slot 4. Its callback captures this and writes into drop, so the fixture
    // must stay where it was built. The right-hand side reads the old drop.calls before the
    // assignment replaces the struct, which keeps the count running.
    KorvaneFxSlotRow row { 4, [this] (int s, int t, bool a) { drop = { s, t, a, drop.calls + 1 }; } };
    juce::Component source;

    RowFixture()
    {
        row.setSize (400, 50);
        // Any drop needs a rack position that isn't negative; the height of 50 set above puts the
        // middle of the row at y = 25.
        row.rackPosition = 2;
    }
    // Only y decides between before and after in these tests, so x stays fixed at 100.
    juce::DragAndDropTarget::SourceDetails details (const juce::var& description, int y)
    {
        return { description, &source, { 100, y } };
    }
};

// Parent that is both a component and a drag container, which the row needs above it before a drag
// can begin.
struct DragHost : public juce::Component, public juce::DragAndDropContainer
{
};

// Builds a left-button event by hand, with the press point given separately so that the row can
// measure the distance moved. The last argument marks the event as dragged only when the two
// points differ, so a press passes the same point twice.
juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> at, juce::Point<float> down)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), at, juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
             &c, &c, now, down, now, 1, at != down };
}
} // namespace

TEST (FxSlotRow, DragDescriptionTable)
{
    struct Row
    {
        juce::var description;
        int slot;
    };
    // The prefix must match in case, and only digits may follow, with a value from 0 to 15.
    // Leading zeros don't count against the number: 0015 gives 15 and 0016 is refused. 99999999999
    // doesn't fit a 32-bit int and must give -1, not wrap round to some slot.
    const Row rows[] { { "kvane-fx-slot:3", 3 },  { "kvane-fx-slot:0", 0 },   { "kvane-fx-slot:15", 15 },
                       { "kvane-fx-slot:", -1 },  { "kvane-fx-slot:-1", -1 }, { "kvane-fx-slot:16", -1 },
                       { "kvane-fx-slot:3a", -1 }, { "kvane-fx-slot: 3", -1 }, { "kvane-fx-slot:99999999999", -1 },
                       { "kvane-mod-source:3", -1 }, { "3", -1 },            { juce::var(), -1 },
                       { "KVANE-FX-SLOT:3", -1 }, { "kvane-fx-slot:003", 3 }, { "kvane-fx-slot:0015", 15 },
                       { "kvane-fx-slot:00", 0 },  { "kvane-fx-slot:0016", -1 }, { "kvane-fx-slot:00000000000000000009", 9 } };
    for (const auto& row : rows)
        EXPECT_EQ (kvane::ui::parseFxSlotDragDescription (row.description), row.slot) << row.description.toString();
    for (int slot = 0; slot < 16; ++slot)
        EXPECT_EQ (kvane::ui::parseFxSlotDragDescription (kvane::ui::makeFxSlotDragDescription (slot)), slot);
    EXPECT_EQ (kvane::ui::makeFxSlotDragDescription (7), "kvane-fx-slot:7");
}

TEST (FxSlotRow, DropsAnotherSlotBeforeOrAfterAndRefusesTheRest)
{
    RowFixture f;
    struct Row
    {
        juce::var description;
        int y;
        bool interested;
        bool after;
    };
    const Row rows[] {
        { "kvane-fx-slot:1", 0, true, false },  { "kvane-fx-slot:1", 24, true, false },
        { "kvane-fx-slot:1", 25, true, true },  // the exact middle counts as lower
        { "kvane-fx-slot:1", 49, true, true },  { "kvane-fx-slot:4", 10, false, false }, // itself
        { "kvane-mod-source:1", 10, false, false }, { "kvane-fx-slot:20", 10, false, false },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.description.toString() + " at " + juce::String (row.y));
        // All table rows share one fixture, so the record is cleared to let calls start from 0
        // each time.
        f.drop = {};
        const auto d = f.details (row.description, row.y);
        EXPECT_EQ (f.row.isInterestedInDragSource (d), row.interested);
        // The handlers are called directly even for sources the row has declined, which shows that
        // each of them checks the source itself and doesn't rely on isInterestedInDragSource
        // having been asked.
        f.row.itemDragEnter (d);
        EXPECT_EQ (f.row.isDropHovering(), row.interested);
        if (row.interested)
            EXPECT_EQ (f.row.isDropAfter(), row.after);
        f.row.itemDropped (d);
        EXPECT_FALSE (f.row.isDropHovering());
        EXPECT_EQ (f.drop.calls, row.interested ? 1 : 0);
        if (row.interested)
        {
            EXPECT_EQ (f.drop.source, 1);
            EXPECT_EQ (f.drop.target, 4);
            EXPECT_EQ (f.drop.after, row.after);
        }
    }
    // A row the page has not placed takes no drop.
    f.drop = {};
    f.row.rackPosition = -1;
    // Slot 1 at y = 40 would otherwise be accepted as a drop after the row, so the negative
    // rackPosition alone causes the refusal.
    f.row.itemDropped (f.details ("kvane-fx-slot:1", 40));
    EXPECT_EQ (f.drop.calls, 0);
    // Leaving clears the marker.
    f.row.rackPosition = 2;
    // A move without a preceding enter must also set the marker.
    f.row.itemDragMove (f.details ("kvane-fx-slot:1", 40));
    EXPECT_TRUE (f.row.isDropHovering());
    f.row.itemDragExit (f.details ("kvane-fx-slot:1", 40));
    EXPECT_FALSE (f.row.isDropHovering());
}

TEST (FxSlotRow, ASmallMoveIsAClickALargerOneADrag)
{
    DragHost host;
    host.setSize (400, 100);
    int clicks = 0;
    KorvaneFxSlotRow row (2, nullptr);
    row.setBounds (0, 0, 400, 50);
    row.onClick = [&clicks] { ++clicks; };
    host.addAndMakeVisible (row);

    const juce::Point<float> down { 100.0f, 20.0f };
    row.mouseDown (mouseAt (row, down, down));
    // The limit lies between 5 and 6 pixels: from x = 100, a move to 105 is still a click, while
    // 106 below starts a drag.
    row.mouseDrag (mouseAt (row, down + juce::Point<float> (5.0f, 0.0f), down));
    EXPECT_FALSE (row.isDragStarted());
    row.mouseUp (mouseAt (row, down + juce::Point<float> (5.0f, 0.0f), down));
    EXPECT_EQ (clicks, 1);

    row.mouseDown (mouseAt (row, down, down));
    row.mouseDrag (mouseAt (row, down + juce::Point<float> (6.0f, 0.0f), down));
    EXPECT_TRUE (row.isDragStarted());
    row.mouseUp (mouseAt (row, down + juce::Point<float> (6.0f, 0.0f), down));
    // The count stays at 1 because releasing after a drag must not also click, and the button must
    // return to normal or the row would go on looking pressed.
    EXPECT_EQ (clicks, 1);
    EXPECT_EQ (row.getState(), juce::Button::buttonNormal);

    // Without a drag-and-drop container no drag begins.
    KorvaneFxSlotRow alone (3, nullptr);
    alone.setSize (400, 50);
    alone.mouseDown (mouseAt (alone, down, down));
    // 20 pixels is well past the limit, so only the absent container can hold the drag back.
    alone.mouseDrag (mouseAt (alone, down + juce::Point<float> (20.0f, 0.0f), down));
    EXPECT_FALSE (alone.isDragStarted());
}

TEST (FxSlotRow, BypassedAndEnabledLooks)
{
    const auto bypassed = kvane::ui::fxSlotRowLook (false, false, false, false, false);
    EXPECT_FLOAT_EQ (bypassed.fill, 0.035f);
    EXPECT_FLOAT_EQ (bypassed.outline, 0.2f);
    EXPECT_FLOAT_EQ (bypassed.stripe, 0.3f);
    EXPECT_FLOAT_EQ (bypassed.title, 0.48f);
    EXPECT_FLOAT_EQ (bypassed.family, 0.35f);
    const auto enabled = kvane::ui::fxSlotRowLook (false, false, false, false, true);
    EXPECT_FLOAT_EQ (enabled.fill, 0.11f);
    EXPECT_FLOAT_EQ (enabled.outline, 0.48f);
    EXPECT_FLOAT_EQ (enabled.stripe, 0.9f);
    EXPECT_FLOAT_EQ (enabled.title, 0.94f);
    EXPECT_FLOAT_EQ (enabled.family, 0.85f);
    // Selection outweighs bypass: this row is still disabled, yet its outline of 0.95 is stronger
    // than the 0.48 of an enabled one.
    const auto selected = kvane::ui::fxSlotRowLook (true, false, false, false, false);
    EXPECT_FLOAT_EQ (selected.fill, 0.22f);
    EXPECT_FLOAT_EQ (selected.outlineThickness, 1.5f);
    EXPECT_FLOAT_EQ (selected.outline, 0.95f);
}
