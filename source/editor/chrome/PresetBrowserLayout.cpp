/*
 * Computes the fixed pixel rectangles of the drawer's children for two states, second filter row
 * shown or hidden. The result depends on the flag alone, so a changed flag needs a new call.
 */
#include "editor/chrome/PresetBrowserLayout.h"

namespace kvane::chrome
{
PresetBrowserLayout presetBrowserLayout (bool moreFilters) noexcept
{
    const int m = moreFilters ? PresetBrowserLayout::moreFiltersDrop : 0;
    PresetBrowserLayout l;
    l.title = { 22, 13, 430, 26 };
    l.firstRowCaptions = { { { 22, 50, 510, 17 }, { 552, 50, 120, 17 }, { 684, 50, 120, 17 }, { 829, 50, 120, 17 } } };
    l.firstRowFields = { { { 22, 69, 510, 33 }, { 552, 69, 122, 33 }, { 684, 69, 135, 33 }, { 829, 69, 135, 33 } } };
    l.favorites = { 22, 128, 115, 29 };
    l.recents = { 145, 128, 95, 29 };
    l.clearRecents = { 248, 128, 118, 29 };
    l.moreFilters = { 390, 128, 200, 29 };
    l.resetFilters = { 1124, 128, 160, 29 };
    for (int i = 0; i < 6; ++i)
    {
        l.extraCaptions[(size_t) i] = { 22 + 211 * i, 171, 200, 17 };
        l.extraFields[(size_t) i] = { 22 + 211 * i, 192, 200, 30 };
    }
    // Top and height change by the same m, which holds the bottom edge at 718 (176 + 542, or 240 +
    // 478), above the close button at 731.
    l.list = { 22, 176 + m, 790, 542 - m };
    l.name = { 838, 176 + m, 446, 38 };
    l.details = { 838, 222 + m, 446, 367 - m };
    l.favorite = { 838, 606, 130, 34 };
    l.load = { 976, 606, 104, 34 };
    l.manage = { 1088, 606, 196, 34 };
    l.close = { 1159, 731, 125, 35 };
    return l;
}
} // namespace kvane::chrome
