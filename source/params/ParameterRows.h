#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kvane::params
{
// One row of a parameter family table. A row describes one parameter, or one per
// value of its loop variables, through ID and display-name patterns:
//
//   "<N>"  member number           "<C>"  letter A-D (of the member number when the
//   "<B>"  scene bank 0-3                 loop itself is not over letters)
//   "<B+1>" scene bank + 1         "<K>", "<P>"  inner number
//   "<Env>" envelope ID prefix ("ampEnv", "env2" ..), "<EnvName>" its display prefix
//
// so "mod<N>Amount" / "Mod <N> Amount" for member 12 is "mod12Amount" / "Mod 12 Amount".
// Everything else in a pattern is literal.

enum class Kind : std::uint8_t
{
    Float,
    Choice,
    Int,
    Bool
};

enum class Scaling : std::uint8_t
{
    Linear,
    Centre, // skew chosen so that scalingValue sits at normalised 0.5
    Skew    // fixed skew scalingValue
};

// Choice lists that several families use; the builder makes each once per build.
enum class SharedList : std::uint8_t
{
    None,               // the row lists its own items, separated by '|'
    ModSources,         // 34 modulation sources
    ModDestinations,    // 45 modulation destinations
    FxTargets,          // 25 FX targets of the oldest route field
    MacroControllers,   // "Off", then "CC 0" .. "CC 127" (index = controller + 1)
    ModControllers,     // "CC 0" .. "CC 127" (index = controller)
    MidiChannels,       // "1" .. "16"
    MpeMemberChannels,  // "1" .. "15"
    MsegPointCounts,    // "2" .. "32"
    MsegPoints,         // "1" .. "32"
    SceneCustomTargets, // the 59 Custom scene targets
    SyncDivisions,      // 33 LFO sync divisions
    DelayDivisions,     // 13 delay divisions
    PreDelayDivisions   // 10 reverb pre-delay divisions
};

inline constexpr int numSharedLists = static_cast<int> (SharedList::PreDelayDivisions) + 1;

// The numbers the numbered shared lists run over: the layout spells their items
// from these, and the code that turns a choice index into a channel, a count or a
// point reads them (choice index 0 is the first number).
struct NumberedList
{
    int first;
    int last;

    constexpr int highestIndex() const noexcept { return last - first; }
};

inline constexpr NumberedList midiChannelNumbers { 1, 16 };
inline constexpr NumberedList mpeMemberChannelNumbers { 1, 15 };
inline constexpr NumberedList msegPointCountNumbers { 2, 32 };
inline constexpr NumberedList msegPointNumbers { 1, 32 };

constexpr const NumberedList* numbersOf (SharedList list) noexcept
{
    switch (list)
    {
        case SharedList::MidiChannels: return &midiChannelNumbers;
        case SharedList::MpeMemberChannels: return &mpeMemberChannelNumbers;
        case SharedList::MsegPointCounts: return &msegPointCountNumbers;
        case SharedList::MsegPoints: return &msegPointNumbers;
        default: return nullptr;
    }
}

enum class Var : std::uint8_t
{
    None,
    N,
    C,
    B,
    K,
    P,
    Env
};

struct Loop
{
    Var var = Var::None;
    int from = 0;
    int to = 0;
};

// Default of a row that varies with its loop variables (member, inner value).
using DefaultFunction = float (*) (int member, int inner);

struct Row
{
    const char* id = "";
    const char* name = "";
    Kind kind = Kind::Float;
    float minimum = 0.0f;
    float maximum = 1.0f;
    float interval = 0.0f;
    Scaling scaling = Scaling::Linear;
    float scalingValue = 1.0f;
    float defaultValue = 0.0f; // plain value, choice index, or 0 / 1
    SharedList list = SharedList::None;
    const char* items = nullptr;
    Loop inner {};
    DefaultFunction defaultOf = nullptr;
    // Set with defaultOf: the sanitizer build can't compare a function's address
    // with null inside a constant expression, so the row says it in a flag.
    bool hasDefaultFunction = false;

    /** The row repeated for an inner variable, e.g. "mseg<N>Point<K>" for K = 9..32. */
    constexpr Row over (Var var, int from, int to) const
    {
        auto s = *this;
        s.inner = { var, from, to };
        return s;
    }

    /** The row's default taken from a function of (member, inner). */
    constexpr Row defaults (DefaultFunction f) const
    {
        auto s = *this;
        s.defaultOf = f;
        s.hasDefaultFunction = true; // callers always pass a function
        return s;
    }
};

// Row constructors, named after the kind of parameter they make.

constexpr Row flt (const char* id, const char* name, float minimum, float maximum, float interval, float def)
{
    Row s;
    s.id = id;
    s.name = name;
    s.kind = Kind::Float;
    s.minimum = minimum;
    s.maximum = maximum;
    s.interval = interval;
    s.defaultValue = def;
    return s;
}

constexpr Row fltCentre (const char* id, const char* name, float minimum, float maximum, float interval, float centre, float def)
{
    auto s = flt (id, name, minimum, maximum, interval, def);
    s.scaling = Scaling::Centre;
    s.scalingValue = centre;
    return s;
}

constexpr Row fltSkew (const char* id, const char* name, float minimum, float maximum, float interval, float skew, float def)
{
    auto s = flt (id, name, minimum, maximum, interval, def);
    s.scaling = Scaling::Skew;
    s.scalingValue = skew;
    return s;
}

constexpr Row choice (const char* id, const char* name, const char* items, int defaultIndex)
{
    Row s;
    s.id = id;
    s.name = name;
    s.kind = Kind::Choice;
    s.items = items;
    s.defaultValue = static_cast<float> (defaultIndex);
    return s;
}

constexpr Row choice (const char* id, const char* name, SharedList list, int defaultIndex)
{
    auto s = choice (id, name, nullptr, defaultIndex);
    s.list = list;
    return s;
}

constexpr Row integer (const char* id, const char* name, int minimum, int maximum, int def)
{
    Row s;
    s.id = id;
    s.name = name;
    s.kind = Kind::Int;
    s.minimum = static_cast<float> (minimum);
    s.maximum = static_cast<float> (maximum);
    s.interval = 1.0f;
    s.defaultValue = static_cast<float> (def);
    return s;
}

constexpr Row toggle (const char* id, const char* name, bool def)
{
    Row s;
    s.id = id;
    s.name = name;
    s.kind = Kind::Bool;
    s.defaultValue = def ? 1.0f : 0.0f;
    return s;
}

/** A family table: a view of a constant array of rows, and the loop variable its
    rows repeat over ("<N>" of "mod<N>Source" for routes 1-64), when they do. The
    member loop spans every member the host has, including those the layout makes
    as copies (FX slots 9-16). */
struct Rows
{
    const Row* data = nullptr;
    std::size_t size = 0;
    Loop members {};

    constexpr Rows() = default;

    template <std::size_t Count>
    constexpr Rows (const Row (&rows)[Count]) : data (rows), size (Count)
    {
    }

    template <std::size_t Count>
    constexpr Rows (const Row (&rows)[Count], Var var, int from, int to) : data (rows), size (Count), members { var, from, to }
    {
    }

    constexpr const Row* begin() const { return data; }
    constexpr const Row* end() const { return data + size; }
};

/** The row of a table whose ID (or ID pattern, "osc<N>Gain") is id. Evaluated while
    compiling: an ID no row has fails the build instead of reading a wrong row. */
consteval const Row& rowOf (Rows rows, std::string_view id)
{
    for (const auto& row : rows)
        if (std::string_view (row.id) == id)
            return row;

    throw "no row of this table has the ID";
}

/** A row's default for one member (and inner value) of its loop variables. */
constexpr float defaultOf (const Row& row, int member = 0, int inner = 0)
{
    return row.hasDefaultFunction ? row.defaultOf (member, inner) : row.defaultValue;
}

// Choice items used by several rows.
inline constexpr const char* offOn = "Off|On";
inline constexpr const char* freeRetrig = "Free|Retrig";
inline constexpr const char* freeSync = "Free|Sync";
inline constexpr const char* freeHostSync = "Free|Host Sync";
inline constexpr const char* legacyExtended = "Legacy|Extended";
inline constexpr const char* bipolarUnipolar = "Bipolar|Unipolar";
} // namespace kvane::params
