#pragma once

// Measures the texts of a component tree the way the look-and-feel draws them
// (language face, text-size scale, the box it fits the text into) and lists
// the ones that do not fit: those the look-and-feel would squeeze below its
// 0.72 floor and then cut with an ellipsis. Texts painted by a component's own
// paint() are not seen here; the locale gallery shows those.

#include "editor/EditorVisibility.h"
#include "ui/ComponentProperties.h"
#include "ui/LanguageTypography.h"
#include "ui/ShapedText.h"
#include "ui/TextSizePreference.h"
#include "ui/Translate.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <vector>

namespace kvane::test
{
struct TextFit
{
    juce::String what; // the component's path of ids / names, for the failure message
    juce::String text; // as drawn
    float needed = 0.0f;    // the text's width on one line, or the lines it takes when it wraps
    float available = 0.0f; // the box's width, or the lines it holds
    float scale() const { return needed > 0.0f ? juce::jmin (1.0f, available / needed) : 1.0f; }
};

inline juce::String describeComponent (const juce::Component& c)
{
    juce::StringArray parts;
    for (auto* p = &c; p != nullptr; p = p->getParentComponent())
    {
        auto name = p->getComponentID().isNotEmpty() ? p->getComponentID() : p->getName();
        if (name.isNotEmpty())
            parts.insert (0, name);
    }
    auto type = juce::String (typeid (c).name());
    return parts.joinIntoString ("/") + " [" + type + " " + c.getScreenBounds().toString() + "]";
}

namespace detail
{
inline bool flagOf (const juce::Component& c, const juce::Identifier& key)
{
    return static_cast<bool> (c.getProperties().getWithDefault (key, false));
}

inline juce::String shown (const juce::String& text, const juce::Component& c)
{
    const auto* parent = c.getParentComponent();
    const bool literal = flagOf (c, ui::props::kvaneLiteralText) || (parent != nullptr && flagOf (*parent, ui::props::kvaneLiteralText));
    return literal ? text : ui::translate (text); // catalogue: a widget's text, checked where it was set
}

// The lines a text takes when wrapped greedily into the width at spaces (the
// scripts written without spaces, Chinese, Japanese and Thai, share their
// width out), each paragraph on its own lines.
inline int wrappedLines (const juce::String& text, const juce::Font& font, float width)
{
    int lines = 0;
    for (const auto& paragraph : juce::StringArray::fromLines (text))
    {
        bool ideographic = false;
        for (auto p = paragraph.getCharPointer(); ! p.isEmpty(); ++p)
            ideographic = ideographic || *p >= 0x2e80 || (*p >= 0x0e00 && *p <= 0x0e7f);
        if (ideographic)
        {
            // Chinese, Japanese and Thai break inside runs without spaces: the lines are the width shared out.
            lines += juce::jmax (1, (int) std::ceil (ui::textWidthAnyScript (paragraph, font) / width));
            continue;
        }
        juce::StringArray pieces;
        juce::String word;
        for (auto p = paragraph.getCharPointer(); ! p.isEmpty(); ++p)
        {
            const auto c = *p;
            word += juce::String::charToString (c);
            if (c == ' ')
            {
                pieces.add (word);
                word.clear();
            }
        }
        if (word.isNotEmpty())
            pieces.add (word);
        float line = 0.0f;
        int count = 1;
        for (const auto& piece : pieces)
        {
            const float w = ui::textWidthAnyScript (piece.trimEnd(), font);
            const float wFull = ui::textWidthAnyScript (piece, font);
            if (line > 0.0f && line + w > width)
            {
                ++count;
                line = 0.0f;
            }
            if (w > width) // a word wider than the line: it is squeezed or cut
                count += (int) std::ceil (w / width) - 1;
            line += wFull;
        }
        lines += count;
    }
    return juce::jmax (1, lines);
}

inline void collect (juce::Component& c, std::vector<TextFit>& out)
{
    if (! c.isVisible() || c.getWidth() <= 0 || c.getHeight() <= 0)
        return;
    const float scale = ui::textSizeScale();
    auto add = [&] (const juce::String& text, const juce::Font& font, int width, int lines) {
        if (text.trim().isEmpty() || width <= 0)
            return;
        if (lines <= 1 || ! text.containsAnyOf (" \n") )
        {
            out.push_back ({ describeComponent (c), text, ui::textWidthAnyScript (text, font) / (float) lines, (float) width });
            return;
        }
        // Wrapped: as many lines as it needs against the lines the box holds.
        const int needed = wrappedLines (text, font, (float) width);
        out.push_back ({ describeComponent (c), text, (float) needed, (float) lines });
    };

    if (auto* label = dynamic_cast<juce::Label*> (&c); label != nullptr && ! label->isBeingEdited())
    {
        juce::String text = label->getText();
        auto* parent = label->getParentComponent();
        if (dynamic_cast<juce::Slider*> (parent) != nullptr && parent->getProperties().contains (ui::props::kvaneEffectiveValue))
            text = dynamic_cast<juce::Slider*> (parent)->getTextFromValue (
                (double) parent->getProperties()[ui::props::kvaneEffectiveValue]);
        else if (dynamic_cast<juce::ComboBox*> (parent) != nullptr
                 && parent->getProperties().contains (ui::props::kvaneEffectiveChoiceText))
            text = parent->getProperties()[ui::props::kvaneEffectiveChoiceText].toString();
        const auto font = ui::fontForLanguage (label->getFont().getHeight() * scale,
                                               label->getFont().isBold() ? juce::Font::bold : juce::Font::plain);
        const auto area = label->getBorderSize().subtractedFrom (label->getLocalBounds());
        const int lines = juce::jmax (1, (int) std::floor ((float) area.getHeight() / (font.getHeight() * 1.15f)));
        add (shown (text, *label), font, area.getWidth(), lines);
    }
    else if (auto* toggle = dynamic_cast<juce::ToggleButton*> (&c))
    {
        const float w = (float) toggle->getWidth();
        const float boxZone = juce::jmin (w - 1.0f, 24.0f);
        const auto font = ui::fontForLanguage (12.0f * scale, toggle->getToggleState() ? juce::Font::bold : juce::Font::plain);
        add (shown (toggle->getButtonText(), *toggle), font, (int) std::round (w - 1.0f - boxZone - 4.0f), 1);
    }
    else if (auto* button = dynamic_cast<juce::TextButton*> (&c);
             button != nullptr && ! flagOf (c, ui::props::power) && ! flagOf (c, ui::props::transparent))
    {
        const bool rowRole = flagOf (c, ui::props::fxRow) || flagOf (c, ui::props::sourceRow);
        int width = rowRole ? button->getWidth() - 26 : button->getWidth() - 10;
        if (flagOf (c, ui::props::fxRow))
            width -= juce::jmin (width, 31);
        const auto font = button->getLookAndFeel().getTextButtonFont (*button, button->getHeight());
        add (shown (button->getButtonText(), *button), font, width, 1);
    }

    for (auto* child : c.getChildren())
        collect (*child, out);
}
} // namespace detail

// Every visible text of the tree (labels, text buttons, toggles, combo boxes'
// shown items) whose box gives it less than `floor` of its width.
inline std::vector<TextFit> textsNarrowerThan (juce::Component& root, float floor = 0.72f)
{
    std::vector<TextFit> all, tight;
    // The root need not be on screen (a test's editor is painted as it stands).
    for (auto* child : root.getChildren())
        detail::collect (*child, all);
    for (auto& fit : all)
        if (fit.scale() < floor)
            tight.push_back (fit);
    return tight;
}
} // namespace kvane::test
