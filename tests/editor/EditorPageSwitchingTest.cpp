// A page switch closes whichever preset drawer is open and turns A/B off; a
// page index out of range touches nothing.

#include "content/PresetTestSupport.h"
#include "editor/KorvaneAudioProcessorEditor.h"

#include <functional>
#include <memory>

namespace
{
using PageSwitching = kvane::test::PresetLibraryFixture;

// One way of getting a drawer or A/B on. The name is printed with each failed check, because the
// loops below run the same checks for every case.
struct DrawerCase
{
    const char* name;
    std::function<void (KorvaneAudioProcessorEditor&)> open;
};
} // namespace

TEST_F (PageSwitching, EveryPageSwitchClosesTheOpenDrawerAndTurnsCompareOff)
{
    ASSERT_TRUE (library().saveUserPresetAs ("Warm Pad", "Pad", "", ""));
    // Saving makes the new preset the current one, so this id names the user preset that the
    // manage case opens for editing.
    const auto managedId = library().getCurrentPresetId();

    std::unique_ptr<KorvaneAudioProcessorEditor> editor (
        dynamic_cast<KorvaneAudioProcessorEditor*> (processor->createEditorIfNeeded()));
    ASSERT_NE (editor, nullptr);
    // This reference points into the editor, so neither it nor the case that captures it may be
    // used once the editor is reset.
    auto& compare = editor->getHeader().compare;

    const DrawerCase cases[] {
        { "save", [] (KorvaneAudioProcessorEditor& e) { e.setSaveDrawerVisible (true); } },
        { "manage", [&managedId] (KorvaneAudioProcessorEditor& e) { e.manageUserPreset (managedId); } },
        { "browser", [] (KorvaneAudioProcessorEditor& e) { e.setPresetBrowserVisible (true); } },
        { "creative", [] (KorvaneAudioProcessorEditor& e) { e.setCreativeDrawerVisible (true); } },
        // A/B left on without its drawer still goes off.
        { "compare only", [&compare] (KorvaneAudioProcessorEditor&) { compare.setToggleState (true, juce::dontSendNotification); } },
    };

    // Evaluated afresh on each call. The manage case has no term of its own here because it shows
    // up as the save drawer with isManaging() set.
    const auto anyDrawerOpen = [&] {
        return editor->getSaveDrawer().isVisible() || editor->isPresetBrowserVisible()
               || editor->getCreativeDrawer().isVisible();
    };

    // From another page and to the page already shown.
    for (const int target : { KorvaneAudioProcessorEditor::synthPageIndex, KorvaneAudioProcessorEditor::homePage })
        for (const auto& c : cases)
        {
            // Starting from home makes the second target a switch to the page already shown, which
            // must close the drawers just as a real page change does.
            editor->showPage (KorvaneAudioProcessorEditor::homePage);
            c.open (*editor);
            // Without this guard, a case that opened nothing would pass all the closed checks
            // below.
            ASSERT_TRUE (anyDrawerOpen() || compare.getToggleState()) << c.name;

            // Out of range changes nothing, not even the drawers.
            for (const int bad : { -1, 11, 40 })
            {
                // The state is taken before each bad index and compared afterwards, so one set of
                // checks serves all five cases, whichever drawer is open.
                const bool saveOpen = editor->getSaveDrawer().isVisible(), managing = editor->getSaveDrawer().isManaging(),
                           browserOpen = editor->isPresetBrowserVisible(),
                           creativeOpen = editor->getCreativeDrawer().isVisible(), compareOn = compare.getToggleState();
                editor->showPage (bad);
                EXPECT_EQ (editor->getCurrentPage(), KorvaneAudioProcessorEditor::homePage) << c.name << " " << bad;
                EXPECT_EQ (editor->getSaveDrawer().isVisible(), saveOpen) << c.name << " " << bad;
                EXPECT_EQ (editor->getSaveDrawer().isManaging(), managing) << c.name << " " << bad;
                EXPECT_EQ (editor->isPresetBrowserVisible(), browserOpen) << c.name << " " << bad;
                EXPECT_EQ (editor->getCreativeDrawer().isVisible(), creativeOpen) << c.name << " " << bad;
                EXPECT_EQ (compare.getToggleState(), compareOn) << c.name << " " << bad;
            }

            editor->showPage (target);
            EXPECT_EQ (editor->getCurrentPage(), target) << c.name;
            EXPECT_FALSE (anyDrawerOpen()) << c.name << " to page " << target;
            EXPECT_FALSE (compare.getToggleState()) << c.name << " to page " << target;
            // Hiding the drawer is not enough: the managed preset has to be forgotten too, or a
            // later save could still be tied to it.
            EXPECT_FALSE (editor->getSaveDrawer().isManaging()) << c.name << " to page " << target;
            EXPECT_TRUE (editor->getSaveDrawer().getManagedPresetId().isEmpty()) << c.name << " to page " << target;
        }
    editor.reset();
}
