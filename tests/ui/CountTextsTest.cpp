// A count's noun in the form each language gives it after that count, and the
// library's counting messages as the status line shows them.

#include "LanguageTestSupport.h"
#include "editor/chrome/PresetBrowserModel.h"
#include "editor/chrome/PresetLibraryMessages.h"
#include "editor/pages/performance/MacroAssignments.h"
#include "ui/CountTexts.h"

#include <gtest/gtest.h>

namespace
{
struct Row
{
    const char* code;
    int count;
    const char* shown;
};

// The shipped catalogue in the language, and English again afterwards.
class CountTexts : public ::testing::Test
{
protected:
    void SetUp() override { kvane::test::installShippedCatalogue(); }
    void select (const char* code) { ASSERT_TRUE (kvane::ui::setInterfaceLanguage (code, false)) << code; }
    kvane::test::LanguageStateGuard guard;
};
} // namespace

TEST_F (CountTexts, EachCountTakesItsLanguagesFormOfTheNoun)
{
    // The wavetable selections in en, de and pl, the sound controls elsewhere.
    const Row rows[] {
        { "en", 0, "0 wavetable selections" }, { "en", 1, "1 wavetable selection" },
        { "en", 2, "2 wavetable selections" }, { "en", 5, "5 wavetable selections" },
        { "de", 0, "0 Wavetable-Auswahlen" },  { "de", 1, "1 Wavetable-Auswahl" },
        { "de", 2, "2 Wavetable-Auswahlen" },  { "de", 5, "5 Wavetable-Auswahlen" },
        { "pl", 0, "0 wyborów wavetable" },    { "pl", 1, "1 wybór wavetable" },
        { "pl", 2, "2 wybory wavetable" },     { "pl", 5, "5 wyborów wavetable" },
        { "pl", 12, "12 wyborów wavetable" },  { "pl", 22, "22 wybory wavetable" },
        { "fr", 0, "0 réglage du son" },       { "fr", 1, "1 réglage du son" },
        { "fr", 2, "2 réglages du son" },      { "fr", 5, "5 réglages du son" },
        { "ru", 0, "0 параметров звука" },     { "ru", 1, "1 параметр звука" },
        { "ru", 2, "2 параметра звука" },      { "ru", 5, "5 параметров звука" },
        { "ru", 11, "11 параметров звука" },   { "ru", 21, "21 параметр звука" },
        { "cs", 0, "0 ovladačů zvuku" },       { "cs", 1, "1 ovladač zvuku" },
        { "cs", 2, "2 ovladače zvuku" },       { "cs", 5, "5 ovladačů zvuku" },
        { "ro", 1, "1 control de sunet" },     { "ro", 2, "2 controale de sunet" },
        { "ro", 20, "20 de controale de sunet" },
        { "ja", 1, "サウンドの 1 項目" },      { "ja", 5, "サウンドの 5 項目" },
    };
    for (const auto& row : rows)
    {
        select (row.code);
        const juce::String code (row.code);
        const bool wavetables = code == "en" || code == "de" || code == "pl";
        const auto shown = wavetables ? kvane::ui::translateCount (row.count, "%1 wavetable selection", "%1 wavetable selections")
                                      : kvane::ui::translateCount (row.count, "%1 sound control", "%1 sound controls");
        EXPECT_EQ (shown, juce::String::fromUTF8 (row.shown)) << row.code << " " << row.count;
    }
}

