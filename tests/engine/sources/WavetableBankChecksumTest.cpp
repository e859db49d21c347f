#include "engine/sources/WavetableBank.h"
#include "engine/sources/WavetableBankLanes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

// The bank's tables are pinned bit for bit: a faster build must give the very
// same floats (presets, renders and golden sounds depend on them). The
// checksums below were taken from the plain complex-number build, and hold
// for the two-lane and (where the processor has it) the AVX2 transform alike.
namespace
{
using kvane::WavetableBank;

// Deterministic noise from integer arithmetic only, so the inputs do not
// depend on the maths library.
struct Lcg
{
    std::uint32_t state;
    float next()
    {
        state = state * 1664525u + 1013904223u;
        return static_cast<float> (static_cast<std::int32_t> (state)) / 2147483648.0f;
    }
};

std::vector<float> square (int length, float level = 1.0f)
{
    std::vector<float> frame ((size_t) length);
    for (int i = 0; i < length; ++i)
        frame[(size_t) i] = 2 * i < length ? level : -level;
    return frame;
}

std::vector<float> noise (int length, std::uint32_t seed)
{
    Lcg lcg { seed };
    std::vector<float> frame ((size_t) length);
    for (auto& v : frame)
        v = lcg.next();
    return frame;
}

// A ramp mixed with noise whose share follows the frame index, as a morphing
// user table would.
WavetableBank::Frames morphing (int count, int length)
{
    WavetableBank::Frames frames;
    for (int f = 0; f < count; ++f)
    {
        auto frame = noise (length, 1000u + (std::uint32_t) f);
        for (int i = 0; i < length; ++i)
            frame[(size_t) i] = (float) f / (float) count * frame[(size_t) i]
                                + (2.0f * (float) i / (float) length - 1.0f);
        frames.push_back (std::move (frame));
    }
    return frames;
}

std::uint64_t checksum (const WavetableBank& bank)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (float v : bank.getTableData())
    {
        std::uint32_t bits;
        std::memcpy (&bits, &v, sizeof bits);
        for (int b = 0; b < 4; ++b)
        {
            hash ^= (bits >> (8 * b)) & 0xffu;
            hash *= 1099511628211ull;
        }
    }
    return hash;
}

struct Case
{
    const char* what;
    WavetableBank::Frames frames;
    std::uint64_t expected;
};
} // namespace

TEST (WavetableBankChecksum, EveryLevelIsBitIdenticalToTheReferenceBuild)
{
    auto withBadSamples = noise (600, 7u);
    withBadSamples[3] = std::numeric_limits<float>::quiet_NaN();
    withBadSamples[400] = std::numeric_limits<float>::infinity();

    const std::vector<Case> cases {
        { "one noise frame of 2048", { noise (2048, 1u) }, 15143709591979864482ull },
        { "one full-scale square", { square (2048) }, 9400209712950670389ull },
        { "silence", { std::vector<float> (2048, 0.0f) }, 10408967068847795989ull },
        { "one sample, constant", { std::vector<float> (1, 0.5f) }, 10408967068847795989ull },
        { "sine-like two-level frame", { { 0.0f, 1.0f, 0.0f, -1.0f } }, 12462434978672746305ull },
        { "four frames of odd lengths", { noise (3, 2u), noise (601, 3u), noise (2047, 4u), noise (4097, 5u) }, 6330116197616203246ull },
        { "four morphing frames", morphing (4, 2048), 5808016720739614875ull },
        { "256 morphing frames", morphing (256, 2048), 7624422832801994664ull },
        { "odd length square and tiny signal", { square (333), square (2049, 1.0e-9f), square (1000, 1.0e-3f) }, 16524306920824917790ull },
        { "non-finite samples", { withBadSamples }, 1035400859196130263ull },
    };

    const bool avx2 = kvane::banklanes::wavetableBankAvx2Enabled();
    for (const bool allowAvx2 : { false, true })
    {
        kvane::banklanes::allowWavetableBankAvx2 (allowAvx2);
        for (const auto& c : cases)
        {
            const auto bank = WavetableBank::createFromFrames (c.frames, c.what);
            ASSERT_NE (bank, nullptr) << c.what;
            EXPECT_EQ (checksum (*bank), c.expected) << c.what << (kvane::banklanes::wavetableBankAvx2Enabled() ? ", AVX2" : ", two lanes");
        }
    }
    kvane::banklanes::allowWavetableBankAvx2 (avx2);
}

TEST (WavetableBankChecksum, FactoryBankIsUnchanged)
{
    EXPECT_EQ (checksum (WavetableBank::getFactoryBank()), 9623739558781824566ull);
}
