#include "engine/sources/WavetableBank.h"
#include "ui/OscillatorPreview.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ui = kvane::ui;

namespace
{
ui::OscillatorPreviewKey wavetableKey (float position)
{
    ui::OscillatorPreviewKey key;
    key.numbers[2] = 0.35f;     // character
    key.numbers[3] = position;  // 0-1
    key.numbers[5] = 0.35f;     // FM index
    for (size_t k = 0; k < 4; ++k)
    {
        key.numbers[7 + 2 * k] = 1.0f;
        key.numbers[8 + 2 * k] = 1.0f;
    }
    return key;
}

std::shared_ptr<const kvane::WavetableBank> sawBank()
{
    std::vector<float> saw (2048);
    for (size_t i = 0; i < saw.size(); ++i)
        saw[i] = 1.0f - 2.0f * (float) i / 2048.0f;
    return kvane::WavetableBank::createFromFrames ({ saw }, "Saw");
}
} // namespace

TEST (OscillatorPreview, CachedUntilAKeyNumberOrTheBankChanges)
{
    ui::OscillatorPreviewCache cache;
    auto bank = sawBank();
    const auto first = ui::buildOscillatorPreview (cache, 1, wavetableKey (0.0f), bank);
    const auto second = ui::buildOscillatorPreview (cache, 1, wavetableKey (0.0f), bank);
    EXPECT_EQ (first, second);
    EXPECT_EQ (cache.renders, 1);

    ui::buildOscillatorPreview (cache, 1, wavetableKey (0.5f), bank);
    EXPECT_EQ (cache.renders, 2);

    // A new bank with the same numbers, even one built from the same frames.
    auto reloaded = sawBank();
    ui::buildOscillatorPreview (cache, 1, wavetableKey (0.5f), reloaded);
    EXPECT_EQ (cache.renders, 3);

    // The old bank freed and a new one allocated, possibly at its address:
    // never taken for the cached one.
    reloaded.reset();
    bank.reset();
    auto again = sawBank();
    ui::buildOscillatorPreview (cache, 1, wavetableKey (0.5f), again);
    EXPECT_EQ (cache.renders, 4);

    // Each oscillator has its own entry; indices outside 0-3 share the ends.
    ui::buildOscillatorPreview (cache, 7, wavetableKey (0.5f), again);
    EXPECT_EQ (cache.renders, 5);
    ui::buildOscillatorPreview (cache, 3, wavetableKey (0.5f), again);
    EXPECT_EQ (cache.renders, 5);
}

TEST (OscillatorPreview, EmptySlotPreviewsTheFactoryBank)
{
    ui::OscillatorPreviewCache cache;
    // The factory bank's first frame is a sine: two cycles of 128 samples.
    const auto sine = ui::buildOscillatorPreview (cache, 0, wavetableKey (0.0f), nullptr);
    float peak = 0.0f;
    for (const float s : sine)
        peak = std::max (peak, std::abs (s));
    ASSERT_GT (peak, 0.1f);
    for (const int i : { 0, 64, 128, 192 })
        EXPECT_NEAR (sine[(size_t) i] / peak, 0.0f, 0.1f) << i;
    EXPECT_NEAR (sine[32] / peak, 1.0f, 0.1f);
    EXPECT_NEAR (sine[96] / peak, -1.0f, 0.1f);

    ui::buildOscillatorPreview (cache, 0, wavetableKey (0.0f), nullptr);
    EXPECT_EQ (cache.renders, 1);
    EXPECT_NE (ui::buildOscillatorPreview (cache, 0, wavetableKey (0.0f), sawBank()), sine);
}
