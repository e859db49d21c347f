/*
 * Turns one line of text into positioned glyphs in display order. shapeLine decodes the
 * characters, gets their embedding levels from FriBidi, resolves their scripts and picks a face
 * for each, then groups neighbours equal in level, face and script into runs. The runs are put
 * into display order and shaped by HarfBuzz one after another, with a pen position carried across
 * them. The character tests serve this path and also let a caller decide whether a text needs it.
 */
#include "platform/TextShaping.h"

#include <fribidi.h>
#include <hb.h>

#include <algorithm>

namespace kvane::platform
{
namespace
{
// Direction marks, embeddings, overrides and isolates lie inside the punctuation range that
// needsShaping skips, so they have to be singled out there.
bool isBidiControl (juce::juce_wchar c) noexcept
{
    return c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

bool isNeutralScript (hb_script_t script) noexcept
{
    return script == HB_SCRIPT_COMMON || script == HB_SCRIPT_INHERITED || script == HB_SCRIPT_UNKNOWN;
}

bool isLatinLikeScript (hb_script_t script) noexcept
{
    return script == HB_SCRIPT_LATIN || script == HB_SCRIPT_GREEK || script == HB_SCRIPT_CYRILLIC;
}

// Scripts of neutral characters (digits, spaces, signs, combining marks) are
// those of the text around them, so they shape with their neighbours.
std::vector<hb_script_t> resolvedScripts (const std::vector<juce::juce_wchar>& text, std::vector<bool>& neutral)
{
    auto* funcs = hb_unicode_funcs_get_default();
    std::vector<hb_script_t> scripts (text.size(), HB_SCRIPT_COMMON);
    neutral.assign (text.size(), false);
    hb_script_t last = HB_SCRIPT_COMMON;
    // Forward pass: a neutral takes the last real script before it. In a Latin letter, a space, an
    // Arabic letter and a digit, the space becomes Latin and the digit Arabic.
    for (size_t i = 0; i < text.size(); ++i)
    {
        const auto script = hb_unicode_script (funcs, (hb_codepoint_t) text[i]);
        neutral[i] = isNeutralScript (script);
        scripts[i] = neutral[i] ? last : script;
        if (! neutral[i])
            last = script;
    }
    // Leading neutrals take the first real script.
    hb_script_t next = HB_SCRIPT_COMMON;
    // The backward pass changes only neutrals that still have no script, those before the first
    // real one. In a text of digits alone, next stays COMMON and so do they.
    for (size_t i = text.size(); i-- > 0;)
    {
        if (! neutral[i])
            next = scripts[i];
        else if (isNeutralScript (scripts[i]))
            scripts[i] = next;
    }
    return scripts;
}

struct FacePicker
{
    const ShapingFonts& fonts;

    ShapingFacePtr pick (juce::juce_wchar c, hb_script_t script, bool neutral, const ShapingFacePtr& previous) const
    {
        if (fonts.languageFirst && fonts.language != nullptr && fonts.language->covers (c))
            return fonts.language;
        // Keeping a neutral in the face before it avoids needless run breaks and leaves a
        // combining mark in the font of its base letter. This test has to come before the Latin
        // one, which would also accept neutrals.
        if (neutral && previous != nullptr && previous->covers (c))
            return previous;
        if ((neutral || isLatinLikeScript (script)) && fonts.latin != nullptr && fonts.latin->covers (c))
            return fonts.latin;
        if (fonts.language != nullptr && fonts.language->covers (c))
            return fonts.language;
        if (fonts.latin != nullptr && fonts.latin->covers (c))
            return fonts.latin;
        if (auto fallback = faceForCharacter (c, fonts.fcLanguage, fonts.bold, fonts.preferredFamily))
            return fallback;
        // No face has it: the ".notdef" box of the first face, counted as missing.
        return previous != nullptr ? previous : (fonts.latin != nullptr ? fonts.latin : fonts.language);
    }
};

struct Run
{
    int start = 0, length = 0;
    FriBidiLevel level = 0;
    ShapingFacePtr face;
    hb_script_t script = HB_SCRIPT_COMMON;
};

// Unicode's rule L2: from the highest level down to the lowest odd one,
// reverse every stretch of runs at that level or above.
void reorderRuns (std::vector<Run>& runs)
{
    if (runs.empty())
        return;
    FriBidiLevel highest = 0, lowestOdd = 255;
    for (const auto& run : runs)
    {
        highest = std::max (highest, run.level);
        if ((run.level & 1) != 0)
            lowestOdd = std::min (lowestOdd, run.level);
    }
    // Example: runs A B C D have levels 0 1 2 1. The pass for level 2 finds C alone, the pass for
    // level 1 reverses B C D, and the display order is A D C B.
    for (int level = highest; level >= lowestOdd && level > 0; --level)
    {
        for (size_t i = 0; i < runs.size();)
        {
            if (runs[i].level < level)
            {
                ++i;
                continue;
            }
            auto end = i;
            while (end < runs.size() && runs[end].level >= level)
                ++end;
            // Only whole runs move here; HarfBuzz returns the glyphs inside a right-to-left run
            // already ordered from left to right.
            std::reverse (runs.begin() + (long) i, runs.begin() + (long) end);
            i = end;
        }
    }
}
} // namespace

bool isScriptNeutral (juce::juce_wchar c) noexcept
{
    return isNeutralScript (hb_unicode_script (hb_unicode_funcs_get_default(), (hb_codepoint_t) c));
}

bool isLatinLikeLetter (juce::juce_wchar c) noexcept
{
    return isLatinLikeScript (hb_unicode_script (hb_unicode_funcs_get_default(), (hb_codepoint_t) c));
}

bool needsShaping (const juce::String& text) noexcept
{
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        if (c < 0x0590 || (c >= 0x1E00 && c <= 0x1FFF))
            continue; // Latin, Greek, Cyrillic and their extensions
        if (c >= 0x2000 && c <= 0x2BFF && ! isBidiControl (c))
            continue; // punctuation, units, arrows, symbols
        // One such character decides for the whole text, so a single Hebrew letter in an English
        // sentence sends all of it through shaping. An empty text gives false.
        return true;
    }
    return false;
}

ShapedLine shapeLine (const juce::String& text, const ShapingFonts& fonts)
{
    ShapedLine line;
    // Line metrics and the em scale come from this one face, so they stay the same whichever
    // fallback faces the characters need. They are set before the empty-text return, so an empty
    // line has them too.
    const auto* primary = (fonts.languageFirst && fonts.language != nullptr) ? fonts.language.get() : fonts.latin.get();
    if (primary != nullptr)
    {
        line.ascent = primary->getAscent();
        line.descent = primary->getDescent();
    }

    // One entry per code point, not per UTF-8 byte. Levels, scripts, run starts and glyph clusters
    // all index this array.
    std::vector<juce::juce_wchar> chars;
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        chars.push_back (p.getAndAdvance());
    const auto length = (int) chars.size();
    if (length == 0)
        return line;

    // Levels by the bidirectional algorithm.
    std::vector<FriBidiChar> bidiText (chars.begin(), chars.end());
    std::vector<FriBidiCharType> types ((size_t) length);
    std::vector<FriBidiBracketType> brackets ((size_t) length);
    std::vector<FriBidiLevel> levels ((size_t) length, 0);
    fribidi_get_bidi_types (bidiText.data(), length, types.data());
    fribidi_get_bracket_types (bidiText.data(), length, types.data(), brackets.data());
    const bool hasRightToLeft = std::any_of (types.begin(), types.end(), [] (FriBidiCharType t)
                                             { return FRIBIDI_IS_RTL (t) && FRIBIDI_IS_LETTER (t); });
    // In a right-to-left interface, one right-to-left letter makes the paragraph right-to-left
    // even if it begins with a Latin word. Otherwise the first strong character decides, and a
    // text without one runs left to right. FriBidi writes the resolved direction back into this
    // variable.
    FriBidiParType direction = (fonts.rightToLeftInterface && hasRightToLeft) ? FRIBIDI_PAR_RTL : FRIBIDI_PAR_ON;
    // Zero reports failure; level 0 throughout then keeps the characters in the order given.
    if (fribidi_get_par_embedding_levels_ex (types.data(), brackets.data(), length, &direction, levels.data()) == 0)
        std::fill (levels.begin(), levels.end(), (FriBidiLevel) 0);
    line.rightToLeft = FRIBIDI_IS_RTL (direction);

    // Runs of one level, face and script.
    std::vector<bool> neutral;
    const auto scripts = resolvedScripts (chars, neutral);
    const FacePicker picker { fonts };
    std::vector<Run> runs;
    ShapingFacePtr previous;
    for (int i = 0; i < length; ++i)
    {
        auto face = picker.pick (chars[(size_t) i], scripts[(size_t) i], neutral[(size_t) i], previous);
        previous = face;
        // HarfBuzz takes one font, direction and script per call, so a change in any of them
        // starts a new run. Faces are compared by pointer.
        if (! runs.empty() && runs.back().level == levels[(size_t) i] && runs.back().face == face
            && runs.back().script == scripts[(size_t) i])
        {
            ++runs.back().length;
            continue;
        }
        runs.push_back ({ i, 1, levels[(size_t) i], std::move (face), scripts[(size_t) i] });
    }
    reorderRuns (runs);

    // Height of the first face per unit of its em: every face is drawn at the
    // same em.
    const float heightPerEm = primary != nullptr ? primary->unitsPerHeight() / primary->unitsPerEm() : 1.0f;
    const auto language = hb_language_from_string (fonts.fcLanguage.toRawUTF8(), -1);
    auto* buffer = hb_buffer_create();
    float x = 0.0f;
    for (const auto& run : runs)
    {
        // Without any face to draw it, a run adds neither glyphs nor width.
        if (run.face == nullptr)
            continue;
        // Clearing also resets direction, script and language, so they are set again for each run.
        hb_buffer_clear_contents (buffer);
        // The whole text goes in as context, so letters join across run edges.
        hb_buffer_add_utf32 (buffer, reinterpret_cast<const uint32_t*> (bidiText.data()), length,
                             (unsigned int) run.start, run.length);
        hb_buffer_set_direction (buffer, (run.level & 1) != 0 ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
        hb_buffer_set_script (buffer, run.script);
        hb_buffer_set_language (buffer, language);
        hb_shape (run.face->harfBuzzFont(), buffer, nullptr, 0);

        unsigned int count = 0;
        const auto* infos = hb_buffer_get_glyph_infos (buffer, &count);
        const auto* positions = hb_buffer_get_glyph_positions (buffer, &count);
        // Example: a first face with em 1000 and height 1200 gives heightPerEm 1.2. A run face
        // with em 2048 and height 3072 then has unit 1/2457.6 and size 1.25. For the first face
        // itself the size is 1.
        const float unit = 1.0f / (run.face->unitsPerEm() * heightPerEm);
        const float size = run.face->unitsPerHeight() * unit;
        for (unsigned int i = 0; i < count; ++i)
        {
            ShapedGlyph glyph;
            glyph.face = run.face;
            glyph.glyph = infos[i].codepoint;
            // Clusters count from the start of the whole text, not of the run, because the run was
            // added with its offset; that is why they can index chars below.
            glyph.cluster = (int) infos[i].cluster;
            glyph.x = x + (float) positions[i].x_offset * unit;
            // HarfBuzz measures y upwards and ShapedGlyph downwards, hence the sign. Offsets shift
            // only this glyph, while the pen moves by the advance alone.
            glyph.y = -(float) positions[i].y_offset * unit;
            glyph.advance = (float) positions[i].x_advance * unit;
            glyph.size = size;
            glyph.whitespace = juce::CharacterFunctions::isWhitespace (chars[(size_t) glyph.cluster]);
            // Glyph 0 is ".notdef". Whitespace is not counted, since a space that a face lacks
            // leaves no visible character out.
            if (glyph.glyph == 0 && ! glyph.whitespace)
                ++line.missingGlyphs;
            x += glyph.advance;
            line.glyphs.push_back (std::move (glyph));
        }
    }
    hb_buffer_destroy (buffer);
    line.width = x;
    return line;
}
} // namespace kvane::platform
