#include "ui/Translate.h"

#include "LanguageTestSupport.h"

namespace kvane::ui
{
namespace
{
class TranslateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        detail::replaceLanguageCatalogue (parseLanguageCatalogue (test::fixtureCatalogueJson()));
        ASSERT_TRUE (setInterfaceLanguage ("de", false));
    }

    test::LanguageStateGuard guard;
};

struct Case
{
    const char* text;
    const char* expected;
};

TEST_F (TranslateTest, RulesInOrder)
{
    const Case cases[] = {
        { "", "" },
        { "FILTER", "FILTER-DE" },
        { "Filter", "FILTER-DE" },                         // upper-case retry
        { "Deutsch", "Deutsch" },                          // language names stay in their own language
        { "Français", "Français" },
        { "MSEG", "MSEG" },                                // never translated, any case, trimmed
        { "lfo", "lfo" },
        { " LFO ", " LFO " },
        { "12 dB", "12 dB" },                              // number with unit
        { "-inf dB", "-inf dB" },
        { "0.5 kHz", "0.5 kHz" },
        { "100 %", "100 %" },
        { "(50%) %", "(50%) %" },
        { "OSC B", "OSC B" },
        { "OSC 12", "OSC 12" },
        { "OSC ", "OSC " },
        { "OSC Z", "OSZ Z" },                              // not an oscillator name: looked up
        { "OPERATOR 4", "OPERATOR-DE 4" },
        { "OPERATOR 12", "OPERATOR 12" },                  // 11 characters: looked up whole
        { "CUTOFF: 440 Hz", "FREQUENZ: 440 Hz" },
        { "RESONANCE: 0.7", "RESONANZ: 0.7" },             // label form "RESONANCE:"
        { "CUTOFF: FILTER", "FREQUENZ: FILTER" },          // the value part is never translated
        { "A / B / C", "A / B / C" },
        { "FILTER / CUTOFF", "FILTER-DE / FREQUENZ" },
        { "FILTER  /  Save preset", "FILTER-DE  /  Preset speichern" },
        { "FILTER | VOICES", "FILTER-DE | STIMMEN" },
        { "Line one\nLine two", "Zeile eins Zeile zwei" }, // whole text first, line break as a space
        { "Line one\nFILTER", "Zeile eins\nFILTER-DE" },   // then line by line
        { "12 frames", "12 Frames-DE" },
        { "VOICES 12/64", "STIMMEN 12/64" },
        { "VOICES twelve", "VOICES twelve" },
        { "Padded key", "Aufgefüllt" },                    // first of two keys that normalise alike wins
        { "Not in the catalogue", "Not in the catalogue" },
        { "LEVEL", "PEGEL" },                              // one word, two meanings: each its own entry
        { "LEVEL {game}", "STUFE" },
        { "FILTER {menu}", "FILTER" },                     // a meaning not translated shows English, not another meaning
        { "Not in the catalogue {game}", "Not in the catalogue" },
        { "A {B} C", "A {B} C" },                          // braces inside a text are no context
    };
    for (const auto& c : cases)
        EXPECT_EQ (ui::translate (juce::String::fromUTF8 (c.text)), juce::String::fromUTF8 (c.expected)) << c.text;
}

TEST_F (TranslateTest, EnglishReturnsEveryTextUnchanged)
{
    ASSERT_TRUE (setInterfaceLanguage ("en", false));
    for (const auto* text : { "OPERATOR 1", "LFO: 2 Hz", "FILTER", "Filter", "12 frames" })
        EXPECT_EQ (ui::translate (text), juce::String (text));
    // The context names a meaning for the catalogue; it is never shown.
    EXPECT_EQ (ui::translate ("LEVEL {game}"), "LEVEL");
    ASSERT_TRUE (setInterfaceLanguage ("fr", false));
    EXPECT_EQ (ui::translate ("LEVEL {game}"), "LEVEL");
}

TEST_F (TranslateTest, LocaleWithoutTableTranslatesNothing)
{
    ASSERT_TRUE (setInterfaceLanguage ("fr", false));
    EXPECT_EQ (ui::translate ("FILTER"), "FILTER");
    EXPECT_EQ (ui::translate ("CUTOFF: 440 Hz"), "CUTOFF: 440 Hz");
}

TEST_F (TranslateTest, ArgumentsAreInsertedAfterTranslation)
{
    EXPECT_EQ (translateWithArgs ("Loaded %1", { "FILTER" }), "FILTER geladen");
    EXPECT_EQ (translateWithArgs ("Moved %1 to %2", { "A", "B" }), "A nach B verschoben");
    // An argument that carries a marker is open to the next replacement.
    EXPECT_EQ (translateWithArgs ("Moved %1 to %2", { "%2", "B" }), "B nach B verschoben");
    EXPECT_EQ (translateWithArgs ("Unknown %1", { "x" }), "Unknown x");
}
} // namespace
} // namespace kvane::ui
