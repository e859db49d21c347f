#include "ui/LanguageTypography.h"

#include "KorvaneBinaryData.h"
#include "ui/ComponentProperties.h"
#include "ui/InterfaceLanguage.h"
#include "ui/LanguageCatalogue.h"
#include "ui/LiteralTexts.h"
#include "ui/ShapedText.h"
#include "ui/Translate.h"
#include "platform/FontFaces.h"
#include "platform/FontFallbackTypeface.h"
#include "platform/JuceCompat.h"
#include "platform/TextShaping.h"

#include <map>

namespace kvane::ui
{
namespace
{
bool isInstalledFamily (const juce::String& family)
{
    static const auto families = juce::Font::findAllTypefaceNames();
    return families.contains (family);
}

const ScriptTypeface* findScriptTypeface (const juce::String& code)
{
    for (const auto& entry : scriptTypefaces())
        if (code == entry.code)
            return &entry;
    return nullptr;
}

// The family fontconfig chooses for the entry's language (a sibling of the
// interface's own family first); the table's family when it has no answer.
juce::String languageFamily (const ScriptTypeface& entry)
{
    if (auto face = platform::faceForLanguage (platform::fontconfigLanguage (entry.code), false,
                                               defaultSansTypefaceName()))
        return face->getFamily();
    return entry.openName;
}

const ScriptTypeface* findScriptFamily (const juce::String& family)
{
    for (const auto& entry : scriptTypefaces())
        if (family == entry.openName || family == languageFamily (entry))
            return &entry;
    return nullptr;
}

// The typeface family the current language asks for, or empty for the
// default sans.
juce::String scriptFamilyFor (const juce::String& code)
{
    const auto* entry = findScriptTypeface (code);
    if (entry == nullptr)
        return {};
   #if JUCE_WINDOWS
    return entry->windowsName;
   #else
    const auto family = languageFamily (*entry);
    return isInstalledFamily (family) ? family : juce::String();
   #endif
}

// JUCE 7 has no per-character font fallback, and the open script families
// have no Latin letters, while the interface mixes scripts in one text (names,
// units, MIDI, digits). This typeface draws the script's own characters with
// the script family and all others with the default sans. Glyph numbers are
// character codes in both FreeType typefaces, so routing by character is exact.
class ScriptFallbackTypeface final : public juce::Typeface
{
public:
    ScriptFallbackTypeface (const ScriptTypeface& scriptEntry, juce::Typeface::Ptr scriptFace,
                            juce::Typeface::Ptr latinFace)
        : juce::Typeface (scriptFace->getName(), scriptFace->getStyle()),
          entry (scriptEntry), script (std::move (scriptFace)), latin (std::move (latinFace))
    {
    }

    float getAscent() const override { return script->getAscent(); }
    float getDescent() const override { return script->getDescent(); }
    float getHeightToPointsFactor() const override { return script->getHeightToPointsFactor(); }

    float getStringWidth (const juce::String& text) override
    {
        juce::Array<int> glyphs;
        juce::Array<float> offsets;
        getGlyphPositions (text, glyphs, offsets);
        return offsets.isEmpty() ? 0.0f : offsets.getLast();
    }

    void getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& xOffsets) override
    {
        float x = 0.0f;
        xOffsets.add (x);
        // Runs of one face keep that face's own spacing within the run.
        for (auto p = text.getCharPointer(); ! p.isEmpty();)
        {
            const auto start = p;
            const bool inScript = entry.drawsCharacter (*p);
            while (! p.isEmpty() && entry.drawsCharacter (*p) == inScript)
                ++p;

            juce::Array<int> runGlyphs;
            juce::Array<float> runOffsets;
            faceFor (inScript).getGlyphPositions (juce::String (start, p), runGlyphs, runOffsets);
            for (int i = 0; i < runGlyphs.size(); ++i)
            {
                glyphs.add (runGlyphs[i]);
                xOffsets.add (x + runOffsets[i + 1]);
            }
            if (! runOffsets.isEmpty())
                x += runOffsets.getLast();
        }
    }

