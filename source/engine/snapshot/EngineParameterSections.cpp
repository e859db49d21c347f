/*
 * Divides the parameter record into byte ranges, one per base section, and those into pieces, so
 * that two records can be compared and brought into step piece by piece. The constructor works
 * this table out once from addresses inside a sample record, and the const methods only read it.
 * takeChanged reports the differing pieces as a bit mask, which copy can replay onto another
 * record and rackPartsOf translates into parts of the effects rack. piecesOf goes the other way,
 * from sections to a mask that fits takeChanged's candidates.
 */
#include "engine/snapshot/EngineParameterSections.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace kvane
{
namespace
{
template <typename Section>
std::size_t offsetOf (const EngineParameters& p) noexcept
{
    // The cast to the base moves the pointer to where that base lies in the record, so the
    // difference is its byte offset. No field value is read.
    return static_cast<std::size_t> (reinterpret_cast<const char*> (static_cast<const Section*> (&p))
                                     - reinterpret_cast<const char*> (&p));
}

// Whole-record byte access relies on EngineParameters being trivially copyable, which its header
// asserts.
const char* bytes (const EngineParameters& p) noexcept { return reinterpret_cast<const char*> (&p); }
char* bytes (EngineParameters& p) noexcept { return reinterpret_cast<char*> (&p); }
} // namespace

EngineParameterSections::EngineParameterSections (const EngineParameters& p) noexcept
{
    // In the order of the bits, which is the order of the record's bases.
    const std::array<std::size_t, recordsection::count> starts {
        offsetOf<VoiceAndFmParameters> (p),     offsetOf<OscillatorParameters> (p),
        offsetOf<RoutingAndQualityParameters> (p), offsetOf<VectorParameters> (p),
        offsetOf<SceneBlock> (p),               offsetOf<NebulaParameters> (p),
        offsetOf<VectorMotionSettings> (p),     offsetOf<SubNoiseFilterParameters> (p),
        offsetOf<AmpVoiceMidiParameters> (p),   offsetOf<ModulatorParameters> (p),
        offsetOf<ModRouteParameters> (p),       offsetOf<ArpeggiatorSettings> (p),
        offsetOf<FxRackSettings> (p),           offsetOf<FinishSettings> (p),
        offsetOf<FixedVelocityParameters> (p),
    };
    for (std::size_t s = 0; s < starts.size(); ++s)
    {
        // Subtracting neighbouring starts needs them in ascending order; a list out of step with
        // the bases would wrap the unsigned size. Starts of 0, 300 and 1500 give section 1 the
        // span 300 to 1500, cut into pieces of 1024 and 176 bytes.
        const auto start = s == 0 ? 0 : starts[s];
        const auto end = s + 1 < starts.size() ? starts[s + 1] : sizeof (EngineParameters);
        spans[s] = { start, end - start };

        // Should the record outgrow the pieces, the last one takes the rest.
        for (auto offset = start; offset < end; offset += pieceBytes)
        {
            if (numPieces == maxPieces)
            {
                auto& last = pieces[(std::size_t) maxPieces - 1];
                last.size = sizeof (EngineParameters) - last.offset;
                // With s = 13 this adds bits 13 and 14. The break leaves only the inner loop, so
                // later sections come here again and set bits that are already there.
                last.section |= recordsection::all & ~((1u << s) - 1u); // it spans every later section
                break;
            }
            pieces[(std::size_t) numPieces++] = { offset, std::min (pieceBytes, end - offset), 1u << s, 0u };
        }
    }

    // Shifting a 64-bit value by 64 is undefined, so a full table takes the ready-made mask. With
    // 40 pieces the low 40 bits are set.
    existingPieces = numPieces == 64 ? allPieces : (std::uint64_t { 1 } << numPieces) - 1;

    // Which parts of the rack's record each piece of the effects holds.
    const auto& effects = spans[(std::size_t) std::countr_zero (static_cast<std::uint32_t> (recordsection::effects))];
    const auto overlaps = [] (const Piece& piece, std::size_t offset, std::size_t size)
    { return piece.offset < offset + size && offset < piece.offset + piece.size; };
    for (int i = 0; i < numPieces; ++i)
    {
        auto& piece = pieces[(std::size_t) i];
        if (! overlaps (piece, effects.offset, effects.size))
            continue;
        // Counts the bytes of this piece that belong to slots. A piece may straddle two slots and
        // then carries both bits.
        std::size_t inSlots = 0;
        for (int slot = 0; slot < numFxSlots; ++slot)
        {
            const auto slotOffset = static_cast<std::size_t> (reinterpret_cast<const char*> (&p.fxSlots[(std::size_t) slot])
                                                              - bytes (p));
            const auto from = std::max (piece.offset, slotOffset);
            const auto to = std::min (piece.offset + piece.size, slotOffset + sizeof (FxSlotSettings));
            if (from < to)
            {
                piece.rackParts |= 1u << slot;
                slotPieces[(std::size_t) slot] |= std::uint64_t { 1 } << i;
                inSlots += to - from;
            }
        }
        // Bytes of the effects outside every slot: the chain and the globals.
        const auto from = std::max (piece.offset, effects.offset);
        const auto to = std::min (piece.offset + piece.size, effects.offset + effects.size);
        // If 1000 of a piece's 1024 effects bytes lie in slots, the other 24 mark it as chain too.
        if (to - from > inSlots)
            piece.rackParts |= fxrackpart::chain;
    }
}

std::uint64_t EngineParameterSections::piecesOf (std::uint32_t sections) const noexcept
{
    std::uint64_t bits = 0;
    // Tests for any shared bit, not equality, because the last piece can carry several section
    // bits.
    for (int i = 0; i < numPieces; ++i)
        if ((pieces[(std::size_t) i].section & sections) != 0)
            bits |= std::uint64_t { 1 } << i;
    return bits;
}

std::uint32_t EngineParameterSections::rackPartsOf (std::uint64_t pieceBits) const noexcept
{
    std::uint32_t parts = 0;
    // bits &= bits - 1 clears the lowest set bit, so the loop visits just the set ones: 1100
    // becomes 1000, then 0. The mask lets callers pass allPieces without reaching unused entries.
    for (auto bits = pieceBits & existingPieces; bits != 0; bits &= bits - 1)
        parts |= pieces[(std::size_t) std::countr_zero (bits)].rackParts;
    return parts;
}

EngineParameterSections::Changes EngineParameterSections::takeChanged (const EngineParameters& incoming,
                                                                       EngineParameters& kept,
                                                                       std::uint64_t candidates) const noexcept
{
    Changes changes;
    for (auto bits = candidates & existingPieces; bits != 0; bits &= bits - 1)
    {
        const int i = std::countr_zero (bits);
        const auto& piece = pieces[(std::size_t) i];
        // The comparison is bytewise, so 0.0f and -0.0f count as a change, while a NaN with the
        // same bits does not.
        if (std::memcmp (bytes (incoming) + piece.offset, bytes (kept) + piece.offset, piece.size) != 0)
        {
            // Padding is copied along with the fields, so a difference in padding alone is not
            // reported again on the next call.
            std::memcpy (bytes (kept) + piece.offset, bytes (incoming) + piece.offset, piece.size);
            changes.sections |= piece.section;
            changes.pieces |= std::uint64_t { 1 } << i;
        }
    }
    return changes;
}

void EngineParameterSections::copy (const Changes& changes, const EngineParameters& from, EngineParameters& to) const noexcept
{
    // Only the marked pieces are written, so the target ends up equal to the source only if it
    // already matched everywhere else.
    for (auto bits = changes.pieces; bits != 0; bits &= bits - 1)
    {
        const auto& piece = pieces[(std::size_t) std::countr_zero (bits)];
        std::memcpy (bytes (to) + piece.offset, bytes (from) + piece.offset, piece.size);
    }
}
} // namespace kvane
