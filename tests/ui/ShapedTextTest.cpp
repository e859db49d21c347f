// The interface's one text-drawing call: plain Latin through JUCE, complex
// scripts shaped and fitted into their box like JUCE's fitted text.

#include "ui/ShapedText.h"

#include "LanguageTestSupport.h"
#include "ui/ComponentProperties.h"
#include "ui/KorvaneLookAndFeel.h"
#include "ui/LanguageTypography.h"
#include "ui/TextSizePreference.h"
#include "ui/Translate.h"
#include "UiTestSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <tuple>

namespace kvane::ui
{
namespace
{
juce::String text (const char* utf8) { return juce::String::fromUTF8 (utf8); }

template <typename Draw>
juce::Image drawn (int width, int height, Draw&& draw)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    g.setColour (juce::Colours::white);
    g.setFont (fontForLanguage (14.0f, juce::Font::plain));
    draw (g);
    return image;
}

// Ink that differs between two pictures in cells of 4 x 4 pixels (so
// anti-aliasing details do not count), against the ink of the first.
float inkDifference (const juce::Image& a, const juce::Image& b)
{
    double ink = 0.0, difference = 0.0;
    for (int cy = 0; cy < a.getHeight(); cy += 4)
        for (int cx = 0; cx < a.getWidth(); cx += 4)
        {
            int inA = 0, inB = 0;
            for (int y = cy; y < juce::jmin (cy + 4, a.getHeight()); ++y)
                for (int x = cx; x < juce::jmin (cx + 4, a.getWidth()); ++x)
                {
                    inA += a.getPixelAt (x, y).getAlpha();
                    inB += b.getPixelAt (x, y).getAlpha();
                }
            ink += inA;
            difference += std::abs (inA - inB);
        }
    return ink > 0.0 ? (float) (difference / ink) : 1.0f;
}

bool hasInk (const juce::Image& image)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() != 0)
                return true;
    return false;
}

TEST (ShapedText, LatinTextKeepsJuceOwnDrawing)
{
    test::LanguageStateGuard guard;
    for (const auto* code : { "en", "ar", "ja" })
    {
        ASSERT_TRUE (setInterfaceLanguage (code, false));
        for (const auto* utf8 : { "CUTOFF 12.5 Hz", "A very long parameter name that must be squeezed", "Größe" })
        {
            const juce::Rectangle<int> box (2, 1, 90, 18);
            const auto ours = drawn (96, 20, [&] (juce::Graphics& g) {
                drawFittedTextAnyScript (g, text (utf8), box, juce::Justification::centred, 1, 0.72f);
            });
            const auto juces = drawn (96, 20, [&] (juce::Graphics& g)
                                      { g.drawFittedText (text (utf8), box, juce::Justification::centred, 1, 0.72f); });
            EXPECT_TRUE (test::sameImages (ours, juces)) << code << ": " << utf8;
        }
    }
}

// The label a control shows goes through the shaped path: what the
// look-and-feel paints is the shaped arrangement, not JUCE's character-by-
// character drawing.
TEST (ShapedText, LabelsOfComplexScriptsAreDrawnShaped)
{
    test::LanguageStateGuard guard;
    KorvaneLookAndFeel laf;
    // Japanese needs no joining or reordering: JUCE's own drawing of it (in
    // the stand-in for the font collection it cannot open) shows the same.
    const std::tuple<const char*, const char*, bool> cases[] = {
        { "ar", "تصميم الصوت", true },
        { "hi", "साउंड डिज़ाइन", true },
        { "th", "ออกแบบเสียง", true },
        { "ja", "サウンドデザイン", false },
    };
    for (const auto& [code, utf8, joined] : cases)
    {
        ASSERT_TRUE (setInterfaceLanguage (code, false));
        const auto font = fontForLanguage (12.0f * textSizeScale(), juce::Font::plain);
        const auto justification = justificationForText (text (utf8), juce::Justification::centredLeft);
        // Drawn unshaped first: JUCE's glyph cache then holds the same family
        // at the same size, numbered by character.
        const auto unshaped = drawn (160, 20, [&] (juce::Graphics& g)
        {
            g.setFont (font);
            g.drawFittedText (text (utf8), { 0, 0, 160, 20 }, justification, 1, 0.72f);
        });

        juce::Label label ("", text (utf8));
        label.setFont (juce::Font (12.0f));
        label.getProperties().set (props::kvaneLiteralText, true);
        label.setJustificationType (juce::Justification::centredLeft);
        label.setColour (juce::Label::textColourId, juce::Colours::white);
        label.setBorderSize ({});
        label.setSize (160, 20);
        juce::Image painted (juce::Image::ARGB, 160, 20, true);
        {
            juce::Graphics g (painted);
            laf.drawLabel (g, label);
        }

        const auto glyphs = fittedShapedText (label.getText(), font, 160, 20, justification, 1, 0.72f);
        const auto shaped = drawn (160, 20, [&] (juce::Graphics& g) { glyphs->draw (g); });
        EXPECT_TRUE (hasInk (painted)) << code;
        EXPECT_TRUE (test::sameImages (painted, shaped)) << code;
        if (joined)
            EXPECT_GT (inkDifference (painted, unshaped), 0.3f) << code;
        else
            EXPECT_LT (inkDifference (painted, unshaped), 0.05f) << code;
    }
}

