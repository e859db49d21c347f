// Where the preset browser and the save drawer sit in the design space, the
// browser's own layout with MORE FILTERS off and on, and the page navigation
// staying usable above an open drawer.

#include "editor/KorvaneAudioProcessorEditor.h"
#include "editor/chrome/PresetBrowserDrawer.h"
#include "editor/chrome/PresetBrowserLayout.h"
#include "editor/chrome/SavePresetDrawer.h"
#include "processor/KorvaneAudioProcessor.h"

#include <gtest/gtest.h>

namespace
{
using Rect = juce::Rectangle<int>;

// Collects the places that are in use together, so they can be tested for overlap. The second
// filter row is added just when it is shown: with it off, the list starts 64 pixels higher and may
// take that row's room.
std::vector<Rect> visibleRectangles (const kvane::chrome::PresetBrowserLayout& l, bool moreFilters)
{
    std::vector<Rect> r { l.title, l.favorites, l.recents, l.clearRecents, l.moreFilters, l.resetFilters,
                          l.list, l.name, l.details, l.favorite, l.load, l.manage, l.close };
    r.insert (r.end(), l.firstRowCaptions.begin(), l.firstRowCaptions.end());
    r.insert (r.end(), l.firstRowFields.begin(), l.firstRowFields.end());
    if (moreFilters)
    {
        r.insert (r.end(), l.extraCaptions.begin(), l.extraCaptions.end());
        r.insert (r.end(), l.extraFields.begin(), l.extraFields.end());
    }
    return r;
}
} // namespace

TEST (PresetBrowserLayout, TheListAndDetailsMakeRoomForTheSecondFilterRow)
{
    struct Case
    {
        bool more;
        // The second row costs 64 pixels at the top and the lower edges stay put. For the list 176
        // + 542 = 718 and 240 + 478 = 718; for the details 222 + 367 = 589 and 286 + 303 = 589.
        // The name keeps its height of 38 and just moves down.
        Rect list, name, details;
    } const cases[] {
        { false, { 22, 176, 790, 542 }, { 838, 176, 446, 38 }, { 838, 222, 446, 367 } },
        { true, { 22, 240, 790, 478 }, { 838, 240, 446, 38 }, { 838, 286, 446, 303 } },
    };
    const Rect drawer (0, 0, kvane::chrome::PresetBrowserLayout::width, kvane::chrome::PresetBrowserLayout::height);
    for (const auto& c : cases)
    {
        const auto l = kvane::chrome::presetBrowserLayout (c.more);
        EXPECT_EQ (l.list, c.list) << c.more;
        EXPECT_EQ (l.name, c.name) << c.more;
        EXPECT_EQ (l.details, c.details) << c.more;
        // The same in both states: its right edge, 1159 + 125 = 1284, meets that of the details,
        // 838 + 446.
        EXPECT_EQ (l.close, Rect (1159, 731, 125, 35));
        const auto shown = visibleRectangles (l, c.more);
        for (size_t i = 0; i < shown.size(); ++i)
        {
            EXPECT_TRUE (drawer.contains (shown[i])) << shown[i].toString();
            // Starting at i + 1 tests each pair once and no rectangle against itself. Rectangles
            // that merely share an edge do not count as intersecting.
            for (size_t j = i + 1; j < shown.size(); ++j)
                EXPECT_FALSE (shown[i].intersects (shown[j])) << shown[i].toString() << " / " << shown[j].toString();
        }
    }
}

TEST (PresetBrowserLayout, DrawersSitAtTheirPlacesAndThePageNavigationStaysUsableAboveThem)
{
    KorvaneAudioProcessor processor;
    // Declared after the processor, so it is destroyed first, as an editor must be.
    std::unique_ptr<KorvaneAudioProcessorEditor> editor (
        dynamic_cast<KorvaneAudioProcessorEditor*> (processor.createEditorIfNeeded()));
    ASSERT_NE (editor, nullptr);
    editor->applyUiScale (1.0f);
    auto* browser = editor->getPresetBrowserDrawer();
    ASSERT_NE (browser, nullptr);
    EXPECT_EQ (browser->getBounds(), Rect (145, 78, 1310, 790));
    EXPECT_EQ (editor->getSaveDrawer().getBounds(), Rect (820, 78, 760, 720));

    // The browser's children follow the layout, MORE FILTERS off and on.
    editor->setPresetBrowserVisible (true);
    // The last false checks the way back: the list has to regain the room it gave up.
    for (const bool more : { false, true, false })
    {
        // The state is set silently and the handler called by hand, so the layout runs once and at
        // a known point.
        browser->moreFiltersButton.setToggleState (more, juce::dontSendNotification);
        browser->moreFiltersButton.onClick();
        const auto l = kvane::chrome::presetBrowserLayout (more);
        EXPECT_EQ (browser->list.getBounds(), l.list) << more;
        EXPECT_EQ (browser->detailsLabel.getBounds(), l.details) << more;
        EXPECT_EQ (browser->loadButton.getBounds(), l.load) << more;
        EXPECT_EQ (browser->filters[KorvanePresetBrowserDrawer::genreFilter].isVisible(), more);
        // Checked with the filter hidden as well, so its place is laid out in either state.
        EXPECT_EQ (browser->filters[KorvanePresetBrowserDrawer::genreFilter].getBounds(), l.extraFields[1]) << more;
    }

    // With either drawer open, a click anywhere on a page tab reaches the tab.
    auto& content = editor->getContent();
    // The openers run one after another on the same editor, so the save drawer opens over a
    // browser that was left open. The last one adds a layout pass, which must not put the drawer
    // in front of the tabs.
    const std::pair<const char*, std::function<void()>> openers[] {
        { "browser", [&] { editor->setPresetBrowserVisible (true); } },
        { "save", [&] { editor->setSaveDrawerVisible (true); } },
        { "browser after a layout pass", [&] {
             editor->setPresetBrowserVisible (true);
             editor->resized();
         } },
    };
    for (const auto& [name, open] : openers)
    {
        open();
        for (int page = 0; page < KorvaneAudioProcessorEditor::numPages; ++page)
        {
            juce::Component* tab = nullptr;
            // The tabs lie two levels below the content and are found by component ID, so the test
            // does not depend on which child holds them.
            for (auto* c : content.getChildren())
                for (auto* child : c->getChildren())
                    if (child->getComponentID() == "nav.detail." + juce::String (page))
                        tab = child;
            ASSERT_NE (tab, nullptr) << page;
            // getComponentAt() takes a point in the content's coordinates, while the tab's own
            // bounds start at zero.
            const auto area = content.getLocalArea (tab, tab->getLocalBounds());
            // The second point is half way along the tab and 2 pixels above its lower edge, where
            // a drawer reaching too high would be the first to catch the click.
            for (const auto& point : { area.getCentre(), area.getBottomLeft().translated (area.getWidth() / 2, -2) })
                EXPECT_EQ (content.getComponentAt (point), tab) << name << " tab " << page << " at " << point.toString();
        }
    }
    // JUCE expects the processor to forget its active editor before that editor is destroyed; the
    // unique_ptr deletes it right afterwards.
    processor.editorBeingDeleted (editor.get());
}
