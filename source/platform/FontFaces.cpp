/*
 * Opens font files, or font data in memory, with FreeType and HarfBuzz together, and asks
 * fontconfig which installed file suits a language or a character. A request runs through
 * fontconfig's sorted list in chooseFont, then openFace and ShapingFace::fromFile; the resulting
 * Impl is shared by the face and its JUCE typeface. Widths and outlines are given in fractions of
 * the ascender-to-descender height, with y pointing down. Font choice and its caches sit under
 * fontconfigLock, FreeType and the outline cache under freeTypeLock; where both are held,
 * fontconfigLock is taken first, and that order must stay.
 */
#include "platform/FontFaces.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include <hb.h>

#include <map>
#include <mutex>
#include <unordered_map>

namespace kvane::platform
{
namespace
{
// Faces, their typefaces and these locks live as long as the process and are
// never destroyed: fonts held by JUCE's own caches may release a typeface
// during exit, after static objects are gone.
//
// FreeType's library object and faces are not safe to share between threads;
// every FreeType call goes through this one lock (outlines are cached, so it
// is rarely taken while painting).
std::mutex& freeTypeLock()
{
    static auto& lock = *new std::mutex();
    return lock;
}

// Starts FreeType on the first call. A failed start stays null for the rest of the process, so
// callers test the result before opening a face.
FT_Library freeTypeLibrary()
{
    static FT_Library library = []
    {
        FT_Library created = nullptr;
        if (FT_Init_FreeType (&created) != 0)
            created = nullptr;
        return created;
    }();
    return library;
}

// Receives FreeType's contour callbacks and appends them to a juce::Path. FreeType reports where a
// contour starts but not where it ends, so open remembers that one still needs closing.
struct OutlineSink
{
    juce::Path& path;
    float scale;
    bool open = false;

    // Turns font units with y up into height fractions with y down. In a face 1200 units high, the
    // point (600, 900) becomes (0.5, -0.75).
    juce::Point<float> point (const FT_Vector* v) const
    {
        return { (float) v->x * scale, -(float) v->y * scale };
    }

    // Closes the contour before it, if there was one. The last contour has no successor, so
    // Impl::outline closes it.
    static int moveTo (const FT_Vector* to, void* user)
    {
        auto& self = *static_cast<OutlineSink*> (user);
        if (self.open)
            self.path.closeSubPath();
        self.path.startNewSubPath (self.point (to));
        self.open = true;
        // Zero tells FT_Outline_Decompose to go on; any other value would stop it with an error.
        return 0;
    }
    static int lineTo (const FT_Vector* to, void* user)
    {
        auto& self = *static_cast<OutlineSink*> (user);
        self.path.lineTo (self.point (to));
        return 0;
    }
    static int conicTo (const FT_Vector* control, const FT_Vector* to, void* user)
    {
        auto& self = *static_cast<OutlineSink*> (user);
        self.path.quadraticTo (self.point (control), self.point (to));
        return 0;
    }
    static int cubicTo (const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user)
    {
        auto& self = *static_cast<OutlineSink*> (user);
        self.path.cubicTo (self.point (c1), self.point (c2), self.point (to));
        return 0;
    }
};
} // namespace

// What one open face owns, held by shared_ptr so that a JUCE typeface made from it stays usable
// after its ShapingFace is gone. The HarfBuzz font is frozen in finish and then read without a
// lock, while ftFace and outlines change during use and need freeTypeLock.
struct ShapingFace::Impl
{
    FT_Face ftFace = nullptr;
    hb_blob_t* blob = nullptr;
    hb_face_t* hbFace = nullptr;
    hb_font_t* hbFont = nullptr;
    juce::String family, style;
    float unitsPerHeight = 1.0f, unitsPerEm = 1.0f, ascent = 0.8f, descent = 0.2f;
    // Entries stay until the face dies. A glyph without an outline is kept as an empty path.
    std::unordered_map<unsigned int, juce::Path> outlines; // under freeTypeLock()

    // Also cleans up after a failed opening, hence the null tests. It takes freeTypeLock, which is
    // not recursive, so code holding that lock must not drop the last reference to an open face.
    ~Impl()
    {
        if (hbFont != nullptr)
            hb_font_destroy (hbFont);
        if (hbFace != nullptr)
            hb_face_destroy (hbFace);
        if (blob != nullptr)
            hb_blob_destroy (blob);
        if (ftFace != nullptr)
        {
            const std::lock_guard<std::mutex> lock (freeTypeLock());
            FT_Done_Face (ftFace);
        }
    }