TEST (ShapedText, ShapedTextsFitTheirBoxLikeFittedText)
{
    test::LanguageStateGuard guard;
    ASSERT_TRUE (setInterfaceLanguage ("th", false));
    const auto font = fontForLanguage (14.0f, juce::Font::plain);
    const auto sentence = text ("พรีเซ็ตและเวฟเทเบิลของคุณจะยังอยู่ที่เดิม");

    struct Case
    {
        int width, lines;
        juce::Justification justification;
        bool ellipsis;
    };
    const Case cases[] = {
        { 400, 1, juce::Justification::centredLeft, false },  // fits as it is
        { 120, 1, juce::Justification::centredRight, false }, // squeezed
        { 50, 1, juce::Justification::centred, true },        // cut with an ellipsis
    };
    for (const auto& c : cases)
    {
        auto glyphs = *fittedShapedText (sentence, font, c.width, 20, c.justification, c.lines, 0.5f);
        const auto box = glyphs.getBoundingBox (0, -1, false);
        EXPECT_GE (box.getX(), -0.5f) << c.width;
        EXPECT_LE (box.getRight(), (float) c.width + 0.5f) << c.width;
        bool cut = false;
        for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
            cut = cut || glyphs.getGlyph (i).getCharacter() == 0x2026;
        EXPECT_EQ (cut, c.ellipsis) << c.width;
        if (c.justification.testFlags (juce::Justification::right))
            EXPECT_NEAR (box.getRight(), (float) c.width, 1.0f);
        if (c.justification.testFlags (juce::Justification::left))
            EXPECT_NEAR (box.getX(), 0.0f, 1.0f);
    }

    // Two lines where two are allowed: the text breaks at its space, both
    // lines inside the box, one under the other.
    const auto paragraph = text ("ออกแบบเสียง ตรวจสอบเลย");
    auto glyphs = *fittedShapedText (paragraph, font, 90, 40, juce::Justification::centred, 2, 0.9f);
    float firstBaseline = glyphs.getGlyph (0).getBaselineY(), lastBaseline = firstBaseline;
    for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
    {
        lastBaseline = juce::jmax (lastBaseline, glyphs.getGlyph (i).getBaselineY());
        EXPECT_NE (glyphs.getGlyph (i).getCharacter(), 0x2026);
    }
    EXPECT_NEAR (lastBaseline - firstBaseline, font.getHeight(), 0.01f);
    const auto box = glyphs.getBoundingBox (0, -1, false);
    EXPECT_LE (box.getRight(), 90.5f);
    EXPECT_GE (box.getY(), -0.5f);
    EXPECT_LE (box.getBottom(), 40.5f);
}

// Japanese breaks between any two characters, but a closing mark stays at
// the end of its line.
TEST (ShapedText, JapaneseWrapsAnywhereButNeverBeginsALineWithAClosingMark)
{
    test::LanguageStateGuard guard;
    ASSERT_TRUE (setInterfaceLanguage ("ja", false));
    const auto font = fontForLanguage (12.0f, juce::Font::plain);
    const auto sentence = text ("プリセットとウェーブテーブルはそのまま残ります。");
    const auto oneLine = fittedShapedText (sentence, font, 1000, 40, juce::Justification::topLeft, 2, 1.0f);
    const auto full = oneLine->getBoundingBox (0, -1, false).getWidth();
    // Boxes just narrower than the sentence, from the width that leaves only
    // the full stop over to ones that wrap a few characters.
    for (float cut = 2.0f; cut < 40.0f; cut += 3.0f)
    {
        auto glyphs = *fittedShapedText (sentence, font, (int) (full - cut), 40, juce::Justification::topLeft, 2, 1.0f);
        ASSERT_GT (glyphs.getNumGlyphs(), 1);
        std::set<float> baselines;
        for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
            baselines.insert (glyphs.getGlyph (i).getBaselineY());
        EXPECT_EQ (baselines.size(), 2u) << cut;
        for (int i = 1; i < glyphs.getNumGlyphs(); ++i)
            if (glyphs.getGlyph (i).getCharacter() == 0x3002)
                EXPECT_EQ (glyphs.getGlyph (i).getBaselineY(), glyphs.getGlyph (i - 1).getBaselineY()) << cut;
    }
}

