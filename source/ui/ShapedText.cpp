/*
 * Draws and measures text that needs shaping, and leaves the rest to JUCE's own calls. A draw goes
 * from the script check to a lookup in one shared, locked table. On a miss it picks faces for the
 * language and weight, breaks the text into lines, squeezes or cuts each line to the width, and
 * places the glyphs around the origin. Widths stay in units of the font height until glyphs are
 * placed, so shaping does not depend on pixel size. The finished arrangement is immutable and
 * shared, and is moved to the box only when drawn.
 */
#include "ui/ShapedText.h"

#include "KorvaneBinaryData.h"
#include "platform/JuceCompat.h"
#include "ui/InterfaceLanguage.h"
#include "ui/LanguageCatalogue.h"
#include "ui/LanguageTypography.h"

#include <map>
#include <mutex>

namespace kvane::ui
{
namespace
{
const platform::ShapingFacePtr& embeddedLatinFace (bool bold)
{
    // Kept for the process's life, like every shaping face (see FontFaces.cpp).
    static const auto& regular = *new platform::ShapingFacePtr (platform::ShapingFace::fromMemory (
        KorvaneBinaryData::NotoSansRegular_ttf, static_cast<size_t> (KorvaneBinaryData::NotoSansRegular_ttfSize)));
    // Both weights are loaded on the first call, whichever one it asks for.
    static const auto& boldFace = *new platform::ShapingFacePtr (platform::ShapingFace::fromMemory (
        KorvaneBinaryData::NotoSansBold_ttf, static_cast<size_t> (KorvaneBinaryData::NotoSansBold_ttfSize)));
    return bold ? boldFace : regular;
}

bool isRightToLeftLanguage (const juce::String& code)
{
    // The catalogue decides first; the Arabic fallback counts only for a code it does not list.
    for (const auto& locale : languageCatalogue().locales)
        if (locale.code == code)
            return locale.rtl;
    return code == "ar";
}

// Han, kana and Hangul may break between any two characters.
bool breaksAnywhere (juce::juce_wchar c) noexcept
{
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF)
           || (c >= 0xFF00 && c <= 0xFFEF);
}

// Closing marks, small kana and the prolonged sound mark never begin a line.
bool cannotStartLine (juce::juce_wchar c) noexcept
{
    // The literal holds UTF-8 bytes, which a plain juce::String constructor would not decode,
    // hence fromUTF8.
    static const juce::String marks = juce::String::fromUTF8 (
        "、。，．！？：；）」』】〕〉》］｝ー・ぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶ!),.:;?]}%");
    return marks.containsChar (c);
}

// The text cut where a line may break: after spaces, around CJK characters.
juce::StringArray breakablePieces (const juce::String& text)
{
    // Joined together, the pieces give back the whole text. "ab 漢字。x" becomes "ab ", "漢", "字。" and
    // "x": the full stop stays with the character before it because it may not begin a line.
    juce::StringArray pieces;
    juce::String current;
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        // Cuts before a CJK character that follows other letters, so "ab漢" gives "ab" and "漢". The
        // cut after a character is made further down.
        if (breaksAnywhere (c) && ! cannotStartLine (c) && current.isNotEmpty() && ! current.endsWithChar (' '))
        {
            pieces.add (current);
            current.clear();
        }
        current += juce::String::charToString (c);
        if (c == ' ' || breaksAnywhere (c))
        {
            // The iterator has already moved on, so this is the following character, or 0 at the
            // end. A run of spaces stays whole on the piece before it, and the last piece is added
            // after the loop.
            const auto next = *p;
            if (next != ' ' && next != 0 && ! cannotStartLine (next))
            {
                pieces.add (current);
                current.clear();
            }
        }
    }
    if (current.isNotEmpty())
        pieces.add (current);
    return pieces;
}

// The text and the shaped line must stay a pair: each glyph's cluster is used as an index into
// this text when the glyphs are placed.
struct FittedLine
{
    juce::String text; // as drawn: cut texts end in an ellipsis
    platform::ShapedLine line;
    float squeeze = 1.0f;
};

