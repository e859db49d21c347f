// Shaping and ordering of the scripts JUCE 7 draws character by character,
// with the faces fontconfig finds by language (scripts/install-deps installs
// fonts-noto-core and fonts-noto-cjk).

#include "platform/TextShaping.h"

#include "KorvaneBinaryData.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kvane::platform
{
namespace
{
ShapingFonts fontsFor (const char* fcLanguage, bool languageFirst, bool rightToLeft)
{
    static const auto& latin = *new ShapingFacePtr (ShapingFace::fromMemory (
        KorvaneBinaryData::NotoSansRegular_ttf, static_cast<size_t> (KorvaneBinaryData::NotoSansRegular_ttfSize)));
    ShapingFonts fonts;
    fonts.latin = latin;
    fonts.fcLanguage = fcLanguage;
    fonts.preferredFamily = "Noto Sans";
    if (juce::String (fcLanguage) != "en")
        fonts.language = faceForLanguage (fcLanguage, false, fonts.preferredFamily);
    fonts.languageFirst = languageFirst;
    fonts.rightToLeftInterface = rightToLeft;
    return fonts;
}

juce::String text (const char* utf8) { return juce::String::fromUTF8 (utf8); }

std::vector<const ShapedGlyph*> glyphsOfCluster (const ShapedLine& line, int cluster)
{
    std::vector<const ShapedGlyph*> found;
    for (const auto& glyph : line.glyphs)
        if (glyph.cluster == cluster)
            found.push_back (&glyph);
    return found;
}

float xOfCluster (const ShapedLine& line, int cluster)
{
    const auto glyphs = glyphsOfCluster (line, cluster);
    EXPECT_FALSE (glyphs.empty()) << cluster;
    return glyphs.empty() ? -1.0f : glyphs.front()->x;
}

juce::Rectangle<float> outlineBounds (const ShapedGlyph& glyph)
{
    juce::Path path;
    glyph.face->getOutline (glyph.glyph, path);
    return path.getBounds().transformedBy (juce::AffineTransform::scale (glyph.size).translated (glyph.x, glyph.y));
}

TEST (TextShaping, OnlyTextsOutsideLatinGreekAndCyrillicNeedShaping)
{
    const std::pair<const char*, bool> cases[] = {
        { "CUTOFF 12.5 Hz", false },
        { "Größe – Übergang …", false },
        { "Привет, Ελλάδα", false },
        { "→ dB ± 3", false },
        { "", false },
        { "الهجوم", true },
        { "अटैक", true },
        { "แอทแทค", true },
        { "アタック", true },
        { "어택", true },
        { "声音设计", true },
        { "שלום", true },
        { "A\u200Fb", true }, // a right-to-left mark changes the order
    };
    for (const auto& [utf8, expected] : cases)
        EXPECT_EQ (needsShaping (text (utf8)), expected) << utf8;
}

TEST (TextShaping, EachScriptFindsAFaceByLanguage)
{
    const std::pair<const char*, juce::juce_wchar> cases[] = {
        { "ar", 0x0628 }, { "hi", 0x0915 }, { "th", 0x0E01 }, { "ja", 0x30A2 },
        { "ko", 0xC5B4 }, { "zh-cn", 0x58F0 }, { "zh-tw", 0x8072 },
    };
    for (const auto& [language, letter] : cases)
    {
        for (const bool bold : { false, true })
        {
            const auto face = faceForLanguage (language, bold, "Noto Sans");
            ASSERT_NE (face, nullptr) << language << " has no font: run scripts/install-deps";
            EXPECT_TRUE (face->covers (letter)) << language << " " << face->getFamily();
            EXPECT_TRUE (face->getFamily().startsWith ("Noto Sans")) << language << " " << face->getFamily();
        }
    }
    EXPECT_EQ (fontconfigLanguage ("zh-Hans"), "zh-cn");
    EXPECT_EQ (fontconfigLanguage ("zh-Hant"), "zh-tw");
    EXPECT_EQ (fontconfigLanguage ("pt-BR"), "pt-br");
}

// "بيت Korvane 2024 كبير": an Arabic word, a Latin name, digits, an Arabic word.
TEST (TextShaping, ArabicJoinsItsLettersAndRunsRightToLeftAroundLatinAndDigits)
{
    const auto fonts = fontsFor ("ar", false, true);
    ASSERT_NE (fonts.language, nullptr);
    const auto input = text ("بيت Korvane 2024 كبير");
    const auto line = shapeLine (input, fonts);
    EXPECT_EQ (line.missingGlyphs, 0);
    EXPECT_TRUE (line.rightToLeft);

    // Joined forms: every letter of "بيت" and "كبير" differs from its form
    // standing alone (initial, medial and final shapes); the final ر of
    // "كبير" joins only to the right but still takes its final form.
    for (const int cluster : { 0, 1, 2, 17, 18, 19, 20 })
    {
        const auto glyphs = glyphsOfCluster (line, cluster);
        ASSERT_EQ (glyphs.size(), 1u) << cluster;
        const auto alone = shapeLine (input.substring (cluster, cluster + 1), fonts);
        ASSERT_EQ (alone.glyphs.size(), 1u);
        EXPECT_NE (glyphs[0]->glyph, alone.glyphs[0].glyph) << "letter " << cluster << " is not joined";
        EXPECT_TRUE (glyphs[0]->face->getFamily().contains ("Arabic")) << cluster;
    }

    // Right to left: the first word stands rightmost, its letters from the
    // right; the Latin name and the digits read left to right in between.
    EXPECT_GT (xOfCluster (line, 0), xOfCluster (line, 1));
    EXPECT_GT (xOfCluster (line, 1), xOfCluster (line, 2));
    EXPECT_GT (xOfCluster (line, 2), xOfCluster (line, 10)); // after "Korvane", to its right
    for (int c = 4; c < 15; ++c)
        if (c != 11)
            EXPECT_LT (xOfCluster (line, c), xOfCluster (line, c + 1)) << c;
    EXPECT_GT (xOfCluster (line, 4), xOfCluster (line, 17)); // the last word stands leftmost
    EXPECT_GT (xOfCluster (line, 17), xOfCluster (line, 20));
    EXPECT_EQ (glyphsOfCluster (line, 4).front()->face, fonts.latin); // the name keeps the interface's Latin
}

TEST (TextShaping, DevanagariConjunctIsOneClusterAndTheISignComesBeforeItsConsonant)
{
    const auto fonts = fontsFor ("hi", false, false);
    ASSERT_NE (fonts.language, nullptr);
    // "क्ष कि": ka, virama, ssa; a space; ka with the vowel sign i.
    const auto line = shapeLine (text ("क्ष कि"), fonts);
    EXPECT_EQ (line.missingGlyphs, 0);

    const auto conjunct = glyphsOfCluster (line, 0);
    ASSERT_EQ (conjunct.size(), 1u) << "क्ष is one glyph";
    EXPECT_TRUE (glyphsOfCluster (line, 1).empty());
    EXPECT_TRUE (glyphsOfCluster (line, 2).empty());
    EXPECT_NE (conjunct[0]->glyph, fonts.language->glyphFor (0x0915));
    EXPECT_NE (conjunct[0]->glyph, fonts.language->glyphFor (0x0937));

    // "कि" shapes as one cluster whose first glyph, left of the consonant, is the sign.
    auto syllable = glyphsOfCluster (line, 4);
    ASSERT_EQ (syllable.size(), 2u);
    std::sort (syllable.begin(), syllable.end(), [] (auto* a, auto* b) { return a->x < b->x; });
    EXPECT_EQ (syllable[1]->glyph, fonts.language->glyphFor (0x0915)); // क on the right
    EXPECT_NE (syllable[0]->glyph, fonts.language->glyphFor (0x0915)); // ि on the left
    EXPECT_TRUE (glyphsOfCluster (line, 5).empty());
}

TEST (TextShaping, ThaiMarksSitOnTheirBaseStackedInOrder)
{
    const auto fonts = fontsFor ("th", false, false);
    ASSERT_NE (fonts.language, nullptr);
    // "กี่": ko kai, the vowel sign ii above it, the tone mark mai ek above that.
    const auto line = shapeLine (text ("กี่"), fonts);
    EXPECT_EQ (line.missingGlyphs, 0);
    ASSERT_EQ (line.glyphs.size(), 3u);

    const auto& base = line.glyphs[0];
    EXPECT_EQ (base.glyph, fonts.language->glyphFor (0x0E01));
    const auto baseBox = outlineBounds (base);
    const auto vowel = outlineBounds (line.glyphs[1]);
    const auto tone = outlineBounds (line.glyphs[2]);
    EXPECT_FLOAT_EQ (line.width, base.advance); // the marks take no room of their own
    for (const auto& mark : { vowel, tone })
    {
        EXPECT_GT (mark.getCentreX(), baseBox.getX());
        EXPECT_LT (mark.getCentreX(), baseBox.getRight());
        EXPECT_LE (mark.getBottom(), baseBox.getY() + 0.02f); // above the letter
    }
    EXPECT_LE (tone.getBottom(), vowel.getY() + 0.02f); // the tone mark rises above the vowel
}

TEST (TextShaping, CjkLabelsDrawRealGlyphsFromTheLanguageFace)
{
    const std::pair<const char*, const char*> cases[] = {
        { "ja", "アタック / サウンドデザイン LFO 1" },
        { "ko", "어택 사운드 디자인" },
        { "zh-cn", "声音设计 立即检查" },
        { "zh-tw", "聲音設計 立即檢查" },
    };
    for (const auto& [language, utf8] : cases)
    {
        const auto fonts = fontsFor (language, true, false);
        ASSERT_NE (fonts.language, nullptr) << language;
        const auto line = shapeLine (text (utf8), fonts);
        EXPECT_EQ (line.missingGlyphs, 0) << language;
        for (const auto& glyph : line.glyphs)
        {
            EXPECT_EQ (glyph.face, fonts.language) << language;
            if (! glyph.whitespace)
            {
                EXPECT_NE (glyph.glyph, 0u) << language << " cluster " << glyph.cluster;
                juce::Path outline;
                EXPECT_TRUE (glyph.face->getOutline (glyph.glyph, outline)) << language << " " << glyph.cluster;
            }
        }
    }
}

// JUCE's glyph cache tells fonts apart by name, style and size: a font of a
// shaping face must never pass for JUCE's own font of the same family, whose
// glyph numbers are characters, or one would draw the other's cached glyphs.
TEST (TextShaping, ShapingTypefacesNeverPassForJuceFontsOfTheirFamily)
{
    for (const auto* language : { "ar", "hi", "th", "ja" })
    {
        const auto face = faceForLanguage (language, false, "Noto Sans");
        ASSERT_NE (face, nullptr) << language;
        const auto shaping = juce::Font (face->getTypeface()).withHeight (12.0f);
        const juce::Font juces (face->getFamily(), face->getStyle(), 12.0f);
        EXPECT_NE (shaping, juces) << language;
        EXPECT_EQ (shaping.getTypefacePtr(), face->getTypeface());
    }
}

// A text in a script the interface language does not cover (a Thai preset
// name in an English interface) finds its face by character.
TEST (TextShaping, OtherScriptsFallBackToAFaceThatHasThem)
{
    const auto fonts = fontsFor ("en", false, false);
    EXPECT_EQ (fonts.language, nullptr);
    const auto line = shapeLine (text ("Pad กี่ アタック"), fonts);
    EXPECT_EQ (line.missingGlyphs, 0);
    EXPECT_EQ (line.glyphs.front().face, fonts.latin);
    EXPECT_NE (line.glyphs.back().face, fonts.latin);
}
} // namespace
} // namespace kvane::platform
