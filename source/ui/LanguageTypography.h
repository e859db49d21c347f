#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kvane::ui
{
// A typeface name per script, and the open font that stands in for it where
// the Windows fonts do not exist.
struct ScriptTypeface
{
    const char* code;        // effective locale code
    const char* windowsName; // the Windows font of that script; empty: the default sans covers it
    const char* openName;    // the open (Noto) family, when fontconfig names no font for the language

    // Code point ranges the open family draws; the default sans draws every
    // other character (Latin names, units, digits). Empty: the open family
    // covers Latin itself and draws everything.
    std::vector<std::pair<juce::juce_wchar, juce::juce_wchar>> scriptRanges;

    bool drawsCharacter (juce::juce_wchar c) const noexcept;
};

// The one table of script typefaces.
const std::vector<ScriptTypeface>& scriptTypefaces();

// The family of the default sans-serif typeface: "Segoe UI" on Windows; the
// embedded "Noto Sans" elsewhere, so the interface looks the same on every
// desktop.
juce::String defaultSansTypefaceName();

// The embedded default sans (regular or bold). Null on Windows.
juce::Typeface::Ptr embeddedSansTypeface (bool bold);

// For a look-and-feel's getTypefaceForFont: the embedded typeface when the
// font asks for the default sans (by JUCE's placeholder name or by family), the
// script typeface with its Latin fallback when it asks for a script family,
// null when the system should be asked.
juce::Typeface::Ptr embeddedTypefaceForFont (const juce::Font& font);

// The family JUCE draws a language's texts with: the script's family where
// JUCE can open it, empty for the default sans.
juce::String languageTypefaceName (const juce::String& languageCode);

// The font for the current interface language at this height and with these
// juce::Font style flags. The height is used as given: text-size scaling is
// the caller's.
juce::Font fontForLanguage (float height, int styleFlags);

// Mirrors left-justified text that contains Arabic script while the interface
// language is Arabic; every other case keeps the justification.
juce::Justification justificationForText (const juce::String& text, juce::Justification justification);

// Shows the translated placeholder in the text editor and keeps the English
// text and colour on it, so a later language change can translate it again.
void applyPlaceholder (juce::TextEditor& editor, const juce::String& text, juce::Colour colour);

// For the look-and-feel's text-editor outline (drawn over the editor's
// children, where JUCE draws placeholders): the placeholder applyPlaceholder
// kept from JUCE because its script needs shaping, drawn shaped, in the
// language's order and justification, while the editor is empty and unfocused.
void drawShapedPlaceholder (juce::Graphics& g, juce::TextEditor& editor);

// One pass over a component tree after a language change: placeholders and
// text-editor fonts, and the accessibility titles of buttons and static labels
// (their text, or the "kvaneAccessibleTitle" a control carries instead), and
// the shown text of every combo box, taken again from its selected item.
// Visible texts are translated when they are drawn.
void localiseComponentTree (juce::Component& component);

// A list whose items are composed around translated words ("POINT 3") holds
// them in the language it was filled in: after a change of language its owner
// writes them again through this, before the pass above. The box then shows
// its selected item in the new words (JUCE's changeItemText leaves the shown
// text as it was).
void rewriteItemTexts (juce::ComboBox& box, const std::function<juce::String (int itemId)>& textFor);
// One item's text, written again (a renamed macro); a box showing that item
// shows the new text.
void setItemText (juce::ComboBox& box, int itemId, const juce::String& text);
} // namespace kvane::ui
