// What the chrome shows after a preset load, and from the editor's opening:
// the compare drawer and the A/B tooltip, the toolbar's "<" and ">", an open
// preset browser after INIT, INIT's fresh look at the user folder, and the
// tools menu's save and help items.

#include "content/PresetTestSupport.h"
#include "editor/KorvaneAudioProcessorEditor.h"
#include "editor/chrome/CreativePresetDrawer.h"
#include "editor/chrome/KorvaneUpdatesPanel.h"
#include "editor/chrome/PresetBrowserDrawer.h"
#include "editor/chrome/SavePresetDrawer.h"
#include "editor/chrome/ToolsMenu.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
class ChromeFollowsLoads : public kvane::test::PresetLibraryFixture
{
protected:
    void SetUp() override
    {
        PresetLibraryFixture::SetUp();
        editor.reset (dynamic_cast<KorvaneAudioProcessorEditor*> (processor->createEditorIfNeeded()));
        ASSERT_NE (editor, nullptr);
    }

    void TearDown() override
    {
        if (editor != nullptr)
            processor->editorBeingDeleted (editor.get());
        editor.reset();
        PresetLibraryFixture::TearDown();
    }

    juce::String saveUser (const juce::String& name)
    {
        EXPECT_TRUE (library().saveUserPresetAs (name, "Pad", "", "")) << library().getStatusText();
        return library().getCurrentPresetId();
    }

    std::optional<KorvanePresetBrowserListModel::Row> browserRow (const juce::String& id)
    {
        auto& model = editor->getPresetBrowserDrawer()->listModel;
        return model.getRow (model.findRowById (id));
    }

    std::unique_ptr<KorvaneAudioProcessorEditor> editor;
};

juce::String compareTooltip (const char* a, const char* b)
{
    return juce::String ("Compare captured sounds. A: ") + a + ", B: " + b + ". Open Capture / Restore controls.";
}
} // namespace

TEST_F (ChromeFollowsLoads, TheCompareDrawerAndAbTooltipForgetSnapshotsAPresetLoadCleared)
{
    using D = KorvaneCreativePresetDrawer;
    auto& drawer = editor->getCreativeDrawer();
    auto& ab = editor->getHeader().compare;
    EXPECT_EQ (ab.getTooltip(), compareTooltip ("empty", "empty")) << "from the editor's opening";

    editor->setCreativeDrawerVisible (true);
    drawer.getButton (D::captureA).onClick();
    ASSERT_TRUE (drawer.getButton (D::restoreA).isEnabled());
    EXPECT_EQ (ab.getTooltip(), compareTooltip ("captured", "empty"));

    // Each way of loading a preset clears both snapshots in the library; the
    // drawer and A/B say so at once.
    const std::pair<const char*, std::function<void()>> loads[] {
        { ">", [&] { editor->getPresetToolbar().next.onClick(); } },
        { "<", [&] { editor->getPresetToolbar().previous.onClick(); } },
        { "INIT", [&] { editor->getPresetToolbar().init.onClick(); } },
    };
    for (const auto& [name, load] : loads)
    {
        drawer.getButton (D::captureA).onClick();
        drawer.getButton (D::captureB).onClick();
        load();
        ASSERT_FALSE (library().hasCompareSnapshot (false) || library().hasCompareSnapshot (true)) << name;
        EXPECT_EQ (drawer.getStatusLabel().getText(), "COMPARE  |  A: EMPTY  |  B: EMPTY  |  snapshots are runtime-only")
            << name;
        for (const auto b : { D::restoreA, D::restoreB, D::swap })
            EXPECT_FALSE (drawer.getButton (b).isEnabled()) << name << " " << drawer.getButton (b).getButtonText();
        EXPECT_EQ (ab.getTooltip(), compareTooltip ("empty", "empty")) << name;
    }
}

