// Type sizes for the texts that no page sized itself: JUCE gives labels and
// text editors 15 and 14 px fonts, larger than anything in the theme's type scale.

#include "editor/KorvaneAudioProcessorEditor.h"

#include "ui/LanguageTypography.h"
#include "ui/TextHelpers.h"

namespace
{
constexpr float juceLabelHeight = 15.0f;  // juce::Label's default font
constexpr float juceEditorHeight = 14.0f; // juce::TextEditor's default font
constexpr int labelRole = 3;      // body text, 12 units
constexpr int textEditorRole = 5; // fields, 13 units
} // namespace

void KorvaneAudioProcessorEditor::applyDefaultTypeSizes (juce::Component& component)
{
    if (auto* label = dynamic_cast<juce::Label*> (&component))
    {
        // A bold 15 was chosen on purpose (drawer titles); only the plain default is JUCE's.
        if (label->getFont().getHeight() == juceLabelHeight && ! label->getFont().isBold())
            label->setFont (kvane::ui::fontForLanguage (kvane::ui::roleFontHeight (labelRole), juce::Font::plain));
    }
    else if (auto* editor = dynamic_cast<juce::TextEditor*> (&component))
    {
        if (editor->getFont().getHeight() == juceEditorHeight)
        {
            const auto font = kvane::ui::fontForLanguage (kvane::ui::roleFontHeight (textEditorRole), juce::Font::plain);
            editor->setFont (font);
            editor->applyFontToAllText (font);
        }
    }
    for (auto* child : component.getChildren())
        applyDefaultTypeSizes (*child);
}
