/*
 * Checks which text the status line shows, in which colour and language. The first tests hand
 * evaluateStatusLine a message, a library text and a time, with no editor involved. The later ones
 * drive a real editor, whose injected clock lets three seconds pass without waiting, and read the
 * toolbar's label. The interface language is shared by the whole process, so tests that change it
 * set it back to English when they end.
 */
#include "editor/chrome/StatusLine.h"

#include "ChromeTestSupport.h"
#include "editor/chrome/ToolsMenu.h"
#include "ui/InterfaceLanguage.h"
#include "ui/LanguageCatalogue.h"
#include "ui/ThemePalette.h"
#include "ui/Translate.h"

#include <gtest/gtest.h>

#include <algorithm>

using kvane::editor::StatusColour;

// Each message is set at 1000 ms, and a case then moves one thing: the time, the library text or
// the caller's wish to keep it.
TEST (StatusLine, AMessageLastsThreeSecondsUnlessTheLibraryTextMovesOrItIsEnded)
{
    const juce::String preset = "Factory / Init / Init";
    struct Case
    {
        const char* what;
        bool isError;
        double atMs;
        bool keep;
        juce::String libraryText;
        bool shown;
    };
    // The limit itself is already too late: at 3999.9 the message is 2999.9 ms old and shown, at
    // 4000.0 it is exactly 3000 ms old and gone.
    const Case cases[] = {
        { "just set", false, 1000.0, true, preset, true },
        { "last moment", false, 3999.9, true, preset, true },
        { "expired", false, 4000.0, true, preset, false },
        { "failure just set", true, 1000.0, true, preset, true },
        { "a preset load", false, 2000.0, true, "User / Bass / Deep", false },
        { "ended by the caller", false, 1000.0, false, preset, false },
    };
    for (const auto& c : cases)
    {
        // The status remembers that its message has ended, so each case needs its own. The last
        // check relies on that: the message ended by the caller at 1000 is asked for again at
        // 1500, well within its three seconds, and must stay away.
        kvane::editor::TransientStatus status;
        // The library text of the moment is stored with the message. A different text later means
        // a preset event has overtaken it.
        status.show ("Language changed", c.isError, preset, 1000.0);
        const auto view = kvane::editor::evaluateStatusLine (status, c.libraryText, c.keep, c.atMs);
        EXPECT_EQ (view.messageActive, c.shown) << c.what;
        EXPECT_EQ (view.text, c.shown ? juce::String ("Language changed") : c.libraryText) << c.what;
        // Failure only matters while the message is shown. Once it has gone, the line returns to
        // the secondary text colour, even after an error.
        const auto colour = ! c.shown ? StatusColour::textSecondary : c.isError ? StatusColour::accent3 : StatusColour::accent0;
        EXPECT_EQ (view.colour, colour) << c.what;
        // A message is translated when drawn; a preset line never is.
        EXPECT_EQ (view.literal, ! c.shown) << c.what;

        // Once ended, a message never comes back, even with the old library text.
        if (! c.shown)
            EXPECT_FALSE (kvane::editor::evaluateStatusLine (status, preset, true, juce::jmax (c.atMs, 1500.0)).messageActive) << c.what;
    }
}

TEST (StatusLine, OnlyPresetLinesAreLiteral)
{
    // Naming std::pair once is enough, as the element type is deduced from the first entry.
    for (const auto& [text, literal] : { std::pair { "Factory / Init / Init", true },
                                         { "User / Bass / Düsterer Bass", true },
                                         { "Project / Pad / Głęboki", true },
                                         { "Saved user preset.", false },
                                         { "User preset deleted", false },
                                         { "", false } })
    {
        // No message was shown on this status, so the result is the library text and the flag
        // depends on that text alone. An empty text counts as no preset line.
        kvane::editor::TransientStatus status;
        EXPECT_EQ (kvane::editor::evaluateStatusLine (status, text, false, 0.0).literal, literal) << text;
    }
}

TEST (StatusLine, TheEditorsLineFollowsAnInjectedClockInTheThemesColours)
{
    KorvaneAudioProcessor processor;
    kvane::test::ChromeEditor editor (processor);
    double now = 50000.0;
    // The clock reads now by reference, so adding to the variable is all it takes to let time
    // pass.
    editor->setStatusClock ([&now] { return now; });
    auto& label = editor->getPresetToolbar().statusLabel;
    const auto theme = kvane::ui::themePalette (editor->getThemeIndex());
    const auto libraryText = processor.getPresetLibrary().getStatusText();

    editor->showTransientStatus ("Could not save the preference.", true);
    EXPECT_EQ (label.getText(), "Could not save the preference.");
    EXPECT_EQ (label.findColour (juce::Label::textColourId), theme.accent (3));
    // Without this flag the label's text is translated when drawn, which a message needs and a
    // preset's name must not get.
    EXPECT_FALSE ((bool) label.getProperties()["kvaneLiteralText"]);

    // One millisecond before the end, neither the regular refresh nor a direct update may remove
    // the message.
    now += 2999.0;
    editor->runRefreshTick();
    editor->updateStatusLine (true);
    EXPECT_EQ (label.getText(), "Could not save the preference.");

    // A new message replaces the one still showing and starts its own three seconds, so the 3000
    // ms added next end it exactly.
    editor->showTransientStatus ("Language changed", false);
    EXPECT_EQ (label.findColour (juce::Label::textColourId), theme.accent (0));
    now += 3000.0;
    editor->updateStatusLine (true);
    EXPECT_EQ (label.getText(), libraryText);
    EXPECT_EQ (label.getTooltip(), libraryText);
    EXPECT_EQ (label.findColour (juce::Label::textColourId), theme.textSecondary);

    // A later call without keeping ends a fresh message at once.
    editor->showTransientStatus ("Language changed", false);
    editor->updateStatusLine (false);
    EXPECT_EQ (label.getText(), libraryText);
}

