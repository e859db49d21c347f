#pragma once

#include <juce_graphics/juce_graphics.h>

// Where the matrix view's controls sit in the MODULATION page (1600 x 915).
// DETAILS narrows SOURCE, DESTINATION and AMOUNT to make room for polarity,
// via, curve and smoothing, and hides the route status.
namespace kvane::editor
{
enum class MatrixColumn
{
    number,
    enabled,
    source,
    destination,
    amount,
    status,
    polarity,
    via,
    curveMode,
    curve,
    smoothing,
    menu
};
inline constexpr int numMatrixColumns = 12;
inline constexpr int numMatrixRows = 8;

// The control of row 0-7 in a column; empty when the column is hidden.
juce::Rectangle<int> matrixRowBounds (MatrixColumn column, int row, bool details);

enum class MatrixHeader
{
    on,
    source,
    destination,
    amount,
    second, // "ROUTE STATUS / DETAILS", or "POLARITY" with DETAILS
    via,
    curve,
    smoothing,
    menu
};
inline constexpr int numMatrixHeaders = 9;

// A header's place; empty when hidden.
juce::Rectangle<int> matrixHeaderBounds (MatrixHeader header, bool details);

// The toolbar, by control.
struct MatrixToolbarBounds
{
    juce::Rectangle<int> status { 34, 146, 340, 24 }, viewFilter { 382, 144, 148, 28 }, sourceFilter { 538, 144, 174, 28 },
        details { 720, 144, 88, 28 }, midiCcCaption { 820, 146, 66, 24 }, midiCc { 892, 144, 104, 28 },
        bankCaption { 1164, 146, 152, 24 }, previous { 1322, 144, 30, 28 }, bank { 1356, 144, 174, 28 },
        next { 1534, 144, 30, 28 }, empty { 50, 284, 1500, 60 };
};
} // namespace kvane::editor