TEST_F (ChromeFollowsLoads, StepButtonsHaveTheirStateFromTheOpeningAndInitRefreshesAnOpenBrowser)
{
    // "<" and ">" step through the browser's result before it was ever shown.
    auto& bar = editor->getPresetToolbar();
    auto* browser = editor->getPresetBrowserDrawer();
    ASSERT_NE (browser, nullptr);
    ASSERT_GT (browser->getResultCount(), 0);
    EXPECT_FALSE (browser->isVisible());
    const auto tooltip = "Browse the " + juce::String (browser->getResultCount())
                         + " presets matching the Browser filters. Reset filters in BROWSE to return to the full library.";
    for (auto* button : { &bar.previous, &bar.next })
    {
        EXPECT_TRUE (button->isEnabled());
        EXPECT_EQ (button->getTooltip(), tooltip);
    }

    // INIT with the browser open: the rows say what is loaded now.
    const auto user = saveUser ("Glass Pad");
    editor->setPresetBrowserVisible (true);
    ASSERT_TRUE (browserRow (user).has_value());
    ASSERT_TRUE (browserRow (user)->loaded);
    const int shownBefore = browser->getResultCount();

    bar.init.onClick();
    const auto initId = library().getCurrentPresetId();
    ASSERT_NE (initId, user);
    ASSERT_TRUE (browserRow (user).has_value());
    EXPECT_FALSE (browserRow (user)->loaded) << "the preset INIT replaced is no longer tagged LOADED";
    if (const auto init = browserRow (initId))
        EXPECT_TRUE (init->loaded);
    EXPECT_EQ (browser->getResultCount(), shownBefore);
}

TEST_F (ChromeFollowsLoads, InitReadsTheUserFolderAgain)
{
    // A preset file copied into the user folder while the editor is open, or
    // removed from it: INIT's list and the browser show what is there now.
    auto& bar = editor->getPresetToolbar();
    const juce::String id ("user:dropped-in");
    const auto file = writePreset (userFolder().getChildFile ("Dropped In.korvanepreset"),
                                   "formatVersion=\"2\" presetId=\"user:dropped-in\" name=\"Dropped In\" category=\"Pad\"",
                                   "<Parameters/>");
    ASSERT_FALSE (bar.presetIds.contains (id)) << "not listed before INIT";

    for (const bool present : { true, false })
    {
        if (! present)
            ASSERT_TRUE (file.deleteFile());
        bar.init.onClick();
        EXPECT_EQ (bar.presetIds.contains (id), present) << (present ? "added" : "removed");
        EXPECT_EQ (browserRow (id).has_value(), present) << (present ? "added" : "removed");
        EXPECT_EQ (bar.presetIds.size(), (int) library().getEntries().size());
        EXPECT_EQ (bar.nameField.getText(), "Init");
    }
    if (const auto init = browserRow (library().getCurrentPresetId()))
        EXPECT_TRUE (init->loaded);
}

TEST_F (ChromeFollowsLoads, ToolsMenuSaveItemLeavesManageModeAndHelpClosesTheUpdatesPanel)
{
    namespace ids = kvane::editor::toolsMenuIds;
    auto& save = editor->getSaveDrawer();
    const auto managed = saveUser ("Managed Pad");
    library().loadInitPreset();

    // Managing a preset, then OPTIONS > "Save / manage user preset": save mode, still open.
    editor->manageUserPreset (managed);
    ASSERT_TRUE (save.isManaging());
    editor->handleToolsMenuResult (ids::saveDrawer);
    EXPECT_TRUE (save.isVisible());
    EXPECT_FALSE (save.isManaging());
    EXPECT_TRUE (save.getManagedPresetId().isEmpty());
    EXPECT_EQ (save.getCommitButton().getButtonText(), "SAVE PRESET");

    // OPTIONS > "Help / diagnostics": the drawers and every other panel close.
    editor->showUpdatesPanel();
    auto* updates = editor->getUpdatesPanel();
    auto* options = editor->getPerformanceOptionsPanel();
    auto* midiXy = editor->getMidiXyPanel();
    for (auto* panel : std::initializer_list<juce::Component*> { options, midiXy })
        if (panel != nullptr)
            panel->setVisible (true);
    editor->handleToolsMenuResult (ids::diagnostics);
    ASSERT_NE (editor->getDiagnosticsPanel(), nullptr);
    EXPECT_TRUE (editor->getDiagnosticsPanel()->isVisible());
    EXPECT_FALSE (save.isVisible());
    for (auto* panel : std::initializer_list<juce::Component*> { updates, options, midiXy })
        if (panel != nullptr)
            EXPECT_FALSE (panel->isVisible()) << panel->getComponentID();
    EXPECT_NE (updates, nullptr) << "the editor has an updates panel to close";
}
