#pragma once

#include "platform/FontFaces.h"

#include <vector>

namespace kvane::platform
{
// Shaping and ordering for the scripts JUCE 7 draws character by character:
// FriBidi orders right-to-left runs, HarfBuzz joins Arabic letters, builds
// Indic conjuncts and places Thai marks, and each run is drawn by a face that
// has its characters. (JUCE 8 and later shape text themselves; see
// compat::juceShapesText.)

// The faces a text may be drawn with.
struct ShapingFonts
{
    ShapingFacePtr latin;          // Latin, Greek, Cyrillic, digits and signs
    ShapingFacePtr language;       // the interface language's own face; may be null
    bool languageFirst = false;    // the language face draws every character it has (CJK)
    juce::String fcLanguage;       // fontconfig's tag: fallback look-ups and HarfBuzz's language
    juce::String preferredFamily;  // fallback faces of this design family first
    bool bold = false;
    bool rightToLeftInterface = false; // a text with right-to-left letters is a right-to-left paragraph
};

// One shaped glyph. Positions are in units of the font height: x from the
// line's left edge, y down from the baseline.
struct ShapedGlyph
{
    ShapingFacePtr face;
    unsigned int glyph = 0;
    int cluster = 0; // index of the first character it draws, in the text as given
    float x = 0.0f, y = 0.0f, advance = 0.0f;
    // The height of the glyph's own font in units of the line's font height.
    // Faces are matched by their em, as the line's first face has it, so a
    // script whose face reserves more room above and below (Arabic, Thai)
    // is not drawn smaller than the Latin beside it.
    float size = 1.0f;
    bool whitespace = false;
};

struct ShapedLine
{
    std::vector<ShapedGlyph> glyphs; // left to right as they appear
    float width = 0.0f;              // in units of the font height
    float ascent = 0.8f, descent = 0.2f;
    int missingGlyphs = 0;           // ".notdef" glyphs: characters no face has
    bool rightToLeft = false;        // the paragraph's direction
};

// True when the text holds characters the plain path draws wrongly: scripts
// that need shaping or right-to-left ordering, or characters outside the
// Latin, Greek and Cyrillic blocks and the common signs. Plain Latin texts
// keep JUCE's own (faster) text drawing.
bool needsShaping (const juce::String& text) noexcept;

// Characters of no script of their own (digits, spaces, signs, combining
// marks): shaping draws them with the face of the text around them.
bool isScriptNeutral (juce::juce_wchar c) noexcept;

// Latin, Greek and Cyrillic letters: the interface's own sans draws them.
bool isLatinLikeLetter (juce::juce_wchar c) noexcept;

// One line of text, shaped and ordered.
ShapedLine shapeLine (const juce::String& text, const ShapingFonts& fonts);
} // namespace kvane::platform