// The library writes its English with each count's own form; the status line
// shows each count in the language's form.
TEST_F (CountTexts, TheLibrarysCountingMessagesReadInTheLanguage)
{
    const Row rows[] {
        { "de", 1, "1 Klangregler und 1 Wavetable-Auswahl zufällig gesetzt (Seed 7)." },
        { "de", 2, "2 Klangregler und 2 Wavetable-Auswahlen zufällig gesetzt (Seed 7)." },
        { "de", 0, "0 Klangregler und 0 Wavetable-Auswahlen zufällig gesetzt (Seed 7)." },
        { "pl", 5, "Wylosowano 5 parametrów brzmienia i 5 wyborów wavetable (ziarno 7)." },
        { "pl", 2, "Wylosowano 2 parametry brzmienia i 2 wybory wavetable (ziarno 7)." },
        { "pl", 1, "Wylosowano 1 parametr brzmienia i 1 wybór wavetable (ziarno 7)." },
        { "en", 1, "Randomized 1 sound control and 1 wavetable selection (seed 7)." },
    };
    for (const auto& row : rows)
    {
        select (row.code);
        const auto n = juce::String (row.count);
        const auto english = "Randomized " + n + (row.count == 1 ? " sound control and " : " sound controls and ") + n
                             + (row.count == 1 ? " wavetable selection (seed 7)." : " wavetable selections (seed 7).");
        EXPECT_EQ (kvane::editor::shownPresetLibraryMessage (english).value_or ("none"), juce::String::fromUTF8 (row.shown))
            << row.code << " " << row.count;
    }

    // The two counts take their forms apart, and a mutation reads as one.
    select ("de");
    EXPECT_EQ (kvane::editor::shownPresetLibraryMessage ("Mutated 5 sound controls and 1 wavetable selection (seed 3).").value_or ("none"),
               juce::String::fromUTF8 ("5 Klangregler und 1 Wavetable-Auswahl mutiert (Seed 3)."));
}

// The performance page's counts: the routes past the eighth and the route's
// assignments, each in its language's form for 1, 2 and 5.
TEST_F (CountTexts, TheMacroListsCountsTakeTheirForms)
{
    namespace perf = kvane::editor::performance;
    const auto moreRoutes = [] (int more)
    {
        std::vector<perf::RouteItem> items;
        for (int n = 1; n <= 8 + more; ++n)
            items.push_back ({ n, "MOD " + juce::String (n) });
        return juce::StringArray::fromLines (perf::summaryText ("M", items))[12];
    };
    const auto assignments = [] (int count)
    {
        return perf::routeStatusText (1, "Amp Level", 0.0f, 1.0f, 0, count).fromLastOccurrenceOf ("|  ", false, false);
    };
    const struct
    {
        const char* code;
        int count;
        const char* more;
        const char* assigned;
    } rows[] {
        { "en", 1, "+ 1 more route", "1 ASSIGNMENT" },           { "en", 2, "+ 2 more routes", "2 ASSIGNMENTS" },
        { "de", 1, "+ 1 weitere Route", "1 ZUWEISUNG" },         { "de", 5, "+ 5 weitere Routen", "5 ZUWEISUNGEN" },
        { "pl", 1, "+ jeszcze 1 trasa", "1 PRZYPISANIE" },       { "pl", 2, "+ jeszcze 2 trasy", "PRZYPISANIA: 2" },
        { "pl", 5, "+ jeszcze 5 tras", "PRZYPISANIA: 5" },       { "cs", 2, "+ další 2 trasy", "PŘIŘAZENÍ: 2" },
        { "ro", 1, "+ încă 1 rută", "1 ATRIBUIRE" },             { "ro", 2, "+ încă 2 rute", "2 ATRIBUIRI" },
        { "ro", 20, "+ încă 20 de rute", "20 DE ATRIBUIRI" },
    };
    for (const auto& row : rows)
    {
        select (row.code);
        EXPECT_EQ (moreRoutes (row.count), juce::String::fromUTF8 (row.more)) << row.code << " " << row.count;
        EXPECT_EQ (assignments (row.count), juce::String::fromUTF8 (row.assigned)) << row.code << " " << row.count;
    }
}

// The header's step buttons name how many presets they step through.
TEST_F (CountTexts, TheStepButtonsNameTheirPresetsCount)
{
    const Row rows[] {
        { "en", 1, "Browse the 1 preset matching" }, { "en", 3, "Browse the 3 presets matching" },
        { "de", 1, "durch das 1 Preset, das" },      { "pl", 2, "Przeglądaj 2 presety" },
        { "pl", 5, "Przeglądaj 5 presetów" },        { "ru", 1, "Перебор 1 пресета," },
    };
    for (const auto& row : rows)
    {
        select (row.code);
        const auto shown = kvane::chrome::stepButtonsTooltip (row.count);
        EXPECT_TRUE (shown.contains (juce::String::fromUTF8 (row.shown))) << row.code << " " << row.count << ": " << shown;
    }
}
