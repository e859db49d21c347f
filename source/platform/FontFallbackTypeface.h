#pragma once

#include "platform/FontFaces.h"

#include <functional>

namespace kvane::platform
{
// A typeface for JUCE's own text layout and drawing (text editors, menus,
// alert windows) that draws what its primary typeface lacks with a shaping
// face. JUCE 7 on Linux lists no font inside a font collection (.ttc), which
// is where Debian keeps its Chinese, Japanese and Korean fonts, so a text
// editor holding such text would show missing-glyph boxes; this typeface
// gives it the collection's face, opened through FreeType like the shaping.
//
// Each character takes the face the shaped texts draw it with: letters of
// Latin, Greek and Cyrillic the primary, other letters the fallback, and
// digits, spaces and signs the face of the character before them where it
// has them. The primary's glyph numbers are character codes, as in JUCE's own
// FreeType typefaces; the fallback's are its glyph indices above
// fallbackGlyphBase. The metrics are the primary's, so lines keep their
// height; the fallback's glyphs are drawn at the primary's em.
//
// The name must differ from every family JUCE may open itself: JUCE's glyph
// cache tells fonts apart by name, style and size.
class FontFallbackTypeface final : public juce::Typeface
{
public:
    static constexpr int fallbackGlyphBase = 0x01000000;

    // primaryCovers says which characters the primary has; primaryEmPerHeight
    // is the primary's em in units of its height.
    FontFallbackTypeface (const juce::String& name, const juce::String& style, juce::Typeface::Ptr primary,
                          std::function<bool (juce::juce_wchar)> primaryCovers, float primaryEmPerHeight,
                          ShapingFacePtr fallback);

    float getAscent() const override;
    float getDescent() const override;
    float getHeightToPointsFactor() const override;
    float getStringWidth (const juce::String& text) override;
    void getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& xOffsets) override;
    bool getOutlineForGlyph (int glyphNumber, juce::Path& path) override;
    juce::EdgeTable* getEdgeTableForGlyph (int glyphNumber, const juce::AffineTransform& transform,
                                           float fontHeight) override;

private:
    bool drawsWithFallback (juce::juce_wchar c, bool previousWasFallback) const;

    juce::Typeface::Ptr primary;
    std::function<bool (juce::juce_wchar)> primaryCovers;
    ShapingFacePtr fallback;
    float fallbackScale = 1.0f; // the fallback's units of height per unit of the primary's height
};
} // namespace kvane::platform
