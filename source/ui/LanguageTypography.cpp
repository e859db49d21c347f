#include "ui/LanguageTypography.h"

#include "KorvaneBinaryData.h"
#include "ui/ComponentProperties.h"
#include "ui/InterfaceLanguage.h"
#include "ui/LanguageCatalogue.h"
#include "ui/Translate.h"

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
    const juce::String family (entry->openName);
    return isInstalledFamily (family) ? family : juce::String();
   #endif
}
} // namespace

const std::vector<ScriptTypeface>& scriptTypefaces()
{
    // Arabic needs no entry on Windows (Segoe UI covers it), but the embedded
    // sans has no Arabic letters, so elsewhere it takes the Noto Arabic face.
    static const std::vector<ScriptTypeface> table {
        { "ja", "Yu Gothic", "Noto Sans CJK JP" },
        { "ko", "Malgun Gothic", "Noto Sans CJK KR" },
        { "zh-Hans", "Microsoft YaHei", "Noto Sans CJK SC" },
        { "zh-Hant", "Microsoft JhengHei", "Noto Sans CJK TC" },
        { "hi", "Nirmala UI", "Noto Sans Devanagari" },
        { "th", "Leelawadee UI", "Noto Sans Thai" },
        { "ar", "", "Noto Sans Arabic" },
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
    static const juce::Typeface::Ptr regular = juce::Typeface::createSystemTypefaceFor (
        KorvaneBinaryData::NotoSansRegular_ttf, static_cast<size_t> (KorvaneBinaryData::NotoSansRegular_ttfSize));
    static const juce::Typeface::Ptr boldFace = juce::Typeface::createSystemTypefaceFor (
        KorvaneBinaryData::NotoSansBold_ttf, static_cast<size_t> (KorvaneBinaryData::NotoSansBold_ttfSize));
    return bold ? boldFace : regular;
   #endif
}

juce::Typeface::Ptr embeddedTypefaceForFont (const juce::Font& font)
{
    const auto name = font.getTypefaceName();
    if (name != juce::Font::getDefaultSansSerifFontName() && name != defaultSansTypefaceName())
        return {};
    if (font.isItalic())
        return {};
    return embeddedSansTypeface (font.isBold());
}

juce::Font fontForLanguage (float height, int styleFlags)
{
    const auto family = scriptFamilyFor (currentLanguage().code);
    if (family.isNotEmpty())
        return juce::Font (family, height, styleFlags);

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

void applyPlaceholder (juce::TextEditor& editor, const juce::String& text, juce::Colour colour)
{
    auto& properties = editor.getProperties();
    properties.set (props::kvanePlaceholder, text);
    properties.set (props::kvanePlaceholderColour, static_cast<int> (colour.getARGB()));
    editor.setTextToShowWhenEmpty (ui::translate (text), colour);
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
            editor->setTextToShowWhenEmpty (ui::translate (properties[props::kvanePlaceholder].toString()), colour);
        }
        const auto current = editor->getFont();
        editor->applyFontToAllText (fontForLanguage (current.getHeight(), current.getStyleFlags()), false);
    }

    if (! static_cast<bool> (properties.getWithDefault (props::kvaneLiteralText, false)))
    {
        juce::String text;
        if (auto* button = dynamic_cast<juce::Button*> (&component))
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
