// What HOME's modulation strip shows for the values a sound holds: the LFO's
// effective wave, trigger and rate mode, the tempo division of an LFO or an
// MSEG (with the MSEG's extended divisions after the nine plain ones), which
// MSEG dials its point count leaves enabled, when ENV 1's VELOCITY dial
// gives way to the fixed level, and which envelope controls a full sustain
// leaves nothing to shape. Each value is written as a host or another
// page would and shows after one refresh tick.

#include "editor/home/KorvaneDashboard.h"

#include "HomeTestSupport.h"

#include <gtest/gtest.h>

#include <utility>

namespace
{
struct StripHome
{
    StripHome() { tick(); }
    void tick() { home.dashboard.refreshTick (now += 33.0); }
    void set (const std::vector<std::pair<juce::String, float>>& values)
    {
        for (const auto& [id, value] : values)
        {
            kvane::test::setPlainValue (home.p.tree, id, value);
            ASSERT_EQ (home.p.plain (id), value) << id << " holds the value";
        }
        tick();
    }
    HomeModulationControls& strip() { return home.dashboard.getModulationControls(); }

    kvane::test::ShownHome home;
    double now = 1000.0;
};
} // namespace

TEST (HomeModulationStrip, LfoSelectorsShowTheEffectiveWaveTriggerAndDivision)
{
    struct Case
    {
        int source; // 3, 4, 8, 9 are LFO 1, 2, 3, 4
        std::vector<std::pair<juce::String, float>> values;
        int wave, trigger, rateMode; // selected item IDs
    };
    const Case cases[] = {
        { 3, { { "lfo1Wave", 0 }, { "lfo1WaveExtension", 0 }, { "lfo1Retrigger", 0 }, { "lfo1TransportRetrigger", 0 }, { "lfo1TempoSync", 0 } }, 1, 1, 1 },
        { 3, { { "lfo1Wave", 1 }, { "lfo1Retrigger", 1 } }, 2, 2, 1 },
        { 3, { { "lfo1Wave", 2 }, { "lfo1TransportRetrigger", 1 } }, 3, 3, 1 },
        { 3, { { "lfo1Wave", 3 }, { "lfo1TransportRetrigger", 0 }, { "lfo1TempoSync", 1 } }, 4, 2, 2 },
        // an extended wave shows whatever the plain wave holds
        { 3, { { "lfo1WaveExtension", 1 } }, 5, 2, 2 },
        { 3, { { "lfo1WaveExtension", 2 }, { "lfo1Wave", 0 }, { "lfo1Retrigger", 0 } }, 6, 1, 2 },
        // the transport trigger wins over the note trigger
        { 4, { { "lfo2Wave", 1 }, { "lfo2WaveExtension", 0 }, { "lfo2Retrigger", 1 }, { "lfo2TransportRetrigger", 1 }, { "lfo2TempoSync", 0 } }, 2, 3, 1 },
        { 8, { { "lfo3Wave", 3 }, { "lfo3WaveExtension", 2 }, { "lfo3Retrigger", 0 }, { "lfo3TransportRetrigger", 0 }, { "lfo3TempoSync", 1 } }, 6, 1, 2 },
        { 9, { { "lfo4Wave", 2 }, { "lfo4WaveExtension", 1 }, { "lfo4Retrigger", 1 }, { "lfo4TransportRetrigger", 0 }, { "lfo4TempoSync", 0 } }, 5, 2, 1 },
    };
    StripHome h;
    auto& m = h.strip();
    for (const auto& c : cases)
    {
        h.home.dashboard.selectModulationSource (c.source);
        h.set (c.values);
        const auto what = ::testing::Message() << "source " << c.source << ", first value " << c.values.front().first << " = "
                                               << c.values.front().second;
        EXPECT_TRUE (m.lfoWaveSelector.isVisible()) << what;
        EXPECT_EQ (m.lfoWaveSelector.getSelectedId(), c.wave) << what;
        EXPECT_EQ (m.lfoTriggerSelector.getSelectedId(), c.trigger) << what;
        EXPECT_EQ (m.rateModeSelector.getSelectedId(), c.rateMode) << what;
        EXPECT_EQ (m.syncRateSelector.isVisible(), c.rateMode == 2) << what;
    }

    // The tempo division of a synced LFO, over its whole list.
    h.home.dashboard.selectModulationSource (4);
    h.set ({ { "lfo2TempoSync", 1 } });
    ASSERT_GT (m.syncRateSelector.getNumItems(), 2);
    for (int division = 0; division < m.syncRateSelector.getNumItems(); ++division)
    {
        h.set ({ { "lfo2SyncDivision", (float) division } });
        EXPECT_EQ (m.syncRateSelector.getSelectedId(), division + 1) << division;
        EXPECT_EQ (m.syncRateSelector.getText(), h.home.p.tree.getParameter ("lfo2SyncDivision")->getCurrentValueAsText()) << division;
    }
}

