/*
 * Formats the DSP read-out line and converts between the polyphony choice's item IDs and voice
 * limits, both ways through one table.
 */
#include "editor/panels/PerformanceOptionsModel.h"

#include "ui/Translate.h"

#include <algorithm>

namespace kvane::editor::performanceoptions
{
namespace
{
constexpr int overrides[] { -1, 4, 8, 16, 32, 64 };
} // namespace

juce::String dspLine (float load, float peak, int voices, int polyphony, std::uint64_t late)
{
    return kvane::ui::translateWithArgs ("DSP %1%    PEAK %2%    VOICES %3 / %4    LATE %5",
                                         { juce::String (load, 1), juce::String (peak, 1), juce::String (voices),
                                           juce::String (polyphony), juce::String ((juce::int64) late) });
}

// IDs outside 1 to 6 are clamped: 0 gives -1 and 9 gives 64.
int polyphonyOverrideForItem (int itemId) noexcept { return overrides[std::clamp (itemId - 1, 0, 5)]; }

int itemForPolyphonyOverride (int voices) noexcept
{
    for (int i = 1; i < 6; ++i)
        if (overrides[i] == voices)
            return i + 1;
    // Reached for -1 and for a limit the table lacks, such as 12.
    return 1;
}
} // namespace kvane::editor::performanceoptions
