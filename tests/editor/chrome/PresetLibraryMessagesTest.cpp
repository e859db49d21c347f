// What the status line makes of the preset library's messages: the words in
// the interface language, the names and figures as the library put them.

#include "ChromeTestSupport.h"
#include "content/PresetFileRules.h"
#include "content/PresetTestSupport.h"
#include "editor/EditorTestSupport.h"
#include "editor/KorvaneAudioProcessorEditor.h"
#include "editor/chrome/PresetLibraryMessages.h"
#include "ui/Translate.h"

#include <functional>

#include <gtest/gtest.h>

namespace
{
using kvane::test::ScopedLanguage;

class PresetLibraryMessagesTest : public kvane::test::PresetLibraryFixture
{
protected:
    // Every message a user preset's life gives, as the library words it, with
    // the English head the line must not keep.
    std::vector<std::pair<juce::String, juce::String>> messagesOfOnePreset (const juce::String& name)
    {
        std::vector<std::pair<juce::String, juce::String>> messages;
        library().loadInitPreset();
        KorvanePresetLibrary::PresetEntry e;
        e.name = name;
        e.category = "Pad";
        e.author = "Someone";
        EXPECT_TRUE (library().saveUserPreset (e)) << library().getStatusText();
        messages.push_back ({ library().getStatusText(), "Saved v2 user preset" });
        const auto id = library().getCurrentPresetId();
        library().rescan();

        e.author = "Someone Else";
        EXPECT_TRUE (library().updateUserPresetMetadata (id, e)) << library().getStatusText();
        messages.push_back ({ library().getStatusText(), "Updated user preset metadata" });

        juce::String copyId;
        EXPECT_TRUE (library().duplicateUserPreset (id, name + " 2", copyId)) << library().getStatusText();
        messages.push_back ({ library().getStatusText(), "Duplicated user preset" });
        library().rescan();

        EXPECT_TRUE (library().deleteUserPreset (copyId)) << library().getStatusText();
        messages.push_back ({ library().getStatusText(), "Deleted user preset" });
        return messages;
    }
};
} // namespace

TEST_F (PresetLibraryMessagesTest, ANamedMessageReadsInTheLanguageWithTheNameAsTyped)
{
    // A name with the separators the translation splits texts at, and one
    // that is itself a catalogue word.
    for (const juce::String name : { "Glas Test", "Bass: A / B | Wide", "FILTER" })
    {
        const auto messages = messagesOfOnePreset (name);
        ASSERT_EQ (messages.size(), 4u);
        {
            ScopedLanguage german ("de");
            EXPECT_EQ (kvane::editor::shownPresetLibraryMessage (messages[0].first).value_or ("none"), "v2-Benutzerpreset gespeichert: " + name);
            EXPECT_EQ (kvane::editor::shownPresetLibraryMessage (messages[3].first).value_or ("none"), juce::String::fromUTF8 ("Benutzerpreset gelöscht: ") + name + " 2");
        }
        for (const auto* code : { "de", "fr", "ja", "ar", "zh-Hans", "ru", "th" })
        {
            ScopedLanguage language (code);
            for (const auto& [english, head] : messages)
            {
                const auto shown = kvane::editor::shownPresetLibraryMessage (english).value_or ("none");
                EXPECT_TRUE (shown.contains (name)) << code << ": \"" << shown << "\" from \"" << english << "\"";
                EXPECT_FALSE (shown.contains (head)) << code << ": \"" << shown << "\" stays English";
            }
        }
        ScopedLanguage english ("en");
        for (const auto& message : messages)
            EXPECT_EQ (kvane::editor::shownPresetLibraryMessage (message.first).value_or ("none"), message.first);
    }
}

// Texts that are no named message of the library are left to the line's own
// translation when it draws them; a pattern with nothing in the name's place is none.
TEST_F (PresetLibraryMessagesTest, OtherTextsAreNoNamedMessages)
{
    ScopedLanguage german ("de");
    for (const auto* text : { "Language changed", "Saved v2 user preset: ", "Preset not found.", "Factory / Init / Init" })
        EXPECT_FALSE (kvane::editor::shownPresetLibraryMessage (text).has_value()) << text;
}

// In the window: the status line reads the library's message in the language,
// whether the library says it or a drawer hands it on as a passing message,
// and the name is drawn as it stands.
TEST_F (PresetLibraryMessagesTest, TheStatusLineShowsTheSavedPresetInTheLanguage)
{
    ScopedLanguage german ("de");
    kvane::test::ChromeEditor editor (*processor);
    double now = 10000.0;
    editor->setStatusClock ([&now] { return now; });
    auto& label = editor->getPresetToolbar().statusLabel;

    const juce::String name ("Glas Test: A / B");
    KorvanePresetLibrary::PresetEntry e;
    e.name = name;
    e.category = "Pad";
    ASSERT_TRUE (library().saveUserPreset (e)) << library().getStatusText();
    const auto expected = "v2-Benutzerpreset gespeichert: " + name;

    editor->showTransientStatus (library().getStatusText(), false);
    EXPECT_EQ (label.getText(), expected);
    EXPECT_EQ (label.getTooltip(), expected);
    EXPECT_TRUE ((bool) label.getProperties()["kvaneLiteralText"]);

    // A message of the editor's own is still translated as the line draws it.
    editor->showTransientStatus ("Language changed", false);
    EXPECT_EQ (label.getText(), "Language changed");
    EXPECT_FALSE ((bool) label.getProperties()["kvaneLiteralText"]);
}

// The library's whole messages are drawn translated by the line: driven here
// through the library, each reads in the language, and so does every refusal
// of a preset file.
TEST_F (PresetLibraryMessagesTest, WholeMessagesAndRefusalsReadInTheLanguage)
{
    const bool noLocks[6] {};
    const std::vector<std::pair<const char*, std::function<void()>>> actions {
        { "an empty name", [this] { library().saveUserPresetAs ("", "Pad", "", ""); } },
        { "a missing preset", [this] { library().loadPresetById ("user:missing.korvanepreset"); } },
        { "a factory preset deleted", [this] { library().deleteUserPreset (library().getEntries().front().id); } },
        { "an empty compare", [this] { library().restoreCompare (true); } },
        { "both compares empty", [this] { library().swapCompare(); } },
        { "a capture", [this] { library().captureCompare (false, true); } },
        { "a restore", [this] { library().restoreCompare (false); } },
        { "a random sound", [this, &noLocks] { library().applyControlledVariation (7u, 50.0f, true, noLocks); } },
    };
    for (const auto& [what, act] : actions)
    {
        act();
        const auto english = library().getStatusText();
        for (const auto* code : { "de", "fr", "ja", "ar", "zh-Hans", "ru", "vi" })
        {
            ScopedLanguage language (code);
            const auto shown = kvane::editor::shownPresetLibraryMessage (english).value_or (kvane::ui::translate (english));
            EXPECT_NE (shown, english) << code << ", " << what << ": \"" << english << "\" stays English";
        }
    }

    using kvane::presetfile::Acceptance;
    for (const auto refusal : { Acceptance::invalidFile, Acceptance::newerFormat, Acceptance::olderFormat, Acceptance::newerReader,
                                Acceptance::newerState, Acceptance::newerDependency, Acceptance::noParameters,
                                Acceptance::invalidValue })
    {
        const auto english = kvane::presetfile::refusalText (refusal);
        for (const auto* code : { "de", "ja", "ar" })
        {
            ScopedLanguage language (code);
            EXPECT_NE (kvane::ui::translate (english), english) << code << ": \"" << english << "\" stays English";
        }
    }
}
