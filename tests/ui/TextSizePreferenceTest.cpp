/*
 * Checks how the text size choice is read from its file, changed, saved and applied to text
 * editors. The choice lives in memory apart from the file, so tests write or delete the file and
 * then ask for it to be read again. The fixture does this before and after each test, which keeps
 * one test's choice out of the next. The last test leaves the file alone and runs the scaling pass
 * over a small component tree.
 */
#include "ui/TextSizePreference.h"

#include "platform/PreferenceFiles.h"
#include "ui/ComponentProperties.h"

#include <gtest/gtest.h>

namespace kvane::ui
{
namespace
{
class TextSizePreferenceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        textSizePreferenceFile().getParentDirectory().deleteRecursively();
        // Deleting the file leaves the choice in memory as it was; reading again is what drops it.
        detail::readTextSizePreferenceAgain();
    }

    void TearDown() override
    {
        textSizePreferenceFile().getParentDirectory().deleteRecursively();
        detail::readTextSizePreferenceAgain();
    }
};

TEST_F (TextSizePreferenceTest, ReadsOnlyWholeListedPercentages)
{
    // Each pair is the file's text and the index it must give. 115 is not a listed size, 110.0 is
    // not a whole number and "120" is a string, so all fall back to 0. A missing version is
    // accepted.
    const std::pair<const char*, int> cases[] = {
        { R"({"version": 1, "percentage": 130})", 3 }, { R"({"version": 1, "percentage": 110})", 1 },
        { R"({"version": 1, "percentage": 115})", 0 }, { R"({"version": 1, "percentage": 110.0})", 0 },
        { R"({"version": 1, "percentage": "120"})", 0 }, { R"({"percentage": 120})", 2 },
        { "[120]", 0 },                                 { "{", 0 },
    };
    for (const auto& [text, index] : cases)
    {
        ASSERT_TRUE (platform::replaceFileWithText (textSizePreferenceFile(), text));
        detail::readTextSizePreferenceAgain();
        EXPECT_EQ (textSizePreference().index, index) << text;
        // Reading again starts the revision at 1 rather than adding to it, for rejected text too.
        EXPECT_EQ (textSizePreference().revision, 1);
    }
}

TEST_F (TextSizePreferenceTest, OversizedFileMeansHundredPercent)
{
    // The JSON is well formed and names a listed size, so only its length can cause the fallback.
    // The padding alone is as long as the limit, and the rest takes the text over it.
    juce::String text (R"({"percentage": 130, "padding": ")");
    text << juce::String::repeatedString ("x", static_cast<int> (platform::maxPreferenceFileBytes)) << "\"}";
    ASSERT_TRUE (platform::replaceFileWithText (textSizePreferenceFile(), text));
    detail::readTextSizePreferenceAgain();
    EXPECT_EQ (textSizeIndex(), 0);
}

TEST_F (TextSizePreferenceTest, IndexIsClampedAndRevisionMovesOnlyOnChange)
{
    // 7 is stored as 3 and -2 as 0. Asking for 3 when 3 is already stored succeeds but leaves the
    // revision alone.
    const std::pair<int, int> cases[] = { { 7, 3 }, { 3, 3 }, { -2, 0 }, { 0, 0 }, { 2, 2 } };
    int index = textSizeIndex();
    int revision = textSizePreference().revision;
    for (const auto& [requested, stored] : cases)
    {
        EXPECT_TRUE (setTextSizeIndex (requested, false));
        EXPECT_EQ (textSizeIndex(), stored) << requested;
        revision += stored != index ? 1 : 0;
        EXPECT_EQ (textSizePreference().revision, revision) << requested;
        index = stored;
    }
    EXPECT_FALSE (textSizePreferenceFile().exists());
}

TEST_F (TextSizePreferenceTest, SavedChoiceIsWrittenAndReadBack)
{
    ASSERT_TRUE (setTextSizeIndex (2, true));
    EXPECT_EQ (textSizePreferenceFile().loadFileAsString(),
               juce::String ("{\r\n  \"version\": 1,\r\n  \"percentage\": 120\r\n}"));
    // Changes the choice in memory only, so the 2 read back below can have come only from the
    // file.
    setTextSizeIndex (0, false);
    detail::readTextSizePreferenceAgain();
    EXPECT_EQ (textSizeIndex(), 2);
    EXPECT_FLOAT_EQ (textSizeScale(), 1.2f);
}

TEST_F (TextSizePreferenceTest, FailedSaveKeepsTheSizeForTheSession)
{
    const auto folder = textSizePreferenceFile().getParentDirectory();
    ASSERT_TRUE (folder.getParentDirectory().createDirectory().wasOk());
    // A plain file where the folder should be makes the save fail. The folder above must exist
    // first for it to be written.
    ASSERT_TRUE (folder.replaceWithText ("not a folder"));
    EXPECT_FALSE (setTextSizeIndex (3, true));
    EXPECT_EQ (textSizeIndex(), 3);
    folder.deleteFile();
}

TEST_F (TextSizePreferenceTest, PassScalesFromTheNominalHeightOnly)
{
    juce::Component root;
    juce::TextEditor first, later;
    juce::Label label;
    root.addAndMakeVisible (first);
    root.addAndMakeVisible (label);
    first.setFont (juce::Font (14.0f));

    setTextSizeIndex (2, false);
    applyTextSizeToTextEditors (root);
    // The second pass must change nothing. Scaling from the current height would give 14 × 1.2 ×
    // 1.2 = 20.16 instead of 16.8.
    applyTextSizeToTextEditors (root);
    EXPECT_FLOAT_EQ (first.getFont().getHeight(), 14.0f * 1.2f);
    EXPECT_DOUBLE_EQ (static_cast<double> (first.getProperties()[props::kvaneNominalTextHeight]), 14.0);

    // An editor met for the first time records its own height.
    later.setFont (juce::Font (10.0f));
    root.addAndMakeVisible (later);
    setTextSizeIndex (1, false);
    applyTextSizeToTextEditors (root);
    EXPECT_FLOAT_EQ (later.getFont().getHeight(), 11.0f);
    // Moving from 120 % to 110 % gives 15.4, worked out from the recorded 14 and not from the 16.8
    // on screen.
    EXPECT_FLOAT_EQ (first.getFont().getHeight(), 14.0f * 1.1f);

    // A label's inline editor takes the label's font and records nothing.
    label.setEditable (true);
    label.setFont (juce::Font (17.0f));
    label.showEditor();
    auto* inlineEditor = label.getCurrentTextEditor();
    ASSERT_NE (inlineEditor, nullptr);
    // A height that differs from the label's font, so the check below passes only if the pass
    // really resets it.
    inlineEditor->setFont (juce::Font (30.0f));
    applyTextSizeToTextEditors (root);
    EXPECT_FLOAT_EQ (inlineEditor->getFont().getHeight(), label.getLookAndFeel().getLabelFont (label).getHeight());
    EXPECT_FALSE (inlineEditor->getProperties().contains (props::kvaneNominalTextHeight));
}
} // namespace
} // namespace kvane::ui
