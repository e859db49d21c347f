/*
 * Picks the grammatical form of a noun for a count and looks up its translation. translateCount
 * asks pluralCategory for the current language's category, turns it into a catalogue key and falls
 * back to the plain plural where a special form is not found.
 */
#include "ui/CountTexts.h"

#include "ui/InterfaceLanguage.h"
#include "ui/Translate.h"

namespace kvane::ui
{
juce::String pluralCategory (const juce::String& code, int count)
{
    const int n = std::abs (count);
    const int tens = n % 100;
    const int units = n % 10;
    // The last two digits rule out 12 to 14: 22 and 104 count as few, 12 and 112 do not, though
    // they end in 2 as well.
    const bool fewUnits = units >= 2 && units <= 4 && (tens < 12 || tens > 14);
    if (code == "ar")
        return n == 0 ? "zero" : n == 1 ? "one" : n == 2 ? "two" : tens >= 3 && tens <= 10 ? "few" : tens >= 11 ? "many" : "other";
    if (code == "pl")
        return n == 1 ? "one" : fewUnits ? "few" : "many";
    if (code == "ru" || code == "uk")
        return units == 1 && tens != 11 ? "one" : fewUnits ? "few" : "many";
    if (code == "cs" || code == "sk")
        return n == 1 ? "one" : n >= 2 && n <= 4 ? "few" : "other";
    if (code == "ro")
        return n == 1 ? "one" : n == 0 || (tens >= 1 && tens <= 19) ? "few" : "other";
    if (code == "fr" || code == "hi" || code == "pt")
        return n <= 1 ? "one" : "other";
    for (const auto* invariable : { "ja", "ko", "zh-Hans", "zh-Hant", "th", "vi", "id", "tr", "hu" })
        if (code == invariable)
            return "other";
    return n == 1 ? "one" : "other";
}

juce::String translateCount (int count, const juce::String& singular, const juce::String& plural)
{
    const auto& code = currentLanguage().code;
    const auto category = pluralCategory (code, count);
    auto key = category == "one" ? singular : plural;
    if (category != "one" && category != "other")
    {
        // A language's extra form, when the catalogue has it; else its plural.
        const auto form = plural + " {" + category + "}";
        // Getting the key's own text back counts as a missing form: 5 in Polish tries the plural
        // with " {many}" and otherwise keeps the plain plural.
        if (kvane::ui::translate (form) != withoutContext (form))
            key = form;
    }
    return translateWithArgs (key, { juce::String (count) });
}
} // namespace kvane::ui
