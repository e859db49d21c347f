#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace kvane::editor
{
// Widths for a row of tabs sharing `available` px (gaps excluded): every tab
// is as wide as the others, except a tab whose text needs more, which gets
// what it needs while the rest share what is left alike. When the row cannot
// hold every need, each tab gives up the same share of its need. The widths
// add up to `available` exactly.
std::vector<int> shareTabWidths (const std::vector<float>& needs, int available);

// Lays the page tabs out from x `left` with `gap` px between them, in `total`
// px (gaps included), each as wide as its translated text needs in the
// look-and-feel's button face at the current text size, so a long page name
// (ルーティング, МАРШРУТЫ) is not squeezed while short ones give way. Called
// again after a change of language or text size.
void layoutNavigationTabs (juce::TextButton* tabs, int count, int left, int total, int gap);
} // namespace kvane::editor
