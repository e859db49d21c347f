// The VECTOR CORE surface brightens with the playing voice only as far as the
// voice is heard: with the filters closed over every oscillator the pass is
// dimmer than with them open, by the oscillators' mean audibility.

#include "../HomeTestSupport.h"
#include "editor/panels/PanelTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// HOME shown over a processor that plays a held note; each call plays a few
// blocks and lets the page take the engine's new snapshot, as its timer does.
struct PlayingNote
{
    PlayingNote()
    {
        home.p.processor.setUiVisualQuality (2);
        home.p.processor.prepareToPlay (48000.0, 512);
        home.p.processor.getEngine().setUiSnapshotEnabled (true);
    }
    void play (float cutoffHz)
    {
        kvane::test::setPanelParameter (home.p.processor, "filterCutoffHz", cutoffHz);
        kvane::test::setPanelParameter (home.p.processor, "filter2CutoffHz", cutoffHz);
        kvane::test::playNotes (home.p.processor, { 60 }, 24);
        for (int tick = 0; tick < 6; ++tick)
        {
            kvane::test::playNotes (home.p.processor, {}, 2);
            home.dashboard.refreshTick (now += 33.0);
        }
    }
    float meanAudibility()
    {
        float sum = 0.0f;
        for (int n = 0; n < 4; ++n)
            sum += home.dashboard.getOscillatorAudibility (n);
        return sum / 4.0f;
    }

    kvane::test::ShownHome home;
    double now = 1000.0;
};
} // namespace

TEST (VectorCoreBrightening, FollowsTheVoiceLevelWeighedByWhatIsHeard)
{
    PlayingNote playing;
    auto& d = playing.home.dashboard;
    EXPECT_EQ (d.getSurfaceBrightening(), 0.0f) << "silence";

    struct Case
    {
        const char* what;
        float cutoffHz;
    };
    const Case cases[] { { "filters open", 20000.0f }, { "filters closed", 20.0f } };
    float open = 0.0f;
    for (const auto& c : cases)
    {
        playing.play (c.cutoffHz);
        const float level = d.getRefreshState().glow;
        const float heard = playing.meanAudibility();
        ASSERT_TRUE (d.getRefreshState().live) << c.what;
        ASSERT_GT (level, 0.05f) << c.what;
        EXPECT_NEAR (d.getSurfaceBrightening(), std::min (0.75f, 0.75f * heard * level), 1e-6f) << c.what;
        if (c.cutoffHz > 1000.0f)
            open = d.getSurfaceBrightening() / level;
        else
        {
            EXPECT_LT (heard, 0.8f) << "closed filters hold the oscillators back";
            EXPECT_LT (d.getSurfaceBrightening() / level, open * 0.85f) << "a dimmer pass at the same voice level";
        }
    }
}
