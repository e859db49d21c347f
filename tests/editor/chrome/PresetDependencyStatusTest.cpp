// The wavetable dependency lines of the save and manage drawer and the two
// repair buttons, against a wavetable library in a private data folder.

#include "content/WavetableTestSupport.h"
#include "editor/chrome/PresetDependencyStatus.h"

#include <gtest/gtest.h>

namespace
{
// The fixture adds nothing of its own; userFolder() and scratch(), which the tests below use for
// their paths, come from the base.
class PresetDependencyStatusTest : public kvane::test::PrivateDataRoot
{
};
} // namespace

// Each case goes through describeDependencies() and then through a panel fed with the same ids, so
// the text, tooltip and buttons on screen must agree with the plain result.
TEST_F (PresetDependencyStatusTest, LinesSayOkOrMissingAndOnlyMissingUserWavsAreRepairable)
{
    KorvaneWavetableLibrary wavetables;
    // The WAV has to be on disk before the rescan, as the library lists it under "user:" plus its
    // file name only after that.
    ASSERT_TRUE (kvane::test::writeSineWav (userFolder().getChildFile ("Here.wav"), 2048 * 4));
    wavetables.rescan();
    ASSERT_NE (wavetables.findEntry ("user:Here.wav"), nullptr);
    // Display names are read from the library, because a found id is shown by its name and a
    // missing one by the id itself.
    const auto coreName = wavetables.findEntry ("factory:core")->name;
    const auto hereName = wavetables.findEntry ("user:Here.wav")->name;

    struct Case
    {
        // One id for each line from WT A to WT D. An empty id counts as the core table, and spaces
        // around an id are ignored, as the first case shows.
        std::array<juce::String, 4> ids;
        juce::String lines;
        const char* tooltipStart;
        // Counts slots, not distinct ids: the core table in all four slots gives 4.
        int known;
        // Keeps slot order and repeats, and holds only missing ids that begin with "user:". In the
        // last case three slots are missing but two are listed, since "starter:glass" is left out.
        juce::StringArray repairable;
    };
    const Case cases[] = {
        { { "factory:core", "", "  factory:core  ", "factory:core" },
          "WT A: " + coreName + "  [OK]\nWT B: " + coreName + "  [OK]\nWT C: " + coreName + "  [OK]\nWT D: " + coreName + "  [OK]",
          "4/4 wavetable dependencies", 4, {} },
        // A missing starter id is shown but cannot be repaired here.
        { { "factory:starter:v1:Gone.wav", "user:Here.wav", "", "" },
          "WT A: factory:starter:v1:Gone.wav  [MISSING]\nWT B: " + hereName + "  [OK]\nWT C: " + coreName + "  [OK]\nWT D: "
              + coreName + "  [OK]",
          "3/4", 3, {} },
        // One missing user WAV on two oscillators is listed twice.
        { { "user:Lost.wav", "factory:core", "user:Lost.wav", "user:Other.wav" },
          "WT A: user:Lost.wav  [MISSING]\nWT B: " + coreName + "  [OK]\nWT C: user:Lost.wav  [MISSING]\nWT D: user:Other.wav  [MISSING]",
          "1/4", 1, { "user:Lost.wav", "user:Lost.wav", "user:Other.wav" } },
        // A missing non-user id between two missing copies of one user WAV.
        { { "user:Gone.wav", "starter:glass", "user:Gone.wav", "" },
          "WT A: user:Gone.wav  [MISSING]\nWT B: starter:glass  [MISSING]\nWT C: user:Gone.wav  [MISSING]\nWT D: " + coreName + "  [OK]",
          "1/4", 1, { "user:Gone.wav", "user:Gone.wav" } },
    };
    for (const auto& c : cases)
    {
        const auto status = kvane::chrome::describeDependencies (c.ids, wavetables);
        EXPECT_EQ (status.lines, c.lines);
        EXPECT_TRUE (status.tooltip.startsWith (c.tooltipStart)) << status.tooltip;
        EXPECT_EQ (status.known, c.known);
        EXPECT_EQ (status.repairable, c.repairable);

        KorvanePresetDependencyPanel panel (wavetables);
        // Capturing the loop's case by reference is fine here, since the panel is destroyed at the
        // end of the same pass.
        panel.dependencyIds = [&] { return c.ids; };
        panel.refreshStatus();
        EXPECT_EQ (panel.statusLabel.getText(), c.lines);
        EXPECT_EQ (panel.statusLabel.getTooltip(), status.tooltip);
        // Both buttons follow the repairable list and not the missing count: in the second case WT
        // A is missing, yet both stay disabled.
        EXPECT_EQ (panel.locateButton.isEnabled(), ! c.repairable.isEmpty());
        EXPECT_EQ (panel.relinkButton.isEnabled(), ! c.repairable.isEmpty());
    }
}