    // Completes a face whose FreeType face and HarfBuzz blob are open.
    bool finish (int index)
    {
        if (ftFace == nullptr || blob == nullptr || ! FT_IS_SCALABLE (ftFace))
            return false;
        // The index picks the same member of a collection that FreeType opened, so a glyph index
        // from HarfBuzz can be handed to FT_Load_Glyph.
        hbFace = hb_face_create (blob, (unsigned int) index);
        hbFont = hb_font_create (hbFace);
        const auto upem = (int) hb_face_get_upem (hbFace);
        // With the scale equal to the units per em, HarfBuzz reports positions in plain font
        // units, which advance then divides by unitsPerHeight. It must be set before the font
        // becomes immutable, because later changes are ignored.
        hb_font_set_scale (hbFont, upem, upem);
        hb_font_make_immutable (hbFont);

        // The descender is normally negative: 900 and -300 make a height of 1200, an ascent of
        // 0.75 and a descent of 0.25. A height of zero or less is refused, since every metric is
        // divided by it.
        const auto height = (float) (ftFace->ascender - ftFace->descender);
        if (height <= 0.0f)
            return false;
        unitsPerHeight = height;
        unitsPerEm = (float) juce::jmax (1, upem);
        ascent = (float) ftFace->ascender / height;
        descent = 1.0f - ascent;
        family = juce::String::fromUTF8 (ftFace->family_name != nullptr ? ftFace->family_name : "");
        style = juce::String::fromUTF8 (ftFace->style_name != nullptr ? ftFace->style_name : "");
        return true;
    }

    // Asks HarfBuzz alone, so it needs no FreeType lock. One character is mapped by itself,
    // without shaping.
    unsigned int glyphFor (juce::juce_wchar c) const
    {
        hb_codepoint_t glyph = 0;
        return hb_font_get_nominal_glyph (hbFont, (hb_codepoint_t) c, &glyph) ? glyph : 0;
    }

    float advance (unsigned int glyph) const
    {
        return (float) hb_font_get_glyph_h_advance (hbFont, glyph) / unitsPerHeight;
    }

    // Fills the cache on a miss and copies the path out while the lock still protects the map. The
    // result is false for an empty path, whether the glyph is blank or failed to load.
    bool outline (unsigned int glyph, juce::Path& path)
    {
        const std::lock_guard<std::mutex> lock (freeTypeLock());
        auto found = outlines.find (glyph);
        if (found == outlines.end())
        {
            juce::Path shape;
            // Unscaled loading gives the design coordinates that OutlineSink expects. The glyph
            // slot is overwritten by the next load, so it has to be read under this same lock.
            if (FT_Load_Glyph (ftFace, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING
                                                  | FT_LOAD_IGNORE_TRANSFORM) == 0
                && ftFace->glyph->format == FT_GLYPH_FORMAT_OUTLINE)
            {
                OutlineSink sink { shape, 1.0f / unitsPerHeight };
                FT_Outline_Funcs funcs {};
                funcs.move_to = &OutlineSink::moveTo;
                funcs.line_to = &OutlineSink::lineTo;
                funcs.conic_to = &OutlineSink::conicTo;
                funcs.cubic_to = &OutlineSink::cubicTo;
                // If decomposing fails, the partly built shape is cleared, so half a glyph is not
                // cached and drawn.
                if (FT_Outline_Decompose (&ftFace->glyph->outline, &funcs, &sink) == 0 && sink.open)
                    shape.closeSubPath();
                else
                    shape.clear();
            }
            // Failures are stored too, as an empty path, so the glyph is not loaded again at the
            // next paint.
            found = outlines.emplace (glyph, std::move (shape)).first;
        }
        path = found->second;
        return ! path.isEmpty();
    }
};

namespace
{
// Glyph numbers are the face's glyph indices. Without JUCE's vertical hinting:
// it measures Latin capitals this face may not have, and shaped marks must
// stay where the shaping put them.
//
// The name is the family's with a suffix: JUCE's glyph cache tells fonts apart
// by name, style and size, not by typeface, and the same family opened by
// JUCE itself numbers its glyphs by character.
class GlyphIndexTypeface final : public juce::Typeface
{
public:
    // The base class is initialised first and reads the names from faceToUse before the pointer is
    // moved into face.
    explicit GlyphIndexTypeface (std::shared_ptr<ShapingFace::Impl> faceToUse)
        : juce::Typeface (faceToUse->family + " (glyph indices)", faceToUse->style), face (std::move (faceToUse))
    {
    }

