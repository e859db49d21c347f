#pragma once

#include <juce_graphics/juce_graphics.h>

namespace kvane::ui
{
// Fitted text with the current font's height multiplied by the text-size
// scale; the current font is restored afterwards. The text is drawn as given,
// shaped where its script needs it (drawFittedTextAnyScript).
void drawScaledFittedText (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area,
                           juce::Justification justification, int maximumLines, float minimumHorizontalScale);

// A text drawn as it stands in every language: what the musician typed or a
// file carries (a macro, preset, bank, wavetable or point name), or a text
// already translated where it was composed. The drawing helpers take one in
// place of an English text of ours and never look it up in the catalogue.
struct ShownText
{
    juce::String text;
};
inline ShownText asShown (const juce::String& text) { return { text }; }

// Translates the text, takes the language's typeface (outside English) at the
// current font's height and weight, mirrors the justification for Arabic and
// draws through drawScaledFittedText. The current font is restored.
void drawLocalisedFittedText (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area,
                              juce::Justification justification, int maximumLines, float minimumHorizontalScale);

// As above, with the text as it stands.
void drawLocalisedFittedText (juce::Graphics& g, const ShownText& text, juce::Rectangle<int> area,
                              juce::Justification justification, int maximumLines, float minimumHorizontalScale);

// One line, squeezed to at most 0.72 of its width before eliding.
void drawLocalisedText (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area,
                        juce::Justification justification);
void drawLocalisedText (juce::Graphics& g, const ShownText& text, juce::Rectangle<int> area,
                        juce::Justification justification);

// The nominal height of a text role: 0: 9, 1-2: 11, 5: 13, 6: 15, 7: 16, 8: 19,
// every other role 12.
float roleFontHeight (int role) noexcept;

// The language font of a text role, not scaled by the text size.
juce::Font roleFont (int role, bool bold);

// The value with as many decimals as the step needs (0-6; 3 when the step is
// 0 or less), trailing zeros and a trailing point removed, "-0" shown as "0".
juce::String formatNumber (double value, double step);
} // namespace kvane::ui
