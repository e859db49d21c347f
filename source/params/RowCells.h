#pragma once

#include "params/Descriptors.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>

// Numbers for every parameter the family tables describe, fixed while compiling:
// each row has an ordinal (its place in allFamilies, read family by family), and
// each parameter a row makes, one per member of its family's loop and per value of
// the row's own inner loop, has a cell. The layout builder records the host index
// of each cell it makes; the processor's pointer tables name their rows by ID
// while compiling and reach the parameters through the cells, so no ID is spelled
// out or looked up when the pointers are taken.
namespace kvane::params
{
inline constexpr int numFamilies = static_cast<int> (std::size (allFamilies));

constexpr int spanOf (Loop loop) noexcept
{
    return loop.var == Var::None ? 1 : loop.to - loop.from + 1;
}

namespace detail
{
consteval int countRows()
{
    int rows = 0;
    for (const auto& family : allFamilies)
        rows += static_cast<int> (family.size);
    return rows;
}
} // namespace detail

inline constexpr int numRows = detail::countRows();

namespace detail
{
consteval std::array<int, numFamilies + 1> firstRows()
{
    std::array<int, numFamilies + 1> first {};
    for (std::size_t f = 0; f < std::size (allFamilies); ++f)
        first[f + 1] = first[f] + static_cast<int> (allFamilies[f].size);
    return first;
}

consteval std::array<std::uint8_t, numRows> familiesOfRows()
{
    static_assert (numFamilies < 256);
    std::array<std::uint8_t, numRows> families {};
    std::size_t ordinal = 0;
    for (std::size_t f = 0; f < std::size (allFamilies); ++f)
        for (std::size_t r = 0; r < allFamilies[f].size; ++r)
            families[ordinal++] = static_cast<std::uint8_t> (f);
    return families;
}

consteval std::array<int, numRows + 1> firstCells()
{
    std::array<int, numRows + 1> first {};
    std::size_t ordinal = 0;
    for (const auto& family : allFamilies)
        for (const auto& row : family)
        {
            first[ordinal + 1] = first[ordinal] + spanOf (family.members) * spanOf (row.inner);
            ++ordinal;
        }
    return first;
}
} // namespace detail

inline constexpr auto firstRowOfFamily = detail::firstRows();
inline constexpr auto familyOfRow = detail::familiesOfRows();
inline constexpr auto firstCellOfRow = detail::firstCells();
inline constexpr int numCells = firstCellOfRow[numRows];

/** The place of a family table in allFamilies, or -1. */
constexpr int familyIndexOf (Rows rows) noexcept
{
    // While compiling, tables are told apart by their rows' IDs: the sanitizer
    // build can't compare addresses of two different arrays in a constant
    // expression. At run time the address says it.
    const auto sameTable = [&rows] (const Rows& family)
    {
        if (! std::is_constant_evaluated())
            return family.data == rows.data;
        if (family.size != rows.size)
            return false;
        for (std::size_t r = 0; r < rows.size; ++r)
            if (std::string_view (family.data[r].id) != std::string_view (rows.data[r].id))
                return false;
        return true;
    };
    for (int f = 0; f < numFamilies; ++f)
        if (sameTable (allFamilies[static_cast<std::size_t> (f)]))
            return f;
    return -1;
}

namespace detail
{
consteval bool familiesTellApart()
{
    for (int f = 0; f < numFamilies; ++f)
        if (familyIndexOf (allFamilies[static_cast<std::size_t> (f)]) != f)
            return false;
    return true;
}
} // namespace detail
static_assert (detail::familiesTellApart(), "two family tables hold the same IDs");

constexpr const Rows& familyOfOrdinal (int ordinal) noexcept
{
    return allFamilies[familyOfRow[static_cast<std::size_t> (ordinal)]];
}

constexpr const Row& rowOfOrdinal (int ordinal) noexcept
{
    const auto f = familyOfRow[static_cast<std::size_t> (ordinal)];
    return allFamilies[f].data[ordinal - firstRowOfFamily[f]];
}

/** The cell of a row's parameter for a member of its family's loop and a value of
    its inner loop (each ignored when there is no such loop: pass 0), or -1 when the
    row makes no parameter for them. */
constexpr int cellOf (int ordinal, int member, int inner) noexcept
{
    if (ordinal < 0 || ordinal >= numRows)
        return -1;

    const auto& family = familyOfOrdinal (ordinal);
    const auto& row = rowOfOrdinal (ordinal);
    const auto memberIndex = family.members.var == Var::None ? member : member - family.members.from;
    const auto innerIndex = row.inner.var == Var::None ? inner : inner - row.inner.from;

    if (memberIndex < 0 || memberIndex >= spanOf (family.members) || innerIndex < 0 || innerIndex >= spanOf (row.inner))
        return -1;

    return firstCellOfRow[static_cast<std::size_t> (ordinal)] + memberIndex * spanOf (row.inner) + innerIndex;
}

/** The ordinal of the row with this ID (or ID pattern) in one family; fails the build
    when the family has none. */
consteval int ordinalOf (Rows family, std::string_view id)
{
    const auto f = familyIndexOf (family);
    if (f < 0)
        throw "the family is not in allFamilies";

    const auto& row = rowOf (family, id);
    return firstRowOfFamily[static_cast<std::size_t> (f)] + static_cast<int> (&row - family.data);
}

/** The ordinal of the only row with this ID (or ID pattern), or -1 when no row has
    it; a pattern two families share ("mseg<N>Point<K>") must name its family. */
consteval int findOrdinal (std::string_view id)
{
    int found = -1;
    int ordinal = 0;
    for (const auto& family : allFamilies)
        for (const auto& row : family)
        {
            if (std::string_view (row.id) == id)
            {
                if (found >= 0)
                    throw "two families have this ID: name the family";
                found = ordinal;
            }
            ++ordinal;
        }
    return found;
}

/** A row named by its ID while compiling: a row renamed in its table fails the build. */
struct RowRef
{
    int ordinal = -1;

