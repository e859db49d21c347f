// The wavetable browser: filtering and order of the list, the selection
// rules, loading into each oscillator, deleting after a confirmation, the
// layout, and the auditions a selection starts and stops.

#include "editor/pages/wavetable/WavetableListFilter.h"

#include "editor/pages/WavetableBrowserTestSupport.h"
#include "ui/UiTestSupport.h"

#include <gtest/gtest.h>

namespace wt = kvane::editor::wavetable;

namespace
{
KorvaneWavetableLibrary::Entry entry (const char* id, const char* name, int kind)
{
    KorvaneWavetableLibrary::Entry e;
    e.id = id;
    e.name = name;
    e.kind = kind;
    return e;
}

// A private user folder with three user WAVs and a browser over it, showing.
struct WavetableBrowser : kvane::test::WavetableBrowserView
{
    void SetUp() override
    {
        WavetableBrowserView::SetUp();
        userFolder().createDirectory();
        for (const auto* name : { "Alpha Saw", "Beta Pad", "Gamma Saw" })
            ASSERT_TRUE (kvane::test::writeSineWav (userFolder().getChildFile (juce::String (name) + ".wav"), 4 * 2048));
        openBrowser (48000.0);
        browser->setVisible (true);
    }

    // Lets a bank the library builds on its worker arrive.
    void settle()
    {
        ASSERT_TRUE (kvane::test::runMessagesUntil ([this] { return ! browser->isPreviewBankPending(); }));
    }

    // A click on the toggle, pressed and released over it: the button flips
    // its own state and runs its handler, as for the mouse.
    void clickAutoAudition()
    {
        juce::Component& button = browser->getAutoAuditionButton();
        const auto centre = button.getLocalBounds().getCentre().toFloat();
        button.mouseDown (kvane::test::mouseEvent (button, centre));
        button.mouseUp (kvane::test::mouseEvent (button, centre, {}, centre));
    }

    // Whether a preview waits for the audio thread and will be heard.
    bool auditionWaiting()
    {
        auto& buffer = processor->getAuditionBuffer();
        buffer.acquireLatest();
        const bool playing = buffer.isPlaying();
        buffer.silence();
        return playing;
    }
};
} // namespace

TEST (WavetableListFilter, SourceAndSearchKeepTheCatalogueOrder)
{
    const std::vector<KorvaneWavetableLibrary::Entry> entries { entry ("factory:core", "Factory Core", 0),
                                                                entry ("starter:Glass.wav", "Glass Bell", 0),
                                                                entry ("user:Zed.wav", "Zed Core Saw", 1),
                                                                entry ("user:Abe.wav", "Abe Pad", 1) };
    struct Case
    {
        int source;
        const char* search;
        std::vector<juce::String> expected;
    };
    const Case cases[] = {
        { wt::allSources, "", { "factory:core", "starter:Glass.wav", "user:Zed.wav", "user:Abe.wav" } },
        { wt::allSources, "  cORe ", { "factory:core", "user:Zed.wav" } },
        { wt::factorySource, "", { "factory:core", "starter:Glass.wav" } },
        { wt::userSource, "", { "user:Zed.wav", "user:Abe.wav" } },
        { wt::userSource, "glass", {} },
        { wt::factorySource, "pad", {} },
    };
    for (const auto& c : cases)
        EXPECT_EQ (wt::filterWavetables (entries, c.source, c.search), c.expected) << c.source << " '" << c.search << "'";

    EXPECT_EQ (wt::rowToSelect ({ "a", "b" }, "b"), 1);
    EXPECT_EQ (wt::rowToSelect ({ "a", "b" }, "c"), 0);
    EXPECT_EQ (wt::rowToSelect ({}, "c"), -1);
}

