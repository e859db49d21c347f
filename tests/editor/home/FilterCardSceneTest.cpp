// Which filter card's curve follows a TONE scene's cutoff: FILTER 1 does, with
// its scene-cutoff switch on and a Vector amount above 0; FILTER 2 never does,
// whatever its own switch says. Checked on the painted plots: the Vector
// amount moves the TONE blend's pull on the cutoff from none to all.

#include "HomeTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// The dashboard's own painting (no child controls) of filter f's plot.
juce::Image paintPlot (KorvaneDashboard& home, int f)
{
    const auto card = home.getLayout().filter (f);
    const juce::Rectangle<int> plot (card.getX() + 16, card.getY() + 72, (2 * card.getWidth() - 80) / 3, card.getHeight() - 168);
    juce::Image page (juce::Image::ARGB, home.getWidth(), home.getHeight(), true);
    {
        juce::Graphics g (page);
        home.paint (g);
    }
    return page.getClippedImage (plot).createCopy();
}

bool samePicture (const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}
} // namespace

TEST (FilterCardScene, OnlyFilterOneFollowsAToneSceneAndOnlyWithItsSwitchOn)
{
    const struct
    {
        int filter, bank;
        float ownSwitch;
        bool follows;
    } cases[] {
        { 0, 1, 1.0f, true },  // TONE, switch on: the curve moves to the scene's cutoff
        { 0, 1, 0.0f, false }, // switch off
        { 0, 0, 1.0f, false }, // OSC MIX carries no cutoff
        { 1, 1, 1.0f, false }, // filter 2, even with its own switch on
        { 1, 1, 0.0f, false },
    };
    for (const auto& c : cases)
    {
        kvane::test::ShownHome h;
        auto& home = h.dashboard;
        h.p.setPlain ("filterCutoffHz", 200.0f);
        h.p.setPlain ("filter2CutoffHz", 200.0f);
        h.p.setPlain ("filter2Mode", 0.0f); // a low-pass, so the curve shows its cutoff
        h.p.setPlain ("homeSceneBank", (float) c.bank);
        h.p.setPlain (c.filter == 0 ? "filter1SceneCutoffEnabled" : "filter2SceneCutoffEnabled", c.ownSwitch);
        ASSERT_EQ (home.getFilterType (c.filter).response, 0);
        ASSERT_EQ (home.getActiveSceneBank(), c.bank);
        if (c.bank == 1)
            ASSERT_GT (home.getBlendedSceneValues (1)[1], 1000.0f); // the TONE blend's cutoff, far from 200 Hz

        h.p.setPlain ("vectorAmount", 0.0f);
        const auto without = paintPlot (home, c.filter);
        h.p.setPlain ("vectorAmount", 100.0f);
        const auto with = paintPlot (home, c.filter);
        EXPECT_EQ (! samePicture (without, with), c.follows) << "filter " << c.filter + 1 << ", bank " << c.bank << ", switch " << c.ownSwitch;
    }
}
