#include "editor/chrome/NavigationTabs.h"

#include "ui/ShapedText.h"
#include "ui/Translate.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace kvane::editor
{
std::vector<int> shareTabWidths (const std::vector<float>& needs, int available)
{
    const size_t n = needs.size();
    std::vector<int> widths (n, 0);
    if (n == 0 || available <= 0)
        return widths;

    std::vector<double> shares (n);
    const double total = std::accumulate (needs.begin(), needs.end(), 0.0, [] (double sum, float need) {
        return sum + std::max (0.0, (double) need);
    });
    if (total >= available)
    {
        for (size_t i = 0; i < n; ++i)
            shares[i] = total > 0.0 ? std::max (0.0, (double) needs[i]) * available / total : (double) available / (double) n;
    }
    else
    {
        // The common width w: the tabs needing more than w keep their need, the
        // others take w, and all of it adds up to what is available.
        std::vector<double> sorted (needs.begin(), needs.end());
        std::sort (sorted.begin(), sorted.end(), std::greater<>());
        double fixed = 0.0, common = (double) available / (double) n;
        for (size_t k = 0; k < n; ++k)
        {
            common = ((double) available - fixed) / (double) (n - k);
            if (sorted[k] <= common)
                break;
            fixed += sorted[k];
        }
        for (size_t i = 0; i < n; ++i)
            shares[i] = std::max ((double) needs[i], common);
    }

    // Whole pixels whose running sums follow the exact shares, so nothing is lost.
    double running = 0.0;
    int placed = 0;
    for (size_t i = 0; i < n; ++i)
    {
        running += shares[i];
        const int end = i + 1 == n ? available : (int) std::lround (running);
        widths[i] = std::max (0, end - placed);
        placed += widths[i];
    }
    return widths;
}

void layoutNavigationTabs (juce::TextButton* tabs, int count, int left, int total, int gap)
{
    if (tabs == nullptr || count <= 0)
        return;
    // The look-and-feel keeps 5 px each side of a button's text; 4 px more keep
    // the text off the tab's rounded edge.
    constexpr float padding = 14.0f;
    std::vector<float> needs;
    for (int i = 0; i < count; ++i)
    {
        auto& tab = tabs[i];
        const auto font = tab.getLookAndFeel().getTextButtonFont (tab, tab.getHeight());
        // catalogue: a page name from the navigation table, marked where it is defined
        needs.push_back (kvane::ui::textWidthAnyScript (kvane::ui::translate (tab.getButtonText()), font) + padding);
    }
    const auto widths = shareTabWidths (needs, std::max (0, total - gap * (count - 1)));
    int x = left;
    for (size_t i = 0; i < (size_t) count; ++i)
    {
        tabs[i].setBounds (x, tabs[i].getY(), widths[i], tabs[i].getHeight());
        x += widths[i] + gap;
    }
}
} // namespace kvane::editor
