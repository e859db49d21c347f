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

    // One reading: two linear sample peaks (left, right) at now seconds. The
    // level rises at once and falls 24 dB a second; the peak holds for a
    // second, then falls 12 dB a second but never below the level. A peak
    // above 1.0 latches the overload. Readings that are not finite are
    // silence. Allocates nothing.
    void update (const std::array<float, 2>& levels, double now) noexcept;

    // The same reading for a static interface: the meter rests at its floor
    // and only latches an overload, the one reading that is an alarm rather
    // than motion.
    void rest (const std::array<float, 2>& levels, double now) noexcept;

    // How long after now readings of silence keep moving the meter: the
    // peak's hold and fall, the level's fall and the quiet windows, the
    // longest of them. 0 once it rests at its floor.
    double secondsToFloor (double now) const noexcept;
};
} // namespace kvane::ui
