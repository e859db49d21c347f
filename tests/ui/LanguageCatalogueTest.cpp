/*
 * Checks the embedded language catalogue and the parser that reads it. Tests of the shipped data
 * work on two views of the same bytes: the parsed catalogue with its locales and lookup tables,
 * and the raw JSON tree, where keys still read as written. The completeness test guarantees a
 * non-empty text for the English keys in the listed locales, and the hint test builds on that to
 * compare hints with captions. The last tests feed small or broken documents to the parser and try
 * the key and script helpers alone.
 */
#include "ui/LanguageCatalogue.h"

#include "KorvaneBinaryData.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace kvane::ui
{
namespace
{
// The embedded catalogue parsed on its own: the shipped file, not whatever a
// test may have installed process-wide.
const LanguageCatalogue& shippedCatalogue()
{
    // Parsed once, on the first call. The static lives until the program ends, so table pointers
    // taken from it stay valid throughout a test. The explicit size means the data needs no
    // terminating zero.
    static const auto catalogue = parseLanguageCatalogue (juce::String::fromUTF8 (
        KorvaneBinaryData::KorvaneLanguages_json, KorvaneBinaryData::KorvaneLanguages_jsonSize));
    return catalogue;
}

// The parser normalises keys and keeps the first of those that collide, so duplicates and stray
// white space are visible only in this raw tree.
juce::var shippedDocument()
{
    return juce::JSON::parse (juce::String::fromUTF8 (KorvaneBinaryData::KorvaneLanguages_json,
                                                      KorvaneBinaryData::KorvaneLanguages_jsonSize));
}

TEST (LanguageCatalogueTest, ListsTheTwentyFiveLocalesInMenuOrder)
{
    const char* codes[] = { "pl", "en", "de", "es", "fr", "it", "pt", "id", "ja", "ko", "zh-Hans", "zh-Hant", "hi",
                            "ar", "ru", "uk", "tr", "cs", "sk", "nl", "ro", "hu", "sv", "th", "vi" };
    const auto& locales = shippedCatalogue().locales;
    // Fatal, because the loop below indexes codes by the size of locales and would read past its
    // end if there were more of them.
    ASSERT_EQ (locales.size(), std::size (codes));
    for (size_t i = 0; i < locales.size(); ++i)
    {
        EXPECT_EQ (locales[i].code, juce::String (codes[i]));
        // Arabic is the one right-to-left locale; the flag must be false for the rest.
        EXPECT_EQ (locales[i].rtl, locales[i].code == "ar") << codes[i];
        EXPECT_TRUE (locales[i].name.isNotEmpty()) << codes[i];
    }
    // Positions 6 and 13 are "pt" and "ar" in the list above. The names are non-ASCII, so the
    // expected text has to be decoded from UTF-8 explicitly.
    EXPECT_EQ (locales[6].name, juce::String::fromUTF8 ("Português"));
    EXPECT_EQ (locales[13].name, juce::String::fromUTF8 ("العربية"));
}

// Every table holds exactly the keys of "en" (compared as written in the file,
// so a key that normalises onto another is caught too), "en" maps every text to
// itself or a refinement of it, and no translation loses or invents a "%n"
// marker.
TEST (LanguageCatalogueTest, EveryLocaleHasExactlyTheEnglishKeysAndKeepsTheMarkers)
{
    // This var keeps the tree alive; translations below is a bare pointer into it and must not
    // outlive it.
    const auto document = shippedDocument();
    auto* translations = document["translations"].getDynamicObject();
    ASSERT_NE (translations, nullptr);

    // A value that is not an object gives an empty set. The sorted order of std::set is also what
    // the set_difference calls below require.
    const auto keysOf = [] (const juce::var& table)
    {
        std::set<juce::String> keys;
        if (auto* object = table.getDynamicObject())
            for (const auto& entry : object->getProperties())
                keys.insert (entry.name.toString());
        return keys;
    };
    const auto english = keysOf (translations->getProperty ("en"));
    // With no English keys the per-key checks would run zero times and pass without testing
    // anything.
    ASSERT_FALSE (english.empty());

    // Collects the numbered markers with their repeats, so using "%1" twice differs from using it
    // once. "Created %1 (%2 frames)" gives { %1, %2 }, and "within 0-100%." gives nothing, because
    // no digit follows the sign.
    const auto markersOf = [] (const juce::String& text)
    {
        std::multiset<juce::String> markers;
        for (int i = text.indexOfChar ('%'); i >= 0; i = text.indexOfChar (i + 1, '%'))
        {
            // Takes the whole run of digits, so "%12" counts as one marker and not as "%1"
            // followed by a 2.
            int end = i + 1;
            while (end < text.length() && juce::CharacterFunctions::isDigit (text[end]))
                ++end;
            // If end has not moved, the percent sign stands alone and is ordinary text.
            if (end > i + 1)
                markers.insert (text.substring (i, end));
        }
        return markers;
    };

    for (const auto& locale : shippedCatalogue().locales)
    {
        const auto table = translations->getProperty (locale.code);
        // A locale listed without a table yields a void value here and stops the test, as nothing
        // further could be compared.
        ASSERT_TRUE (table.isObject()) << locale.code;
        const auto keys = keysOf (table);
        std::vector<juce::String> missing, extra;
        // Run in both directions: English keys the table lacks, then keys the table has beyond the
        // English ones.
        std::set_difference (english.begin(), english.end(), keys.begin(), keys.end(), std::back_inserter (missing));
        std::set_difference (keys.begin(), keys.end(), english.begin(), english.end(), std::back_inserter (extra));
        // The message is evaluated only when the check fails, that is when missing has an entry,
        // so front() and size() - 1 are valid there.
        EXPECT_TRUE (missing.empty()) << locale.code << " lacks \"" << missing.front() << "\" and "
                                      << (missing.size() - 1) << " more";
        EXPECT_TRUE (extra.empty()) << locale.code << " has extra \"" << (extra.empty() ? "" : extra.front()) << "\"";

        for (const auto& key : english)
        {
            // Looked up by the key as written, without normalising. An absent key gives an empty
            // string and fails the next check.
            const auto translation = table[juce::Identifier (key)].toString();
            EXPECT_TRUE (translation.isNotEmpty()) << locale.code << ": " << key;
            // Multisets ignore position, so a translation may reorder its markers to suit its
            // grammar but has to use each as often as the key does. English runs through the same
            // check.
            EXPECT_EQ (markersOf (translation), markersOf (key)) << locale.code << ": " << key << " -> " << translation;
        }
    }
}

// A hint that names a button, a dial or a choice names it as its caption (or
// the choice's item) reads in the same language, so the musician finds the
// control the hint speaks of.
TEST (LanguageCatalogueTest, HintsNameButtonsDialsAndChoicesAsTheyRead)
{
    // Pairs an English hint, which is its lookup key, with the English captions it mentions. The
    // wording must match the catalogue key apart from white space that normalising evens out. A
    // hint may appear twice when it names controls of different kinds, as the ones about a Global
    // source do for MOD and for Global.
    const struct
    {
        const char* hint;
        std::vector<const char*> controls;
    } hints[] {
        { "Drag a row to reorder. REPLACE changes its effect.", { "REPLACE" } },
        { "Select the source time range. CREATE REGION saves a separate WAV; LOAD TO OSC uses it.", { "CREATE REGION", "LOAD TO OSC" } },
        { "Select at least 32 samples, with START before END.", { "START", "END" } },
        { "START must be before END.", { "START", "END" } },
        { "Region START must be before END, within 0-100%.", { "START", "END" } },
        { "No wavetables match the current filters. Use RESET FILTERS to show all sources.", { "RESET FILTERS" } },
        { "Created %1 (%2 frames). Select LOAD TO OSC to use this region.", { "LOAD TO OSC" } },
        { "Created %1 (%2 frame). Select LOAD TO OSC to use this region.", { "LOAD TO OSC" } },
        { "All four envelopes, four LFOs and two MSEGs. PIN assigns the selected source to a quick-access row.", { "PIN" } },
        { "Quick access. Choose any source in the header and PIN it here.", { "PIN" } },
        { "Arm the selected Macro as the global DRAG MOD source and return to HOME to choose a target.", { "DRAG MOD", "HOME" } },
        { "No assignments. Use ASSIGN TARGET or choose this Macro in DRAG MOD.", { "ASSIGN TARGET", "DRAG MOD" } },
        { "Browse the %1 presets matching the Browser filters. Reset filters in BROWSE to return to the full library.", { "BROWSE" } },
        { "Choose the independent A-D source engines and edit four FM operators on TONE.", { "TONE" } },
        { "Click CONFIRM CLEAR to remove every Matrix route for this Macro.", { "CONFIRM CLEAR" } },
        { "Formant frequencies follow Vowel A/B, Morph and Shift on the CHARACTER page.", { "CHARACTER" } },
        { "Keytrack affects cutoff; Formant frequencies follow the vowel controls on the CHARACTER page.", { "CHARACTER" } },
        { "Inactive: this filter uses a V2 model. Use CHARACTER to edit its active response.", { "CHARACTER" } },
        { "Legacy filter response. Use CHARACTER for the full model settings.", { "CHARACTER" } },
        { "Open Filter 1 model, response, slope, drive and vowel controls on CHARACTER.", { "CHARACTER" } },
        { "Open Filter 2 model, response, slope, drive and vowel controls on CHARACTER.", { "CHARACTER" } },
        { "Response used when Filter 2 is set to Legacy. Select the active model and response on HOME or CHARACTER.",
          { "HOME", "CHARACTER" } },
        { "Factory preset is read-only. Load it and use top SAVE to create a User copy.", { "SAVE" } },
        { "LEGACY v1 - load is safe; load it and use top SAVE to upgrade explicitly to v2.", { "SAVE" } },
        { "Live listening tool after Master. Clears when leaving OUTPUT or closing the editor. Never saved; ignored in offline renders.",
          { "OUTPUT" } },
        { "FX needs a Global source. Set LFO/MSEG Scope to Global in MOD or select a Macro.", { "MOD" } },
        { "FX requires a Global source. Set the LFO/MSEG Scope to Global in MOD, or select a Macro/Mod Wheel.", { "MOD" } },
        { "Open full Sub / Noise settings in SYNTH", { "SYNTH" } },
        { "Orbit view: displays the Vector Motion path and position. Use MOTION above to edit it.", { "MOTION" } },
        { "Release all on-screen latched notes. LATCH stays enabled; other MIDI notes and effect tails are preserved.", { "LATCH" } },
        { "Try a different search or choose RESET FILTERS to show the full library.", { "RESET FILTERS" } },
        { "Remember a separate base XY for OSC MIX, TONE, FX and CUSTOM. Switch off to use the shared Vector X/Y controls.",
          { "OSC MIX", "TONE", "FX", "CUSTOM" } },
        { "OSC MIX: oscillator crossfade. TONE: wavetable, filter and Sculpt. FX: active effects. "
          "CUSTOM: eight freely assigned parameter lanes. Each mode can remember its own XY and A-D points.",
          { "OSC MIX", "TONE", "FX", "CUSTOM" } },
        { "8 CUSTOM lanes | Edit the selected A-D scene. Drag points to shape the field; drag empty space to play.", { "CUSTOM" } },
        { "Make a new DNA variation. KEEP LOW preserves MASS; envelope attack, tuning, routing and effect types remain intact.",
          { "KEEP LOW", "MASS" } },
        // Dials, by their captions.
        { "EVOLVE keeps the current MASS setting. Attack, sub waveform/octave and oscillator tuning are always preserved.", { "MASS" } },
        { "Each grain explores nearby wavetable frames. Existing WT POS modulation stays active.", { "WT POS" } },
        { "Audio scan: WT POS moves through the source recording.", { "WT POS" } },
        { "Single cycle: WT POS has one frame; choose a source region below.", { "WT POS" } },
        { "Wavetable: WT POS morphs between detected frames.", { "WT POS" } },
        { "Animation paused. Click to resume. WT POS remains editable.", { "WT POS" } },
        { "Click to pause the waveform animation. Click again to resume. WT POS remains editable.", { "WT POS" } },
        { "LIVE SOURCE / EFFECTIVE WT POS + PHASE", { "WT POS" } },
        { "Imported %1 - %2 frames x %3 samples (audio scan; WT POS scans the recording).", { "WT POS" } },
        { "Imported %1 - %2 frame x %3 samples (audio scan; WT POS scans the recording).", { "WT POS" } },
        { "Outside LENGTH - saved for later", { "LENGTH" } },
        { "Step %1 / %2. Drag or type a value; steps outside LENGTH are stored for later use.", { "LENGTH" } },
        { "Select which Macro assignment is edited by MIN / MAX / CURVE below. All assignments remain active at the same "
          "time; changing this list does not solo or enable a route.",
          { "MIN", "MAX", "CURVE" } },
        { "MORPH 0% preserves all four oscillator levels; 100% uses the Vector crossfade.", { "MORPH" } },
        { "DEPTH blends A-D: WT position / logarithmic cutoff / Sculpt / drive.", { "DEPTH" } },
        { "DEPTH blends active FX: distortion / delay / reverb / chorus. Add effects in FX.", { "DEPTH" } },
        // Choices, by their captions and the items they show.
        { "Procedural noise colour or texture. SUB OCTAVE changes only the sub oscillator.", { "SUB OCTAVE" } },
        { "Amount contributed by the INDEX MODULATION source. The shared bank is used by every oscillator currently set to FM.",
          { "INDEX MODULATION" } },
        { "FX needs a Global source. Set LFO/MSEG Scope to Global in MOD or select a Macro.", { "Global" } },
        { "FX requires a Global source. Set the LFO/MSEG Scope to Global in MOD, or select a Macro/Mod Wheel.", { "Global" } },
    };
    for (const auto& locale : shippedCatalogue().locales)
    {
        const auto* table = shippedCatalogue().findTable (locale.code);
        // Fatal, since the table is dereferenced for the lookups below.
        ASSERT_NE (table, nullptr) << locale.code;
        for (const auto& h : hints)
            for (const auto* control : h.controls)
            {
                // An entry that no longer matches a catalogue key gives an empty hint, which
                // cannot contain its caption, so a stale row in the list above shows up as a
                // failure.
                const auto hint = lookupTranslation (*table, h.hint);
                const auto label = lookupTranslation (*table, control);
                // The comparison is case-sensitive: the hint has to repeat the translated caption
                // in the capitals the control shows.
                EXPECT_TRUE (hint.contains (label))
                    << locale.code << ": \"" << hint << "\" names " << control << " as \"" << label << "\"?";
                // A label found inside another word ("TON" in "TONE") must not hide
                // the English label left standing beside it ("SYNTHÉ" holds "SYNTH" itself).
                if (! label.contains (control))
                    EXPECT_FALSE (hint.containsWholeWord (control)) << locale.code << ": \"" << hint << "\" still says " << control;
            }
    }
}

TEST (LanguageCatalogueTest, ParsingKeepsTheFirstOfKeysThatNormaliseAlike)
{
    // In a raw string the backslashes reach the JSON parser, which turns them into a real line
    // break and tab. " Two\nlines " then normalises to "Two lines", the same as the second key,
    // and the earlier text "Erster" is kept.
    const auto catalogue = parseLanguageCatalogue (R"({
        "locales": [ { "code": "de" }, { "name": "Nameless" } ],
        "translations": { "de": { " Two\nlines ": "Erster", "Two lines": "Zweiter", "Tab\there": "Tab" } } })");
    // The entry without a code is kept as well. Missing fields become empty strings, and a missing
    // direction means left to right.
    ASSERT_EQ (catalogue.locales.size(), 2u);
    EXPECT_EQ (catalogue.locales[0].name, "");
    EXPECT_FALSE (catalogue.locales[0].rtl);
    EXPECT_EQ (catalogue.locales[1].code, "");
    const auto* table = catalogue.findTable ("de");
    ASSERT_NE (table, nullptr);
    // The lookup normalises the text it is given too, so a tab in the query matches the space in
    // the stored key.
    EXPECT_EQ (lookupTranslation (*table, "Two\tlines"), "Erster");
    EXPECT_EQ (lookupTranslation (*table, "Tab here"), "Tab");
    // Normalising leaves letter case alone, so a lower-case query finds nothing and gives an empty
    // string.
    EXPECT_EQ (lookupTranslation (*table, "tab here"), "");
}

TEST (LanguageCatalogueTest, BrokenDocumentsGiveEmptyParts)
{
    // In turn: no text, truncated JSON, valid JSON whose root is an array, and an object whose two
    // members have the wrong types.
    for (const auto* text : { "", "{", "[1, 2]", R"({"locales": 3, "translations": []})" })
    {
        const auto catalogue = parseLanguageCatalogue (text);
        // Both parts come back empty, so a caller can loop over the result of a bad document
        // without a separate error check.
        EXPECT_TRUE (catalogue.locales.empty()) << text;
        EXPECT_TRUE (catalogue.translations.empty()) << text;
    }
}

TEST (LanguageCatalogueTest, KeyNormalisationAndArabicDetection)
{
    // The ends are trimmed, then each control character becomes one space. CR and LF count
    // separately, which leaves two spaces between A and B, and runs of spaces are not merged.
    EXPECT_EQ (normaliseTranslationKey ("  A\r\nB\tC  "), "A  B C");
    // A key of nothing but white space normalises to the empty string.
    EXPECT_EQ (normaliseTranslationKey ("\n"), "");
    // Arabic letters anywhere in the text are enough, even after Latin ones.
    EXPECT_TRUE (containsArabicScript (juce::String::fromUTF8 ("FILTER مرشح")));
    // This is the first code point of the Arabic Supplement block, outside the basic range U+0600
    // to U+06FF, so testing the basic range alone would miss it.
    EXPECT_TRUE (containsArabicScript (juce::String::fromUTF8 ("\xdd\x90"))); // U+0750
    // Hebrew is also written from right to left, but the test is for the script and not for the
    // direction.
    EXPECT_FALSE (containsArabicScript (juce::String::fromUTF8 ("Ελληνικά עברית")));
}
} // namespace
} // namespace kvane::ui
