// A count's noun in the form each language gives it after that count, and the
// library's counting messages as the status line shows them.

#include "LanguageTestSupport.h"
#include "content/WavetableMessages.h"
#include "editor/StatusStripText.h"
#include "editor/chrome/PresetBrowserModel.h"
#include "editor/chrome/PresetLibraryMessages.h"
#include "editor/home/drawing/ModulationCardShape.h"
#include "editor/pages/performance/MacroAssignments.h"
#include "editor/pages/wavetable/WavetableLibraryMessages.h"
#include "ui/CountTexts.h"
#include "ui/WavetableDisplay.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace
{
// One expectation: with the language and the count given, this exact text must appear. The text is
// kept as raw UTF-8 and has to pass through juce::String::fromUTF8 before a comparison, because
// constructing a juce::String straight from a char pointer expects ASCII and would garble the
// accented, Cyrillic and Japanese rows.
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
    // Runs before each test, so every one of them starts with the shipped texts installed,
    // whatever ran earlier. The guard below is a member and therefore already exists at this
    // point.
    void SetUp() override { kvane::test::installShippedCatalogue(); }
    // The assertion ends this helper and not the test that called it. When a language cannot be
    // selected, the failure is recorded with its code, and the caller goes on in the language that
    // was active before, so mismatches reported after such a failure are a consequence of it.
    void select (const char* code) { ASSERT_TRUE (kvane::ui::setInterfaceLanguage (code, false)) << code; }
    // GoogleTest builds a new fixture object for each test and destroys it afterwards, so the
    // language state is put back at the end of every test, also when an assertion has failed.
    kvane::test::LanguageStateGuard guard;
};
} // namespace

// The counts are picked where the languages part ways. French uses the singular for 0, where
// English and German use the plural. Polish has one form for 2 and 22 and another for 5 and 12.
// Russian goes back to the singular at 21. Czech separates 2 from 5. Romanian puts "de" between
// number and noun from 20 on. Japanese keeps one form for all counts and puts the number inside
// the phrase, so the number cannot simply be glued to the front of a noun.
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
        // Must agree with the nouns in the table above: a row added for another language has to
        // use the sound controls, or its code has to be added here.
        const bool wavetables = code == "en" || code == "de" || code == "pl";
        // The two English texts identify the message and %1 marks where the number goes. English
        // needs just these two, but the language may answer with a third form: for Polish, 1 gives
        // "wybór", 2 gives "wybory" and 5 gives "wyborów", all from the same pair.
        const auto shown = wavetables ? kvane::ui::translateCount (row.count, "%1 wavetable selection", "%1 wavetable selections")
                                      : kvane::ui::translateCount (row.count, "%1 sound control", "%1 sound controls");
        EXPECT_EQ (shown, juce::String::fromUTF8 (row.shown)) << row.code << " " << row.count;
    }
}

// The library writes its English with each count's own form; the status line
// shows each count in the language's form.
TEST_F (CountTexts, TheLibrarysCountingMessagesReadInTheLanguage)
{
    // One count serves both nouns of a sentence, and the seed stays at 7, so a row needs no more
    // than the language and the number. The count of 0 is there because German uses the plural for
    // it. The English row checks that a message comes through in its own language unchanged.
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
        // Rebuilds the English sentence as the library writes it, singular for exactly 1 and
        // plural otherwise. A count of 0 gives "Randomized 0 sound controls and 0 wavetable
        // selections (seed 7)." The wording has to match the library's to the letter, because this
        // finished sentence is all that the function under test gets: it must find the two counts
        // and the seed in the text again.
        const auto english = "Randomized " + n + (row.count == 1 ? " sound control and " : " sound controls and ") + n
                             + (row.count == 1 ? " wavetable selection (seed 7)." : " wavetable selections (seed 7).");
        // The function returns an optional. Substituting "none" for an empty one turns a message
        // that was not translated into a readable mismatch, where reading the empty optional
        // directly would be an error.
        EXPECT_EQ (kvane::editor::shownPresetLibraryMessage (english).value_or ("none"), juce::String::fromUTF8 (row.shown))
            << row.code << " " << row.count;
    }

    // The two counts take their forms apart, and a mutation reads as one.
    select ("de");
    // Here the counts differ, 5 and 1, which the loop above never tries. Were one form picked for
    // the whole sentence, the German would end in the plural "Wavetable-Auswahlen" instead of the
    // singular.
    EXPECT_EQ (kvane::editor::shownPresetLibraryMessage ("Mutated 5 sound controls and 1 wavetable selection (seed 3).").value_or ("none"),
               juce::String::fromUTF8 ("5 Klangregler und 1 Wavetable-Auswahl mutiert (Seed 3)."));
}

