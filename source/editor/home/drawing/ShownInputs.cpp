/*
 * Decides whether a view repaints by measuring its new inputs against those kept for its slot. The
 * kept ones are replaced only on a difference, so a slow drift adds up until it reaches a step.
 */
#include "editor/home/drawing/ShownInputs.h"

#include <algorithm>
#include <cmath>

namespace kvane::home
{
bool VisibleInputs::differFrom (const VisibleInputs& shown) const noexcept
{
    if (exact != shown.exact || count != shown.count)
        return true;
    for (size_t k = 0; k < count; ++k)
    {
        const auto [value, step] = values[k];
        const double before = shown.values[k].first;
        // Two values that are both not a number count as alike, as their difference fails the
        // comparison.
        if (std::isnan (value) != std::isnan (before) || std::abs (value - before) >= step)
            return true;
    }
    return false;
}

bool ShownInputs::changed (int slot, const VisibleInputs& inputs)
{
    const auto view = std::find_if (shown.begin(), shown.end(), [slot] (const auto& p) { return p.first == slot; });
    if (view == shown.end())
    {
        shown.emplace_back (slot, inputs);
        return true;
    }
    if (! inputs.differFrom (view->second))
        return false;
    view->second = inputs;
    return true;
}
} // namespace kvane::home