TEST (HomeModulationStrip, MsegDivisionAndTheDialsItsPointCountLeavesEnabled)
{
    StripHome h;
    auto& m = h.strip();
    h.home.dashboard.selectModulationSource (6); // MSEG 2
    h.set ({ { "mseg2RateMode", 1 }, { "mseg2SyncExtension", 0 } });
    ASSERT_TRUE (m.syncRateSelector.isVisible());
    ASSERT_EQ (m.syncRateSelector.getNumItems(), 13);
    EXPECT_FALSE (m.modulationDials[0].isVisible()) << "synced: the division stands for TIME";

    struct Division
    {
        float rate, extension;
        int id;
        const char* text; // the extended items only
    };
    const Division divisions[] = {
        { 0, 0, 1, nullptr }, { 4, 0, 5, nullptr }, { 8, 0, 9, nullptr },
        { 3, 1, 10, "8 Bars" }, { 3, 2, 11, "16 Bars" }, { 3, 3, 12, "1/32" }, { 3, 4, 13, "1/64" },
        { 2, 0, 3, nullptr }, // back from an extended one to a plain one
    };
    for (const auto& d : divisions)
    {
        h.set ({ { "mseg2SyncRate", d.rate }, { "mseg2SyncExtension", d.extension } });
        EXPECT_EQ (m.syncRateSelector.getSelectedId(), d.id) << d.rate << " / " << d.extension;
        if (d.text != nullptr)
            EXPECT_EQ (m.syncRateSelector.getText(), d.text);
    }

    // TIME and P2, P4, P6, P8: a dial is enabled while its point exists.
    struct Points
    {
        float pointCount; // stored: points - 2
        std::array<bool, 5> enabled;
    };
    const Points points[] = {
        { 0, { true, true, false, false, false } }, // two points
        { 1, { true, true, false, false, false } },
        { 2, { true, true, true, false, false } }, // four points
        { 3, { true, true, true, false, false } },
        { 5, { true, true, true, true, false } },
        { 6, { true, true, true, true, true } }, // eight, the default
        { 30, { true, true, true, true, true } },
    };
    for (const int source : { 5, 6 })
    {
        h.home.dashboard.selectModulationSource (source);
        const juce::String prefix = source == 5 ? "mseg1" : "mseg2", id = prefix + "PointCount";
        h.set ({ { prefix + "RateMode", 0 } });
        for (const auto& p : points)
        {
            h.set ({ { id, p.pointCount } });
            for (size_t i = 0; i < 5; ++i)
            {
                EXPECT_TRUE (m.modulationDials[i].isVisible()) << id << " " << p.pointCount << ", dial " << i;
                EXPECT_EQ (m.modulationDials[i].getSlider().isEnabled(), p.enabled[i]) << id << " " << p.pointCount << ", dial " << i;
            }
            EXPECT_FALSE (m.modulationDials[5].isVisible());
        }
    }
}

TEST (HomeModulationStrip, FixedLevelDisablesOnlyEnvOnesVelocity)
{
    StripHome h;
    auto& velocity = h.strip().modulationDials[5];
    for (const int source : { 0, 1, 2, 7 })
    {
        h.home.dashboard.selectModulationSource (source);
        for (const float fixed : { 1.0f, 0.0f })
        {
            h.set ({ { "fixedVelocityEnabled", fixed } });
            EXPECT_TRUE (velocity.isVisible()) << source;
            EXPECT_EQ (velocity.getSlider().isEnabled(), source != 0 || fixed < 0.5f) << "source " << source << ", fixed level " << fixed;
        }
    }
}

// At a full sustain an envelope stays at the top after its attack: HOLD,
// DECAY and LOOP shape nothing and show disabled, one step below they shape
// again, and another envelope's sustain leaves them as they are.
TEST (HomeModulationStrip, AFullSustainDisablesHoldDecayAndLoop)
{
    StripHome h;
    auto& m = h.strip();
    const std::pair<int, const char*> envelopes[] { { 0, "sustainPercent" }, { 1, "env2Sustain" }, { 2, "env3Sustain" }, { 7, "env4Sustain" } };
    for (const auto& [source, sustainId] : envelopes)
    {
        h.home.dashboard.selectModulationSource (source);
        for (const auto& [other, otherSustain] : envelopes)
            h.set ({ { otherSustain, other == source ? 50.0f : 100.0f } });
        for (const float sustain : { 100.0f, 99.99f, 0.0f, 100.0f, 50.0f })
        {
            h.set ({ { sustainId, sustain } });
            const bool full = sustain >= 100.0f;
            const auto what = ::testing::Message() << "source " << source << ", sustain " << sustain;
            for (size_t i = 0; i < 5; ++i) // ATTACK, HOLD, DECAY, SUSTAIN, RELEASE
            {
                ASSERT_TRUE (m.modulationDials[i].isVisible()) << what << ", dial " << i;
                EXPECT_EQ (m.modulationDials[i].getSlider().isEnabled(), ! full || (i != 1 && i != 2)) << what << ", dial " << i;
            }
            ASSERT_TRUE (m.loopButton.isVisible()) << what;
            EXPECT_EQ (m.loopButton.isEnabled(), ! full) << what;
        }
    }
    // Choosing another source, with no value moving, shows that source's state.
    h.set ({ { "sustainPercent", 100.0f }, { "env2Sustain", 50.0f } });
    h.home.dashboard.selectModulationSource (1);
    EXPECT_TRUE (m.loopButton.isEnabled());
    EXPECT_TRUE (m.modulationDials[2].getSlider().isEnabled());
    h.home.dashboard.selectModulationSource (0);
    EXPECT_FALSE (m.loopButton.isEnabled());
    EXPECT_FALSE (m.modulationDials[2].getSlider().isEnabled());
}