    float getAscent() const override { return face->ascent; }
    float getDescent() const override { return face->descent; }
    float getHeightToPointsFactor() const override { return face->ascent; }

    float getStringWidth (const juce::String& text) override
    {
        float width = 0.0f;
        for (auto p = text.getCharPointer(); ! p.isEmpty();)
            width += face->advance (face->glyphFor (p.getAndAdvance()));
        return width;
    }

    // Writes one more offset than glyphs, the last being the total width: advances of 0.5 and 0.25
    // give 0, 0.5 and 0.75. A character the face lacks becomes glyph 0 and takes that glyph's
    // advance.
    void getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& xOffsets) override
    {
        float x = 0.0f;
        xOffsets.add (x);
        for (auto p = text.getCharPointer(); ! p.isEmpty();)
        {
            const auto glyph = face->glyphFor (p.getAndAdvance());
            glyphs.add ((int) glyph);
            x += face->advance (glyph);
            xOffsets.add (x);
        }
    }

    bool getOutlineForGlyph (int glyphNumber, juce::Path& path) override
    {
        return glyphNumber >= 0 && face->outline ((unsigned int) glyphNumber, path);
    }

    juce::EdgeTable* getEdgeTableForGlyph (int glyphNumber, const juce::AffineTransform& transform, float) override
    {
        juce::Path path;
        if (! getOutlineForGlyph (glyphNumber, path))
            return nullptr;
        // The bounds are measured after the transform and given one more pixel on the left and
        // right. The caller owns the table.
        return new juce::EdgeTable (path.getBoundsTransformed (transform).getSmallestIntegerContainer().expanded (1, 0),
                                    path, transform);
    }

private:
    // Holds the Impl and not the ShapingFace, which itself holds this typeface; pointing back to
    // it would make a cycle that is never freed.
    std::shared_ptr<ShapingFace::Impl> face;
};

} // namespace

// impl is declared before typeface in the class, so it is already set when the typeface copies the
// pointer.
ShapingFace::ShapingFace (std::shared_ptr<Impl> implToUse)
    : impl (std::move (implToUse)), typeface (new GlyphIndexTypeface (impl))
{
}

ShapingFace::~ShapingFace() = default;

std::shared_ptr<ShapingFace> ShapingFace::fromFile (const juce::String& path, int index)
{
    auto impl = std::make_shared<Impl>();
    {
        // The lock covers the opening alone. It is released before finish runs, and before a
        // failing return destroys the Impl.
        const std::lock_guard<std::mutex> lock (freeTypeLock());
        if (freeTypeLibrary() == nullptr
            || FT_New_Face (freeTypeLibrary(), path.toRawUTF8(), (FT_Long) index, &impl->ftFace) != 0)
        {
            impl->ftFace = nullptr;
            return {};
        }
    }
    impl->blob = hb_blob_create_from_file_or_fail (path.toRawUTF8());
    // A file HarfBuzz could not read leaves a null blob, which finish rejects.
    if (! impl->finish (index))
        return {};
    return std::shared_ptr<ShapingFace> (new ShapingFace (std::move (impl)));
}

std::shared_ptr<ShapingFace> ShapingFace::fromMemory (const void* data, size_t size)
{
    auto impl = std::make_shared<Impl>();
    {
        const std::lock_guard<std::mutex> lock (freeTypeLock());
        if (freeTypeLibrary() == nullptr
            || FT_New_Memory_Face (freeTypeLibrary(), static_cast<const FT_Byte*> (data), (FT_Long) size, 0,
                                   &impl->ftFace) != 0)
        {
            impl->ftFace = nullptr;
            return {};
        }
    }
    // Both libraries read the caller's bytes in place, without a copy. The typeface shares the
    // Impl, so the data must outlast any typeface handed out as well as the face.
    impl->blob = hb_blob_create (static_cast<const char*> (data), (unsigned int) size, HB_MEMORY_MODE_READONLY,
                                 nullptr, nullptr);
    if (! impl->finish (0))
        return {};
    return std::shared_ptr<ShapingFace> (new ShapingFace (std::move (impl)));
}

