#pragma once

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

namespace kvane
{
// The bend of a curved ramp, shared by the envelopes' and the MSEGs' curved
// segments: x^e for a positive curve (slow start, fast finish),
// 1 - (1 - x)^e for a negative one, with e = 1 + 5 |curve|.
inline float curveBend (float x, float curve) noexcept
{
    const float exponent = 1.0f + 5.0f * std::abs (curve);
    return curve > 0.0f ? std::pow (x, exponent) : 1.0f - std::pow (1.0f - x, exponent);
}

// Bends already worked out, kept by the bits of their x and curve. The
// voices of a chord step their envelopes and per-voice MSEGs in lockstep,
// and one struck a little later goes through the same positions of the same
// ramps a few hundred samples behind, so most of a block's bends were worked
// out by the voice before: the power function then runs once for all of
// them. A bend is a function of those bits alone, so a kept one is the value
// working it out again gives, bit for bit, whoever kept it.
class CurveBendMemo
{
public:
    float bend (float x, float curve) noexcept
    {
        const auto xBits = std::bit_cast<std::uint32_t> (x), curveBits = std::bit_cast<std::uint32_t> (curve);
        // Along a ramp x's bits grow by a nearly constant step, so the
        // slots of successive samples lie a nearly constant stride apart,
        // which the caches' prefetch follows; each curve has its own offset.
        // The low bits alone would not do: x = position / length repeats
        // them with the odd part of the length, so a ramp of 960 or 1,920
        // samples (10 or 20 ms at 96 kHz) put its 512 x of a block into 15
        // slots, and every voice of a chord worked out every bend again. The
        // higher bits folded in spread those over the table.
        const auto slot = (xBits + (xBits >> 13) + (xBits >> 24) + ((curveBits * 0x9E3779B1u) >> (32 - indexBits)))
                        & (entries.size() - 1);
        auto& entry = entries[slot];
        if (entry.x == xBits && entry.curve == curveBits)
            return entry.value;
        const float value = curveBend (x, curve);
        entry = { xBits, curveBits, value };
        return value;
    }

private:
    // A block's internal samples of a voice (up to a few thousand at the
    // highest oversampling) find room with few collisions.
    static constexpr int indexBits = 12;
    // Curved segments bend only at a curve away from 0, so the empty key
    // (curve bits 0) is never looked up.
    struct Entry
    {
        std::uint32_t x = 0, curve = 0;
        float value = 0.0f;
    };
    std::array<Entry, std::size_t { 1 } << indexBits> entries {};
};

namespace curvebends
{
// The bend of a curved ramp for the envelopes and MSEGs: taken from the
// calling thread's memo while a Scope gives it one, else worked out.
float bend (float x, float curve) noexcept;

// Whether Scopes hand out memos (on unless a test compares without them).
void setSharing (bool on) noexcept;

// While it lives, the bends of the thread that made it go through a memo of
// a small pool (an engine's render: its voices render on that thread, one
// after another), when one is free; a thread that has one keeps it. Claimed
// and handed back without waiting, so the audio thread may make one. Other
// threads (the editor's copies of a voice's envelopes) work their bends out.
class Scope
{
public:
    Scope() noexcept;
    ~Scope();
    Scope (const Scope&) = delete;
    Scope& operator= (const Scope&) = delete;

private:
    int claimed = -1;
};
} // namespace curvebends
} // namespace kvane
