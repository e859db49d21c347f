#pragma once

#include "ui/KorvanePageBackground.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <vector>

// The SYNTH page as data: its dial and choice tables, what the pair and
// filter selection bind, the filter summary and the layout's rectangles.
// Plain values only, so all of it is tested without an editor.
namespace kvane::editor::synthpage
{
struct DialRow
{
    const char* caption;
    const char* suffix;
    const char* parameterId; // pair A/B and filter 1, the initial selection
};
extern const std::array<DialRow, 35> dialTable;

struct ChoiceRow
{
    const char* caption;
    const char* parameterId;
    std::array<const char*, 4> items; // unused entries are null
};
extern const std::array<ChoiceRow, 6> choiceTable;

// One dial the selection binds: to which parameter, and the modulation
// destination and target name its quick-modulation overlay takes.
struct SelectedBinding
{
    int dial;
    juce::String parameterId;
    int destination;
    juce::String targetName;
};
// Dials 0, 1, 7-16 for the pair (0 A/B, 1 C/D), then 19-22 and 34 for the
// filter (0 or 1); both are clamped.
std::vector<SelectedBinding> selectedBindings (int pair, int filter);

// The modulation target a dial's overlay is registered with at construction
// (destination 0: the dial is no target).
struct ModulationTarget
{
    int destination = 0;
    juce::String name;
};
ModulationTarget initialModulationTarget (int dial);

// The filter section's summary ("Ladder / LP / 24 dB") from the raw values of
// the filter's parameters (missing ones read 0).
struct FilterSummary
{
    juce::String text;
    bool legacy = true;
    bool formant = false;
};
FilterSummary describeFilter (int model, int mode, int modelV2, int responseV2, bool steep);
FilterSummary describeFilter (const juce::AudioProcessorValueTreeState& tree, int filter);

// The layout: the seven frames and the cells of the dials and choices.
std::vector<KorvanePageBackground::SectionFrame> sectionFrames (int pair, int filter);
struct Cell
{
    int index;
    juce::Rectangle<int> bounds;
};
std::vector<Cell> dialCells();
std::vector<Cell> choiceCells();
} // namespace kvane::editor::synthpage