juce::String ShapingFace::getFamily() const { return impl->family; }
juce::String ShapingFace::getStyle() const { return impl->style; }
unsigned int ShapingFace::glyphFor (juce::juce_wchar c) const { return impl->glyphFor (c); }
float ShapingFace::unitsPerHeight() const noexcept { return impl->unitsPerHeight; }
float ShapingFace::unitsPerEm() const noexcept { return impl->unitsPerEm; }
float ShapingFace::getAscent() const noexcept { return impl->ascent; }
float ShapingFace::getDescent() const noexcept { return impl->descent; }
float ShapingFace::getAdvance (unsigned int glyph) const { return impl->advance (glyph); }
// The pointer is borrowed: the Impl destroys the font, so the caller must keep the face while
// using it.
hb_font_t* ShapingFace::harfBuzzFont() const noexcept { return impl->hbFont; }
bool ShapingFace::getOutline (unsigned int glyph, juce::Path& path) const { return impl->outline (glyph, path); }

juce::Typeface::Ptr ShapingFace::getTypeface() const { return typeface; }

//==============================================================================
juce::String fontconfigLanguage (const juce::String& localeCode)
{
    // The comparison is exact, including case. A code such as "pt-BR" falls through and becomes
    // "pt-br".
    if (localeCode == "zh-Hans")
        return "zh-cn";
    if (localeCode == "zh-Hant")
        return "zh-tw";
    return localeCode.toLowerCase();
}