    bool getOutlineForGlyph (int glyphNumber, juce::Path& path) override
    {
        return faceFor (entry.drawsCharacter (static_cast<juce::juce_wchar> (glyphNumber)))
            .getOutlineForGlyph (glyphNumber, path);
    }

private:
    juce::Typeface& faceFor (bool inScript) const { return inScript ? *script : *latin; }

    const ScriptTypeface& entry;
    juce::Typeface::Ptr script, latin;
};

// Noto Sans has no Mathematical Operators block (U+2200-U+22FF), so the
// minus sign and the infinity the meters write for silence would be drawn as
// missing-glyph boxes. This typeface draws that block with Noto Sans Math and
// everything else with the sans itself, whose metrics it keeps.
class MathFallbackTypeface final : public juce::Typeface
{
public:
    MathFallbackTypeface (juce::Typeface::Ptr sansFace, juce::Typeface::Ptr mathFace)
        : juce::Typeface (sansFace->getName(), sansFace->getStyle()), sans (std::move (sansFace)), math (std::move (mathFace))
    {
    }

    static bool isMath (juce::juce_wchar c) noexcept { return c >= 0x2200 && c <= 0x22FF; }

    float getAscent() const override { return sans->getAscent(); }
    float getDescent() const override { return sans->getDescent(); }
    float getHeightToPointsFactor() const override { return sans->getHeightToPointsFactor(); }

    float getStringWidth (const juce::String& text) override
    {
        if (! hasMath (text))
            return sans->getStringWidth (text);
        juce::Array<int> glyphs;
        juce::Array<float> offsets;
        getGlyphPositions (text, glyphs, offsets);
        return offsets.isEmpty() ? 0.0f : offsets.getLast();
    }

    void getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& xOffsets) override
    {
        if (! hasMath (text))
        {
            sans->getGlyphPositions (text, glyphs, xOffsets);
            return;
        }
        float x = 0.0f;
        xOffsets.add (x);
        for (auto p = text.getCharPointer(); ! p.isEmpty();)
        {
            const auto start = p;
            const bool inMath = isMath (*p);
            while (! p.isEmpty() && isMath (*p) == inMath)
                ++p;
            juce::Array<int> runGlyphs;
            juce::Array<float> runOffsets;
            (inMath ? *math : *sans).getGlyphPositions (juce::String (start, p), runGlyphs, runOffsets);
            for (int i = 0; i < runGlyphs.size(); ++i)
            {
                glyphs.add (runGlyphs[i]);
                xOffsets.add (x + runOffsets[i + 1]);
            }
            if (! runOffsets.isEmpty())
                x += runOffsets.getLast();
        }
    }

    bool getOutlineForGlyph (int glyphNumber, juce::Path& path) override
    {
        return (isMath (static_cast<juce::juce_wchar> (glyphNumber)) ? *math : *sans).getOutlineForGlyph (glyphNumber, path);
    }

private:
    static bool hasMath (const juce::String& text) noexcept
    {
        for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
            if (isMath (*p))
                return true;
        return false;
    }

    juce::Typeface::Ptr sans, math;
};

juce::Typeface::Ptr scriptTypefaceWithFallback (const ScriptTypeface& entry, const juce::String& family, bool bold)
{
    static std::map<std::pair<juce::String, bool>, juce::Typeface::Ptr> cache;
    auto& face = cache[{ family, bold }];
    if (face == nullptr)
    {
        auto script = juce::Typeface::createSystemTypefaceFor (
            juce::Font (family, 12.0f, bold ? juce::Font::bold : juce::Font::plain));
        auto latin = embeddedSansTypeface (bold);
        if (script == nullptr || latin == nullptr)
            return script;
        face = new ScriptFallbackTypeface (entry, std::move (script), std::move (latin));
    }
    return face;
}

