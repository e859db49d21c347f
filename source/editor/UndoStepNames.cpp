#include "editor/UndoStepNames.h"

#include "ui/InterfaceLanguage.h"
#include "ui/LanguageCatalogue.h"
#include "ui/LetterCase.h"
#include "ui/Translate.h"

namespace kvane::editor
{
namespace
{
using ui::translatable;

// The numbered parts of the instrument a parameter's name starts with: their
// words, then a number or a letter ("FX Slot 3", "OSC2", "FM Operator B").
// Longer words first, so "FX Scene" is not read as "FX".
// A part whose setting reads differently in other word orders ("Coupure
// filtre 1") has a pattern for the two: "%1" its number, "%2" its setting.
struct NumberedPart
{
    const char* words;
    const char* key;
    const char* withSetting = nullptr; // else the setting follows the part
};
const NumberedPart numberedParts[] {
    { "Custom Scene Lane", translatable ("Custom Scene Lane %1") },
    { "Stored Scene Depth", translatable ("Stored Scene Depth %1") },
    { "FM Operator", translatable ("FM Operator %1") },
    { "Tone Scene", translatable ("Tone Scene %1") },
    { "FX Scene", translatable ("FX Scene %1") },
    { "FX Slot", translatable ("FX Slot %1"), translatable ("FX Slot %1 %2") },
    { "Filter", translatable ("Filter %1"), translatable ("Filter %1 %2") }, // also "FILTER %1 %2"
    { "Scene", translatable ("Scene %1") },
    { "Macro", translatable ("Macro %1") },
    { "Step", translatable ("Step %1") },
    { "Mod", translatable ("Mod route %1") },
    { "MSEG", "MSEG %1" },
    { "LFO", "LFO %1" },
    { "ENV", "ENV %1" },
    { "OSC", "OSC %1", translatable ("OSC %1 %2") },
};

// Words of parameters' names the rest of the interface never shows on their
// own (its captions hold most of the others); listed here for the catalogue,
// which the pieces are looked up in.
[[maybe_unused]] const char* const parameterWords[] {
    translatable ("Mod Lane"), translatable ("Probability"), translatable ("Filter"), translatable ("Target"),
    translatable ("Smoothing"), translatable ("Warp Mode"), translatable ("Warp Amount"), translatable ("Amp"),
    translatable ("AMP ENV"), translatable ("Interval"), translatable ("Filter Route"), translatable ("Drive Style"),
    translatable ("Formant Shift"), translatable ("Model"), translatable ("Response"), translatable ("Slope"),
    translatable ("Key Tracking"), translatable ("Bend Range"), translatable ("Master Bend Range"),
    translatable ("Member Bend Range"), translatable ("Member Channels"), translatable ("Vector"),
    translatable ("Octaves"), translatable ("Transpose"), translatable ("Left"), translatable ("Right"),
    translatable ("Master Gain"), translatable ("OSC2 to OSC1 FM"), translatable ("Oscillator Sync"),
    translatable ("Sub Waveform"), translatable ("Voice Mode"),
};

// Names that carry a name or a parameter after their own words.
struct Carrier
{
    const char* words; // with the space before the carried part
    const char* key;
    bool carriesParameter; // else a name, which stays as it is
};
const Carrier carriers[] {
    { "Load factory preset ", translatable ("Load factory preset %1"), false },
    { "Load user preset ", translatable ("Load user preset %1"), false },
    { "Change ", translatable ("Change %1"), true },
};

const ui::LanguageCatalogue::Table* englishTable()
{
    return ui::languageCatalogue().findTable ("en");
}

// A text the catalogue holds (as it stands or in capitals) or never translates.
bool catalogued (const juce::String& text)
{
    if (text.isEmpty())
        return false;
    if (ui::neverTranslatedTerms().contains (text.trim(), true))
        return true;
    const auto* table = englishTable();
    return table != nullptr && ui::lookupTranslation (*table, text).isNotEmpty();
}

// The first run of digits replaced by "%1" ("Store sequencer bank 2").
bool numberedKey (const juce::String& text, juce::String& key, juce::String& number)
{
    const int start = text.indexOfAnyOf ("0123456789");
    if (start < 0)
        return false;
    int end = start;
    while (end < text.length() && juce::CharacterFunctions::isDigit (text[end]))
        ++end;
    number = text.substring (start, end);
    key = text.substring (0, start) + "%1" + text.substring (end);
    return catalogued (key);
}

// One piece of a name: an English text of the catalogue, with its argument
// when it has a "%1".
struct Piece
{
    juce::String key, argument;
    bool found = false;
    bool composedArgument = false; // the argument is a parameter's name, shown in pieces itself
    juce::String setting = {};     // the "%2" of a part's pattern, shown in pieces itself
    bool capitals = false;         // a name in capitals ("FILTER 2 CUTOFF") takes the pattern in capitals
};

void splitSetting (const juce::String& setting, std::vector<Piece>& pieces);

// A parameter's name: its numbered part, then its setting.
void splitParameter (const juce::String& name, std::vector<Piece>& pieces)
{
    // The knobs' modulation targets are named in capitals, as their captions.
    const bool capitals = name == name.toUpperCase();
    for (const auto& part : numberedParts)
    {
        const juce::String words (part.words);
        if (! (capitals ? name.startsWithIgnoreCase (words) : name.startsWith (words)))
            continue;
        auto rest = name.substring (words.length());
        const bool spaced = rest.startsWithChar (' ');
        rest = rest.trimStart();
        int n = 0;
        while (n < rest.length() && juce::CharacterFunctions::isDigit (rest[n]))
            ++n;
        if (n == 0 && rest.isNotEmpty() && juce::String ("ABCD").containsChar (rest[0])
            && (rest.length() == 1 || rest[1] == ' '))
            n = 1;
        if (n == 0 || (! spaced && ! juce::CharacterFunctions::isDigit (rest[0])))
            continue;
        if (n < rest.length() && rest[n] != ' ')
            continue;
        const auto setting = rest.substring (n).trim();
        if (part.withSetting != nullptr && setting.isNotEmpty())
        {
            pieces.push_back ({ part.withSetting, rest.substring (0, n), true, false, setting, capitals });
            return;
        }
        // "LFO", "OSC" and the like are never translated: their key is no text of the catalogue's.
        pieces.push_back ({ part.key, rest.substring (0, n), true, false, {}, capitals });
        if (setting.isNotEmpty())
            splitSetting (setting, pieces);
        return;
    }
    splitSetting (name, pieces);
}

// A setting: whole, or the longest runs of its words the catalogue holds,
// from the left ("Delay" then "Time Mode"); a number stands as it is.
void splitSetting (const juce::String& setting, std::vector<Piece>& pieces)
{
    juce::StringArray words;
    words.addTokens (setting, " ", {});
    words.removeEmptyStrings();
    for (int start = 0; start < words.size();)
    {
        int end = words.size();
        for (; end > start; --end)
            if (catalogued (words.joinIntoString (" ", start, end - start)))
                break;
        if (end > start)
        {
            pieces.push_back ({ words.joinIntoString (" ", start, end - start), {}, true });
            start = end;
            continue;
        }
        // A number, or a code of a letter and digits ("I1", a chord interval's
        // caption), reads the same in every language.
        const auto& word = words[start];
        const bool code = word.length() >= 2 && juce::CharacterFunctions::isUpperCase (word[0])
                          && word.substring (1).containsOnly ("0123456789");
        pieces.push_back ({ word, {}, code || word.containsOnly ("0123456789/") });
        ++start;
    }
}

std::vector<Piece> splitStepName (const juce::String& stepName)
{
    const auto name = stepName.trim();
    if (catalogued (name))
        return { { name, {}, true } };
    juce::String key, number;
    if (numberedKey (name, key, number))
        return { { key, number, true } };
    for (const auto& carrier : carriers)
        if (name.startsWith (carrier.words) && name.length() > juce::String (carrier.words).length())
            return { { carrier.key, name.substring (juce::String (carrier.words).length()), true, carrier.carriesParameter } };
    std::vector<Piece> pieces;
    splitParameter (name, pieces);
    return pieces;
}

juce::String shownPiece (const Piece& piece);

juce::String shownSetting (const juce::String& setting)
{
    std::vector<Piece> pieces;
    splitSetting (setting, pieces);
    juce::StringArray shown;
    for (const auto& piece : pieces)
        shown.add (shownPiece (piece));
    return shown.joinIntoString (" ");
}

juce::String shownPiece (const Piece& piece)
{
    if (piece.key.contains ("%1"))
    {
        juce::StringArray arguments { piece.composedArgument ? shownStepName (piece.argument) : piece.argument };
        if (piece.setting.isNotEmpty())
            arguments.add (shownSetting (piece.setting));
        // A name in capitals takes its pattern in capitals where the catalogue
        // has it: the interface's case mapping knows Latin letters only.
        const auto capitalKey = piece.key.toUpperCase();
        const auto& key = piece.capitals && catalogued (capitalKey) ? capitalKey : piece.key;
        return ui::translateWithArgs (key, arguments); // catalogue: the pieces' keys are marked in the tables above
    }
    if (! piece.found)
        return piece.key;
    const auto shown = ui::translate (piece.key); // catalogue: a catalogued piece of a step's name
    // A word found only as a control's caption ("Time" as "TIME") reads in
    // the step's own case: "Zeit", not "ZEIT", in the middle of a name.
    const auto* table = englishTable();
    const bool captionOnly = table != nullptr && piece.key != piece.key.toUpperCase()
                             && table->find (ui::normaliseTranslationKey (piece.key)) == table->end();
    if (! captionOnly || shown != shown.toUpperCase())
        return shown;
    return shown.substring (0, 1) + ui::lowerCase (shown.substring (1));
}
} // namespace

juce::String shownStepName (const juce::String& stepName)
{
    if (ui::currentLanguageCode() == "en")
        return stepName;
    juce::StringArray shown;
    for (const auto& piece : splitStepName (stepName))
        shown.add (shownPiece (piece));
    return shown.joinIntoString (" ");
}

juce::String shownModulationName (const juce::String& name)
{
    return shownStepName (name);
}

bool isCataloguedText (const juce::String& text) { return catalogued (text); }

namespace detail
{
StepNamePieces stepNamePieces (const juce::String& stepName)
{
    StepNamePieces result;
    result.complete = true;
    for (const auto& piece : splitStepName (stepName))
    {
        result.pieces.add (piece.key);
        if (piece.composedArgument)
        {
            const auto inner = stepNamePieces (piece.argument);
            result.pieces.addArray (inner.pieces);
            result.complete = result.complete && inner.complete;
        }
        if (piece.setting.isNotEmpty())
        {
            std::vector<Piece> inner;
            splitSetting (piece.setting, inner);
            for (const auto& p : inner)
            {
                result.pieces.add (p.key);
                result.complete = result.complete && p.found;
            }
        }
        result.complete = result.complete && piece.found;
    }
    return result;
}
} // namespace detail
} // namespace kvane::editor
