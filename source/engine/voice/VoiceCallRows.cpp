/*
 * Lends a voice working rows that belong to the caller: constructing a CallRowsInUse points the
 * voice's handles into the given RowsOfCall, and destroying it empties them again. The rows must
 * therefore outlive that object.
 */
#include "engine/voice/SynthVoice.h"

#include <cstring>

namespace kvane
{
namespace
{
// Shared by all voices and unsynchronised, so change it only while no other thread is constructing
// a CallRowsInUse.
bool fillCallRows = false;
float callRowsFill = 0.0f;
} // namespace

void SynthVoice::setCallRowsFill (bool fill, float value) noexcept
{
    fillCallRows = fill;
    callRowsFill = value;
}

SynthVoice::CallRowsInUse::CallRowsInUse (SynthVoice& v, RowsOfCall& rows) noexcept
    : voice (v)
{
    // The fill writes whole floats; with 10 bytes, its last write would cover bytes 8 to 11, past
    // the end.
    static_assert (sizeof (RowsOfCall) % sizeof (float) == 0);
    if (fillCallRows)
        for (std::size_t at = 0; at < sizeof (RowsOfCall); at += sizeof (float))
            std::memcpy (reinterpret_cast<unsigned char*> (&rows) + at, &callRowsFill, sizeof (float));
    voice.useCallRows (&rows);
}

// Sets null rather than the previous rows, so two of these must not nest on one voice.
SynthVoice::CallRowsInUse::~CallRowsInUse() { voice.useCallRows (nullptr); }

// Only the rows' places are taken here: a call leaves untouched whatever
// rows its runs do not write.
void SynthVoice::useCallRows (RowsOfCall* rows) noexcept
{
    auto& run = sourceRun;
    const bool in = rows != nullptr;
    run.positionsAt.rows = in ? rows->positionsAt.data() : nullptr;
    run.warpsAt.rows = in ? rows->warpsAt.data() : nullptr;
    run.positions.rows = in ? rows->positions.data() : nullptr;
    run.gains.rows = in ? rows->gains.data() : nullptr;
    run.rings.rows = in ? rows->rings.data() : nullptr;
    run.sculpts.rows = in ? rows->sculpts.data() : nullptr;
    run.weights.rows = in ? rows->weights.data() : nullptr;
    run.fms.rows = in ? rows->fms.data() : nullptr;
    run.warps.rows = in ? rows->warps.data() : nullptr;
    run.cloudLeft.rows = in ? rows->cloudLeft.data() : nullptr;
    run.cloudRight.rows = in ? rows->cloudRight.data() : nullptr;
    run.cloudBlends.rows = in ? rows->cloudBlends.data() : nullptr;
    run.sums.rows = in ? rows->sums.data() : nullptr;
    run.monos.rows = in ? rows->monos.data() : nullptr;
    // chainCutCount is not reset here, so runChainCuts must use up recorded cuts before their rows
    // go.
    chainShares.rows = in ? rows->chainShares.data() : nullptr;
    chainCuts.rows = in ? rows->chainCuts.data() : nullptr;
}
} // namespace kvane
