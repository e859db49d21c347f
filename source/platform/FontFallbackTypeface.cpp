/*
 * Lays out and draws text with two faces, choosing one for each character. getGlyphPositions makes
 * the choice and records it in the glyph number, and the drawing methods read it back from there,
 * so both sides must agree on fallbackGlyphBase. The primary must not be null, while a null
 * fallback leaves all text to the primary.
 */
#include "platform/FontFallbackTypeface.h"

#include "platform/TextShaping.h"

namespace kvane::platform
{
FontFallbackTypeface::FontFallbackTypeface (const juce::String& name, const juce::String& style,
                                            juce::Typeface::Ptr primaryFace,
                                            std::function<bool (juce::juce_wchar)> covers, float primaryEmPerHeight,
                                            ShapingFacePtr fallbackFace)
    : juce::Typeface (name, style), primary (std::move (primaryFace)), primaryCovers (std::move (covers)),
      fallback (std::move (fallbackFace))
{
    // One em of the fallback is one em of the primary.
    if (fallback != nullptr)
        fallbackScale = primaryEmPerHeight * fallback->unitsPerHeight() / fallback->unitsPerEm();
}

// A character the fallback lacks goes to the primary, even if the primary lacks it too. A neutral
// one stays with the fallback after a fallback glyph. Otherwise the primary needs both a neutral
// or Latin-like character and coverage of it, so a Han letter goes to the fallback even where the
// primary has it.
bool FontFallbackTypeface::drawsWithFallback (juce::juce_wchar c, bool previousWasFallback) const
{
    if (fallback == nullptr || ! fallback->covers (c))
        return false;
    const bool neutral = isScriptNeutral (c);
    if (neutral && previousWasFallback)
        return true;
    return ! ((neutral || isLatinLikeLetter (c)) && primaryCovers (c));
}

float FontFallbackTypeface::getAscent() const { return primary->getAscent(); }
float FontFallbackTypeface::getDescent() const { return primary->getDescent(); }
float FontFallbackTypeface::getHeightToPointsFactor() const { return primary->getHeightToPointsFactor(); }

float FontFallbackTypeface::getStringWidth (const juce::String& text)
{
    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    getGlyphPositions (text, glyphs, offsets);
    return offsets.isEmpty() ? 0.0f : offsets.getLast();
}

void FontFallbackTypeface::getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs,
                                              juce::Array<float>& xOffsets)
{
    float x = 0.0f;
    xOffsets.add (x);
    bool previousWasFallback = false;
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        if (drawsWithFallback (*p, previousWasFallback))
        {
            const auto glyph = fallback->glyphFor (p.getAndAdvance());
            // The base, 16777216, lies above the highest Unicode code point, 1114111, so the
            // primary's character codes cannot be mistaken for fallback glyphs.
            glyphs.add (fallbackGlyphBase + (int) glyph);
            x += fallback->getAdvance (glyph) * fallbackScale;
            xOffsets.add (x);
            previousWasFallback = true;
            continue;
        }
        // A run of the primary's characters keeps its own spacing (kerning).
        const auto start = p;
        // The first character was already given to the primary, and p == start makes sure the loop
        // moves past it. Inside the run the character before is the primary's, hence the false.
        while (! p.isEmpty() && (p == start || ! drawsWithFallback (*p, false)))
            ++p;
        juce::Array<int> runGlyphs;
        juce::Array<float> runOffsets;
        primary->getGlyphPositions (juce::String (start, p), runGlyphs, runOffsets);
        for (int i = 0; i < runGlyphs.size(); ++i)
        {
            glyphs.add (runGlyphs[i]);
            // The run's first offset is its own zero and is skipped. With x at 0.8, run offsets of
            // 0, 0.5 and 0.9 add 1.3 and 1.7.
            xOffsets.add (x + runOffsets[i + 1]);
        }
        if (! runOffsets.isEmpty())
            x += runOffsets.getLast();
        previousWasFallback = false;
    }
}

bool FontFallbackTypeface::getOutlineForGlyph (int glyphNumber, juce::Path& path)
{
    if (glyphNumber < fallbackGlyphBase || fallback == nullptr)
        return primary->getOutlineForGlyph (glyphNumber, path);
    if (! fallback->getOutline ((unsigned int) (glyphNumber - fallbackGlyphBase), path))
        return false;
    // The same scale as for the advances, so shapes and spacing match.
    path.applyTransform (juce::AffineTransform::scale (fallbackScale));
    return true;
}

juce::EdgeTable* FontFallbackTypeface::getEdgeTableForGlyph (int glyphNumber, const juce::AffineTransform& transform,
                                                             float fontHeight)
{
    // The primary's glyphs exactly as the primary draws them (its hinting);
    // the fallback's unhinted, as the shaped texts draw them.
    if (glyphNumber < fallbackGlyphBase)
        return primary->getEdgeTableForGlyph (glyphNumber, transform, fontHeight);
    juce::Path path;
    if (! getOutlineForGlyph (glyphNumber, path) || path.isEmpty())
        return nullptr;
    return new juce::EdgeTable (path.getBoundsTransformed (transform).getSmallestIntegerContainer().expanded (1, 0),
                                path, transform);
}
} // namespace kvane::platform
