/*
 * Changes case one code point at a time, so the result has as many characters as the input.
 * lowerCase and upperCase pass lowerLetter or upperLetter to mapped, which asks for the interface
 * language once per text. The letter functions try ASCII first, then blocks with a fixed distance
 * between the cases, then single exceptions and last the alternating pairs; a character that
 * matches none comes back unchanged.
 */
#include "ui/LetterCase.h"

#include "ui/InterfaceLanguage.h"

namespace kvane::ui
{
namespace
{
// Pairs of capital and small letter, the capital first at an even code
// (evenCapitals) or at an odd one (oddCapitals).
bool inEvenCapitalPairs (juce::juce_wchar c) noexcept
{
    // 0x130 and 0x131 lie in the first range but are no pair: lowerLetter catches the one and
    // upperLetter the other before asking here.
    return (c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177) || (c >= 0x218 && c <= 0x21B) || (c >= 0x460 && c <= 0x481)
           || (c >= 0x48A && c <= 0x4BF) || (c >= 0x4D0 && c <= 0x52F) || (c >= 0x1E00 && c <= 0x1E95) || (c >= 0x1EA0 && c <= 0x1EFF);
}

bool inOddCapitalPairs (juce::juce_wchar c) noexcept
{
    return (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E) || (c >= 0x4C1 && c <= 0x4CE);
}

template <typename Map>
juce::String mapped (const juce::String& text, Map&& map)
{
    const bool turkish = currentLanguageCode() == "tr";
    juce::String result;
    result.preallocateBytes (text.getNumBytesAsUTF8());
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        result += juce::String::charToString (map (p.getAndAdvance(), turkish));
    return result;
}
} // namespace

juce::juce_wchar lowerLetter (juce::juce_wchar c, bool turkish) noexcept
{
    if (c < 0x80)
        return turkish && c == 'I' ? (juce::juce_wchar) 0x131 : (c >= 'A' && c <= 'Z' ? c + 32 : c);
    if ((c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x391 && c <= 0x3AB && c != 0x3A2) || (c >= 0x410 && c <= 0x42F))
        return c + 0x20;
    if (c >= 0x400 && c <= 0x40F)
        return c + 0x50;
    // Has to come before the pair test, where the even 0x130 would turn into 0x131, the dotless i.
    if (c == 0x130)
        return 'i';
    if (c == 0x178)
        return 0xFF;
    // Parity tells capital from small: 0x139 is odd in an odd-capital range and gives 0x13A, while
    // 0x13A itself stays.
    if ((inEvenCapitalPairs (c) && c % 2 == 0) || (inOddCapitalPairs (c) && c % 2 == 1))
        return c + 1;
    return c;
}

juce::juce_wchar upperLetter (juce::juce_wchar c, bool turkish) noexcept
{
    if (c < 0x80)
        return turkish && c == 'i' ? (juce::juce_wchar) 0x130 : (c >= 'a' && c <= 'z' ? c - 32 : c);
    // ß and the other small letters without a single capital stay as they are.
    if ((c >= 0xE0 && c <= 0xFE && c != 0xF7) || (c >= 0x3B1 && c <= 0x3CB && c != 0x3C2) || (c >= 0x430 && c <= 0x44F))
        return c - 0x20;
    if (c >= 0x450 && c <= 0x45F)
        return c - 0x50;
    if (c == 0x3C2) // the final sigma
        return 0x3A3;
    if (c == 0x131) // the dotless i
        return 'I';
    // Its capital lies outside Latin-1, so the block above stops at 0xFE; subtracting 0x20 would
    // give 0xDF, the ß.
    if (c == 0xFF)
        return 0x178;
    if ((inEvenCapitalPairs (c) && c % 2 == 1) || (inOddCapitalPairs (c) && c % 2 == 0))
        return c - 1;
    return c;
}

juce::String lowerCase (const juce::String& text)
{
    return mapped (text, lowerLetter);
}

juce::String upperCase (const juce::String& text)
{
    return mapped (text, upperLetter);
}
} // namespace kvane::ui
