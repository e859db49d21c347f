#pragma once

#include <array>

namespace kvane::ui
{
// The stereo peak meter's display state. The editor's refresh moves it (level
// fall, peak hold, overload and quiet-signal windows); meters only read it,
// except that a click clears the overload latches.
struct MeterBallistics
{
    std::array<float, 2> levelDb { -60.0f, -60.0f };
    std::array<float, 2> peakDb { -60.0f, -60.0f };
    std::array<double, 2> peakHoldUntil { 0.0, 0.0 };
    std::array<bool, 2> overload { false, false };
    std::array<double, 2> quietUntil { -1.0, -1.0 }; // a non-zero signal below -60 dBFS was seen until then
    std::array<double, 2> floorUntil { -1.0, -1.0 };
    double lastUpdate = -1.0;
};
} // namespace kvane::ui
