#pragma once

#include <atomic>
#include <cstdint>

// One MIDI input mapped to an XY axis.
struct HardwareXyAxis
{
    int source = 0; // 0 none, 1 controller, 2 14-bit pair, 3 pitch wheel, 4 channel pressure
    int controller = 16;
    int channel = 0; // 0 any
    float minimum = 0.0f;
    float maximum = 1.0f;
    bool inverted = false;

    // Packed into one word so the audio thread reads an axis atomically.
    std::uint64_t pack() const noexcept;
    static HardwareXyAxis unpack (std::uint64_t word) noexcept;
};

// Maps a user's MIDI hardware onto the HOME XY position. Both axes start
// unmapped; the mapping itself is a per-user setting.
class HardwareXyController
{
public:
    HardwareXyController() noexcept;

    HardwareXyAxis getAxis (int axis) const noexcept;
    void setAxis (int axis, const HardwareXyAxis& value) noexcept;

    bool isEnabled() const noexcept { return enabled.load(); }
    void setEnabled (bool shouldBeEnabled) noexcept { enabled.store (shouldBeEnabled); }
    bool isAutoDepth() const noexcept { return autoDepth.load(); }
    void setAutoDepth (bool shouldRaise) noexcept { autoDepth.store (shouldRaise); }

private:
    std::atomic<std::uint64_t> xWord, yWord;
    std::atomic<bool> enabled { false };
    std::atomic<bool> autoDepth { true };
};
