#pragma once

#include "platform/TextShaping.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace kvane::ui
{
// The one place the interface draws a text into a box, in the current font and
// colour, like juce::Graphics::drawFittedText. Plain Latin texts take JUCE's
// own path unchanged; texts of other scripts are shaped, ordered and drawn by
// glyph (right-to-left runs, Arabic joining, Indic conjuncts, Thai marks, and
// a face found by language for each script), so they read right on JUCE 7.
// Every text helper and the look-and-feel draw through here.
void drawFittedTextAnyScript (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area,
                              juce::Justification justification, int maximumLines,
                              float minimumHorizontalScale = 0.0f);

// The width of the text drawn in this font on one line: shaped where
// drawFittedTextAnyScript shapes it, JUCE's own measure otherwise.
float textWidthAnyScript (const juce::String& text, const juce::Font& font);

// The faces the interface shapes with for a language and weight: the embedded
// sans for Latin, and fontconfig's face for the language where the language
// has its own script.
platform::ShapingFonts shapingFontsFor (const juce::String& languageCode, bool bold);

// The glyphs of one shaped line (of this text) in this font, squeezed across
// by the factor, its left edge at x = left and its baseline at y = baseline.
juce::GlyphArrangement arrangeShapedLine (const platform::ShapedLine& line, const juce::String& text,
                                          const juce::Font& font, float left, float baseline, float squeeze = 1.0f);

// The glyphs drawFittedTextAnyScript draws for a shaped text in a box of this
// size at the origin, in the interface language. Kept per text, font, size,
// box and language, so a repaint only draws.
std::shared_ptr<const juce::GlyphArrangement> fittedShapedText (const juce::String& text, const juce::Font& font,
                                                                 int width, int height,
                                                                 juce::Justification justification,
                                                                 int maximumLines, float minimumHorizontalScale);
// Forgets every kept arrangement, as at start-up (for measuring a first paint).
void clearShapedTextCache();
} // namespace kvane::ui