// A preset line reads where the preset comes from and its type in the
// interface language, as the header does, and the preset's name as it is.
TEST (StatusLine, APresetLineReadsItsSourceAndTypeInTheLanguageAndItsNameAsItIs)
{
    // The destructor runs on every way out, including an early return from a failed ASSERT, so
    // later tests do not inherit French or German.
    const struct Restore
    {
        ~Restore() { kvane::ui::setInterfaceLanguage ("en", false); }
    } restore;
    // Only the first two parts are translated. In "Factory / Pad / Bass / Keys" the name is "Bass
    // / Keys", so its "Bass" stays, although the type "Bass" becomes "Basse" in the case above.
    const struct
    {
        const char* code;
        const char* library;
        const char* shown;
    } cases[] {
        { "de", "Factory / Init / Init", "Werk / Init / Init" },
        { "fr", "User / Bass / Cutoff", "Utilisateur / Basse / Cutoff" },
        { "fr", "Factory / Pad / Bass / Keys", "Usine / Nappe / Bass / Keys" }, // a name with " / " in it
        { "fr", "User / Mellow / Keys", "Utilisateur / Mellow / Keys" },        // a type we do not list
        { "en", "User / Bass / Cutoff", "User / Bass / Cutoff" },
        { "fr", "Saved user preset.", "Saved user preset." },                   // no preset line: as it was
    };
    for (const auto& c : cases)
    {
        // A refused language would leave the previous one in force and make the comparison below
        // meaningless.
        ASSERT_TRUE (kvane::ui::setInterfaceLanguage (c.code, false));
        EXPECT_EQ (kvane::editor::shownPresetStatusLine (juce::String::fromUTF8 (c.library)), juce::String::fromUTF8 (c.shown))
            << c.code << ": " << c.library;
    }
    ASSERT_TRUE (kvane::ui::setInterfaceLanguage ("de", false));
    // The bracketed note after the name is the program's own text, so it is translated while the
    // name "Old" is kept.
    EXPECT_EQ (kvane::editor::shownPresetStatusLine ("User / Lead / Old  [Legacy v1 - save to upgrade]"),
               "Benutzer / Lead / Old  [" + kvane::ui::translate ("Legacy v1 - save to upgrade") + "]");
    // Guards the check above: with no German entry, both sides would hold the English note and
    // still match.
    EXPECT_NE (kvane::ui::translate ("Legacy v1 - save to upgrade"), "Legacy v1 - save to upgrade");
}

// Chosen in the OPTIONS menu, a language reaches the status line's preset
// line at once, in the words the header uses.
TEST (StatusLine, TheEditorsPresetLineFollowsALanguageChange)
{
    const struct Restore
    {
        ~Restore() { kvane::ui::setInterfaceLanguage ("en", false); }
    } restore;
    // The start language is fixed before the editor is built, so the first line can be compared
    // with English text.
    kvane::ui::setInterfaceLanguage ("en", false);
    KorvaneAudioProcessor processor;
    kvane::test::ChromeEditor editor (processor);
    double now = 50000.0;
    editor->setStatusClock ([&now] { return now; });
    auto& label = editor->getPresetToolbar().statusLabel;
    processor.getPresetLibrary().loadInitPreset();
    // Passing false ends any message still showing, which leaves the preset line on the label.
    editor->updateStatusLine (false);
    ASSERT_EQ (label.getText(), "Factory / Init / Init");

    const auto& locales = kvane::ui::languageCatalogue().locales;
    const auto german = std::find_if (locales.begin(), locales.end(), [] (const auto& l) { return l.code == "de"; });
    ASSERT_NE (german, locales.end());
    // A language's menu id is the first language id plus its place in the catalogue: the third
    // entry has languageFirst + 2.
    editor->handleToolsMenuResult (kvane::editor::toolsMenuIds::languageFirst + (int) (german - locales.begin()));
    now += 3500.0; // past "Language changed"
    editor->updateStatusLine (true);
    EXPECT_EQ (label.getText(), "Werk / Init / Init");
    EXPECT_EQ (label.getTooltip(), "Werk / Init / Init");
}