// Typefaces JUCE's own layout can draw a CJK language with where JUCE cannot
// open the language's family (JUCE 7 on Linux lists no font collection): the
// default sans, and the language's face from fontconfig for what the sans
// lacks, as the shaped texts draw it. By name, so a font rebuilt by family
// finds it again.
std::map<juce::String, juce::Typeface::Ptr>& collectionStandIns()
{
    static auto& faces = *new std::map<juce::String, juce::Typeface::Ptr>();
    return faces;
}

juce::Typeface::Ptr collectionStandInFor (const juce::String& code, bool bold)
{
   #if JUCE_WINDOWS
    juce::ignoreUnused (code, bold);
    return {};
   #else
    const auto* entry = findScriptTypeface (code);
    if (entry == nullptr || ! entry->scriptRanges.empty())
        return {};
    const auto fonts = shapingFontsFor (code, bold);
    auto sans = embeddedSansTypeface (bold);
    if (fonts.language == nullptr || fonts.latin == nullptr || sans == nullptr)
        return {};

    const auto name = fonts.language->getFamily() + " + " + defaultSansTypefaceName();
    auto& face = collectionStandIns()[name + (bold ? "|b" : "|r")];
    if (face == nullptr)
    {
        const auto latin = fonts.latin;
        face = new platform::FontFallbackTypeface (
            name, bold ? "Bold" : "Regular", std::move (sans),
            [latin] (juce::juce_wchar c) { return latin->covers (c) || MathFallbackTypeface::isMath (c); },
            latin->unitsPerEm() / latin->unitsPerHeight(), fonts.language);
    }
    return face;
   #endif
}
} // namespace

bool ScriptTypeface::drawsCharacter (juce::juce_wchar c) const noexcept
{
    if (scriptRanges.empty())
        return true;
    for (const auto& [first, last] : scriptRanges)
        if (c >= first && c <= last)
            return true;
    return false;
}

const std::vector<ScriptTypeface>& scriptTypefaces()
{
    // Arabic needs no entry on Windows (Segoe UI covers it), but the embedded
    // sans has no Arabic letters, so elsewhere it takes the Noto Arabic face.
    static const std::vector<ScriptTypeface> table {
        { "ja", "Yu Gothic", "Noto Sans CJK JP", {} },
        { "ko", "Malgun Gothic", "Noto Sans CJK KR", {} },
        { "zh-Hans", "Microsoft YaHei", "Noto Sans CJK SC", {} },
        { "zh-Hant", "Microsoft JhengHei", "Noto Sans CJK TC", {} },
        { "hi", "Nirmala UI", "Noto Sans Devanagari", { { 0x0900, 0x097F }, { 0x1CD0, 0x1CFF }, { 0xA8E0, 0xA8FF } } },
        { "th", "Leelawadee UI", "Noto Sans Thai", { { 0x0E00, 0x0E7F } } },
        { "ar", "", "Noto Sans Arabic",
          { { 0x0600, 0x06FF }, { 0x0750, 0x077F }, { 0x08A0, 0x08FF }, { 0xFB50, 0xFDFF }, { 0xFE70, 0xFEFF } } },
    };
    return table;
}

juce::String defaultSansTypefaceName()
{
   #if JUCE_WINDOWS
    return "Segoe UI";
   #else
    return "Noto Sans";
   #endif
}

juce::Typeface::Ptr embeddedSansTypeface (bool bold)
{
   #if JUCE_WINDOWS
    juce::ignoreUnused (bold);
    return {};
   #else
    static const juce::Typeface::Ptr math = juce::Typeface::createSystemTypefaceFor (
        KorvaneBinaryData::NotoSansMathRegular_ttf, static_cast<size_t> (KorvaneBinaryData::NotoSansMathRegular_ttfSize));
    static const juce::Typeface::Ptr regular = new MathFallbackTypeface (
        juce::Typeface::createSystemTypefaceFor (KorvaneBinaryData::NotoSansRegular_ttf,
                                                 static_cast<size_t> (KorvaneBinaryData::NotoSansRegular_ttfSize)),
        math);
    static const juce::Typeface::Ptr boldFace = new MathFallbackTypeface (
        juce::Typeface::createSystemTypefaceFor (KorvaneBinaryData::NotoSansBold_ttf,
                                                 static_cast<size_t> (KorvaneBinaryData::NotoSansBold_ttfSize)),
        math);
    return bold ? boldFace : regular;
   #endif
}