TEST (WavetableBrowserLayout, TheEditorSizePlacesEveryPart)
{
    const auto l = wt::layoutBrowser (1600, 915);
    using Tool = wt::BrowserLayout::Tool;
    const int toolX[] { 20, 140, 260, 526, 660, 778, 868, 996, 1096 };
    for (int i = 0; i < Tool::numTools; ++i)
    {
        EXPECT_EQ (l.tools[(size_t) i].getX(), toolX[i]) << i;
        EXPECT_EQ (l.tools[(size_t) i].getY(), 70) << i;
        EXPECT_EQ (l.tools[(size_t) i].getHeight(), 38) << i;
    }
    EXPECT_EQ (l.status, juce::Rectangle<int> (20, 863, 1560, 32));
    EXPECT_EQ (l.list, juce::Rectangle<int> (20, 120, 520, 735));
    EXPECT_EQ (l.detail, juce::Rectangle<int> (552, 120, 1028, 735));
    EXPECT_EQ (l.preview, juce::Rectangle<int> (576, 190, 980, 375));
    EXPECT_EQ (l.info, juce::Rectangle<int> (574, 575, 984, 58));
    EXPECT_EQ (l.region, juce::Rectangle<int> (574, 643, 984, 84));
    EXPECT_EQ (l.regionText, juce::Rectangle<int> (574, 733, 984, 22));
    EXPECT_EQ (l.startLabel, juce::Rectangle<int> (574, 761, 54, 32));
    EXPECT_EQ (l.startSlider.getRight(), 1060);
    EXPECT_EQ (l.endLabel, juce::Rectangle<int> (1072, 761, 42, 32));
    EXPECT_EQ (l.endSlider, juce::Rectangle<int> (1114, 761, 444, 32));
    EXPECT_EQ (l.createRegion, juce::Rectangle<int> (574, 803, 166, 30));
    EXPECT_EQ (l.load, juce::Rectangle<int> (1410, 803, 148, 30));

    // Too small for anything: every part is empty, none negative.
    const auto tiny = wt::layoutBrowser (30, 30);
    EXPECT_TRUE (tiny.preview.getWidth() >= 0 && tiny.preview.getHeight() >= 0);
    EXPECT_TRUE (tiny.load.getWidth() >= 0 && tiny.endSlider.getWidth() >= 0);
}

TEST_F (WavetableBrowser, FiltersSelectAndEnableAsTheSelectionSays)
{
    auto& b = *browser;
    EXPECT_EQ (b.getVisibleIds(), (std::vector<juce::String> { "factory:core", "user:Alpha Saw.wav", "user:Beta Pad.wav",
                                                                "user:Gamma Saw.wav" }));
    EXPECT_EQ (b.getSelectedId(), processor->getOscillatorWavetableId (0));
    EXPECT_FALSE (b.getResetFiltersButton().isEnabled());
    EXPECT_FALSE (b.getDeleteButton().isEnabled()) << "the factory set cannot be deleted";
    EXPECT_TRUE (b.getLoadButton().isEnabled());

    // "User" while the factory set is selected: the first user WAV.
    b.getSourceSelector().setSelectedId (wt::userSource, juce::sendNotificationSync);
    EXPECT_EQ (b.getSelectedId(), "user:Alpha Saw.wav");
    EXPECT_TRUE (b.getDeleteButton().isEnabled());
    EXPECT_TRUE (b.getResetFiltersButton().isEnabled());

    // A search that matches nothing empties the list and the selection.
    b.getSearchEditor().setText ("nothing here", false);
    b.refreshList();
    EXPECT_TRUE (b.getVisibleIds().empty());
    EXPECT_TRUE (b.getSelectedId().isEmpty());
    EXPECT_FALSE (b.getLoadButton().isEnabled());
    EXPECT_FALSE (b.getDeleteButton().isEnabled());
    EXPECT_FALSE (b.getReplayButton().isEnabled());
    EXPECT_EQ (b.getStatusText(), "No wavetables match the current filters. Use RESET FILTERS to show all sources.");

    // "saw" keeps the kept order; RESET FILTERS brings every source back.
    b.getSearchEditor().setText ("SAW", false);
    b.refreshList();
    EXPECT_EQ (b.getVisibleIds(), (std::vector<juce::String> { "user:Alpha Saw.wav", "user:Gamma Saw.wav" }));
    b.getResetFiltersButton().onClick();
    EXPECT_EQ (b.getVisibleIds().size(), 4u);
    EXPECT_FALSE (b.getResetFiltersButton().isEnabled());
    EXPECT_EQ (b.getSelectedId(), "user:Alpha Saw.wav") << "the selection is kept when still listed";

    // The target selector clamps; its wavetable's row is selected.
    b.setTargetOscillator (-1);
    EXPECT_EQ (b.getTargetOscillator(), 0);
    b.setTargetOscillator (7);
    EXPECT_EQ (b.getTargetOscillator(), 3);
    EXPECT_EQ (b.getSelectedId(), processor->getOscillatorWavetableId (3));
}

TEST_F (WavetableBrowser, LoadsIntoEachOscillatorByButtonAndDoubleClick)
{
    auto& b = *browser;
    const juce::String ids[] { "user:Alpha Saw.wav", "user:Beta Pad.wav", "user:Gamma Saw.wav", "user:Beta Pad.wav" };
    for (int osc = 0; osc < 4; ++osc)
    {
        b.getTargetSelector().setSelectedId (osc + 1, juce::sendNotificationSync);
        selectId (ids[osc]);
        if (osc % 2 == 0)
            b.loadSelectedWavetable();
        else
            b.listBoxItemDoubleClicked (b.getList().getSelectedRow(), kvane::test::mouseEvent (b, {}, {}, {}, 2));
        EXPECT_EQ (processor->getOscillatorWavetableId (osc), ids[osc]) << osc;
        EXPECT_EQ (b.getStatusText(), "Loaded " + processor->getOscillatorWavetableName (osc) + " into OSC "
                                          + juce::String::charToString ((juce::juce_wchar) ('A' + osc)) + ".");
    }
    // Switching the target to an oscillator selects the row of its wavetable.
    b.setTargetOscillator (2);
    EXPECT_EQ (b.getSelectedId(), "user:Gamma Saw.wav");
}

