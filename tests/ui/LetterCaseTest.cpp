// Shown texts' case in the catalogue's scripts, whatever the C library's
// locale maps: the words of every language the interface writes.

#include "LanguageTestSupport.h"
#include "ui/LetterCase.h"

#include <gtest/gtest.h>

namespace
{
struct CasePair
{
    const char* language;
    const char* small; // as the catalogue writes the word
    const char* capitals;
};

// Words from the catalogue's translations of "Dynamics", "Volume", "Time",
// "Double" and the like; each pair maps both ways.
const CasePair pairs[] {
    { "ru", "Динамика", "ДИНАМИКА" },
    { "uk", "Динаміка ґрунту ї", "ДИНАМІКА ҐРУНТУ Ї" },
    { "pl", "Głośność", "GŁOŚNOŚĆ" },
    { "cs", "Dvojitá řada ů", "DVOJITÁ ŘADA Ů" },
    { "vi", "Động học", "ĐỘNG HỌC" },
    { "hu", "Hangerő fűtés", "HANGERŐ FŰTÉS" },
    { "ro", "Ieșire țintă", "IEȘIRE ȚINTĂ" },
    { "tr", "Dinamik ışık", "DİNAMİK IŞIK" },
    { "de", "Größe", "GRÖßE" }, // ß has no single capital and stays
    { "fr", "Très élevé", "TRÈS ÉLEVÉ" },
};
} // namespace

TEST (LetterCase, EveryLanguagesWordsChangeCaseBothWays)
{
    kvane::test::LanguageStateGuard guard;
    for (const auto& pair : pairs)
    {
        ASSERT_TRUE (kvane::ui::setInterfaceLanguage (pair.language, false)) << pair.language;
        const auto small = juce::String::fromUTF8 (pair.small), capitals = juce::String::fromUTF8 (pair.capitals);
        EXPECT_EQ (kvane::ui::upperCase (small), capitals) << pair.language;
        // Down again: the capitals and the word come to the same small letters,
        // which go up to the capitals once more.
        const auto down = kvane::ui::lowerCase (capitals);
        EXPECT_EQ (down, kvane::ui::lowerCase (small)) << pair.language;
        EXPECT_NE (down, capitals) << pair.language;
        EXPECT_EQ (kvane::ui::upperCase (down), capitals) << pair.language;
    }
}

TEST (LetterCase, OnlyTurkishTakesTheDottedCapitalI)
{
    kvane::test::LanguageStateGuard guard;
    ASSERT_TRUE (kvane::ui::setInterfaceLanguage ("en", false));
    EXPECT_EQ (kvane::ui::upperCase ("file"), "FILE");
    EXPECT_EQ (kvane::ui::lowerCase ("FILE"), "file");
    ASSERT_TRUE (kvane::ui::setInterfaceLanguage ("tr", false));
    EXPECT_EQ (kvane::ui::upperCase ("file"), juce::String::fromUTF8 ("FİLE"));
    EXPECT_EQ (kvane::ui::lowerCase ("FILE"), juce::String::fromUTF8 ("fıle"));
}
