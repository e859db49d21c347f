#pragma once

// The three character effects described for tests that hold for all of them:
// how to make a default record, how to set every listed amount to 0 (the idle
// pass-through) and how to draw a random record, plus small drivers that run a
// signal through an instance.

#include "effects/FxFerrix.h"
#include "effects/FxPhaseReactor.h"
#include "effects/FxThermion.h"

#include <cmath>
#include <random>
#include <vector>

namespace kvane::test
{
struct PhaseReactorKind
{
    using Effect = FxPhaseReactor;
    using Settings = FxPhaseReactorSettings;
    static constexpr const char* name = "Vadev Azedaza";
    static constexpr int frequencyOffset = 1; // Body
    static constexpr bool clampsInputTo8 = false;

    // A rack slot always hands the Vadev Azedaza enabled = true.
    static Settings defaults()
    {
        Settings s;
        s.enabled = true;
        return s;
    }
    static Settings silent (Settings s)
    {
        s.twist = s.bite = s.coupling = 0.0f;
        return s;
    }
    static Settings withQuality (Settings s, bool high)
    {
        s.quality = high;
        s.coupling = 0.0f; // no feedback, so the lower stages depend on the input only
        return s;
    }
    static Settings random (std::mt19937& rng)
    {
        std::uniform_real_distribution<float> unit (-0.2f, 1.2f), hz (10.0f, 12000.0f);
        Settings s = defaults();
        s.twist = unit (rng);
        s.bodyHz = hz (rng);
        s.bite = unit (rng);
        s.coupling = unit (rng);
        s.keepLow = (rng() & 1u) != 0;
        s.character = (int) (rng() % 5u) - 1;
        s.quality = (rng() & 1u) != 0;
        return s;
    }
    static std::vector<Settings> nonFiniteFields (float bad)
    {
        std::vector<Settings> out (4, defaults());
        out[0].twist = bad;
        out[1].bodyHz = bad;
        out[2].bite = bad;
        out[3].coupling = bad;
        return out;
    }
};

struct FerrixKind
{
    using Effect = FxFerrix;
    using Settings = FxFerrixSettings;
    static constexpr const char* name = "FERRIX";
    static constexpr int frequencyOffset = 1; // Tone
    static constexpr bool clampsInputTo8 = true;

    static Settings defaults() { return {}; }
    static Settings silent (Settings s)
    {
        s.metal = s.attack = s.raw = 0.0f;
        return s;
    }
    static Settings withQuality (Settings s, bool high)
    {
        s.quality = high;
        return s;
    }
    static Settings random (std::mt19937& rng)
    {
        std::uniform_real_distribution<float> unit (-0.2f, 1.2f), hz (10.0f, 8000.0f);
        Settings s;
        s.metal = unit (rng);
        s.toneHz = hz (rng);
        s.attack = unit (rng);
        s.raw = unit (rng);
        s.keepLow = (rng() & 1u) != 0;
        s.quality = (rng() & 1u) != 0;
        return s;
    }
    static std::vector<Settings> nonFiniteFields (float bad)
    {
        std::vector<Settings> out (4, defaults());
        out[0].metal = bad;
        out[1].toneHz = bad;
        out[2].attack = bad;
        out[3].raw = bad;
        return out;
    }
};

struct ThermionKind
{
    using Effect = FxThermion;
    using Settings = FxThermionSettings;
    static constexpr const char* name = "THERMION";
    static constexpr int frequencyOffset = 3; // Tone
    static constexpr bool clampsInputTo8 = true;

    static Settings defaults() { return {}; }
    static Settings silent (Settings s)
    {
        s.heat = s.body = s.pressure = 0.0f;
        s.toneHz = 18000.0f;
        return s;
    }
    static Settings random (std::mt19937& rng)
    {
        std::uniform_real_distribution<float> unit (-0.2f, 1.2f), hz (100.0f, 25000.0f);
        Settings s;
        s.heat = unit (rng);
        s.body = unit (rng);
        s.pressure = unit (rng);
        s.toneHz = hz (rng);
        s.keepLow = (rng() & 1u) != 0;
        s.mode = (rng() & 1u) != 0;
        return s;
    }
    static std::vector<Settings> nonFiniteFields (float bad)
    {
        std::vector<Settings> out (4, defaults());
        out[0].heat = bad;
        out[1].body = bad;
        out[2].pressure = bad;
        out[3].toneHz = bad;
        return out;
    }
};

struct StereoBuffer
{
    std::vector<float> left, right;
};

// Deterministic test input: white noise of the given peak, right channel
// independent of the left.
inline StereoBuffer noise (int samples, float peak, unsigned seed = 1)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> d (-peak, peak);
    StereoBuffer b;
    for (int i = 0; i < samples; ++i)
    {
        b.left.push_back (d (rng));
        b.right.push_back (d (rng));
    }
    return b;
}

// Runs a buffer through an effect in place, sample by sample as a slot does.
template <typename Effect>
void run (Effect& fx, StereoBuffer& b, int begin = 0, int end = -1)
{
    if (end < 0)
        end = (int) b.left.size();
    for (int i = begin; i < end; ++i)
        fx.process (b.left[(size_t) i], b.right[(size_t) i]);
}

template <typename Kind>
typename Kind::Effect prepared (const typename Kind::Settings& s, double rate = 48000.0)
{
    typename Kind::Effect fx;
    fx.applySettings (s);
    fx.prepare (rate);
    return fx;
}
} // namespace kvane::test
