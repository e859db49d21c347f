#include "engine/modulation/CurveBend.h"
#include "engine/modulation/Envelope.h"
#include "engine/modulation/MsegGenerator.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

// Envelopes and MSEGs whose bends a thread's memo shares must give, step by
// step, the bits they give working every bend out: two of them step side by
// side within one scope, each against the values of a twin stepped outside
// any, at curves that a memo keyed too loosely would mix up (the same
// exponent with the other sign, the neighbouring float), in lockstep and one
// struck a little after the other.
namespace
{
using kvane::Envelope;
using kvane::EnvelopeSettings;
using kvane::MsegGenerator;
using kvane::MsegShape;

struct CurvePair
{
    const char* name;
    float curves[2];
    int lag; // samples the second one is struck after the first
};

const CurvePair curvePairs[] {
    { "opposite signs", { 0.4f, -0.4f }, 0 },
    { "neighbouring floats", { 0.5f, std::nextafter (0.5f, 1.0f) }, 0 },
    { "the same curve, struck later", { -0.7f, -0.7f }, 37 },
    { "strongest curves, struck later", { 1.0f, -1.0f }, 5 },
};

constexpr int steps = 1500;

std::uint32_t bitsOf (float v)
{
    return std::bit_cast<std::uint32_t> (v);
}

Envelope curvedEnvelope (float curve)
{
    EnvelopeSettings s;
    s.attackSeconds = 0.004f;
    s.decaySeconds = 0.003f;
    s.sustain = 0.6f;
    s.releaseSeconds = 0.005f;
    s.attackCurve = curve;
    s.decayCurve = -curve;
    s.releaseCurve = curve;
    Envelope env;
    env.prepare (48000.0);
    env.setSettings (s);
    return env;
}

// The two envelopes' values, stepped side by side: single steps and blocks of
// steps (the quiet stretches' path) in turn, each released after its note.
std::vector<float> stepEnvelopes (const CurvePair& pair)
{
    Envelope envelopes[] { curvedEnvelope (pair.curves[0]), curvedEnvelope (pair.curves[1]) };
    std::vector<float> values;
    for (int t = 0; t < steps; ++t)
        for (std::size_t k = 0; k < 2; ++k)
        {
            auto& env = envelopes[k];
            const int struck = k == 0 ? 0 : pair.lag;
            if (t == struck)
                env.noteOn (false);
            if (t == struck + 600)
                env.noteOff();
            float value = 0.0f;
            if (t % 100 < 50)
                value = env.getNextValue();
            else
                env.getNextValues (&value, 1);
            values.push_back (value);
        }
    return values;
}

MsegGenerator curvedMseg (float curve)
{
    MsegShape s;
    s.mode = MsegGenerator::loop;
    s.durationSeconds = 0.01f;
    s.pointCount = 4;
    s.loopStart = 0;
    s.loopEnd = 3;
    s.points = { -1.0f, 1.0f, -0.25f, 0.5f };
    s.segmentTypes.fill (MsegGenerator::smooth);
    s.curves.fill (curve);
    s.curves[1] = -curve;
    MsegGenerator mseg;
    mseg.prepare (48000.0);
    mseg.setShape (s);
    return mseg;
}

std::vector<float> stepMsegs (const CurvePair& pair)
{
    MsegGenerator msegs[] { curvedMseg (pair.curves[0]), curvedMseg (pair.curves[1]) };
    std::vector<float> values;
    for (int t = 0; t < steps; ++t)
        for (std::size_t k = 0; k < 2; ++k)
            if (k == 0 || t >= pair.lag)
                values.push_back (msegs[k].getNextValue());
    return values;
}

TEST (CurveBendMemo, SharedBendsAreTheWorkedOutOnesBitForBit)
{
    for (const auto& pair : curvePairs)
    {
        SCOPED_TRACE (pair.name);
        for (const auto run : { &stepEnvelopes, &stepMsegs })
        {
            const auto own = run (pair);
            std::vector<float> shared;
            {
                const kvane::curvebends::Scope scope;
                shared = run (pair);
            }
            ASSERT_EQ (shared.size(), own.size());
            for (std::size_t i = 0; i < own.size(); ++i)
                ASSERT_EQ (bitsOf (shared[i]), bitsOf (own[i]))
                    << (run == &stepEnvelopes ? "envelopes" : "MSEGs") << ", value " << i;
        }
    }
}
} // namespace

// More ramps at once than the memo keeps lanes for: each new one takes the
// lane of one used long ago, which must not hand it the bends another curve
// kept at the same places. Envelopes of one length at many curves, and
// MSEGs at a few rates, stepped in runs of a voice's pass in turn (some
// struck later), each against a twin stepped outside any scope.
namespace
{
constexpr int manyRamps = 40;
constexpr int runLength = 16;

float curveOfRamp (int k)
{
    // Both signs, none near 0.
    return (k % 2 == 0 ? 1.0f : -1.0f) * (0.05f + 0.9f * static_cast<float> (k) / manyRamps);
}

std::vector<float> stepManyEnvelopes()
{
    std::vector<Envelope> envelopes;
    for (int k = 0; k < manyRamps; ++k)
        envelopes.push_back (curvedEnvelope (curveOfRamp (k)));
    std::vector<float> values;
    float run[runLength];
    for (int t = 0; t < steps; t += runLength)
        for (int k = 0; k < manyRamps; ++k)
        {
            auto& env = envelopes[(std::size_t) k];
            const int struck = k % 3 == 0 ? 0 : 48;
            if (t == struck)
                env.noteOn (false);
            if (t == struck + 608)
                env.noteOff();
            const int taken = env.getNextValues (run, runLength);
            values.insert (values.end(), run, run + taken);
        }
    return values;
}

std::vector<float> stepManyMsegs()
{
    std::vector<MsegGenerator> msegs;
    for (int k = 0; k < manyRamps; ++k)
    {
        msegs.push_back (curvedMseg (curveOfRamp (k)));
        if (k % 4 == 1)
            msegs.back().prepare (96000.0); // the same shape at another rate
    }
    std::vector<float> values;
    float run[runLength];
    for (int t = 0; t < steps; t += runLength)
        for (int k = 0; k < manyRamps; ++k)
        {
            if (t < (k % 3 == 0 ? 0 : 48))
                continue;
            msegs[(std::size_t) k].getNextValues (run, runLength);
            values.insert (values.end(), run, run + runLength);
        }
    return values;
}

TEST (CurveBendMemo, RampsBeyondTheLanesKeepTheirOwnBends)
{
    for (const auto run : { &stepManyEnvelopes, &stepManyMsegs })
    {
        const auto own = run();
        std::vector<float> shared;
        {
            const kvane::curvebends::Scope scope;
            shared = run();
        }
        ASSERT_EQ (shared.size(), own.size());
        for (std::size_t i = 0; i < own.size(); ++i)
            ASSERT_EQ (bitsOf (shared[i]), bitsOf (own[i]))
                << (run == &stepManyEnvelopes ? "envelopes" : "MSEGs") << ", value " << i;
    }
}
} // namespace
