#pragma once

#include <array>

namespace kvane
{
// One effect of the fixed chain older sounds used: its kind in the rack, its
// global switch and mix, and its settings. A setting's global parameter is
// "fx" + suffix; the suffix alone names the slot parameter it maps to.
struct LegacyFxEffect
{
    static constexpr int maxSettings = 5;

    int kind;
    const char* switchId;
    const char* mixId;
    std::array<const char*, maxSettings> settingSuffixes; // null after the last
};

// Distortion, Chorus, Phaser, Delay, Reverb: the chain's order, which is also
// the order the settings are copied in.
const std::array<LegacyFxEffect, 5>& getLegacyFxChain() noexcept;

// The length in beats of a reverb pre-delay division 0-9 ("1/128" .. "1/16");
// below 0 gives 1/128, above 9 is 1/16.
float getPreDelayDivisionBeats (int index) noexcept;
} // namespace kvane
