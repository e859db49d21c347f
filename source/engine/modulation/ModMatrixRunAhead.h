#pragma once

#include <array>
#include <cstdint>

namespace kvane
{
// The voice matrix's sums worked out over a run of samples ahead of the
// samples that take them (ModMatrixRunAhead.cpp). The voice's modulators
// come in runs (VoiceModulatorRuns); while only they move and every step
// they move is plain, each sample's pass comes down to writing the sums that
// changed, which were summed for the whole run in one go. The matrix's own
// states (seen sources, terms, smoothed values, steps owed to a control-rate
// read) are brought to the last sample taken when the run ends or anything
// else asks the matrix.
struct ModMatrixRunAhead
{
    static constexpr int length = 16;  // samples of a run, as the voice's
    static constexpr int maxSources = 9;
    static constexpr int maxSteps = 8;  // steps the run's sources move
    static constexpr int maxGroups = 8; // sums those steps feed

    bool active = false;
    bool tried = false; // a start was asked for since the run began
    int first = 0;      // the run's samples covered: [first, end)
    int end = 0;
    int last = -1;      // the last sample taken
    int lastRead = -1;  // the last sample taken that read the control-rate sums
    int sourceCount = 0;
    std::uint64_t steps = 0; // the steps the run's sources move
    std::array<std::int32_t, maxSources> sourceIndex {};
    // Bit j: the source's value on sample j differs from the one before
    // (the matrix's seen value for the first sample).
    std::array<std::uint32_t, maxSources> moves {};
    alignas (16) std::array<std::array<float, length>, maxSources> values {};
    // Per sample, bit t: sum t of the run changed there. The control-rate
    // sums (controlSums) are written on every sample that reads them instead.
    std::array<std::uint8_t, length> changed {};
    std::uint8_t controlSums = 0;
    std::array<std::int32_t, maxGroups> sumPositions {};
    alignas (16) std::array<std::array<float, length>, maxGroups> sums {};

    // Where the run keeps a source its steps read (one of sourceIndex's,
    // which every moved step's source is).
    int slotOf (std::int32_t source) const noexcept
    {
        int s = 0;
        while (sourceIndex[(std::size_t) s] != source)
            ++s;
        return s;
    }
};
} // namespace kvane
