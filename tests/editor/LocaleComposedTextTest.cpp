// Lines put together from figures in page code: in another interface language
// the fixed words around the figures are that language's, and the figures
// keep their places.

#include "EditorTestSupport.h"
#include "editor/StatusStripText.h"
#include "editor/pages/modulation/ModMatrixVerdict.h"
#include "editor/panels/PerformanceOptionsModel.h"
#include "ui/InterfaceLanguage.h"
#include "ui/Translate.h"

#include <gtest/gtest.h>

namespace
{
using kvane::test::ScopedLanguage;

// Takes bare counts in the order active, global, poly, warn. Nothing checks that they agree, so
// callers pick sums that do, such as 3 active as 1 global plus 2 poly.
kvane::editor::MatrixSummary summaryOf (int active, int global, int poly, int warn)
{
    kvane::editor::MatrixSummary s;
    s.active = active;
    s.global = global;
    s.poly = poly;
    s.warn = warn;
    return s;
}
} // namespace

TEST (LocaleComposedText, GermanLinesUseGermanWords)
{
    ScopedLanguage german ("de");
    EXPECT_EQ (summaryOf (3, 1, 2, 0).text(), "AKTIV 3   G 1   P 2   GÜLTIG");
    // The last word depends on the warn count: 0 gives the valid word with no figure, 2 gives the
    // warning word followed by its count.
    EXPECT_EQ (summaryOf (3, 1, 2, 2).text(), "AKTIV 3   G 1   P 2   WARNUNG 2");
    EXPECT_EQ (kvane::editor::formatDspReadout (12.345f, 2, 8, 0), "DSP 12.3% | STIMMEN 2/8 | VERSPÄTET 0");
    // One decimal, rounded rather than cut: 3.27 reads 3.3. The decimal sign stays a point in
    // German too.
    EXPECT_EQ (kvane::editor::performanceoptions::dspLine (3.27f, 12.0f, 5, 16, 1),
               "DSP 3.3%    PEAK 12.0%    STIMMEN 5 / 16    VERSPÄTET 1");
    EXPECT_EQ (kvane::ui::translate ("One Shot"), "Einmalig");
}

// The second argument is the macro's slot counted from zero, so "Macro 1" is a default name only
// at slot 0.
TEST (LocaleComposedText, DefaultMacroNamesShowTranslatedUserNamesStayAsTyped)
{
    {
        ScopedLanguage german ("de");
        EXPECT_EQ (kvane::ui::shownMacroName ("Macro 1", 0), "Makro 1");
        EXPECT_EQ (kvane::ui::shownMacroName ("Macro 8", 7), "Makro 8");
        // Not its own default (a renamed or moved name) and user names: as stored.
        EXPECT_EQ (kvane::ui::shownMacroName ("Macro 2", 0), "Macro 2");
        EXPECT_EQ (kvane::ui::shownMacroName ("Brightness", 0), "Brightness");
    }
    {
        ScopedLanguage russian ("ru");
        EXPECT_EQ (kvane::ui::shownMacroName ("Macro 3", 2), "Макрос 3");
        // Choice lists naming the macros as modulation sources.
        EXPECT_EQ (kvane::ui::translate ("Macro 8"), "Макрос 8");
        // A text with no translation comes back unchanged.
        EXPECT_EQ (kvane::ui::translate ("Macro 9"), "Macro 9");
    }
    // Both language scopes have ended here, so a language left behind by either would show as
    // "Makro 1" or "Макрос 1".
    EXPECT_EQ (kvane::ui::shownMacroName ("Macro 1", 0), "Macro 1");
}

TEST (LocaleComposedText, EveryLocaleTranslatesTheFixedWords)
{
    for (const auto* code : { "ar", "hi", "th", "ja", "zh-Hant", "ru" })
    {
        ScopedLanguage language (code);
        // One warning, not zero, so that the line ends in a figure and the warning word is the one
        // tested.
        const auto summary = summaryOf (4, 2, 2, 1).text();
        EXPECT_FALSE (summary.contains ("ACTIVE") || summary.contains ("WARN")) << code << ": " << summary;
        EXPECT_TRUE (summary.contains ("4") && summary.endsWith (" 1")) << code << ": " << summary;
        const auto strip = kvane::editor::formatDspReadout (1.0f, 3, 16, 7);
        EXPECT_FALSE (strip.contains ("VOICES") || strip.contains ("LATE")) << code << ": " << strip;
        // The figures stay in Western digits and in this order, in Arabic and Hindi as well.
        EXPECT_TRUE (strip.contains ("3/16")) << code << ": " << strip;
        const auto line = kvane::editor::performanceoptions::dspLine (1.0f, 2.0f, 3, 16, 7);
        EXPECT_FALSE (line.contains ("PEAK") || line.contains ("VOICES") || line.contains ("LATE")) << code << ": " << line;
        EXPECT_NE (kvane::ui::translate ("One Shot"), "One Shot") << code;
        // Slot 4 has to match "Macro 5", or the name would count as the user's and stay in
        // English.
        EXPECT_FALSE (kvane::ui::shownMacroName ("Macro 5", 4).startsWith ("Macro")) << code;
    }
}