TEST_F (WavetableBrowser, DeleteAsksFirstAndMovesItsOscillatorsToTheFactorySet)
{
    auto& b = *browser;
    juce::String error;
    ASSERT_TRUE (processor->setOscillatorWavetable (1, "user:Beta Pad.wav", error, false));
    ASSERT_TRUE (processor->setOscillatorWavetable (3, "user:Beta Pad.wav", error, false));
    selectId ("user:Beta Pad.wav");

    juce::String asked;
    bool answer = false;
    b.askToDelete = [&] (const juce::String& message, std::function<void (bool)> reply) {
        asked = message;
        reply (answer);
    };

    // CANCEL changes nothing.
    b.confirmDeleteSelected();
    EXPECT_TRUE (asked.contains ("\"Beta Pad\""));
    EXPECT_TRUE (asked.contains ("Currently: OSC B, OSC D."));
    EXPECT_TRUE (userFolder().getChildFile ("Beta Pad.wav").existsAsFile());
    EXPECT_EQ (processor->getOscillatorWavetableId (1), "user:Beta Pad.wav");

    answer = true;
    b.confirmDeleteSelected();
    EXPECT_FALSE (userFolder().getChildFile ("Beta Pad.wav").existsAsFile());
    EXPECT_EQ (processor->getOscillatorWavetableId (1), "factory:core");
    EXPECT_EQ (processor->getOscillatorWavetableId (3), "factory:core");
    EXPECT_EQ (b.getStatusText(), "Deleted User wavetable: Beta Pad.");
    EXPECT_EQ (std::count (b.getVisibleIds().begin(), b.getVisibleIds().end(), "user:Beta Pad.wav"), 0);

    // The factory set is never offered for deletion.
    asked.clear();
    selectId ("factory:core");
    b.confirmDeleteSelected();
    EXPECT_TRUE (asked.isEmpty());

    // A confirmation answered after the table left the catalogue deletes nothing.
    b.deleteConfirmed ("user:Beta Pad.wav", "Beta Pad");
    EXPECT_EQ (b.getStatusText(), "The selected User wavetable is no longer available.");
}

TEST_F (WavetableBrowser, SelectionsAuditionWhileShowingAndANewerOneReplacesTheOlder)
{
    auto& b = *browser;
    ASSERT_TRUE (processor->isWavetableAuditionEnabled());
    auditionWaiting();

    // A selection while showing is heard.
    selectId ("user:Alpha Saw.wav");
    EXPECT_TRUE (auditionWaiting());
    EXPECT_TRUE (b.getReplayButton().isEnabled());

    // Two quick selections: only the newer one plays, the older one is dropped unheard.
    selectId ("user:Beta Pad.wav");
    selectId ("factory:core");
    auto expected = std::make_unique<WavetableAuditionBuffer>();
    expected->renderPreview (*b.getPreviewBank());
    expected->acquireLatest();
    auto& actual = processor->getAuditionBuffer();
    actual.acquireLatest();
    juce::AudioBuffer<float> heard (1, 512), reference (1, 512);
    heard.clear();
    reference.clear();
    actual.mixInto (heard, true, 1.0f);
    expected->mixInto (reference, true, 1.0f);
    for (int i = 0; i < 512; ++i)
        ASSERT_EQ (heard.getSample (0, i), reference.getSample (0, i)) << i;
    actual.silence();

    // Off: selections are silent, replay is off and the toggle says so.
    clickAutoAudition();
    EXPECT_FALSE (processor->isWavetableAuditionEnabled());
    EXPECT_FALSE (b.getAutoAuditionButton().getToggleState());
    EXPECT_FALSE (b.getReplayButton().isEnabled());
    selectId ("user:Gamma Saw.wav");
    EXPECT_FALSE (auditionWaiting());

    // On again while showing: the selection is heard at once.
    clickAutoAudition();
    EXPECT_TRUE (processor->isWavetableAuditionEnabled());
    EXPECT_TRUE (auditionWaiting());

    // Hidden: nothing plays and what was waiting is stopped.
    selectId ("user:Alpha Saw.wav");
    b.setVisible (false);
    EXPECT_FALSE (auditionWaiting());
    selectId ("user:Beta Pad.wav");
    EXPECT_FALSE (auditionWaiting());
}