// Calls applyLocatedFile() directly, so no file chooser is involved. The steps share one panel and
// their order matters: the cancelled and refused files must leave the id missing for the last one
// to repair.
TEST_F (PresetDependencyStatusTest, LocatingCopiesTheChosenWavInAndBothLinesTurnOk)
{
    KorvaneWavetableLibrary wavetables;
    const auto outside = scratch ("elsewhere/Moved.wav");
    ASSERT_TRUE (kvane::test::writeSineWav (outside, 2048 * 4));
    KorvanePresetDependencyPanel panel (wavetables);
    panel.onNotice = [] (int, const juce::String&) {};
    // The same missing id stands in slots A and C, so a single copied file has to turn both lines.
    panel.dependencyIds = [] { return std::array<juce::String, 4> { "user:Lost.wav", "", "user:Lost.wav", "" }; };
    panel.refreshStatus();
    ASSERT_TRUE (panel.locateButton.isEnabled());

    // Cancelled: nothing changes.
    panel.applyLocatedFile ("user:Lost.wav", {});
    EXPECT_TRUE (panel.statusLabel.getText().contains ("[MISSING]"));

    // Not a WAV: the library's reason as a warning.
    const auto text = scratch ("notes.txt");
    // The file really exists, so the refusal comes from its not being a WAV and not from a missing
    // path.
    text.replaceWithText ("hello");
    panel.applyLocatedFile ("user:Lost.wav", text);
    EXPECT_EQ (panel.lastNotice, 2);
    EXPECT_EQ (panel.lastNoticeText, "Select an existing WAV file.");

    panel.applyLocatedFile ("user:Lost.wav", outside);
    EXPECT_EQ (panel.lastNotice, 0);
    // The chosen file is called Moved.wav but is installed as Lost.wav, the name the id asks for;
    // otherwise the id would still not resolve.
    EXPECT_FALSE (panel.statusLabel.getText().contains ("[MISSING]")) << panel.statusLabel.getText();
    EXPECT_FALSE (panel.locateButton.isEnabled());
    // Copied into the user folder, never linked to where it was.
    const auto installed = userFolder().getChildFile ("Lost.wav");
    EXPECT_TRUE (installed.existsAsFile());
    EXPECT_FALSE (installed.isSymbolicLink());
    EXPECT_TRUE (outside.existsAsFile());
}

