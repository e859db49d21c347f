#pragma once

// Conversion rows of the snapshot fill: one row reads one parameter value,
// converts it and stores it in one field. Private to the fill's files.

#include "engine/snapshot/EngineParameters.h"
#include "processor/ParameterPointers.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>

namespace kvane::fill
{
// The plain value; a value that is not finite reads as the parameter's
// default, so the setting sits where a fresh sound has it (0 would be full
// level for a gain, 0 Hz for a cutoff).
inline float plain (const ParameterValue& p) noexcept
{
    return readPlain (p);
}

// Truncated toward zero into a 32-bit integer.
inline int truncated (const ParameterValue& p) noexcept
{
    return static_cast<int> (std::clamp (plain (p), -2.0e9f, 2.0e9f));
}

inline int truncated (const ParameterValue& p, int lo, int hi) noexcept
{
    return std::clamp (truncated (p), lo, hi);
}

// To the nearest integer, halves away from zero.
inline int nearest (float v) noexcept
{
    return std::isfinite (v) ? static_cast<int> (std::lround (std::clamp (v, -2.0e9f, 2.0e9f))) : 0;
}

inline bool isOn (const ParameterValue& p) noexcept
{
    return plain (p) >= 0.5f;
}

inline constexpr float noLimit = std::numeric_limits<float>::infinity();

enum class Op
{
    stored,   // as stored
    divide,   // "/ k"
    multiply, // "x k"
    decibels  // dB to linear gain
};

template <class Pointers, class Record>
struct FloatRow
{
    ParameterValue Pointers::* source;
    float Record::* field;
    Op op = Op::stored;
    float k = 1.0f;
    float lo = -noLimit;
    float hi = noLimit;
};

template <class Pointers, class Record>
struct IntRow
{
    ParameterValue Pointers::* source;
    std::int32_t Record::* field;
    int lo = std::numeric_limits<int>::min();
    int hi = std::numeric_limits<int>::max();
};

template <class Pointers, class Record>
struct BoolRow
{
    ParameterValue Pointers::* source;
    bool Record::* field;
};

inline float convert (float v, Op op, float k) noexcept
{
    switch (op)
    {
        case Op::divide: return v / k;
        case Op::multiply: return v * k;
        case Op::decibels: return decibelsToGain (v);
        case Op::stored: break;
    }
    return v;
}

template <class Pointers, class Record>
void apply (const Pointers& pointers, Record& record, std::initializer_list<FloatRow<Pointers, Record>> rows) noexcept
{
    for (const auto& row : rows)
        record.*row.field = std::clamp (convert (plain (pointers.*row.source), row.op, row.k), row.lo, row.hi);
}

template <class Pointers, class Record>
void apply (const Pointers& pointers, Record& record, std::initializer_list<IntRow<Pointers, Record>> rows) noexcept
{
    for (const auto& row : rows)
        record.*row.field = truncated (pointers.*row.source, row.lo, row.hi);
}

template <class Pointers, class Record>
void apply (const Pointers& pointers, Record& record, std::initializer_list<BoolRow<Pointers, Record>> rows) noexcept
{
    for (const auto& row : rows)
        record.*row.field = isOn (pointers.*row.source);
}
} // namespace kvane::fill
