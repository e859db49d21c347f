// One NaN or infinity reaching the rack must not mute it: the rack cleans its
// input, and a slot whose effect state went non-finite anyway starts that
// effect again clean, so the slot sounds again at once.

#include "effects/FxRack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace kvane;

namespace
{
constexpr double rate = 48000.0;
constexpr int settle = 48000;    // 1 s of noise before the bad sample (the delays sound by then)
constexpr int within = 4800;     // the 100 ms in which the rack must sound again
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();

struct Case
{
    std::string name;
    std::function<void (FxRackSettings&)> set;
};

std::vector<Case> cases()
{
    std::vector<Case> table;
    for (int kind = 1; kind < numFxKinds; ++kind)
        table.push_back ({ "kind " + std::to_string (kind), [kind] (FxRackSettings& s) {
                              s.fxRackMode = true;
                              s.fxSlots[0].kind = kind;
                              s.fxSlots[0].mix = 1.0f; // wet only: the dry path cannot hide a muted effect
                          } });
    table.push_back ({ "Chorus at its extremes", [] (FxRackSettings& s) {
                          s.fxRackMode = true;
                          s.fxSlots[0].kind = static_cast<int> (FxKind::Chorus);
                          s.fxSlots[0].mix = 1.0f; // wet only: the dry path cannot hide a muted effect
                          s.fxSlots[0].chorus.feedback = 0.8f;
                          s.fxSlots[0].chorus.depthMs = 20.0f;
                          s.fxSlots[0].chorus.rateHz = 10.0f;
                      } });
    table.push_back ({ "Delay at its extremes", [] (FxRackSettings& s) {
                          s.fxRackMode = true;
                          s.fxSlots[0].kind = static_cast<int> (FxKind::Delay);
                          s.fxSlots[0].mix = 1.0f; // wet only: the dry path cannot hide a muted effect
                          s.fxSlots[0].delay.tempoSync = false;
                          s.fxSlots[0].delay.timeLeftMs = s.fxSlots[0].delay.timeRightMs = 10.0f;
                          s.fxSlots[0].delay.feedback = 0.95f;
                          s.fxSlots[0].delay.crossFeedback = 0.95f;
                      } });
    table.push_back ({ "legacy chain, all five on", [] (FxRackSettings& s) {
                          s.fxRackMode = false;
                          s.legacyDistortion.enabled = s.legacyChorus.enabled = s.legacyPhaser.enabled = true;
                          s.legacyDelay.enabled = s.legacyReverb.enabled = true;
                      } });
    return table;
}

std::unique_ptr<FxRack> makeRack (const FxRackSettings& settings)
{
    auto rack = std::make_unique<FxRack>();
    rack->prepare (rate);
    rack->prepareSlotKinds (settings);
    rack->applySettings (settings);
    rack->updateGainTargets();
    rack->beginBlock();
    return rack;
}

struct Noise
{
    std::mt19937 random { 17 };
    std::uniform_real_distribution<float> u { -0.5f, 0.5f };
    float operator()() { return u (random); }
};

// Noise through the rack with one bad sample pair at `settle` (none when
// `bad` is 0); `direct` sends it straight into slot 1, past the rack's own
// cleaning, as a state that went non-finite inside an effect would.
std::vector<float> render (const FxRackSettings& settings, float bad, bool direct, int afterwards = within)
{
    auto rack = makeRack (settings);
    Noise noise;
    std::vector<float> out;
    for (int i = 0; i < settle + afterwards; ++i)
    {
        float l = noise(), r = noise();
        if (i == settle && bad != 0.0f)
            l = r = bad;
        if (direct)
            rack->processSlot (0, l, r);
        else
            rack->process (l, r);
        out.push_back (l);
    }
    return out;
}

// RMS of the last 20 ms rendered.
float tailRms (const std::vector<float>& out)
{
    double sum = 0.0;
    for (std::size_t i = out.size() - 960; i < out.size(); ++i)
        sum += (double) out[(std::size_t) i] * out[(std::size_t) i];
    return (float) std::sqrt (sum / 960.0);
}

bool allFinite (const std::vector<float>& out)
{
    for (const float v : out)
        if (! std::isfinite (v))
            return false;
    return true;
}
} // namespace

TEST (FxNonFiniteInput, EveryKindSoundsAgainWithin100msOfOneNonFiniteInputSample)
{
    for (const auto& c : cases())
    {
        FxRackSettings settings;
        c.set (settings);
        const auto clean = render (settings, 0.0f, false);
        ASSERT_GT (tailRms (clean), 0.01f) << c.name;
        for (const float bad : { notANumber, infinity, -infinity })
        {
            const auto out = render (settings, bad, false);
            EXPECT_TRUE (allFinite (out)) << c.name << " after " << bad;
            EXPECT_GT (tailRms (out), 0.25f * tailRms (clean)) << c.name << " stays muted after " << bad;
        }
    }
}

TEST (FxNonFiniteInput, ASlotWhoseEffectWentNonFiniteStartsItClean)
{
    // Past the rack's cleaning, straight into the slot: the effect state takes
    // the NaN, and the slot must notice and start the effect again (a delay
    // started clean sounds once its time has passed: one second is given).
    for (const auto& c : cases())
    {
        FxRackSettings settings;
        c.set (settings);
        if (! settings.fxRackMode)
            continue;
        const auto clean = render (settings, 0.0f, true, 48000);
        const auto out = render (settings, notANumber, true, 48000);
        EXPECT_TRUE (allFinite (out)) << c.name;
        EXPECT_GT (tailRms (out), 0.25f * tailRms (clean)) << c.name << " stays muted";
    }
}

TEST (FxNonFiniteInput, AHugeInputIsLimitedBeforeTheEffects)
{
    // A value far beyond any real signal (but finite) is held to the rack's
    // bound, so the effects' states stay finite and the rack sounds on (the
    // dynamics kinds rightly duck after a +60 dB spike, hence the low bar).
    for (const auto& c : cases())
    {
        FxRackSettings settings;
        c.set (settings);
        const auto clean = render (settings, 0.0f, false);
        const auto out = render (settings, 3.0e38f, false);
        EXPECT_TRUE (allFinite (out)) << c.name;
        EXPECT_GT (tailRms (out), 0.05f * tailRms (clean)) << c.name << " stays muted";
    }
}
