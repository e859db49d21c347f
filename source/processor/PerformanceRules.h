#pragma once

#include "params/Descriptors.h"

#include <algorithm>
#include <cmath>

// The rules that turn performance settings and route parameters into the values
// in force. They are pure so that the message thread (the editor's readouts)
// and the audio thread (the block snapshot) apply exactly the same rule.
namespace kvane::performance
{
// Valid override values: -1 (none) or a quality 0..2; anything else is none.
inline int sanitiseQualityOverride (int value) noexcept
{
    return value >= -1 && value <= 2 ? value : -1;
}

// Valid polyphony overrides: -1 (none) or one of the voice counts.
inline int sanitisePolyphonyOverride (int value) noexcept
{
    switch (value)
    {
        case 4: case 8: case 16: case 32: case 64: return value;
        default: return -1;
    }
}

// The voiceLimit choice index 0..4 of a voice count, -1 for any other count.
inline int voiceLimitChoiceOf (int voices) noexcept
{
    switch (voices)
    {
        case 4: return 0;
        case 8: return 1;
        case 16: return 2;
        case 32: return 3;
        case 64: return 4;
        default: return -1;
    }
}

// Quality in force: the render override while the host renders offline, else
// the engine override, else the qualityMode parameter.
inline int effectiveQualityMode (bool offline, int renderOverride, int engineOverride, float qualityParameter) noexcept
{
    if (offline && renderOverride >= 0)
        return renderOverride;
    if (engineOverride >= 0)
        return engineOverride;
    if (! std::isfinite (qualityParameter))
        return 0;
    return std::clamp (static_cast<int> (std::clamp (qualityParameter, -1.0f, 3.0f)), 0, 2);
}

// Voices in force: the polyphony override, else the voiceLimit choice (a choice
// beyond the list counts as the last entry).
inline int effectivePolyphony (int polyphonyOverride, float voiceLimitParameter) noexcept
{
    if (polyphonyOverride > 0)
        return polyphonyOverride;
    constexpr auto& voices = params::voiceLimitChoices;
    constexpr int last = static_cast<int> (voices.size()) - 1;
    if (! std::isfinite (voiceLimitParameter) || voiceLimitParameter < 0.0f)
        return voices[0];
    const int choice = static_cast<int> (std::min (voiceLimitParameter, 1000.0f));
    return voices[static_cast<std::size_t> (std::min (choice, last))];
}

// A route's synth destination: the stereo filter targets 45-47 of the newer
// code win over the legacy destination choice 0..44.
inline int modRouteDestination (float synthTargetCode, float destination) noexcept
{
    if (std::isfinite (synthTargetCode) && synthTargetCode >= 1.0f && synthTargetCode <= 3.0f)
        return static_cast<int> (std::lround (synthTargetCode)) + 44;
    if (! std::isfinite (destination) || destination < 0.0f)
        return 0;
    return std::min (static_cast<int> (std::min (destination, 1000.0f)), 44);
}

// A route's FX target 0..496 from the widest field that is set.
inline int modRouteFxTarget (float wide, float code, float legacy) noexcept
{
    const auto rounded = [] (float v) {
        return std::isfinite (v) ? static_cast<long> (std::lround (std::clamp (v, -1.0e6f, 1.0e6f))) : 0L;
    };

    long target;
    if (const auto w = rounded (wide); w > 0)
        target = w <= 497 ? w - 1 : 0;
    else if (const auto c = rounded (code); c > 0)
        target = c - 1;
    else
        target = std::isfinite (legacy) ? static_cast<long> (std::clamp (legacy, -1.0e6f, 1.0e6f)) : 0L;

    return target >= 0 && target <= 496 ? static_cast<int> (target) : 0;
}
} // namespace kvane::performance
