/*
 * Turns English interface text into the current language, and gives the English back when no rule
 * or catalogue entry applies. translate is the way in: it settles context braces first, then texts
 * that must stay as they are, then fixed patterns and the whole-text lookup. Only after those does
 * it split at a separator or try a count phrase. translateComposite sends its pieces back through
 * translate, so each piece meets the same rules. An empty lookup result means "not found"
 * throughout and lets the next rule try.
 */
#include "ui/Translate.h"

#include "ui/InterfaceLanguage.h"
#include "ui/LanguageCatalogue.h"

namespace kvane::ui
{
namespace
{
const juce::StringArray& countWords()
{
    static const juce::StringArray words { "frames", "channels", "samples", "route", "routes",
                                           "step",   "steps",    "assigned targets" };
    return words;
}

const juce::StringArray& readoutLabels()
{
    static const juce::StringArray labels { "VOICES", "LATE", "ACTIVE", "VALID", "POSITION", "STEP" };
    return labels;
}

// Tried in this order: the widest separator first, so "A  /  B" is not split
// at its inner " / ".
const juce::StringArray& separators()
{
    static const juce::StringArray list { "\n", "  /  ", " / ", " | ", ": " };
    return list;
}

// Case is ignored, so "Normal" and "high" are exempt just as "NORMAL" and "HIGH" are.
bool isNeverTranslated (const juce::String& text)
{
    for (const auto& term : neverTranslatedTerms())
        if (text.equalsIgnoreCase (term))
            return true;
    return false;
}

bool isLocaleName (const LanguageCatalogue& catalogue, const juce::String& text)
{
    for (const auto& locale : catalogue.locales)
        if (locale.name == text)
            return true;
    return false;
}

// Splits at the last space: "440 Hz" gives "440" and "Hz", and both halves must qualify. No space,
// or only a leading one, gives an index below 1 and fails.
bool isNumberWithUnit (const juce::String& text)
{
    const auto i = text.lastIndexOfChar (' ');
    if (i < 1 || ! isNeverTranslated (text.substring (i + 1)))
        return false;
    const auto number = text.substring (0, i);
    return number.containsOnly ("0123456789.,+-()%") || number == "-inf" || number == "inf";
}

juce::String translateComposite (const juce::String& text, const juce::String& separator,
                                 const LanguageCatalogue::Table* table)
{
    juce::String result;
    auto rest = text;
    const bool labelForm = separator == ": ";
    // Each head ends at the first separator left, so it is shorter than the text and no longer
    // holds that separator, which is why the recursion through translate ends.
    for (auto at = rest.indexOf (separator); at >= 0; at = rest.indexOf (separator))
    {
        const auto head = rest.substring (0, at);
        auto h = ui::translate (head);
        if (h == head && labelForm && table != nullptr)
        {
            // 'CUTOFF: 440 Hz' may only be catalogued in its label form "CUTOFF:".
            const auto t = lookupTranslation (*table, head + ":");
            // The separator appended below brings its own colon, so one ending the catalogue entry
            // is dropped to avoid "::".
            if (t.isNotEmpty())
                h = t.endsWith (":") ? t.dropLastCharacters (1) : t;
        }
        result << h << separator;
        rest = rest.substring (at + separator.length());
    }
    // The value of 'LABEL: value' is data, never text to translate.
    result << (labelForm ? rest : ui::translate (rest));
    return result;
}

// Handles a number before a known word ("4 frames") or a known label before a number ("VOICES
// 3/16"). The number is kept as written, and an empty result tells translate that neither form
// matched.
juce::String translateCountedPhrase (const juce::String& text, const LanguageCatalogue::Table& table)
{
    const auto n = text.indexOfChar (' ');
    if (n < 1)
        return {};
    const auto first = text.substring (0, n);
    const auto rest = text.substring (n + 1);

    if (first.containsOnly ("0123456789.+-()%") && countWords().contains (rest))
        if (const auto t = lookupTranslation (table, rest); t.isNotEmpty())
            return first + " " + t;

    if (readoutLabels().contains (first) && rest.containsOnly ("0123456789.+-()%/"))
        if (const auto t = lookupTranslation (table, first); t.isNotEmpty())
            return t + " " + rest;

    return {};
}
} // namespace

const juce::StringArray& neverTranslatedTerms()
{
    static const juce::StringArray terms {
        "A", "B", "C", "D", "L", "R", "X", "Y", "Q", "XY", "A/B", "A / B", "L/R", "L = R", "LP", "HP", "BP",
        "Hz", "kHz", "dB", "dBFS", "LUFS", "RMS", "ms", "s", "st", "ct", "deg", "BPM", "%", "INIT", "MASTER",
        "ECO", "NORMAL", "HIGH", "Korvane", "Kvane", "Brindle Mill Audio", "Rizovi Dire", "Durov Uver",
        "Zidiro Zovir", "Zuzar IRU", "Nebula", "OskelFXs", "Ferrix", "Thermion", "Vadev Azedaza", "VST3", "VST",
        "MIDI", "MPE", "FM", "ENV", "LFO", "MSEG", "Reactor"
    };
    return terms;
}

juce::String withoutContext (const juce::String& text)
{
    if (! text.endsWithChar ('}'))
        return text;
    const auto open = text.lastIndexOf (" {");
    // An index of 0 would leave nothing to show, so such a text stays whole.
    return open > 0 ? text.substring (0, open) : text;
}

juce::String translate (const juce::String& text)
{
    const auto& code = currentLanguage().code;
    // Comes before the English shortcut, because English too must lose the braces.
    if (const auto shown = withoutContext (text); shown != text)
    {
        if (code != "en")
            if (const auto* table = languageCatalogue().findTable (code))
                if (const auto t = lookupTranslation (*table, text); t.isNotEmpty())
                    return t;
        return shown;
    }
    if (code == "en" || text.isEmpty())
        return text;

    const auto& catalogue = languageCatalogue();
    // Tested before any lookup or split, so "A / B" is not taken apart at its separator.
    if (isLocaleName (catalogue, text) || isNeverTranslated (text.trim()) || isNumberWithUnit (text))
        return text;

    const auto* table = catalogue.findTable (code);

    if (text.startsWith ("OSC ") && text.substring (4).containsOnly ("ABCD0123456789 "))
        return text;

    if (table != nullptr)
    {
        // The prefix has 9 characters, so length 10 admits exactly one more: "OPERATOR 3" looks up
        // "OPERATOR" and appends "3".
        if (text.startsWith ("OPERATOR ") && text.length() == 10)
            if (const auto t = lookupTranslation (*table, "OPERATOR"); t.isNotEmpty())
                return t + " " + text.substring (9);

        // The modulation sources "Macro 1" .. "Macro 8" in choice lists.
        if (text.startsWith ("Macro ") && text.length() == 7 && text.getLastCharacter() >= '1' && text.getLastCharacter() <= '8')
            if (const auto t = lookupTranslation (*table, "Macro %1"); t.isNotEmpty())
                return t.replace ("%1", text.substring (6));

        // A whole-text entry wins over translating the pieces.
        if (const auto t = lookupTranslation (*table, text); t.isNotEmpty())
            return t;
    }

    for (const auto& separator : separators())
        if (text.contains (separator))
            return translateComposite (text, separator, table);

    if (table != nullptr)
        if (const auto t = translateCountedPhrase (text, *table); t.isNotEmpty())
            return t;

    return text;
}

juce::String translateWithArgs (const juce::String& text, const juce::StringArray& args)
{
    auto result = ui::translate (text);
    // The number picks the argument, so a translation may reorder or repeat its placeholders.
    for (int i = 0; i < args.size(); ++i)
        result = result.replace ("%" + juce::String (i + 1), args[i]);
    return result;
}

juce::String shownMacroName (const juce::String& storedName, int macroIndex)
{
    const auto number = juce::String (macroIndex + 1);
    // The index counts from 0: "Macro 1" at index 0 is the default, while "Macro 3" there is shown
    // as stored.
    return storedName == "Macro " + number ? translateWithArgs ("Macro %1", { number }) : storedName;
}
} // namespace kvane::ui
