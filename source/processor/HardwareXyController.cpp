#include "processor/HardwareXyController.h"

#include <algorithm>
#include <cmath>

std::uint64_t HardwareXyAxis::pack() const noexcept
{
    const auto unit16 = [] (float v) {
        return static_cast<std::uint64_t> (std::lround (std::clamp (v, 0.0f, 1.0f) * 65535.0f));
    };
    return (static_cast<std::uint64_t> (controller) & 0x7f)
           | ((static_cast<std::uint64_t> (channel) & 0x1f) << 7)
           | ((static_cast<std::uint64_t> (source) & 0x7) << 12)
           | (static_cast<std::uint64_t> (inverted ? 1 : 0) << 15)
           | (unit16 (minimum) << 16)
           | (unit16 (maximum) << 32);
}

HardwareXyAxis HardwareXyAxis::unpack (std::uint64_t word) noexcept
{
    HardwareXyAxis a;
    a.controller = static_cast<int> (word & 0x7f);
    a.channel = static_cast<int> ((word >> 7) & 0x1f);
    a.source = static_cast<int> ((word >> 12) & 0x7);
    a.inverted = ((word >> 15) & 1) != 0;
    a.minimum = static_cast<float> ((word >> 16) & 0xffff) / 65535.0f;
    a.maximum = static_cast<float> ((word >> 32) & 0xffff) / 65535.0f;
    return a;
}

HardwareXyController::HardwareXyController() noexcept
    : xWord (HardwareXyAxis {}.pack()), yWord (HardwareXyAxis {}.pack())
{
}

HardwareXyAxis HardwareXyController::getAxis (int axis) const noexcept
{
    return HardwareXyAxis::unpack ((axis <= 0 ? xWord : yWord).load());
}

void HardwareXyController::setAxis (int axis, const HardwareXyAxis& value) noexcept
{
    (axis <= 0 ? xWord : yWord).store (value.pack());
}
