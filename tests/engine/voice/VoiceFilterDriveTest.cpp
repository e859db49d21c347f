// The drive computed ahead of the filter sections against the four-lane
// arithmetic it stands for, lane by lane, bit for bit: every style, with and
// without a unit drive, every run length a stretch can have, strided inputs,
// filter 2's lanes silent or not, and inputs the drive must survive (zeros of both signs, subnormals, values
// around the polynomial's small-input cut and clamp, huge values, infinities
// and NaN).

#include "engine/sources/UnisonLanes.h"
#include "engine/voice/VoiceFilterDrive.h"
#include "engine/voice/VoiceMath.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace
{
using kvane::voicemath::F4;

bool cpuRunsAvx2() { return kvane::unisonlanes::getKernel (kvane::unisonlanes::KernelKind::avx2) != nullptr; }

// The four filter blocks' drive, as the sample-by-sample loop computes it.
F4 reference (int style, bool unitDrive, F4 x, F4 gains, F4 roots)
{
    using namespace kvane::voicemath;
    const F4 flushed = flushToZero (x);
    const F4 d0 = unitDrive ? flushed : gains * flushed;
    F4 d;
    if (style == 1)
        d = F4 (1.25f) * d0 / (abs (d0) + F4 (1.0f));
    else if (style == 2)
        d = tanh (d0);
    else
        d = select (greaterOrEqual (d0, F4 (0.0f)), tanh (F4 (1.35f) * d0), tanh (F4 (0.72f) * d0));
    return flushToZero (unitDrive ? d : d / roots);
}

// Inputs that reach every branch of the drive: ordinary audio, the edges of
// the small-input cut (0.0004 over the gains) and of the clamp (7.905), and
// the values no arithmetic may turn into something else.
std::vector<float> awkwardInputs()
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float denormMin = std::numeric_limits<float>::denorm_min();
    std::vector<float> v { 0.0f,     -0.0f,     denormMin, -denormMin, 1.0e-39f, -1.17549421e-38f, 1.17549435e-38f,
                           1.0e-30f, -1.0e-7f,  0.0003999f, 0.0004f,   -0.0004f, 0.00040001f,      1.4e-4f,
                           -7.9053f, 7.90531f,  7.9054f,   -8.0f,      1.0e30f, -3.4e38f,         inf,
                           -inf,     nan,       -nan,      1.0f,       -1.0f,   0.5f,              -2.25f,
                           -1.2e-38f, -1.6e-38f, 1.2e-38f }; // normal, but not once the asymmetric style scales them
    for (int i = 0; i < 200; ++i)
        v.push_back (static_cast<float> (std::sin (0.37 * i) * (i % 3 == 0 ? 9.0 : 1.3)));
    return v;
}

TEST (VoiceFilterDrive, TheRunGivesTheFourLaneDriveBitForBit)
{
    if (! cpuRunsAvx2())
        GTEST_SKIP() << "the processor lacks AVX2";

    const std::vector<float> inputs = awkwardInputs();
    struct Lanes
    {
        const char* name;
        float gains[4], roots[4];
    };
    // Gains 1 with roots 1 as the unit drive sets them; strong, weak and
    // mixed drives on the four blocks; a root that is not a gain's root; a
    // drive that is not a number or infinite (the input is flushed, so only
    // a gain can bring a NaN into the polynomial).
    const Lanes lanes[] { { "unit", { 1.0f, 1.0f, 1.0f, 1.0f }, { 1.0f, 1.0f, 1.0f, 1.0f } },
                          { "mixed", { 5.5f, 1.0f, 0.25f, 63.0f }, { 2.34520788f, 1.0f, 0.5f, 7.93725393f } },
                          { "tiny gain", { 1.0e-6f, 3.0e-3f, 2.0f, 1.0e3f }, { 1.0e-3f, 0.0547722f, 1.41421354f, 31.622776f } },
                          { "odd root", { 2.25f, 2.25f, 0.3f, 0.3f }, { 3.0f, 0.1f, 1.0e-20f, 1.0e20f } },
                          { "bad drive", { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 0.0f, -1.0f },
                            { 2.0f, 3.0f, 1.0f, 1.0f } },
                          { "bad root", { 2.0f, 2.0f, 1.0f, 1.0f },
                            { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 0.0f, -1.0f } } };
    constexpr int stride = 7; // the inputs sit inside larger per-sample records

    // Filter 2's lanes as they come when nothing is routed into it (+0 all
    // through the run, which takes the two-lane form), as -0 (which does not)
    // and +0 but for the run's last sample.
    enum class Upper
    {
        awkward,
        positiveZero,
        negativeZero,
        zeroButLast
    };

    for (int style = 1; style <= 3; ++style)
        for (bool unitDrive : { false, true })
            for (const auto& l : lanes)
                for (Upper upper : { Upper::awkward, Upper::positiveZero, Upper::negativeZero, Upper::zeroButLast })
                    for (int count = 1; count <= 66; ++count)
                    {
                        SCOPED_TRACE (std::string ("style ") + std::to_string (style) + (unitDrive ? " unit " : " ") + l.name
                                      + " upper lanes " + std::to_string ((int) upper) + " count " + std::to_string (count));
                        std::vector<float> in ((std::size_t) (count * stride), -5.0f);
                        for (int i = 0; i < count; ++i)
                            for (int lane = 0; lane < 4; ++lane)
                            {
                                float x = inputs[(std::size_t) (i * 4 + lane + count * 3) % inputs.size()];
                                if (lane >= 2 && upper != Upper::awkward && ! (upper == Upper::zeroButLast && i == count - 1))
                                    x = upper == Upper::negativeZero ? -0.0f : 0.0f;
                                in[(std::size_t) (i * stride + lane)] = x;
                            }
                        std::vector<float> out ((std::size_t) (4 * count + 4), 123.0f);
                        kvane::voicefilterdrive::driveRunAvx2 (style, unitDrive, in.data(), stride, count, l.gains, l.roots, out.data());

                        for (int i = 0; i < count; ++i)
                        {
                            alignas (16) float expected[4];
                            reference (style, unitDrive, F4::load (in.data() + i * stride), F4::load (l.gains), F4::load (l.roots))
                                .store (expected);
                            for (int lane = 0; lane < 4; ++lane)
                                ASSERT_EQ (std::bit_cast<std::uint32_t> (out[(std::size_t) (4 * i + lane)]),
                                           std::bit_cast<std::uint32_t> (expected[lane]))
                                    << "sample " << i << " lane " << lane << " input " << in[(std::size_t) (i * stride + lane)];
                        }
                        // Nothing is written beyond the run.
                        for (int k = 0; k < 4; ++k)
                            ASSERT_EQ (out[(std::size_t) (4 * count + k)], 123.0f);
                    }
}
} // namespace