// Checks the choice of notice level on made-up results first, then the same partial outcome
// through a panel and real files.
TEST_F (PresetDependencyStatusTest, FolderRelinkReportsNothingSomeOrAll)
{
    KorvaneWavetableLibrary::RepairResult none, some, all;
    none.message = "Repaired 0 missing wavetable(s).";
    some.success = all.success = true;
    some.repairedCount = 1;
    all.repairedCount = 2;
    // The second argument is how many were missing. Of 2, a failed result gives 2 (warning), 1
    // repaired gives 1, and 2 repaired gives 0.
    EXPECT_EQ (kvane::chrome::folderRelinkNotice (none, 2), 2);
    EXPECT_EQ (kvane::chrome::folderRelinkNotice (some, 2), 1);
    EXPECT_EQ (kvane::chrome::folderRelinkNotice (all, 2), 0);

    KorvaneWavetableLibrary wavetables;
    const auto folder = scratch ("moved/x").getParentDirectory();
    ASSERT_TRUE (kvane::test::writeSineWav (folder.getChildFile ("A.wav"), 2048 * 4));
    KorvanePresetDependencyPanel panel (wavetables);
    panel.onNotice = [] (int, const juce::String&) {};
    panel.dependencyIds = [] { return std::array<juce::String, 4> { "user:A.wav", "user:B.wav", "", "" }; };
    // Only A.wav is in the folder, so one of the two ids is repaired: the notice level is 1 and WT
    // B stays missing.
    panel.applyRelinkFolder ({ "user:A.wav", "user:B.wav" }, folder);
    EXPECT_EQ (panel.lastNotice, 1);
    EXPECT_TRUE (panel.lastNoticeText.startsWith ("Repaired 1 missing wavetable(s).")) << panel.lastNoticeText;
    EXPECT_TRUE (panel.statusLabel.getText().contains ("WT B: user:B.wav  [MISSING]"));
}

TEST_F (PresetDependencyStatusTest, TheButtonsAskAndRepairAndALateAnswerTouchesNothing)
{
    KorvaneWavetableLibrary wavetables;
    const auto outside = scratch ("elsewhere/Lost.wav");
    ASSERT_TRUE (kvane::test::writeSineWav (outside, 2048 * 4));
    const auto installed = userFolder().getChildFile ("Lost.wav");

    // Keeps what the panel asked for along with its callback, so the test can answer later, even
    // after the panel is gone.
    struct Asked
    {
        juce::String title;
        bool folder = false;
        std::function<void (const juce::File&)> answer;
    };
    const struct
    {
        const char* what;
        // A pointer to member lets one loop press either button on a panel that is built afresh in
        // each round.
        juce::TextButton KorvanePresetDependencyPanel::*button;
        juce::String title;
        bool folder;
        juce::File answer;
    } cases[] = {
        { "LOCATE MISSING", &KorvanePresetDependencyPanel::locateButton, "Locate source WAV for user:Lost.wav", false, outside },
        { "RELINK FOLDER", &KorvanePresetDependencyPanel::relinkButton, "Select the moved wavetable library folder", true,
          outside.getParentDirectory() },
    };
    for (const auto& c : cases)
    {
        for (const bool closeFirst : { true, false })
        {
            // The round before may have installed this WAV. Without the delete and the rescan the
            // id would resolve, and the panel would have nothing to repair.
            installed.deleteFile();
            wavetables.rescan();
            Asked asked;
            auto panel = std::make_unique<KorvanePresetDependencyPanel> (wavetables);
            panel->onNotice = [] (int, const juce::String&) {};
            // Stands in for the real chooser and returns without answering. The record is declared
            // before the panel and so outlives it.
            panel->setFileChooser ([&asked] (const juce::String& title, bool folder, std::function<void (const juce::File&)> onChosen) {
                asked = { title, folder, std::move (onChosen) };
            });
            panel->dependencyIds = [] { return std::array<juce::String, 4> { "user:Lost.wav", "", "", "" }; };
            panel->refreshStatus();
            ((*panel).*c.button).onClick();
            ASSERT_TRUE (asked.answer != nullptr) << c.what;
            EXPECT_EQ (asked.title, c.title);
            EXPECT_EQ (asked.folder, c.folder) << c.what;

            // The drawer closed before the answer came: nothing is copied in.
            if (closeFirst)
                panel.reset();
            // With closeFirst the panel is already destroyed here, so the callback must notice
            // that before it uses the panel or copies anything.
            asked.answer (c.answer);
            EXPECT_EQ (installed.existsAsFile(), ! closeFirst) << c.what;
            if (! closeFirst)
                EXPECT_FALSE (panel->statusLabel.getText().contains ("[MISSING]")) << c.what;
        }
    }
}
