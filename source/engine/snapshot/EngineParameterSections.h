#pragma once

#include "engine/snapshot/EngineParameters.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace kvane
{
// The record's sections, one bit each, in field order: a record that moved
// tells which of its sections differ from the last one, so the engine applies
// only what follows from those.
namespace recordsection
{
enum Bit : std::uint32_t
{
    voiceAndFm = 1u << 0,
    oscillators = 1u << 1,
    routing = 1u << 2,
    vector = 1u << 3,
    scene = 1u << 4,
    nebula = 1u << 5,
    vectorMotion = 1u << 6,
    subNoiseFilter = 1u << 7,
    ampVoiceMidi = 1u << 8,
    modulators = 1u << 9,
    modRoutes = 1u << 10,
    arpeggiator = 1u << 11,
    effects = 1u << 12,
    finish = 1u << 13,
    fixedVelocity = 1u << 14,
};

inline constexpr int count = 15;
inline constexpr std::uint32_t all = (1u << count) - 1;
} // namespace recordsection

// Where each section lies in the record. A section runs from its own start to
// the next one's (the last to the record's end), so the spans cover every byte
// once even where a section's members sit in the tail padding of the one
// before. Sections are compared as bytes: bytes that are equal give the same
// settings, and a difference only in padding costs an apply, never a wrong one.
//
// Each section is compared and copied in pieces of at most a kilobyte: a host
// moving one effect parameter changes one piece of the 30 kB of effects, and
// copying only that piece spares copying the rest twice per block.
class EngineParameterSections
{
public:
    // layout: any record; only where its sections lie is read.
    explicit EngineParameterSections (const EngineParameters& layout) noexcept;

    struct Changes
    {
        std::uint32_t sections = 0; // recordsection bits
        std::uint64_t pieces = 0;   // one bit per piece
    };

    // Where incoming differs from kept; the pieces that differ are copied into
    // kept, which then equals incoming. Only the pieces in candidates are
    // compared: the others must be equal already (a caller that knows which
    // parts of the record it wrote spares comparing the rest).
    Changes takeChanged (const EngineParameters& incoming, EngineParameters& kept,
                         std::uint64_t candidates = allPieces) const noexcept;

    // Copies the changed pieces from one record to the other.
    void copy (const Changes& changes, const EngineParameters& from, EngineParameters& to) const noexcept;

    struct Span
    {
        std::size_t offset = 0, size = 0;
    };
    const Span& span (int section) const noexcept { return spans[(std::size_t) section]; }
    int getNumPieces() const noexcept { return numPieces; }

    // The pieces that hold any byte of the given sections (recordsection bits).
    std::uint64_t piecesOf (std::uint32_t sections) const noexcept;
    // The pieces that hold any byte of one rack slot's record.
    std::uint64_t piecesOfSlot (int slot) const noexcept { return slotPieces[(std::size_t) slot]; }

    // The parts of the rack's record (FxRack::applySettings) that the given
    // pieces hold: bit s for slot s, fxrackpart::chain for the rest.
    std::uint32_t rackPartsOf (std::uint64_t pieceBits) const noexcept;

    static constexpr std::size_t pieceBytes = 1024;
    static constexpr int maxPieces = 64;
    static constexpr std::uint64_t allPieces = ~std::uint64_t { 0 };

private:
    struct Piece
    {
        std::size_t offset = 0, size = 0;
        std::uint32_t section = 0; // its section's bit
        std::uint32_t rackParts = 0; // the parts of the rack's record it holds
    };

    std::array<Span, recordsection::count> spans {};
    std::array<Piece, maxPieces> pieces {};
    std::array<std::uint64_t, numFxSlots> slotPieces {};
    int numPieces = 0;
    std::uint64_t existingPieces = 0; // one bit per piece there is
};
} // namespace kvane
