#include "editor/panels/PerformanceOptionsModel.h"

#include <algorithm>

namespace kvane::editor::performanceoptions
{
namespace
{
constexpr int overrides[] { -1, 4, 8, 16, 32, 64 };
} // namespace

juce::String dspLine (float load, float peak, int voices, int polyphony, std::uint64_t late)
{
    return "DSP " + juce::String (load, 1) + "%    PEAK " + juce::String (peak, 1) + "%    VOICES " + juce::String (voices)
           + " / " + juce::String (polyphony) + "    LATE " + juce::String ((juce::int64) late);
}

int polyphonyOverrideForItem (int itemId) noexcept { return overrides[std::clamp (itemId - 1, 0, 5)]; }

int itemForPolyphonyOverride (int voices) noexcept
{
    for (int i = 1; i < 6; ++i)
        if (overrides[i] == voices)
            return i + 1;
    return 1;
}
} // namespace kvane::editor::performanceoptions