namespace
{
// Guards the static maps below. faceForLanguage and faceForCharacter take it; chooseFont and
// openFace rely on it being held already.
std::mutex& fontconfigLock()
{
    static auto& lock = *new std::mutex();
    return lock;
}

// Faces by file and collection index, so two questions answered by one font
// share its face (and its outline cache).
ShapingFacePtr openFace (const juce::String& file, int index)
{
    static auto& faces = *new std::map<std::pair<juce::String, int>, ShapingFacePtr>();
    // A new key starts as a null entry. If opening fails it stays null, so the next question that
    // leads to this file tries it again.
    auto& face = faces[{ file, index }];
    if (face == nullptr)
        face = ShapingFace::fromFile (file, index);
    return face;
}

bool isOutlineFont (FcPattern* font)
{
    // A property the font does not state keeps FcFalse, so such a font fails the scalable test but
    // passes the variable one.
    FcBool scalable = FcFalse, variable = FcFalse;
    FcPatternGetBool (font, FC_SCALABLE, 0, &scalable);
    FcPatternGetBool (font, FC_VARIABLE, 0, &variable);
    return scalable == FcTrue && variable != FcTrue;
}

// fontconfig's sorted fonts for the pattern; of those the predicate accepts,
// the first whose family begins with the preferred family, else the first.
template <typename Accept>
ShapingFacePtr chooseFont (FcPattern* pattern, bool bold, const juce::String& preferredFamily, Accept&& accept)
{
    // The caller has already added its language or character. The two substitutions apply the
    // user's configuration and the defaults to what the pattern holds, so they come after the last
    // addition and before the sort.
    FcPatternAddString (pattern, FC_FAMILY, reinterpret_cast<const FcChar8*> ("sans-serif"));
    FcPatternAddInteger (pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger (pattern, FC_SLANT, FC_SLANT_ROMAN);
    FcConfigSubstitute (nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute (pattern);

    FcResult result = FcResultNoMatch;
    // FcFalse keeps fonts that add no new characters to those before them; trimming could drop the
    // preferred family from the list.
    FcFontSet* sorted = FcFontSort (nullptr, pattern, FcFalse, nullptr, &result);
    if (sorted == nullptr)
        return {};

    FcPattern* first = nullptr;
    FcPattern* preferred = nullptr;
    for (int i = 0; i < sorted->nfont && preferred == nullptr; ++i)
    {
        auto* font = sorted->fonts[i];
        if (! isOutlineFont (font) || ! accept (font))
            continue;
        if (first == nullptr)
            first = font;
        FcChar8* family = nullptr;
        // A prefix is enough, so "Noto Sans" also matches "Noto Sans CJK SC".
        if (preferredFamily.isNotEmpty() && FcPatternGetString (font, FC_FAMILY, 0, &family) == FcResultMatch
            && juce::String::fromUTF8 (reinterpret_cast<const char*> (family)).startsWith (preferredFamily))
            preferred = font;
    }

    ShapingFacePtr face;
    if (auto* chosen = preferred != nullptr ? preferred : first)
    {
        FcChar8* file = nullptr;
        int index = 0;
        if (FcPatternGetString (chosen, FC_FILE, 0, &file) == FcResultMatch)
        {
            FcPatternGetInteger (chosen, FC_INDEX, 0, &index);
            face = openFace (juce::String::fromUTF8 (reinterpret_cast<const char*> (file)), index);
        }
    }
    // The file name belongs to a pattern in this set, so the set is freed after openFace has used
    // it.
    FcFontSetDestroy (sorted);
    return face;
}
} // namespace

ShapingFacePtr faceForLanguage (const juce::String& fcLanguage, bool bold, const juce::String& preferredFamily)
{
    const std::lock_guard<std::mutex> lock (fontconfigLock());
    static auto& answers = *new std::map<juce::String, ShapingFacePtr>();
    // Weight and preferred family are part of the question: "ja" in bold with "Noto Sans" gives
    // "ja/b/Noto Sans".
    const auto key = fcLanguage + (bold ? "/b/" : "/r/") + preferredFamily;
    if (auto found = answers.find (key); found != answers.end())
        return found->second;

    ShapingFacePtr face;
    if (FcInit() && fcLanguage.isNotEmpty())
    {
        auto* pattern = FcPatternCreate();
        const auto* lang = reinterpret_cast<const FcChar8*> (fcLanguage.toRawUTF8());
        FcPatternAddString (pattern, FC_LANG, lang);
        face = chooseFont (pattern, bold, preferredFamily, [lang] (FcPattern* font)
        {
            // A font that supports the language for another territory is accepted too; one without
            // a language list is not.
            FcLangSet* langs = nullptr;
            return FcPatternGetLangSet (font, FC_LANG, 0, &langs) == FcResultMatch
                   && FcLangSetHasLang (langs, lang) != FcLangDifferentLang;
        });
        FcPatternDestroy (pattern);
    }
    // A null answer is stored as well, so a language without a font is not searched for again.
    answers[key] = face;
    return face;
}

ShapingFacePtr faceForCharacter (juce::juce_wchar c, const juce::String& fcLanguage, bool bold,
                                 const juce::String& preferredFamily)
{
    const std::lock_guard<std::mutex> lock (fontconfigLock());
    // Faces found so far answer most later characters (the rest of a Han
    // text) without asking fontconfig again.
    static auto& found = *new std::map<juce::String, std::vector<ShapingFacePtr>>();
    static auto& nothing = *new std::map<std::pair<juce::String, juce::juce_wchar>, bool>();
    const auto key = fcLanguage + (bold ? "/b/" : "/r/") + preferredFamily;
    auto& faces = found[key];
    // Faces are tried in the order they were found. One that covers the character ends the search
    // here, which also keeps the same face from being added twice.
    for (const auto& face : faces)
        if (face->covers (c))
            return face;
    if (nothing.count ({ key, c }) != 0 || ! FcInit())
        return {};

    auto* pattern = FcPatternCreate();
    auto* charset = FcCharSetCreate();
    FcCharSetAddChar (charset, (FcChar32) c);
    FcPatternAddCharSet (pattern, FC_CHARSET, charset);
    if (fcLanguage.isNotEmpty())
        FcPatternAddString (pattern, FC_LANG, reinterpret_cast<const FcChar8*> (fcLanguage.toRawUTF8()));
    // Acceptance looks at the character alone; the language only influences the sorted order.
    auto face = chooseFont (pattern, bold, preferredFamily, [c] (FcPattern* font)
    {
        FcCharSet* chars = nullptr;
        return FcPatternGetCharSet (font, FC_CHARSET, 0, &chars) == FcResultMatch
               && FcCharSetHasChar (chars, (FcChar32) c);
    });
    FcCharSetDestroy (charset);
    FcPatternDestroy (pattern);

    // The opened face is asked again, as it may be null or its character map may differ from
    // fontconfig's record. A miss is remembered for this character and key.
    if (face != nullptr && face->covers (c))
        faces.push_back (face);
    else
    {
        nothing[{ key, c }] = true;
        face = nullptr;
    }
    return face;
}
} // namespace kvane::platform