// The performance page's counts: the routes past the eighth and the route's
// assignments, each in its language's form for 1, 2 and 5.
TEST_F (CountTexts, TheMacroListsCountsTakeTheirForms)
{
    namespace perf = kvane::editor::performance;
    // Makes a summary with more routes than it lists and returns the line that counts the rest.
    // With more = 2 there are ten items, eight are listed, and the line reads "+ 2 more routes".
    // That line is picked by its position, index 12, so adding or removing a line above it in the
    // summary means changing the index here. If the text had fewer lines, juce::StringArray would
    // return an empty string and the comparison would fail without a crash.
    const auto moreRoutes = [] (int more)
    {
        std::vector<perf::RouteItem> items;
        // Ids and names count from 1, which makes each item distinct.
        for (int n = 1; n <= 8 + more; ++n)
            items.push_back ({ n, "MOD " + juce::String (n) });
        return juce::StringArray::fromLines (perf::summaryText ("M", items))[12];
    };
    // Keeps only the end of the status line, the part after the last separator, where the
    // assignments are counted. The other arguments stay fixed because their share of the text is
    // cut away. Without a separator, JUCE returns the whole line, which then fails the comparison
    // and shows up in the report.
    const auto assignments = [] (int count)
    {
        return perf::routeStatusText (1, "Amp Level", 0.0f, 1.0f, 0, count).fromLastOccurrenceOf ("|  ", false, false);
    };
    // Two expected texts for each count, since the nouns need not change together. In Polish the
    // route goes from "trasy" at 2 to "tras" at 5, while the assignments put the number behind a
    // colon and so keep one form for both.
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
    // Both texts are checked under one language selection. It has to come first, as the two
    // helpers build their text in whatever language is active when they are called.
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
    // Fragments of the tooltip, not whole texts: each reaches just far enough to hold the count
    // and the words that depend on it. The German one runs on to the second "das", because the
    // pronoun after the comma also has to be singular for one preset.
    const Row rows[] {
        { "en", 1, "Browse the 1 preset matching" }, { "en", 3, "Browse the 3 presets matching" },
        { "de", 1, "durch das 1 Preset, das" },      { "pl", 2, "Przeglądaj 2 presety" },
        { "pl", 5, "Przeglądaj 5 presetów" },        { "ru", 1, "Перебор 1 пресета," },
    };
    for (const auto& row : rows)
    {
        select (row.code);
        const auto shown = kvane::chrome::stepButtonsTooltip (row.count);
        // Searches for the fragment, so the rest of the tooltip may be reworded without touching
        // the table. Since a failed search reports nothing but false, the full tooltip is added to
        // the message.
        EXPECT_TRUE (shown.contains (juce::String::fromUTF8 (row.shown))) << row.code << " " << row.count << ": " << shown;
    }
}