    consteval RowRef (const char* id) : ordinal (findOrdinal (id))
    {
        if (ordinal < 0)
            throw "no parameter descriptor has this ID";
    }

    consteval RowRef (Rows family, const char* id) : ordinal (ordinalOf (family, id)) {}

    constexpr int cell (int member = 0, int inner = 0) const noexcept { return cellOf (ordinal, member, inner); }
};

/** One setting of a numbered group (oscillator n, filter n, LFO n, envelope n, FX
    slot n), named by an ID pattern with "<N>" (or "<Env>" for the envelopes).

    Member n takes the row whose ID is the pattern with n written in ("osc2Gain",
    "lfo3Wave") when there is one, else the pattern's own row looped over n
    ("osc<N>Gain"); firstId, when given, names member 1's row instead, for the
    groups whose first member kept an older unnumbered ID ("oscillatorGain"). The
    rows are found while compiling; a pattern that finds none fails the build. */
struct MemberRef
{
    static constexpr int maxWrittenMembers = 4;

    int pattern = -1;
    std::array<int, maxWrittenMembers> written { -1, -1, -1, -1 };

    consteval MemberRef (const char* patternId, const char* firstId = nullptr) : pattern (findOrdinal (patternId))
    {
        const std::string_view text (patternId);
        const auto at = text.find ("<N>");
        bool any = pattern >= 0;

        for (int n = 1; n <= maxWrittenMembers && at != std::string_view::npos; ++n)
        {
            char id[96] {};
            std::size_t length = 0;
            for (char c : text.substr (0, at))
                id[length++] = c;
            id[length++] = static_cast<char> ('0' + n);
            for (char c : text.substr (at + 3))
                id[length++] = c;

            written[static_cast<std::size_t> (n - 1)] = findOrdinal (std::string_view (id, length));
            any = any || written[static_cast<std::size_t> (n - 1)] >= 0;
        }

        if (firstId != nullptr)
        {
            written[0] = findOrdinal (firstId);
            if (written[0] < 0)
                throw "no parameter descriptor has this ID";
            any = true;
        }

        if (! any)
            throw "no parameter descriptor has this ID pattern";
    }

    /** Member n's cell, or -1 when no row makes it. */
    constexpr int cell (int n) const noexcept
    {
        if (n >= 1 && n <= maxWrittenMembers && written[static_cast<std::size_t> (n - 1)] >= 0)
            return cellOf (written[static_cast<std::size_t> (n - 1)], 0, 0);

        return cellOf (pattern, n, 0);
    }
};
} // namespace kvane::params
