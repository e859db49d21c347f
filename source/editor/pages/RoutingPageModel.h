#pragma once

#include "ui/KorvanePageBackground.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <vector>

// The ROUTING page as data: its dial and choice tables, the quick-modulation
// targets of its dials and the layout's rectangles, in plain values.
namespace kvane::editor::routingpage
{
struct DialRow
{
    const char* caption;
    const char* suffix;
    const char* parameterId;
    const char* targetName; // null: no quick-modulation target
    int destination;
};
extern const std::array<DialRow, 18> dialTable;

struct ChoiceRow
{
    const char* caption;
    const char* parameterId;
    std::array<const char*, 9> items; // unused entries are null
};
extern const std::array<ChoiceRow, 16> choiceTable;

std::vector<KorvanePageBackground::SectionFrame> sectionFrames();

struct Cell
{
    int index;
    juce::Rectangle<int> bounds;
};
std::vector<Cell> dialCells();
// Choices placed as cells (caption and box inside one rectangle).
std::vector<Cell> choiceCells();
// The engine row's choices: caption and box placed apart.
struct RowChoice
{
    int index;
    juce::Rectangle<int> caption, box;
};
std::vector<RowChoice> engineRowChoices();
} // namespace kvane::editor::routingpage