// Every text on screen that counts something, over counts whose forms differ
// somewhere: each language's one / few / many (Romanian's "other" from 20) as
// written out below, picked for each count by the language's own rule, and
// Arabic's six forms over the counts where they change.
TEST_F (CountTexts, EveryCountedTextTakesEachCountsForm)
{
    namespace wt = kvane::editor::wavetable;
    namespace messages = kvane::wavetablemessages;
    // Gives each counted text a name and a function from count to text, so that the tables below
    // can refer to it by name. The functions run later, once a language has been selected.
    // "import" passes n as both frames and samples, so both nouns change; "scan" holds the samples
    // at 2048, so only the frames do. The import, scan and region texts take two steps: the
    // message is composed first, then turned into what the screen shows. The four "mseg" entries
    // cover the combinations of the two flags.
    const std::map<juce::String, std::function<juce::String (int)>> texts {
        { "preview", [] (int n) { return wt::previewReadyMessage (n); } },
        { "import", [] (int n) { return wt::shownLibraryMessage (messages::importedMessage ("Take", n, n, false, "97")); } },
        { "scan", [] (int n) { return wt::shownLibraryMessage (messages::importedMessage ("Take", n, 2048, true, "0")); } },
        { "region", [] (int n) { return wt::shownLibraryMessage (messages::regionCreatedMessage ("Take - Region", n)); } },
        { "frames", [] (int n) { return wt::framesText (n); } },
        { "channels", [] (int n) { return wt::channelsText (n); } },
        { "source samples", [] (int n) { return wt::sourceSamplesText (n); } },
        { "header", [] (int n) { return WavetableDisplay::headerText (n); } },
        { "mseg UNI SYNC", [] (int n) { return kvane::home::drawing::msegCardSummary (n, true, true); } },
        { "mseg UNI FREE", [] (int n) { return kvane::home::drawing::msegCardSummary (n, true, false); } },
        { "mseg BI SYNC", [] (int n) { return kvane::home::drawing::msegCardSummary (n, false, true); } },
        { "mseg BI FREE", [] (int n) { return kvane::home::drawing::msegCardSummary (n, false, false); } },
        { "held", [] (int n) { return kvane::editor::keyboardStatusText (true, n); } },
    };
    // Chosen to tell the rules apart. 12 ends in 2 but does not take the Polish or Russian few
    // form. 21 is singular in Russian and many in Polish. 22 is few in both, yet many in Czech.
    // Romanian uses few for 0 and for 2 to 12 here, and many from 21. Each string in the map below
    // holds one letter for each of these counts, in the same order, so a count added here needs a
    // letter at the same place in every string.
    const int counts[] { 0, 1, 2, 4, 5, 12, 21, 22, 25 };
    // The form each language takes after each of those counts: One, Few, Many.
    const std::map<juce::String, const char*> formOfCount {
        { "en", "MOMMMMMMM" }, { "de", "MOMMMMMMM" }, { "pl", "MOFFMMMFM" },
        { "cs", "MOFFMMMMM" }, { "ru", "MOFFMMOFM" }, { "ro", "FOFFFFMMM" },
    };
    // Thirteen texts in six languages, one row for each pair. English and German have no separate
    // few form, so their second and third texts are equal. Some Czech and Russian rows repeat one
    // text three times: there the number stands after a colon and the words do not change.
    const struct
    {
        // Has to be one of the names in the map above. The lookup uses at(), which throws for an
        // unknown name, so a typing mistake fails the test instead of skipping the row.
        const char* text;
        const char* code;
        const char* forms[3]; // one, few, many; "#" is the count
    } rows[] {
        { "preview", "en", { "Preview ready: # frame.", "Preview ready: # frames.", "Preview ready: # frames." } },
        { "preview", "de", { "Vorschau bereit: # Frame.", "Vorschau bereit: # Frames.", "Vorschau bereit: # Frames." } },
        { "preview", "pl", { "Podgląd gotowy: # ramka.", "Podgląd gotowy: # ramki.", "Podgląd gotowy: # ramek." } },
        { "preview", "cs", { "Náhled připraven: # snímek.", "Náhled připraven: # snímky.", "Náhled připraven: # snímků." } },
        { "preview", "ru", { "Превью готово: # кадр.", "Превью готово: # кадра.", "Превью готово: # кадров." } },
        { "preview", "ro", { "Previzualizare gata: # cadru.", "Previzualizare gata: # cadre.", "Previzualizare gata: # de cadre." } },
        { "import", "en", { "Imported Take - # frame x # sample (confidence 97%).", "Imported Take - # frames x # samples (confidence 97%).", "Imported Take - # frames x # samples (confidence 97%)." } },
        { "import", "de", { "Take importiert - # Frame x # Sample (Sicherheit 97 %).", "Take importiert - # Frames x # Samples (Sicherheit 97 %).", "Take importiert - # Frames x # Samples (Sicherheit 97 %)." } },
        { "import", "pl", { "Zaimportowano Take - # ramka x # próbka (pewność 97%).", "Zaimportowano Take - # ramki x # próbki (pewność 97%).", "Zaimportowano Take - # ramek x # próbek (pewność 97%)." } },
        { "import", "cs", { "Importováno Take - # snímek x # vzorek (spolehlivost 97 %).", "Importováno Take - # snímky x # vzorky (spolehlivost 97 %).", "Importováno Take - # snímků x # vzorků (spolehlivost 97 %)." } },
        { "import", "ru", { "Импортировано: Take - # кадр x # сэмпл (достоверность 97 %).", "Импортировано: Take - # кадра x # сэмпла (достоверность 97 %).", "Импортировано: Take - # кадров x # сэмплов (достоверность 97 %)." } },
        { "import", "ro", { "Take importat - # cadru x # eșantion (încredere 97%).", "Take importat - # cadre x # eșantioane (încredere 97%).", "Take importat - # de cadre x # de eșantioane (încredere 97%)." } },
        { "scan", "en", { "Imported Take - # frame x 2048 samples (audio scan; WT POS scans the recording).", "Imported Take - # frames x 2048 samples (audio scan; WT POS scans the recording).", "Imported Take - # frames x 2048 samples (audio scan; WT POS scans the recording)." } },
        { "scan", "de", { "Take importiert - # Frame x 2048 Samples (Audio-Scan; WT-POS fährt durch die Aufnahme).", "Take importiert - # Frames x 2048 Samples (Audio-Scan; WT-POS fährt durch die Aufnahme).", "Take importiert - # Frames x 2048 Samples (Audio-Scan; WT-POS fährt durch die Aufnahme)." } },
        { "scan", "pl", { "Zaimportowano Take - # ramka x 2048 próbek (skan audio; POZ. WT przesuwa się po nagraniu).", "Zaimportowano Take - # ramki x 2048 próbek (skan audio; POZ. WT przesuwa się po nagraniu).", "Zaimportowano Take - # ramek x 2048 próbek (skan audio; POZ. WT przesuwa się po nagraniu)." } },
        { "scan", "cs", { "Importováno Take - # snímek x 2048 vzorků (zvukový sken; POZ. WT prochází nahrávkou).", "Importováno Take - # snímky x 2048 vzorků (zvukový sken; POZ. WT prochází nahrávkou).", "Importováno Take - # snímků x 2048 vzorků (zvukový sken; POZ. WT prochází nahrávkou)." } },
        { "scan", "ru", { "Импортировано: Take - # кадр x 2048 сэмплов (аудиоскан; ПОЗ. WT проходит по записи).", "Импортировано: Take - # кадра x 2048 сэмплов (аудиоскан; ПОЗ. WT проходит по записи).", "Импортировано: Take - # кадров x 2048 сэмплов (аудиоскан; ПОЗ. WT проходит по записи)." } },
        { "scan", "ro", { "Take importat - # cadru x 2048 de eșantioane (scanare audio; POZ. WT parcurge înregistrarea).", "Take importat - # cadre x 2048 de eșantioane (scanare audio; POZ. WT parcurge înregistrarea).", "Take importat - # de cadre x 2048 de eșantioane (scanare audio; POZ. WT parcurge înregistrarea)." } },
        { "region", "en", { "Created Take - Region (# frame). Select LOAD TO OSC to use this region.", "Created Take - Region (# frames). Select LOAD TO OSC to use this region.", "Created Take - Region (# frames). Select LOAD TO OSC to use this region." } },
        { "region", "de", { "Take - Region erstellt (# Frame). Wähle IN OSC LADEN, um diesen Bereich zu verwenden.", "Take - Region erstellt (# Frames). Wähle IN OSC LADEN, um diesen Bereich zu verwenden.", "Take - Region erstellt (# Frames). Wähle IN OSC LADEN, um diesen Bereich zu verwenden." } },
        { "region", "pl", { "Utworzono Take - Region (# ramka). Wybierz WCZYTAJ DO OSC, aby użyć tego fragmentu.", "Utworzono Take - Region (# ramki). Wybierz WCZYTAJ DO OSC, aby użyć tego fragmentu.", "Utworzono Take - Region (# ramek). Wybierz WCZYTAJ DO OSC, aby użyć tego fragmentu." } },
        { "region", "cs", { "Vytvořeno Take - Region (# snímek). Pro použití úseku zvolte NAČÍST DO OSC.", "Vytvořeno Take - Region (# snímky). Pro použití úseku zvolte NAČÍST DO OSC.", "Vytvořeno Take - Region (# snímků). Pro použití úseku zvolte NAČÍST DO OSC." } },
        { "region", "ru", { "Создано: Take - Region (# кадр). Нажмите ЗАГР. В OSC, чтобы использовать этот участок.", "Создано: Take - Region (# кадра). Нажмите ЗАГР. В OSC, чтобы использовать этот участок.", "Создано: Take - Region (# кадров). Нажмите ЗАГР. В OSC, чтобы использовать этот участок." } },
        { "region", "ro", { "Take - Region creat (# cadru). Alege ÎNCARCĂ ÎN OSC pentru a folosi această regiune.", "Take - Region creat (# cadre). Alege ÎNCARCĂ ÎN OSC pentru a folosi această regiune.", "Take - Region creat (# de cadre). Alege ÎNCARCĂ ÎN OSC pentru a folosi această regiune." } },
        { "frames", "en", { "# frame", "# frames", "# frames" } },
        { "frames", "de", { "# Frame", "# Frames", "# Frames" } },
        { "frames", "pl", { "# ramka", "# ramki", "# ramek" } },
        { "frames", "cs", { "# snímek", "# snímky", "# snímků" } },
        { "frames", "ru", { "# кадр", "# кадра", "# кадров" } },
        { "frames", "ro", { "# cadru", "# cadre", "# de cadre" } },
        { "channels", "en", { "# channel", "# channels", "# channels" } },
        { "channels", "de", { "# Kanal", "# Kanäle", "# Kanäle" } },
        { "channels", "pl", { "# kanał", "# kanały", "# kanałów" } },
        { "channels", "cs", { "# kanál", "# kanály", "# kanálů" } },
        { "channels", "ru", { "# канал", "# канала", "# каналов" } },
        { "channels", "ro", { "# canal", "# canale", "# de canale" } },
        { "source samples", "en", { "# source sample", "# source samples", "# source samples" } },
        { "source samples", "de", { "# Quell-Sample", "# Quell-Samples", "# Quell-Samples" } },
        { "source samples", "pl", { "# próbka źródła", "# próbki źródła", "# próbek źródła" } },
        { "source samples", "cs", { "# vzorek zdroje", "# vzorky zdroje", "# vzorků zdroje" } },
        { "source samples", "ru", { "# сэмпл источника", "# сэмпла источника", "# сэмплов источника" } },
        { "source samples", "ro", { "# eșantion sursă", "# eșantioane sursă", "# de eșantioane sursă" } },
        { "header", "en", { "WAVETABLE  /  # FRAME", "WAVETABLE  /  # FRAMES", "WAVETABLE  /  # FRAMES" } },
        { "header", "de", { "WAVETABLE  /  # FRAME", "WAVETABLE  /  # FRAMES", "WAVETABLE  /  # FRAMES" } },
        { "header", "pl", { "TABLICA FALOWA  /  # RAMKA", "TABLICA FALOWA  /  # RAMKI", "TABLICA FALOWA  /  # RAMEK" } },
        { "header", "cs", { "VLNOVÁ TABULKA  /  # SNÍMEK", "VLNOVÁ TABULKA  /  # SNÍMKY", "VLNOVÁ TABULKA  /  # SNÍMKŮ" } },
        { "header", "ru", { "ВОЛНОВАЯ ТАБЛИЦА  /  # КАДР", "ВОЛНОВАЯ ТАБЛИЦА  /  # КАДРА", "ВОЛНОВАЯ ТАБЛИЦА  /  # КАДРОВ" } },
        { "header", "ro", { "WAVETABLE  /  # CADRU", "WAVETABLE  /  # CADRE", "WAVETABLE  /  # DE CADRE" } },
        { "mseg UNI SYNC", "en", { "# POINT / UNI / SYNC", "# POINTS / UNI / SYNC", "# POINTS / UNI / SYNC" } },
        { "mseg UNI SYNC", "de", { "# PUNKT / UNI / SYNC", "# PUNKTE / UNI / SYNC", "# PUNKTE / UNI / SYNC" } },
        { "mseg UNI SYNC", "pl", { "# PUNKT / UNI / SYNC", "# PUNKTY / UNI / SYNC", "# PUNKTÓW / UNI / SYNC" } },
        { "mseg UNI SYNC", "cs", { "# BOD / UNI / SYNC", "# BODY / UNI / SYNC", "# BODŮ / UNI / SYNC" } },
        { "mseg UNI SYNC", "ru", { "# ТОЧКА / УНИ / СИНХР", "# ТОЧКИ / УНИ / СИНХР", "# ТОЧЕК / УНИ / СИНХР" } },
        { "mseg UNI SYNC", "ro", { "# PUNCT / UNI / SYNC", "# PUNCTE / UNI / SYNC", "# DE PUNCTE / UNI / SYNC" } },
        { "mseg UNI FREE", "en", { "# POINT / UNI / FREE", "# POINTS / UNI / FREE", "# POINTS / UNI / FREE" } },
        { "mseg UNI FREE", "de", { "# PUNKT / UNI / FREI", "# PUNKTE / UNI / FREI", "# PUNKTE / UNI / FREI" } },
        { "mseg UNI FREE", "pl", { "# PUNKT / UNI / WOLNY", "# PUNKTY / UNI / WOLNY", "# PUNKTÓW / UNI / WOLNY" } },
        { "mseg UNI FREE", "cs", { "# BOD / UNI / VOLNÝ", "# BODY / UNI / VOLNÝ", "# BODŮ / UNI / VOLNÝ" } },
        { "mseg UNI FREE", "ru", { "# ТОЧКА / УНИ / СВОБ", "# ТОЧКИ / УНИ / СВОБ", "# ТОЧЕК / УНИ / СВОБ" } },
        { "mseg UNI FREE", "ro", { "# PUNCT / UNI / LIBER", "# PUNCTE / UNI / LIBER", "# DE PUNCTE / UNI / LIBER" } },
        { "mseg BI SYNC", "en", { "# POINT / BI / SYNC", "# POINTS / BI / SYNC", "# POINTS / BI / SYNC" } },
        { "mseg BI SYNC", "de", { "# PUNKT / BI / SYNC", "# PUNKTE / BI / SYNC", "# PUNKTE / BI / SYNC" } },
        { "mseg BI SYNC", "pl", { "# PUNKT / BI / SYNC", "# PUNKTY / BI / SYNC", "# PUNKTÓW / BI / SYNC" } },
        { "mseg BI SYNC", "cs", { "# BOD / BI / SYNC", "# BODY / BI / SYNC", "# BODŮ / BI / SYNC" } },
        { "mseg BI SYNC", "ru", { "# ТОЧКА / БИ / СИНХР", "# ТОЧКИ / БИ / СИНХР", "# ТОЧЕК / БИ / СИНХР" } },
        { "mseg BI SYNC", "ro", { "# PUNCT / BI / SYNC", "# PUNCTE / BI / SYNC", "# DE PUNCTE / BI / SYNC" } },
        { "mseg BI FREE", "en", { "# POINT / BI / FREE", "# POINTS / BI / FREE", "# POINTS / BI / FREE" } },
        { "mseg BI FREE", "de", { "# PUNKT / BI / FREI", "# PUNKTE / BI / FREI", "# PUNKTE / BI / FREI" } },
        { "mseg BI FREE", "pl", { "# PUNKT / BI / WOLNY", "# PUNKTY / BI / WOLNY", "# PUNKTÓW / BI / WOLNY" } },
        { "mseg BI FREE", "cs", { "# BOD / BI / VOLNÝ", "# BODY / BI / VOLNÝ", "# BODŮ / BI / VOLNÝ" } },
        { "mseg BI FREE", "ru", { "# ТОЧКА / БИ / СВОБ", "# ТОЧКИ / БИ / СВОБ", "# ТОЧЕК / БИ / СВОБ" } },
        { "mseg BI FREE", "ro", { "# PUNCT / BI / LIBER", "# PUNCTE / BI / LIBER", "# DE PUNCTE / BI / LIBER" } },
        { "held", "en", { "LATCH ON  /  # HELD  /  CLICK A KEY AGAIN TO RELEASE", "LATCH ON  /  # HELD  /  CLICK A KEY AGAIN TO RELEASE", "LATCH ON  /  # HELD  /  CLICK A KEY AGAIN TO RELEASE" } },
        { "held", "de", { "HALTEN AN  /  # GEHALTEN  /  TASTE ERNEUT KLICKEN ZUM LOSLASSEN", "HALTEN AN  /  # GEHALTEN  /  TASTE ERNEUT KLICKEN ZUM LOSLASSEN", "HALTEN AN  /  # GEHALTEN  /  TASTE ERNEUT KLICKEN ZUM LOSLASSEN" } },
        { "held", "pl", { "PODTRZYMANIE WŁ.  /  # TRZYMANA  /  KLIKNIJ KLAWISZ PONOWNIE, ABY ZWOLNIĆ", "PODTRZYMANIE WŁ.  /  # TRZYMANE  /  KLIKNIJ KLAWISZ PONOWNIE, ABY ZWOLNIĆ", "PODTRZYMANIE WŁ.  /  # TRZYMANYCH  /  KLIKNIJ KLAWISZ PONOWNIE, ABY ZWOLNIĆ" } },
        { "held", "cs", { "DRŽET ZAP.  /  DRŽENO: #  /  KLÁVESU UVOLNÍTE DALŠÍM KLIKNUTÍM", "DRŽET ZAP.  /  DRŽENO: #  /  KLÁVESU UVOLNÍTE DALŠÍM KLIKNUTÍM", "DRŽET ZAP.  /  DRŽENO: #  /  KLÁVESU UVOLNÍTE DALŠÍM KLIKNUTÍM" } },
        { "held", "ru", { "ФИКСАЦИЯ ВКЛ.  /  УДЕРЖАНО: #  /  НАЖМИТЕ КЛАВИШУ ЕЩЁ РАЗ, ЧТОБЫ ОТПУСТИТЬ", "ФИКСАЦИЯ ВКЛ.  /  УДЕРЖАНО: #  /  НАЖМИТЕ КЛАВИШУ ЕЩЁ РАЗ, ЧТОБЫ ОТПУСТИТЬ", "ФИКСАЦИЯ ВКЛ.  /  УДЕРЖАНО: #  /  НАЖМИТЕ КЛАВИШУ ЕЩЁ РАЗ, ЧТОБЫ ОТПУСТИТЬ" } },
        { "held", "ro", { "MENȚINERE ACTIVĂ  /  # MENȚINUTĂ  /  CLIC DIN NOU PE O CLAPĂ PENTRU A O ELIBERA", "MENȚINERE ACTIVĂ  /  # MENȚINUTE  /  CLIC DIN NOU PE O CLAPĂ PENTRU A O ELIBERA", "MENȚINERE ACTIVĂ  /  # DE MENȚINUTE  /  CLIC DIN NOU PE O CLAPĂ PENTRU A O ELIBERA" } },
    };
    // The language is selected once for each row and then serves all nine counts.
    for (const auto& row : rows)
    {
        select (row.code);
        const auto& text = texts.at (row.text);
        for (int i = 0; i < (int) std::size (counts); ++i)
        {
            // Picks the letter that belongs to this count. Example: Polish and i = 7 mean the
            // count 22; the eighth letter of "MOFFMMMFM" is F, so the second text applies, and "#
            // ramki" becomes "22 ramki". For i = 6, the count 21, the letter is M and the result
            // is "21 ramek".
            const char form = formOfCount.at (row.code)[i];
            // O picks the first text and F the second; any other letter falls through to the
            // third. All "#" signs are replaced, which the import rows rely on, as they carry the
            // count twice. The 2048 of the scan rows is written out in the table, already with the
            // noun form it needs.
            const auto expected = juce::String::fromUTF8 (row.forms[form == 'O' ? 0 : form == 'F' ? 1 : 2]).replace ("#", juce::String (counts[i]));
            EXPECT_EQ (text (counts[i]), expected) << row.text << " / " << row.code << " / " << counts[i];
        }
    }

    // Arabic has six forms: zero, one, two, few (3-10, and each hundred's
    // 3-10), many (11-99, and each hundred's 11-99) and other (100-102 ...).
    const int arabicCounts[] { 0, 1, 2, 3, 10, 11, 99, 100, 101, 102, 103, 111 };
    // One letter for each count above, in the same order: Z zero, O one, T two, F few, M many, X
    // other. After 99 the pattern depends on the last two digits: 100, 101 and 102 are all X, then
    // 103 is F again like 3, and 111 is M like 11. That 101 and 102 do not go back to O and T is
    // the easiest point to get wrong.
    const char* const arabicForms = "ZOTFFMMXXXFM";
    // A table of its own, because six forms do not fit the three of the rows above. It needs no
    // language code, as all its rows are Arabic.
    const struct
    {
        const char* text;
        // Several of the six may read alike. The frame noun is the same for zero, one and other,
        // and the channel noun differs only for two and few, so the frame rows are the ones that
        // tell many from other.
        const char* forms[6]; // zero, one, two, few, many, other; "#" is the count
    } arabicRows[] {
        { "preview", { "المعاينة جاهزة: # إطار.", "المعاينة جاهزة: # إطار.", "المعاينة جاهزة: # إطاران.", "المعاينة جاهزة: # إطارات.", "المعاينة جاهزة: # إطارًا.", "المعاينة جاهزة: # إطار." } },
        { "import", { "تم استيراد Take - # إطار × # عينة (الثقة 97%).", "تم استيراد Take - # إطار × # عينة (الثقة 97%).", "تم استيراد Take - # إطاران × # عينتان (الثقة 97%).",
                      "تم استيراد Take - # إطارات × # عينات (الثقة 97%).", "تم استيراد Take - # إطارًا × # عينة (الثقة 97%).", "تم استيراد Take - # إطار × # عينة (الثقة 97%)." } },
        { "scan", { "تم استيراد Take - # إطار × 2048 عينة (مسح صوتي؛ موضع WT يتنقّل عبر التسجيل).", "تم استيراد Take - # إطار × 2048 عينة (مسح صوتي؛ موضع WT يتنقّل عبر التسجيل).",
                    "تم استيراد Take - # إطاران × 2048 عينة (مسح صوتي؛ موضع WT يتنقّل عبر التسجيل).", "تم استيراد Take - # إطارات × 2048 عينة (مسح صوتي؛ موضع WT يتنقّل عبر التسجيل).",
                    "تم استيراد Take - # إطارًا × 2048 عينة (مسح صوتي؛ موضع WT يتنقّل عبر التسجيل).", "تم استيراد Take - # إطار × 2048 عينة (مسح صوتي؛ موضع WT يتنقّل عبر التسجيل)." } },
        { "region", { "تم إنشاء Take - Region (# إطار). اختر تحميل إلى OSC لاستخدام هذا المقطع.", "تم إنشاء Take - Region (# إطار). اختر تحميل إلى OSC لاستخدام هذا المقطع.",
                      "تم إنشاء Take - Region (# إطاران). اختر تحميل إلى OSC لاستخدام هذا المقطع.", "تم إنشاء Take - Region (# إطارات). اختر تحميل إلى OSC لاستخدام هذا المقطع.",
                      "تم إنشاء Take - Region (# إطارًا). اختر تحميل إلى OSC لاستخدام هذا المقطع.", "تم إنشاء Take - Region (# إطار). اختر تحميل إلى OSC لاستخدام هذا المقطع." } },
        { "frames", { "# إطار", "# إطار", "# إطاران", "# إطارات", "# إطارًا", "# إطار" } },
        { "channels", { "# قناة", "# قناة", "# قناتان", "# قنوات", "# قناة", "# قناة" } },
        { "source samples", { "# عينة من المصدر", "# عينة من المصدر", "# عينتان من المصدر", "# عينات من المصدر", "# عينة من المصدر", "# عينة من المصدر" } },
        { "header", { "جدول الموجات  /  # إطار", "جدول الموجات  /  # إطار", "جدول الموجات  /  # إطاران", "جدول الموجات  /  # إطارات", "جدول الموجات  /  # إطارًا", "جدول الموجات  /  # إطار" } },
        { "mseg UNI SYNC", { "# نقطة / أحادي / متزامن", "# نقطة / أحادي / متزامن", "# نقطتان / أحادي / متزامن", "# نقاط / أحادي / متزامن", "# نقطة / أحادي / متزامن", "# نقطة / أحادي / متزامن" } },
        { "mseg UNI FREE", { "# نقطة / أحادي / حر", "# نقطة / أحادي / حر", "# نقطتان / أحادي / حر", "# نقاط / أحادي / حر", "# نقطة / أحادي / حر", "# نقطة / أحادي / حر" } },
        { "mseg BI SYNC", { "# نقطة / ثنائي / متزامن", "# نقطة / ثنائي / متزامن", "# نقطتان / ثنائي / متزامن", "# نقاط / ثنائي / متزامن", "# نقطة / ثنائي / متزامن", "# نقطة / ثنائي / متزامن" } },
        { "mseg BI FREE", { "# نقطة / ثنائي / حر", "# نقطة / ثنائي / حر", "# نقطتان / ثنائي / حر", "# نقاط / ثنائي / حر", "# نقطة / ثنائي / حر", "# نقطة / ثنائي / حر" } },
        { "held", { "التثبيت مفعّل  /  # نغمة مثبّتة  /  انقر المفتاح مرة أخرى لتحريره", "التثبيت مفعّل  /  # نغمة مثبّتة  /  انقر المفتاح مرة أخرى لتحريره",
                    "التثبيت مفعّل  /  # نغمتان مثبّتتان  /  انقر المفتاح مرة أخرى لتحريره", "التثبيت مفعّل  /  # نغمات مثبّتة  /  انقر المفتاح مرة أخرى لتحريره",
                    "التثبيت مفعّل  /  # نغمة مثبّتة  /  انقر المفتاح مرة أخرى لتحريره", "التثبيت مفعّل  /  # نغمة مثبّتة  /  انقر المفتاح مرة أخرى لتحريره" } },
    };
    // Selected once before the loops, since the language stays the same for all the rows.
    select ("ar");
    for (const auto& row : arabicRows)
        for (int i = 0; i < (int) std::size (arabicCounts); ++i)
        {
            // The position of the letter in this string is the index into forms, so the string
            // must keep the order zero, one, two, few, many, other. The count 103 has the letter
            // F, found at index 3, which picks the few form. A letter missing from the string
            // would give -1 and read in front of the array, so the list of forms above may use no
            // others.
            const auto form = juce::String ("ZOTFMX").indexOfChar (arabicForms[i]);
            const auto expected = juce::String::fromUTF8 (row.forms[form]).replace ("#", juce::String (arabicCounts[i]));
            // Uses the same functions as the first table, so a text added to the map needs a row
            // here as well as its six rows there to be covered in every language. The message
            // names the text and the count, which together identify the failing form.
            EXPECT_EQ (texts.at (row.text) (arabicCounts[i]), expected) << row.text << " / ar / " << arabicCounts[i];
        }
}
