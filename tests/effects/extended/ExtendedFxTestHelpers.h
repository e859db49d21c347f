#pragma once

#include "effects/extended/ExtendedFxProcessor.h"

#include <cmath>
#include <memory>
#include <vector>

namespace kvane::test
{
// The settings record of a kind at its descriptor defaults.
inline ExtendedFxSettings defaultExtendedSettings (int kind, int mode = 0)
{
    ExtendedFxSettings s;
    const auto& d = getExtendedFxDescriptor (kind);
    for (int k = 0; k < ExtendedFxDescriptor::maxParameters; ++k)
        s.params[(std::size_t) k] = d.parameters[(std::size_t) k].defaultValue;
    s.mode = mode;
    s.sync = false;
    s.division = 6;
    s.tempoBpm = 120.0;
    s.highQuality = false;
    return s;
}

// A prepared processor running one kind (heap: the object carries every kind's state).
inline std::unique_ptr<ExtendedFxProcessor> makeExtended (int kind, const ExtendedFxSettings& s, double rate = 48000.0)
{
    auto p = std::make_unique<ExtendedFxProcessor>();
    p->applySettings (kind, s);
    p->prepare (rate);
    p->applySettings (kind, s);
    p->reset();
    return p;
}

inline std::unique_ptr<ExtendedFxProcessor> makeExtended (int kind, int mode = 0, double rate = 48000.0)
{
    return makeExtended (kind, defaultExtendedSettings (kind, mode), rate);
}

struct StereoBuffer
{
    std::vector<float> left, right;
};

// Runs a processor over a signal given per sample index.
template <typename Signal>
StereoBuffer runExtended (ExtendedFxProcessor& p, int samples, Signal&& signal)
{
    StereoBuffer out;
    out.left.resize ((std::size_t) samples);
    out.right.resize ((std::size_t) samples);
    for (int n = 0; n < samples; ++n)
    {
        float l, r;
        signal (n, l, r);
        p.process (l, r);
        out.left[(std::size_t) n] = l;
        out.right[(std::size_t) n] = r;
    }
    return out;
}

// Magnitude of one frequency in a block (Goertzel), normalised to a sine's amplitude.
inline double toneLevel (const std::vector<float>& x, std::size_t start, std::size_t count, double hz, double rate)
{
    const double w = 2.0 * M_PI * hz / rate;
    double re = 0.0, im = 0.0;
    for (std::size_t n = 0; n < count; ++n)
    {
        re += x[start + n] * std::cos (w * (double) n);
        im -= x[start + n] * std::sin (w * (double) n);
    }
    return 2.0 * std::sqrt (re * re + im * im) / (double) count;
}
} // namespace kvane::test
