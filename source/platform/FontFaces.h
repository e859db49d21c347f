#pragma once

#include <juce_graphics/juce_graphics.h>

#include <memory>

struct hb_font_t;

namespace kvane::platform
{
// One font face opened for shaping and drawing: HarfBuzz shapes with its
// tables, FreeType gives its outlines. Glyph numbers are the face's own glyph
// indices, as shaping returns them, not character codes. Every member may be
// called from any thread.
class ShapingFace
{
public:
    ~ShapingFace();

    // A face of a font file (its index inside a collection). Null when the
    // file is no font FreeType and HarfBuzz can open.
    static std::shared_ptr<ShapingFace> fromFile (const juce::String& path, int index);

    // A face of font data in memory; the data must outlive the face (embedded
    // resources do).
    static std::shared_ptr<ShapingFace> fromMemory (const void* data, size_t size);

    juce::String getFamily() const;
    juce::String getStyle() const;

    // The face's glyph for the character, 0 (".notdef") when it has none.
    unsigned int glyphFor (juce::juce_wchar c) const;
    bool covers (juce::juce_wchar c) const { return glyphFor (c) != 0; }

    // Font units per unit of a juce::Font's height (ascender minus descender),
    // the unit JUCE's own FreeType typefaces use.
    float unitsPerHeight() const noexcept;
    float unitsPerEm() const noexcept;
    float getAscent() const noexcept;  // of the height
    float getDescent() const noexcept; // of the height

    // The glyph's advance in units of the height.
    float getAdvance (unsigned int glyph) const;

    // HarfBuzz's font at the face's design units, unhinted.
    hb_font_t* harfBuzzFont() const noexcept;

    // The glyph's outline in units of the height, y down from the baseline.
    // False when the glyph has none (a space).
    bool getOutline (unsigned int glyph, juce::Path& path) const;

    // A typeface whose glyph numbers are this face's glyph indices, so shaped
    // glyphs are drawn (and cached) by JUCE's renderer like any other glyph.
    juce::Typeface::Ptr getTypeface() const;

    struct Impl;

private:
    explicit ShapingFace (std::shared_ptr<Impl>);
    std::shared_ptr<Impl> impl;
    juce::Typeface::Ptr typeface;
};

using ShapingFacePtr = std::shared_ptr<ShapingFace>;

// fontconfig's language tag for an interface locale code: "zh-Hans" is
// "zh-cn", "zh-Hant" is "zh-tw", every other code in lower case.
juce::String fontconfigLanguage (const juce::String& localeCode);

// The face fontconfig chooses for a language (FC_LANG), regular or bold: of the
// fonts it lists as supporting the language, in its order, the first whose
// family begins with preferredFamily (so a script sibling of the interface's
// own design wins), else the first one. Null when no installed font supports
// the language. Answers are kept for the process.
ShapingFacePtr faceForLanguage (const juce::String& fcLanguage, bool bold, const juce::String& preferredFamily);

// The face fontconfig chooses for one character the other faces lack, with
// the language as a hint (it decides Han forms). Null when none draws it.
ShapingFacePtr faceForCharacter (juce::juce_wchar c, const juce::String& fcLanguage, bool bold,
                                 const juce::String& preferredFamily);
} // namespace kvane::platform