// Long tooltips of complex scripts are measured and drawn shaped: the box
// holds every word over a few lines, nothing cut.
TEST (ShapedText, LongTooltipsAreDrawnWholeOverSeveralLines)
{
    test::LanguageStateGuard guard;
    KorvaneLookAndFeel laf;
    const auto english = "Release runs from the current envelope level to zero after Note Off. A zero level has no "
                         "tail. ENV 2-4 act while the AMP envelope keeps the voice alive.";
    int wrapped = 0;
    for (const auto* code : { "ar", "hi", "th", "ja" })
    {
        ASSERT_TRUE (setInterfaceLanguage (code, false));
        const auto tip = translate (english);
        ASSERT_TRUE (platform::needsShaping (tip)) << code;
        // The tooltip window hands the look-and-feel the text in the interface language.
        const auto bounds = laf.getTooltipBounds (tip, { 0, 0 }, { 0, 0, 1920, 1080 });
        EXPECT_LE (bounds.getWidth(), 414) << code;
        const bool wraps = platform::shapeLine (tip, shapingFontsFor (code, false)).width * 13.0f > 400.0f;

        juce::Image image (juce::Image::ARGB, bounds.getWidth(), bounds.getHeight(), true);
        {
            juce::Graphics g (image);
            laf.drawTooltip (g, tip, bounds.getWidth(), bounds.getHeight());
        }
        EXPECT_TRUE (hasInk (image)) << code;

        const auto area = juce::Rectangle<int> (bounds.getWidth(), bounds.getHeight()).reduced (7, 3);
        auto glyphs = *fittedShapedText (tip, fontForLanguage (13.0f, juce::Font::plain), area.getWidth(),
                                         area.getHeight(), juce::Justification::centred,
                                         (bounds.getHeight() - 6) / 13, 1.0f);
        std::set<float> baselines;
        for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
        {
            EXPECT_NE (glyphs.getGlyph (i).getCharacter(), 0x2026) << code;
            baselines.insert (glyphs.getGlyph (i).getBaselineY());
        }
        // Marks sit above or below their baseline; lines are a font height apart.
        const bool severalLines = *baselines.rbegin() - *baselines.begin() > 0.8f * 13.0f;
        EXPECT_EQ (severalLines, wraps) << code;
        wrapped += wraps ? 1 : 0;
        const auto box = glyphs.getBoundingBox (0, -1, false);
        EXPECT_GE (box.getX(), -0.5f) << code;
        EXPECT_LE (box.getRight(), (float) area.getWidth() + 0.5f) << code;
    }
    EXPECT_GT (wrapped, 0); // the case of several lines was met
}

// Menus size their items by the shaped text they draw.
TEST (ShapedText, MenuItemsAreSizedByTheirShapedWidth)
{
    test::LanguageStateGuard guard;
    KorvaneLookAndFeel laf;
    for (const auto* code : { "ar", "hi", "th", "ja" })
    {
        ASSERT_TRUE (setInterfaceLanguage (code, false));
        int width = 0, height = 0;
        laf.getIdealPopupMenuItemSize ("Automatically check for updates (once a day)", false, 24, width, height);
        const auto shown = translate ("Automatically check for updates (once a day)");
        auto font = laf.getPopupMenuFont();
        font.setHeight (juce::jmin (font.getHeight(), 24.0f / 1.3f));
        EXPECT_GE ((float) width, textWidthAnyScript (shown, font) + 2.0f * (float) height - 1.0f) << code;
    }
}

// Line breaks in a text start new lines, and join the last one when no more
// lines are allowed.
TEST (ShapedText, LineBreaksStartNewLines)
{
    test::LanguageStateGuard guard;
    ASSERT_TRUE (setInterfaceLanguage ("hi", false));
    const auto font = fontForLanguage (12.0f, juce::Font::plain);
    const auto twoLines = text ("अटैक\nडिके");
    for (const int lines : { 2, 1 })
    {
        auto glyphs = *fittedShapedText (twoLines, font, 200, 40, juce::Justification::centred, lines, 1.0f);
        float top = 1.0e6f, bottom = -1.0e6f;
        for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
        {
            top = juce::jmin (top, glyphs.getGlyph (i).getBaselineY());
            bottom = juce::jmax (bottom, glyphs.getGlyph (i).getBaselineY());
        }
        EXPECT_EQ (bottom - top > 0.8f * font.getHeight(), lines == 2) << lines;
    }
}

// A right-to-left interface right-aligns Arabic and reads the sentence from
// the right: its first word stands at the right edge.
TEST (ShapedText, ArabicLabelsStartAtTheRight)
{
    test::LanguageStateGuard guard;
    ASSERT_TRUE (setInterfaceLanguage ("ar", false));
    const auto font = fontForLanguage (14.0f, juce::Font::plain);
    const auto sentence = text ("تحقق الآن");
    const auto justification = justificationForText (sentence, juce::Justification::centredLeft);
    EXPECT_TRUE (justification.testFlags (juce::Justification::right));
    auto glyphs = *fittedShapedText (sentence, font, 200, 20, justification, 1, 0.72f);
    const auto right = glyphs.getBoundingBox (0, -1, false).getRight();
    EXPECT_NEAR (right, 200.0f, 2.0f);
    // The glyph of the first letter is the rightmost one.
    int rightmost = 0;
    for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
        if (glyphs.getGlyph (i).getRight() > glyphs.getGlyph (rightmost).getRight())
            rightmost = i;
    EXPECT_EQ (glyphs.getGlyph (rightmost).getCharacter(), sentence[0]);
}
} // namespace
} // namespace kvane::ui
