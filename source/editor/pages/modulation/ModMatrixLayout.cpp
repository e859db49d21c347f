#include "editor/pages/modulation/ModMatrixLayout.h"

namespace kvane::editor
{
namespace
{
struct Span
{
    int x = 0, width = 0; // width 0: hidden
};

// (x, width) without and with DETAILS, in column order.
constexpr Span columns[numMatrixColumns][2] {
    { { 34, 50 }, { 34, 50 } },     // number
    { { 98, 26 }, { 98, 26 } },     // enabled
    { { 136, 260 }, { 136, 174 } }, // source
    { { 404, 310 }, { 318, 247 } }, // destination
    { { 722, 350 }, { 573, 214 } }, // amount
    { { 1080, 434 }, {} },          // status
    { {}, { 795, 94 } },            // polarity
    { {}, { 897, 150 } },           // via
    { {}, { 1055, 72 } },           // curve mode
    { {}, { 1131, 97 } },           // curve
    { {}, { 1234, 280 } },          // smoothing
    { { 1522, 44 }, { 1522, 44 } }, // menu
};

// ON and MENU take the gaps beside their narrow columns, centred on them,
// so PORNIT-length and メニュー-length headings fit at the largest text size.
constexpr Span headers[numMatrixHeaders][2] {
    { { 84, 52 }, { 84, 52 } },     // ON
    { { 136, 260 }, { 136, 174 } }, // SOURCE
    { { 404, 310 }, { 318, 247 } }, // DESTINATION
    { { 722, 350 }, { 573, 214 } }, // AMOUNT
    { { 1080, 434 }, { 795, 94 } }, // ROUTE STATUS / DETAILS, POLARITY
    { {}, { 897, 150 } },           // VIA
    { {}, { 1055, 173 } },          // CURVE
    { {}, { 1234, 280 } },          // SMOOTH
    { { 1516, 56 }, { 1516, 56 } }, // MENU
};

constexpr int firstRowY = 214, rowPitch = 67, rowHeight = 30, headerY = 176, headerHeight = 22;
} // namespace

juce::Rectangle<int> matrixRowBounds (MatrixColumn column, int row, bool details)
{
    const auto span = columns[static_cast<int> (column)][details ? 1 : 0];
    if (span.width == 0 || row < 0 || row >= numMatrixRows)
        return {};
    const int y = firstRowY + rowPitch * row;
    if (column == MatrixColumn::enabled)
        return { span.x, y + 3, span.width, 24 };
    return { span.x, y, span.width, rowHeight };
}

juce::Rectangle<int> matrixHeaderBounds (MatrixHeader header, bool details)
{
    const auto span = headers[static_cast<int> (header)][details ? 1 : 0];
    if (span.width == 0)
        return {};
    return { span.x, headerY, span.width, headerHeight };
}
} // namespace kvane::editor
