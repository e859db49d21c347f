#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

// Where the oscillator lab puts its FM header and the texts it paints itself,
// as plain rectangles. The panel lays out and paints from these, and a test
// can find a text that runs into a dial's caption row without pixels.
namespace kvane::editor::oscillatorlab
{
// The FM view's status line, under the FM switches.
juce::Rectangle<int> fmStatusArea (int width) noexcept;

// INDEX, FEEDBACK 4 and MOD DEPTH (i = 0-2). The status line reaches across
// FEEDBACK 4 and MOD DEPTH, so their caption row, above the knob, starts where
// the status line ends; the dials keep their bottom edge and their knob size.
juce::Rectangle<int> bankDialArea (int i) noexcept;

// The texts the FM view paints above the operator cards.
struct FmHeaderTexts
{
    juce::Rectangle<int> algorithmCaption, modSourceCaption, switchesCaption;
    juce::Rectangle<int> graph; // operator numbers and OUT marks
    juce::Rectangle<int> bankNote;
};
FmHeaderTexts fmHeaderTexts (int width) noexcept;

// The texts one column card paints (column 0-3). The engine and base wave
// captions, the preview's caption and the engine name are the source view's
// only; in the FM view they are empty.
struct ColumnTexts
{
    juce::Rectangle<int> title, engineCaption, baseWaveCaption, preview, previewCaption, engineName;
};
ColumnTexts columnTexts (bool fmMode, int width, int column) noexcept;

// The caption inside a waveform preview (empty rather than negative when the
// preview is narrower than its margins).
juce::Rectangle<int> previewCaptionArea (juce::Rectangle<int> preview) noexcept;

// The hint along the panel's bottom edge.
juce::Rectangle<int> footerHintArea (int width, int height) noexcept;

// Every area above that holds text in the view, empty ones left out.
std::vector<juce::Rectangle<int>> paintedTextAreas (bool fmMode, int width, int height);
} // namespace kvane::editor::oscillatorlab
