#include "editor/home/HomePageGrid.h"

#include <algorithm>
#include <cmath>

namespace kvane::ui
{
namespace
{
// Nearest integer, halves away from zero (std::lround's rule).
int nearest (double value) noexcept { return (int) std::lround (value); }
} // namespace

HomeLayout computeHomeLayout (int width, int height) noexcept
{
    HomeLayout layout;
    const int c = std::max (width - 24, 1);
    const int main = std::max (nearest ((std::max (height - 84, 1) - 12) * 0.685), 520);
    const int side = nearest (c * 0.275);

    // Left column: four strips with 12 px gaps, each boundary rounded down
    // from its share of the column, so the last strip takes the remainder.
    const int q1 = (main - 36) / 4, q2 = (2 * main - 72) / 4, q3 = 3 * (main - 36) / 4;
    layout.areas[0] = { 12, 72, side, q1 };
    layout.areas[1] = { 12, q1 + 84, side, q2 - q1 };
    layout.areas[2] = { 12, q2 + 96, side, q3 - q2 };
    layout.areas[3] = { 12, q3 + 108, side, (4 * main - 144) / 4 - q3 };

    layout.areas[4] = { side + 24, 72, c - 2 * side - 24, main };

    const int half = (main - 12) / 2;
    layout.areas[5] = { width - side - 12, 72, side, half };
    layout.areas[6] = { width - side - 12, half + 84, side, main - half - 12 };

    const int y = main + 84;
    const int rowHeight = std::max (height - main - 96, 0);
    const int middle = nearest ((c - 24) * 852.0 / 1552.0);
    const int left = (c - middle - 24) / 2;
    layout.areas[7] = { 12, y, left, rowHeight };
    layout.areas[8] = { left + 24, y, middle, rowHeight };
    layout.areas[9] = { left + middle + 36, y, width - left - middle - 48, rowHeight };
    layout.areas[10] = layout.areas[9];
    return layout;
}
} // namespace kvane::ui
