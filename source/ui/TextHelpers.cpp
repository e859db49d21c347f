/*
 * Draws text in the interface language and the user's size, and turns numbers into short text. The
 * English-text overloads translate and wrap the result as ShownText, the ShownText overload picks
 * typeface and justification, and drawScaledFittedText applies the size last. Both levels that
 * change the graphics context's font put it back, so callers can go on drawing with the font they
 * set.
 */
#include "ui/TextHelpers.h"

#include "ui/InterfaceLanguage.h"
#include "ui/LanguageTypography.h"
#include "ui/ShapedText.h"
#include "ui/TextSizePreference.h"
#include "ui/Translate.h"

#include <cmath>
#include <charconv>

namespace kvane::ui
{
void drawScaledFittedText (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area,
                           juce::Justification justification, int maximumLines, float minimumHorizontalScale)
{
    const auto original = g.getCurrentFont();
    g.setFont (original.withHeight (original.getHeight() * textSizeScale()));
    drawFittedTextAnyScript (g, text, area, justification, maximumLines, minimumHorizontalScale);
    g.setFont (original);
}

void drawLocalisedFittedText (juce::Graphics& g, const ShownText& shown, juce::Rectangle<int> area,
                              juce::Justification justification, int maximumLines, float minimumHorizontalScale)
{
    const auto original = g.getCurrentFont();
    // Only the height and the bold flag carry over to the language font; English keeps the
    // caller's own font.
    if (currentLanguageCode() != "en")
        g.setFont (fontForLanguage (original.getHeight(), original.isBold() ? juce::Font::bold : juce::Font::plain));
    drawScaledFittedText (g, shown.text, area, justificationForText (shown.text, justification), maximumLines,
                          minimumHorizontalScale);
    g.setFont (original);
}

void drawLocalisedFittedText (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area,
                              juce::Justification justification, int maximumLines, float minimumHorizontalScale)
{
    // Wrapping the translation selects the ShownText overload; a plain string would call this
    // function again without end.
    drawLocalisedFittedText (g, asShown (ui::translate (text)), area, justification, maximumLines, minimumHorizontalScale);
}

void drawLocalisedText (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area,
                        juce::Justification justification)
{
    drawLocalisedFittedText (g, text, area, justification, 1, 0.72f);
}

void drawLocalisedText (juce::Graphics& g, const ShownText& text, juce::Rectangle<int> area,
                        juce::Justification justification)
{
    drawLocalisedFittedText (g, text, area, justification, 1, 0.72f);
}

float roleFontHeight (int role) noexcept
{
    switch (role)
    {
        case 0: return 9.0f;
        case 1:
        case 2: return 11.0f;
        case 5: return 13.0f;
        case 6: return 15.0f;
        case 7: return 16.0f;
        case 8: return 19.0f;
        default: return 12.0f;
    }
}

juce::Font roleFont (int role, bool bold)
{
    return fontForLanguage (roleFontHeight (role), bold ? juce::Font::bold : juce::Font::plain);
}

juce::String formatNumber (double value, double step)
{
    int decimals = 3;
    if (step > 0.0)
    {
        decimals = 0;
        double s = step;
        for (int i = 0; i < 6; ++i)
        {
            const auto r = std::round (s);
            // A step of 0.25 goes 0.25, 2.5, 25 and stops at two decimals. The zero test keeps a
            // tiny step such as 0.000001, which lies within the tolerance of 0, from counting as
            // whole.
            if (r != 0.0 && std::abs (s - r) <= 0.00001)
                break;
            s *= 10.0;
            ++decimals;
        }
    }

    // Locale-independent: a host that sets LC_NUMERIC must not turn the point
    // into a comma.
    char buffer[400];
    // 400 characters hold the longest finite double: 309 whole digits with sign, point and six
    // decimals.
    const auto end = std::to_chars (buffer, buffer + sizeof (buffer), value, std::chars_format::fixed, decimals).ptr;
    juce::String text (buffer, static_cast<size_t> (end - buffer));
    // Without this check 100 would lose its zeros and become 1.
    if (text.containsChar ('.'))
    {
        text = text.trimCharactersAtEnd ("0");
        text = text.trimCharactersAtEnd (".");
    }
    // -0.001 at two decimals prints as -0.00 and is trimmed to -0.
    return text == "-0" ? juce::String ("0") : text;
}
} // namespace kvane::ui
