#pragma once

#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>

namespace kvane
{
// One row of the meter read-out: a slot's levels, or for the last row the
// rack's three levels (pre-POST or branch A, branch B or send, rack output).
struct FxMeterRow
{
    float inputDb = -72.0f;
    float outputDb = -72.0f;
    float gainReductionDb = 0.0f;
};

// What the editor reads of the current rack: rows 0-15 the slots, row 16 the rack.
struct FxMeterReadout
{
    std::array<FxMeterRow, 17> rows {};
};

// dB of a held linear level for the read-out: -72 for silence and for values
// that are not finite, else 20 log10 x clamped to -72..+24.
float fxMeterDb (float linear) noexcept;

// The rack's meters. The audio thread folds per-block peaks into the held
// values once per block; the message thread reads the held values at any time.
// Each held value is a relaxed atomic float: a reader sees either the old or
// the new block's value, never a torn one, and nobody waits.
struct FxMeterValues
{
    std::array<float, 16> slotInput {}, slotOutput {}, slotGainReduction {};
    std::array<float, 3> rack {};
};

class FxRackMeters
{
public:
    FxMeterValues blockPeak; // audio thread only

    void beginBlock() noexcept { blockPeak = {}; }
    void clear() noexcept;
    void update (int numSamples, double sampleRate) noexcept;
    FxMeterReadout read() const noexcept;
    // The held linear values as the last update left them.
    FxMeterValues readHeld() const noexcept;

    // Peak capture; a candidate that is not finite is skipped.
    static void capture (float& peak, float candidate) noexcept
    {
        if (candidate > peak && std::isfinite (candidate))
            peak = candidate;
    }

    // capture of every sample's pair peak (fxPairPeak) over a block, in one
    // pass: the same peak, since the largest finite candidate wins whatever
    // the order.
    static float captureBlock (float peak, const float* left, const float* right, int numSamples) noexcept;

private:
    using Held = std::array<std::atomic<float>, 16>;
    Held heldInput {}, heldOutput {}, heldGainReduction {};
    std::array<std::atomic<float>, 3> heldRack {};

    // Audio thread. Every held value is +0 (as made and cleared), so a block
    // whose peaks are all nothing leaves them as they are.
    bool heldAllZero = true;
    bool slotsHeldZero = true; // the 48 slot values are all +0
    // The decays of the last update's block length and rate.
    int decayNumSamples = -1;
    std::uint64_t decaySampleRateBits = 0;
    float decayLevel = 1.0f, decayReduction = 1.0f;
};
} // namespace kvane
