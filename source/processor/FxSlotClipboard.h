#pragma once

#include "effects/ExtendedFxDescriptors.h"

#include <array>
#include <cstdint>

namespace kvane
{
// Everything a rack slot is, captured from its parameters: the copy/paste
// clipboard and the per-slot A/B snapshots. Not captured: the three kind
// parameters as such (only the resolved kind), the hold pedal settings and
// the slot's rack position.
struct FxSlotClipboard
{
    static constexpr int numClassicSettings = 71;

    struct ExtendedEntry
    {
        std::int32_t mode = 0;
        std::array<float, ExtendedFxDescriptor::maxParameters> values {};
        bool sync = false;
        std::int32_t division = 6;
    };

    bool hasData = false;
    std::int32_t kind = 0;
    std::int32_t enabled = 1;
    float inputDb = 0.0f;
    float outputDb = 0.0f;
    float mix = 100.0f;
    std::int32_t branch = 0;
    std::int32_t quality = 0;
    std::array<float, numClassicSettings> classicSettings {};
    std::array<ExtendedEntry, numExtendedFxKinds> extendedSettings {};
};

// The slot parameter suffixes of classicSettings, in record order.
const std::array<const char*, FxSlotClipboard::numClassicSettings>& getFxClassicSettingSuffixes() noexcept;
} // namespace kvane
