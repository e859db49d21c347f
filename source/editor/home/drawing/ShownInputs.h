#pragma once

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace kvane::home
{
// What a moving view of HOME is drawn from: inputs that must match exactly
// (a bank, a mode, a text) and values that draw alike while they stay within
// a step of each other (a phase, a level, a position, each in its own step of
// what the eye can tell apart on the screen). Built on every tick, it
// allocates nothing: the exact inputs are folded into a 64-bit hash, and a
// value beyond the first maxValues is left out.
class VisibleInputs
{
public:
    static constexpr size_t maxValues = 24;

    VisibleInputs& exactly (std::int64_t value) noexcept
    {
        exact = (exact ^ (std::uint64_t) value) * 0x100000001b3ull;
        return *this;
    }
    VisibleInputs& exactly (int value) noexcept { return exactly ((std::int64_t) value); }
    VisibleInputs& exactly (bool value) noexcept { return exactly ((std::int64_t) (value ? 1 : 0)); }
    VisibleInputs& exactly (const void* pointer) noexcept { return exactly ((std::int64_t) (std::intptr_t) pointer); }
    VisibleInputs& exactly (double value) noexcept
    {
        std::int64_t bits = 0;
        std::memcpy (&bits, &value, sizeof bits);
        return exactly (bits);
    }
    VisibleInputs& exactly (float value) noexcept { return exactly ((double) value); }
    VisibleInputs& exactly (juce::Colour colour) noexcept { return exactly ((std::int64_t) colour.getARGB()); }
    VisibleInputs& exactly (juce::Rectangle<int> r) noexcept
    {
        return exactly (r.getX()).exactly (r.getY()).exactly (r.getWidth()).exactly (r.getHeight());
    }
    // The value in whole steps, compared exactly: for many values at once
    // (a trace's points), where a value at a step's edge may flicker once.
    VisibleInputs& rounded (double value, double step) noexcept
    {
        return exactly (std::isfinite (value) && step > 0.0 ? (std::int64_t) std::llround (std::clamp (value / step, -1.0e15, 1.0e15))
                                                            : std::numeric_limits<std::int64_t>::min());
    }
    VisibleInputs& within (double value, double step) noexcept
    {
        if (count < maxValues)
            values[count++] = { value, step };
        return *this;
    }

    // Whether these would be drawn apart from shown: an exact input differs,
    // or a value lies a step or more from shown's (or is not a number while
    // shown's is, or the other way round).
    bool differFrom (const VisibleInputs& shown) const noexcept;

private:
    std::uint64_t exact = 0xcbf29ce484222325ull;
    std::array<std::pair<double, double>, maxValues> values {}; // value, step
    size_t count = 0;
};

// What the refresh last asked each moving view of HOME to show. A view is
// asked to repaint only when what it is drawn from differs from that: a held
// sound that has come to rest publishes new blocks all the time, but a trace
// drawn from the same values paints the same pixels, and asking again only
// costs a frame. A value that creeps is compared with the one last shown, so
// it repaints once it has moved a whole step, never from jitter about a
// rounding edge.
class ShownInputs
{
public:
    // Whether the inputs differ from the ones last kept for slot (the caller's
    // number for the view; the first call for a slot finds a change); they
    // are kept when they do.
    bool changed (int slot, const VisibleInputs& inputs);

    // Forgets every view: the next call for each finds a change.
    void forget() noexcept { shown.clear(); }

private:
    std::vector<std::pair<int, VisibleInputs>> shown;
};
} // namespace kvane::home