juce::Typeface::Ptr embeddedTypefaceForFont (const juce::Font& font)
{
   #if JUCE_WINDOWS
    juce::ignoreUnused (font);
    return {};
   #else
    if (font.isItalic())
        return {};
    const auto name = font.getTypefaceName();
    if (name == juce::Font::getDefaultSansSerifFontName() || name == defaultSansTypefaceName())
        return embeddedSansTypeface (font.isBold());
    if (const auto* entry = findScriptFamily (name); entry != nullptr && ! entry->scriptRanges.empty())
        return scriptTypefaceWithFallback (*entry, name, font.isBold());
    if (auto found = collectionStandIns().find (name + (font.isBold() ? "|b" : "|r")); found != collectionStandIns().end())
        return found->second;
    return {};
   #endif
}

juce::String languageTypefaceName (const juce::String& languageCode)
{
    return scriptFamilyFor (languageCode);
}

juce::Font fontForLanguage (float height, int styleFlags)
{
    const auto family = scriptFamilyFor (currentLanguage().code);
    if (family.isNotEmpty())
    {
        juce::Font font (family, height, styleFlags);
       #if ! JUCE_WINDOWS
        if (auto face = embeddedTypefaceForFont (font); face != nullptr)
        {
            font = juce::Font (face);
            font.setHeight (height);
            font.setUnderline ((styleFlags & juce::Font::underlined) != 0);
        }
       #endif
        return font;
    }

    // A CJK family JUCE cannot open: the stand-in that draws it.
    if ((styleFlags & juce::Font::italic) == 0)
    {
        if (auto face = collectionStandInFor (currentLanguage().code, (styleFlags & juce::Font::bold) != 0))
        {
            juce::Font font (face);
            font.setHeight (height);
            font.setUnderline ((styleFlags & juce::Font::underlined) != 0);
            return font;
        }
    }

    // No script typeface: the default sans. Where it is embedded the font is
    // built on the typeface itself, so it draws the same under any look-and-feel.
    const bool bold = (styleFlags & juce::Font::bold) != 0;
    const bool italic = (styleFlags & juce::Font::italic) != 0;
    if (auto face = embeddedSansTypeface (bold); face != nullptr && ! italic)
    {
        juce::Font font (face);
        font.setHeight (height);
        font.setUnderline ((styleFlags & juce::Font::underlined) != 0);
        return font;
    }
    return juce::Font (defaultSansTypefaceName(), height, styleFlags);
}

juce::Justification justificationForText (const juce::String& text, juce::Justification justification)
{
    if (currentLanguage().code == "ar" && justification.testFlags (juce::Justification::left)
        && containsArabicScript (text))
        return juce::Justification ((justification.getFlags() & ~juce::Justification::left)
                                    | juce::Justification::right);
    return justification;
}

namespace
{
// JUCE 7 draws a text editor's placeholder itself, letter by letter and left
// to right, which breaks Arabic, Indic and Thai texts. Such placeholders are
// kept from JUCE and drawn shaped by the look-and-feel (drawShapedPlaceholder).
bool juceDrawsPlaceholder (const juce::String& text)
{
    return compat::juceShapesText || ! platform::needsShaping (text);
}

// A box with an item selected shows that item's text as it reads now; one
// showing a text of its own (no item selected) keeps it. The item is the
// box's current ID: getSelectedId answers 0 once the item's text and the
// shown one part.
void showSelectedItemText (juce::ComboBox& box)
{
    const int id = static_cast<int> (box.getSelectedIdAsValue().getValue());
    if (id != 0 && box.indexOfItemId (id) >= 0)
        box.setSelectedId (id, juce::dontSendNotification);
}

void showPlaceholder (juce::TextEditor& editor, const juce::String& english, juce::Colour colour)
{
    const auto translated = ui::translate (english);
    editor.setTextToShowWhenEmpty (juceDrawsPlaceholder (translated) ? translated : juce::String(), colour);
}
} // namespace