// One line into a width (in units of the font height): as it is, squeezed
// down to the minimum scale, or cut at its logical end with an ellipsis.
FittedLine fitLine (const juce::String& text, const platform::ShapingFonts& fonts, float width, float minimumScale)
{
    auto line = platform::shapeLine (text, fonts);
    if (line.width <= width)
        return { text, std::move (line), 1.0f };
    if (line.width * minimumScale <= width)
        return { text, std::move (line), width / line.width };

    const auto ellipsis = juce::String::charToString (0x2026);
    // Binary search for the longest start of the text that fits with its ellipsis at the minimum
    // scale. At least one character is always dropped, and if no candidate fits, the ellipsis
    // alone remains.
    int low = 0, high = text.length() - 1;
    auto bestText = ellipsis;
    auto best = platform::shapeLine (ellipsis, fonts);
    while (low <= high)
    {
        const int middle = (low + high) / 2;
        auto candidateText = text.substring (0, middle).trimEnd() + ellipsis;
        auto candidate = platform::shapeLine (candidateText, fonts);
        if (candidate.width * minimumScale <= width)
        {
            bestText = std::move (candidateText);
            best = std::move (candidate);
            low = middle + 1;
        }
        else
            high = middle - 1;
    }
    // A cut text wider than the box takes the full minimum scale: 13 units at 0.7 cover 9.1 of 10.
    // One that already fits is clamped to 1, so it is never stretched.
    const auto squeeze = best.width > width ? minimumScale : juce::jlimit (minimumScale, 1.0f, width / best.width);
    return { bestText, std::move (best), squeeze };
}

// Greedy lines of whole pieces; what does not fit in the last line stays on
// it, to be squeezed or cut there.
juce::StringArray wrapLines (const juce::String& text, const platform::ShapingFonts& fonts, float width,
                             int maximumLines)
{
    juce::StringArray lines;
    juce::String current;
    for (const auto& piece : breakablePieces (text))
    {
        // The first piece of a line is taken whatever its width, so a piece too wide for the box
        // still gets a line. Once only the last line is left, everything remaining is added
        // unmeasured.
        if (current.isEmpty() || lines.size() == maximumLines - 1)
        {
            current += piece;
            continue;
        }
        const auto joined = current + piece;
        // Spaces at the end are left out of the measure, since they are trimmed when the line is
        // stored.
        if (platform::shapeLine (joined.trimEnd(), fonts).width <= width)
            current = joined;
        else
        {
            lines.add (current.trimEnd());
            current = piece;
        }
    }
    if (current.isNotEmpty())
        lines.add (current.trimEnd());
    return lines;
}

juce::GlyphArrangement arrange (const juce::String& text, const platform::ShapingFonts& fonts, const juce::Font& font,
                                float width, float height, juce::Justification justification, int maximumLines,
                                float minimumScale)
{
    // Zero or less, the default of the drawing call, means JUCE's own minimum scale.
    if (minimumScale <= 0.0f)
        minimumScale = juce::Font::getDefaultMinimumHorizontalScaleFactor();
    const float fontHeight = font.getHeight();
    // A font 20 high at a horizontal scale of 0.9 gives a unit of 18, so a box 180 pixels wide is
    // 10 units wide, directly comparable with a shaped line's width.
    const float unit = fontHeight * font.getHorizontalScale(); // pixels across per unit of height
    const float lineWidth = width / unit;

    // Line breaks in the text start new lines while lines are left; the rest
    // joins the last one.
    juce::StringArray lines;
    juce::StringArray paragraphs;
    // Trimming drops blank lines at both ends; blank lines in between still take up a line.
    paragraphs.addLines (text.trim());
    for (const auto& paragraph : paragraphs)
    {
        // At least one line is allowed even for a maximum of 0, so the first paragraph always adds
        // one. The branch below relies on that when it appends to the last line.
        const auto left = juce::jmax (1, maximumLines) - lines.size();
        if (left <= 0)
        {
            lines.getReference (lines.size() - 1) += " " + paragraph.trim();
            continue;
        }
        // With a single line left there is nothing to wrap into, so the paragraph goes in whole
        // and is fitted later.
        if (left > 1 && platform::shapeLine (paragraph, fonts).width > lineWidth)
            lines.addArray (wrapLines (paragraph, fonts, lineWidth, left));
        else
            lines.add (paragraph.trim());
    }

    const float blockHeight = fontHeight * (float) lines.size();
    float top = 0.0f;
    if (justification.testFlags (juce::Justification::bottom))
        top = height - blockHeight;
    else if (justification.testFlags (juce::Justification::verticallyCentred))
        top = (height - blockHeight) * 0.5f;

    juce::GlyphArrangement arrangement;
    for (int i = 0; i < lines.size(); ++i)
    {
        // Each line is fitted by itself, so one long line does not narrow the others.
        const auto fitted = fitLine (lines[i], fonts, lineWidth, minimumScale);
        // Alignment uses the width after squeezing; the unsqueezed width would push right-aligned
        // and centred lines too far left.
        const float drawnWidth = fitted.line.width * unit * fitted.squeeze;
        float left = 0.0f;
        if (justification.testFlags (juce::Justification::right))
            left = width - drawnWidth;
        else if (justification.testFlags (juce::Justification::horizontallyCentred))
            left = (width - drawnWidth) * 0.5f;
        const float baseline = top + fontHeight * ((float) i + fitted.line.ascent);
        arrangement.addGlyphArrangement (arrangeShapedLine (fitted.line, fitted.text, font, left, baseline, fitted.squeeze));
    }
    return arrangement;
}

