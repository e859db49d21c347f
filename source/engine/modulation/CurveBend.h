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
//
// Each ramp (a curve and the ramp's own tag, e.g. its length) keeps its bends
// in a lane of its own, a ring in the order of the ramp's samples: a run of
// steps reads neighbouring entries of one lane, so the voices after the first
// find a pass's bends in a few lines the caches stream in, where slots spread
// by x's bits put every step on a line of its own, cold again by the time the
// next voice came (the voices' other state in between pushes the table out
// of the first-level cache). A ramp looks its lane up once per run of steps.
class CurveBendMemo
{
public:
    // Aligned so that every line holds eight whole entries.
    class alignas (64) Lane
    {
    public:
        // The bend at x of the lane's curve; slot is x's place along the
        // ramp (consecutive steps, consecutive slots): any slot gives the
        // right value, the place only decides who finds it kept.
        float bend (float x, std::uint32_t slot) noexcept
        {
            auto& entry = entries[slot & (ringSize - 1)];
            const auto xBits = std::bit_cast<std::uint32_t> (x);
            if (entry.x == xBits)
                return entry.value;
            const float value = curveBend (x, curve);
            entry = { xBits, value };
            return value;
        }

    private:
        friend class CurveBendMemo;
        // A pass of a voice (up to a few hundred internal samples) and the
        // same positions of a voice struck a pass or so later fit in one ring.
        static constexpr std::uint32_t ringSize = 512;
        // The lane's curve is checked once, when a ramp looks the lane up.
        // An empty entry (x bits 0) holds what x = 0 bends to at every curve
        // (0), so a cleared lane needs no mark of its own.
        struct Entry
        {
            std::uint32_t x = 0;
            float value = 0.0f;
        };
        std::array<Entry, ringSize> entries {};
        float curve = 0.0f;
    };

    // The lane of a ramp at curve (away from 0) told apart from the others at
    // that curve by tag. A ramp new to the memo takes the lane used longest
    // ago, emptied; it stays valid until the next lookup. A ramp stepped a
    // sample at a time (a voice's amplifier) asks again on every step, mostly
    // for the lane it had last.
    Lane& laneFor (float curve, std::uint32_t tag) noexcept
    {
        const std::uint64_t key = (std::uint64_t { std::bit_cast<std::uint32_t> (curve) } << 32) | tag;
        if (key == lastKey)
            return *lastLane;
        return findLane (key, curve);
    }

private:
    Lane& findLane (std::uint64_t key, float curve) noexcept;

    // More ramps than a chord's voices go through at once (the amplifier's,
    // three modulation envelopes', the MSEGs' segments, at a few lengths).
    static constexpr int laneCount = 16;
    // Curve bits 0 are never looked up, so key 0 marks a lane never used.
    std::array<std::uint64_t, laneCount> keys {};
    std::array<std::uint32_t, laneCount> lastUse {};
    std::uint32_t clock = 0;
    std::uint64_t lastKey = 0;
    Lane* lastLane = nullptr;
    std::array<Lane, laneCount> lanes {};
};

namespace curvebends
{
// The lane for a ramp's bends (see CurveBendMemo::laneFor) in the calling
// thread's memo while a Scope gives it one, else nullptr: looked up once per
// run of steps, not on every step.
CurveBendMemo::Lane* laneFor (float curve, std::uint32_t tag) noexcept;

// The bend at x through the lane laneFor gave (slot: see Lane::bend), or
// worked out where there was none.
inline float bend (CurveBendMemo::Lane* lane, float x, float curve, std::uint32_t slot) noexcept
{
    return lane != nullptr ? lane->bend (x, slot) : curveBend (x, curve);
}

// The bend at x of a ramp stepped on its own (a lane looked up for the one
// step), kept in the calling thread's memo or worked out as laneFor finds one.
float bendAlone (float x, float curve, std::uint32_t tag, std::uint32_t slot) noexcept;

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