void applyPlaceholder (juce::TextEditor& editor, const juce::String& text, juce::Colour colour)
{
    auto& properties = editor.getProperties();
    properties.set (props::kvanePlaceholder, text);
    properties.set (props::kvanePlaceholderColour, static_cast<int> (colour.getARGB()));
    showPlaceholder (editor, text, colour);
}

void drawShapedPlaceholder (juce::Graphics& g, juce::TextEditor& editor)
{
    const auto& properties = editor.getProperties();
    if (! properties.contains (props::kvanePlaceholder) || editor.getTextToShowWhenEmpty().isNotEmpty()
        || editor.hasKeyboardFocus (false) || ! editor.isEmpty())
        return;
    const auto text = ui::translate (properties[props::kvanePlaceholder].toString());
    if (text.isEmpty() || juceDrawsPlaceholder (text))
        return;

    // The box JUCE would draw its own placeholder in: the text area of the
    // editor's viewport, inside the indents.
    int width = editor.getWidth();
    for (auto* child : editor.getChildren())
        if (auto* viewport = dynamic_cast<juce::Viewport*> (child))
            width = viewport->getWidth();
    const juce::Rectangle<int> box (editor.getLeftIndent(), editor.getTopIndent(), width - editor.getLeftIndent(),
                                    editor.getHeight() - editor.getTopIndent());
    if (box.isEmpty())
        return;

    const juce::Graphics::ScopedSaveState saved (g);
    g.setColour (juce::Colour (static_cast<juce::uint32> (static_cast<int> (properties[props::kvanePlaceholderColour]))));
    g.setFont (editor.getFont());
    drawFittedTextAnyScript (g, text, box, justificationForText (text, editor.getJustificationType()), 1, 1.0f);
}

void setItemText (juce::ComboBox& box, int itemId, const juce::String& text)
{
    box.changeItemText (itemId, text);
    if (static_cast<int> (box.getSelectedIdAsValue().getValue()) == itemId)
        showSelectedItemText (box);
}

void rewriteItemTexts (juce::ComboBox& box, const std::function<juce::String (int itemId)>& textFor)
{
    for (int i = 0; i < box.getNumItems(); ++i)
        if (const int id = box.getItemId (i); id != 0)
            box.changeItemText (id, textFor (id));
    showSelectedItemText (box);
}

void localiseComponentTree (juce::Component& component)
{
    const auto& properties = component.getProperties();

    if (auto* editor = dynamic_cast<juce::TextEditor*> (&component))
    {
        if (properties.contains (props::kvanePlaceholder))
        {
            const auto colour = juce::Colour (static_cast<juce::uint32> (
                static_cast<int> (properties[props::kvanePlaceholderColour])));
            showPlaceholder (*editor, properties[props::kvanePlaceholder].toString(), colour);
        }
        const auto current = editor->getFont();
        editor->applyFontToAllText (fontForLanguage (current.getHeight(), current.getStyleFlags()), false);
    }
    if (auto* box = dynamic_cast<juce::ComboBox*> (&component))
        showSelectedItemText (*box);

    const auto* asLabel = dynamic_cast<const juce::Label*> (&component);
    if (! (asLabel != nullptr ? labelShowsTextAsTyped (*asLabel) : showsTextAsTyped (component)))
    {
        juce::String text;
        if (properties.contains (props::kvaneAccessibleTitle))
            text = properties[props::kvaneAccessibleTitle].toString(); // the control names itself
        else if (auto* button = dynamic_cast<juce::Button*> (&component))
            text = button->getButtonText();
        else if (auto* label = dynamic_cast<juce::Label*> (&component))
            if (! label->isEditableOnSingleClick() && ! label->isEditableOnDoubleClick())
                text = label->getText();

        if (text.isNotEmpty())
            component.setTitle (ui::translate (text));
    }

    for (auto* child : component.getChildren())
        localiseComponentTree (*child);
}
} // namespace kvane::ui