// Arrangements by text, language, font and box. A paint only looks one up;
// the table is emptied when it grows past a few screens of texts.
struct ArrangementCache
{
    // Guards the entries; hold it for every lookup, insertion and clearing.
    std::mutex lock;
    // Shared ownership keeps an arrangement alive for a caller still drawing it after the table is
    // emptied.
    std::map<juce::String, std::shared_ptr<const juce::GlyphArrangement>> entries;
    static constexpr size_t capacity = 2048;
};

ArrangementCache& arrangementCache()
{
    // Never deleted, so no destructor at exit can take it from a late paint.
    static auto& cache = *new ArrangementCache();
    return cache;
}
} // namespace

juce::GlyphArrangement arrangeShapedLine (const platform::ShapedLine& line, const juce::String& text,
                                          const juce::Font& font, float left, float baseline, float squeeze)
{
    const float fontHeight = font.getHeight();
    // The squeeze enters only the horizontal factor; heights and vertical offsets use the plain
    // font height.
    const float across = fontHeight * font.getHorizontalScale() * squeeze; // pixels across per unit of height
    // Copied out once because indexing a juce::String walks it from the start for each glyph.
    std::vector<juce::juce_wchar> chars;
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        chars.push_back (p.getAndAdvance());

    juce::GlyphArrangement arrangement;
    std::map<std::pair<const platform::ShapingFace*, float>, juce::Font> faceFonts;
    for (const auto& glyph : line.glyphs)
    {
        auto& glyphFont = faceFonts[{ glyph.face.get(), glyph.size }];
        // A new map entry holds a default font, so the typeface differs and the right one is set;
        // later glyphs of the same face and size reuse it.
        if (glyphFont.getTypefacePtr() != glyph.face->getTypeface())
            glyphFont = juce::Font (glyph.face->getTypeface()).withHeight (fontHeight * glyph.size);
        // The outlines get the same horizontal scale as the positions, so glyphs and their spacing
        // narrow together.
        const auto drawnFont = glyphFont.withHorizontalScale (font.getHorizontalScale() * squeeze);
        // A cluster outside the text, negative ones included through the unsigned cast, falls back
        // to a space. The glyph number still selects the shape.
        const auto character = (size_t) glyph.cluster < chars.size() ? chars[(size_t) glyph.cluster]
                                                                      : juce::juce_wchar (' ');
        arrangement.addGlyph (juce::PositionedGlyph (drawnFont, character, (int) glyph.glyph, left + glyph.x * across,
                                                     baseline + glyph.y * fontHeight, glyph.advance * across,
                                                     glyph.whitespace));
    }
    return arrangement;
}

platform::ShapingFonts shapingFontsFor (const juce::String& languageCode, bool bold)
{
    platform::ShapingFonts fonts;
    fonts.latin = embeddedLatinFace (bold);
    // This and the preferred family must be set before the loop, which passes both to the face
    // lookup.
    fonts.fcLanguage = platform::fontconfigLanguage (languageCode);
    fonts.preferredFamily = defaultSansTypefaceName();
    fonts.bold = bold;
    fonts.rightToLeftInterface = isRightToLeftLanguage (languageCode);
    for (const auto& entry : scriptTypefaces())
    {
        if (languageCode == entry.code)
        {
            fonts.language = platform::faceForLanguage (fonts.fcLanguage, bold, fonts.preferredFamily);
            // The language face draws Latin letters too only where JUCE draws
            // the language's plain texts with it (a CJK family JUCE can open;
            // JUCE 7 on Linux opens no font collection, where Debian keeps
            // them); elsewhere the embedded sans does, as in the plain texts
            // beside them.
            fonts.languageFirst = entry.scriptRanges.empty() && fonts.language != nullptr
                                  && languageTypefaceName (languageCode) == fonts.language->getFamily();
        }
    }
    return fonts;
}

std::shared_ptr<const juce::GlyphArrangement> fittedShapedText (const juce::String& text, const juce::Font& font,
                                                                 int width, int height,
                                                                 juce::Justification justification,
                                                                 int maximumLines, float minimumHorizontalScale)
{
    const auto language = currentLanguageCode();
    const bool bold = font.isBold();
    // Only the font's height, horizontal scale and weight affect the result, so its typeface is
    // not part of the key. The text comes last, so a bar inside it cannot be taken for a
    // separator.
    const auto key = language + (bold ? "|b|" : "|r|") + juce::String (font.getHeight()) + "|"
                     + juce::String (font.getHorizontalScale()) + "|" + juce::String (width) + "x"
                     + juce::String (height) + "|" + juce::String (justification.getFlags()) + "|"
                     + juce::String (maximumLines) + "|" + juce::String (minimumHorizontalScale) + "|" + text;

    auto& cache = arrangementCache();
    {
        const std::lock_guard<std::mutex> lock (cache.lock);
        if (auto found = cache.entries.find (key); found != cache.entries.end())
            return found->second;
    }

    // Shaping runs without the lock, so other threads are not held up. Two threads may make the
    // same arrangement; the later one replaces the earlier, and both stay valid for their callers.
    auto made = std::make_shared<const juce::GlyphArrangement> (
        arrange (text, shapingFontsFor (language, bold), font, (float) width, (float) height, justification,
                 maximumLines, minimumHorizontalScale));

    const std::lock_guard<std::mutex> lock (cache.lock);
    // Emptied before inserting, so the table never holds more than its capacity.
    if (cache.entries.size() >= ArrangementCache::capacity)
        cache.entries.clear();
    cache.entries[key] = made;
    return made;
}

void clearShapedTextCache()
{
    auto& cache = arrangementCache();
    const std::lock_guard<std::mutex> lock (cache.lock);
    cache.entries.clear();
}

float textWidthAnyScript (const juce::String& text, const juce::Font& font)
{
    // Must stay the same test as in the drawing function, or texts would be measured one way and
    // drawn another.
    if (compat::juceShapesText || ! platform::needsShaping (text))
        return font.getStringWidthFloat (text);
    return platform::shapeLine (text, shapingFontsFor (currentLanguageCode(), font.isBold())).width * font.getHeight()
           * font.getHorizontalScale();
}

void drawFittedTextAnyScript (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area,
                              juce::Justification justification, int maximumLines, float minimumHorizontalScale)
{
    if (compat::juceShapesText || ! platform::needsShaping (text))
    {
        g.drawFittedText (text, area, justification, maximumLines, minimumHorizontalScale);
        return;
    }
    // Returns before the lookup, so an empty box or text adds no entry to the table.
    if (area.getWidth() <= 0 || area.getHeight() <= 0 || text.isEmpty())
        return;

    const auto arrangement = fittedShapedText (text, g.getCurrentFont(), area.getWidth(), area.getHeight(),
                                               justification, maximumLines, minimumHorizontalScale);
    // Arrangements are made at the origin, so a box that moves without changing size reuses its
    // entry.
    arrangement->draw (g, juce::AffineTransform::translation ((float) area.getX(), (float) area.getY()));
}
} // namespace kvane::ui
