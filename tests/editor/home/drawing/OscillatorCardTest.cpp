#include "../HomeTestSupport.h"

#include "editor/panels/PanelTestSupport.h"
#include "ui/UiTestSupport.h"

#include "ui/ComponentProperties.h"
#include "ui/OscillatorCardTraces.h"
#include "ui/ThemePalette.h"

#include <gtest/gtest.h>

#include <cmath>

using Home = kvane::test::ShownHome;

TEST (OscillatorCard, AudibilityFollowsTheRoutingParameters)
{
    Home h;
    auto& d = h.dashboard;
    // Filter 1 passes 0.5, filter 2 passes 0.25.
    struct Case
    {
        int route;
        float split, routing, strict, expected;
    };
    const Case cases[] {
        { 3, 0, 0, 0, 1.0f },                              // Direct bypasses the filters
        { 3, 0, 1, 1, 1.0f },                              // ... in any routing
        { 0, 0, 0, 0, 0.42f + 0.58f * 0.5f },              // parallel, Filter 1
        { 1, 0, 0, 0, 0.42f + 0.58f * 0.25f },             // parallel, Filter 2
        { 2, 0, 0, 0, 0.42f + 0.58f * 0.375f },            // parallel, Both: the mean
        { 2, 1, 0, 0, 0.42f + 0.58f * 0.5f },              // split: Both follows filter 1 only
        { 1, 1, 0, 0, 0.42f + 0.58f * 0.25f },             // split: Filter 2
        { 0, 0, 1, 0, 0.42f + 0.58f * 0.125f },            // serial 1->2 into filter 1: both filters
        { 2, 0, 1, 0, 0.42f + 0.58f * 0.75f * 0.25f },     // serial 1->2, Both
        { 1, 0, 1, 0, 0.42f + 0.58f * 0.25f },             // serial 1->2 into filter 2: filter 2 only
        { 2, 0, 2, 0, 0.42f + 0.58f * 0.625f * 0.5f },     // serial 2->1, Both
        { 0, 0, 2, 0, 0.42f + 0.58f * 0.5f },              // serial 2->1 into filter 1: filter 1 only
        { 0, 0, 2, 1, 0.42f + 0.58f * 0.125f },            // strict chain: always both
    };
    for (const auto& c : cases)
    {
        h.p.setPlain ("osc3FilterRoute", (float) c.route);
        h.p.setPlain ("filterSplitMode", c.split);
        h.p.setPlain ("filterRouting", c.routing);
        h.p.setPlain ("filterStrictSerial", c.strict);
        SCOPED_TRACE ("route " + std::to_string (c.route) + " split " + std::to_string (c.split) + " routing "
                      + std::to_string (c.routing) + " strict " + std::to_string (c.strict));
        EXPECT_NEAR (d.getRoutedAudibility (2, 0.5f, 0.25f), c.expected, 1.0e-5f);
        // Nothing plays: every oscillator at full strength, whatever the routing.
        EXPECT_FLOAT_EQ (d.getOscillatorAudibility (2), 1.0f);
    }
}

TEST (OscillatorCard, PauseFreezesPhaseZeroWithoutANoteAndASecondClickResumes)
{
    Home h;
    auto& d = h.dashboard;
    h.p.setPlain ("osc2WavetablePosition", 40.0f);
    d.refreshTick (1000.0);
    auto& preview = d.getOscillatorControls (1).preview;

    d.toggleOscillatorPreviewPause (1);
    const auto& frozen = d.getFrozenPreviewState();
    EXPECT_TRUE (d.isPreviewPaused (1));
    EXPECT_FALSE (d.isPreviewPaused (0));
    EXPECT_TRUE ((bool) preview.getProperties()[kvane::ui::props::paused]);
    EXPECT_EQ (preview.getTooltip(), "Animation paused. Click to resume. WT POS remains editable.");
    EXPECT_FLOAT_EQ (frozen[1], 0.0f);   // phase
    EXPECT_FLOAT_EQ (frozen[5], 0.0f);   // heard = shown with no note
    EXPECT_FLOAT_EQ (frozen[13], 1.0f);  // audibility
    EXPECT_FLOAT_EQ (d.getDisplayedWavetablePosition (1), 0.4f);

    // WT POS stays editable while paused: the displayed position follows it.
    h.p.setPlain ("osc2WavetablePosition", 70.0f);
    EXPECT_FLOAT_EQ (d.getDisplayedWavetablePosition (1), 0.7f);

    d.toggleOscillatorPreviewPause (1);
    EXPECT_FALSE (d.isPreviewPaused (1));
    EXPECT_FALSE ((bool) preview.getProperties()[kvane::ui::props::paused]);
    EXPECT_EQ (preview.getTooltip(), "Click to pause waveform animation. Brightness follows velocity and routed filters.");
}

TEST (OscillatorCard, TracePointsOfAKnownWave)
{
    const auto preview = kvane::ui::oscillatorPreviewArea ({ 0, 0, 400, 200 });
    EXPECT_EQ (preview, juce::Rectangle<int> (13, 59, 160, 131));
    const auto inner = kvane::ui::oscillatorTraceArea (preview);
    EXPECT_EQ (inner, juce::Rectangle<float> (21.0f, 67.0f, 144.0f, 115.0f));
    const float cy = 67.0f + 57.5f;

    // A rising ramp -1..1 over the cycle; positions are recorded.
    float seenPosition = -1.0f;
    const auto ramp = [&] (double phase, float position) {
        seenPosition = position;
        return (float) (2.0 * phase - 1.0);
    };
    struct Case
    {
        int trace, k;
        double start;
        float position, expectedPosition, expectedX, expectedY;
    };
    const Case cases[] {
        { 3, 0, 0.0, 0.5f, 0.5f, 21.0f, cy + 115.0f * 0.36f },                   // ramp's foot
        { 3, 191, 0.0, 0.5f, 0.5f, 165.0f, cy + 115.0f * 0.36f },                // one whole cycle later
        { 3, 0, 0.5, 0.5f, 0.5f, 21.0f, cy },                                   // animated start at half a cycle
        { 0, 0, 0.0, 0.5f, 0.37f, 21.0f, cy + 115.0f * 0.36f - 6.0f },          // back trace: earlier frame, higher
        { 6, 0, 0.0, 0.5f, 0.63f, 21.0f, cy + 115.0f * 0.36f + 6.0f },          // front trace: later frame, lower
        { 6, 0, 0.0, 0.95f, 1.0f, 21.0f, cy + 115.0f * 0.36f + 6.0f },          // positions clamp at the table's end
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE ("trace " + std::to_string (c.trace) + " point " + std::to_string (c.k));
        const auto points = kvane::ui::oscillatorTracePoints (inner, c.trace, c.start, c.position, ramp);
        ASSERT_EQ (points.size(), 192u);
        EXPECT_NEAR (seenPosition, c.expectedPosition, 1.0e-6f);
        EXPECT_NEAR (points[(size_t) c.k].x, c.expectedX, 1.0e-3f);
        EXPECT_NEAR (points[(size_t) c.k].y, c.expectedY, 1.0e-3f);
    }

    // The static reference shape: 256 points across the inner area, 0.34 of its height.
    std::array<float, 256> shape {};
    shape[64] = 1.0f;
    const auto reference = kvane::ui::oscillatorReferencePoints (inner, shape.data());
    ASSERT_EQ (reference.size(), 256u);
    EXPECT_NEAR (reference.back().x, 165.0f, 1.0e-3f);
    EXPECT_NEAR (reference[64].y, cy - 115.0f * 0.34f, 1.0e-3f);
    EXPECT_NEAR (reference[0].y, cy, 1.0e-3f);

    // Degenerate cards clamp the inner sizes at 0.
    EXPECT_EQ (kvane::ui::oscillatorTraceArea (kvane::ui::oscillatorPreviewArea ({ 0, 0, 20, 30 })).getWidth(), 0.0f);
    EXPECT_EQ (kvane::ui::oscillatorEngineNameIndex (-3), 0);
    EXPECT_EQ (kvane::ui::oscillatorEngineNameIndex (9), 4);
}

TEST (OscillatorCard, AWavetableCardDrawsItsWaveAcrossThePreview)
{
    Home h;
    auto& d = h.dashboard;
    d.refreshTick (1000.0);
    ASSERT_LT (d.getParameterValue ("osc1Engine"), 0.5f);

    juce::Image image (juce::Image::RGB, d.getWidth(), d.getHeight(), true);
    {
        juce::Graphics g (image);
        d.paintEntireComponent (g, false);
    }
    const auto inner = kvane::ui::oscillatorTraceArea (kvane::ui::oscillatorPreviewArea (d.getLayout().oscillator (0))).toNearestInt();
    const juce::Colour accent (25, 232, 255); // the main accent of OSC A's dials
    // The wave spans many rows of the preview; a silent (flat) trace would light two or three.
    int rowsWithTrace = 0;
    for (int y = inner.getY(); y < inner.getBottom(); ++y)
        for (int x = inner.getX(); x < inner.getRight(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            if (std::abs (c.getRed() - accent.getRed()) + std::abs (c.getGreen() - accent.getGreen()) + std::abs (c.getBlue() - accent.getBlue()) < 60)
            {
                ++rowsWithTrace;
                break;
            }
        }
    EXPECT_GT (rowsWithTrace, 20);
}

namespace
{
juce::Image paintPreview (KorvaneDashboard& d, int n)
{
    return kvane::test::paintToImage (d).getClippedImage (kvane::ui::oscillatorPreviewArea (d.getLayout().oscillator (n))).createCopy();
}
} // namespace

TEST (OscillatorCard, ATonesScenesSculptShowsBeforeANotePlays)
{
    Home h;
    auto& d = h.dashboard;
    for (const char* id : { "sceneToneA3", "sceneToneB3", "sceneToneC3", "sceneToneD3" })
        h.p.setPlain (id, 60.0f);
    h.p.setPlain ("vectorAmount", 50.0f);
    const auto sculpt = [&d] { return d.vectorSculptDisplay(); };
    using Weights = kvane::ui::SculptWeights;
    const auto expectWeights = [&] (const Weights& expected, const char* what) {
        const auto shown = sculpt();
        for (size_t i = 0; i < 4; ++i)
            EXPECT_NEAR (shown[i], expected[i], 1.0e-5f) << what << ", weight " << i;
    };

    // OSC MIX: the TONE scene's Sculpt has no say.
    expectWeights ({}, "OSC MIX");
    const auto withoutScene = paintPreview (d, 0);

    // TONE, no mode chosen: Round at the depth times the scene's blend (60 % at every point).
    h.p.setPlain ("homeSceneBank", 1.0f);
    ASSERT_EQ (d.getActiveSceneBank(), 1);
    expectWeights ({ 0.0f, 0.3f, 0.0f, 0.0f }, "TONE, no mode");
    // The oscillator cards shape their waves with it.
    EXPECT_FALSE (kvane::test::sameImages (withoutScene, paintPreview (d, 0)));

    // A chosen mode keeps its place; its amount moves toward the blend by the depth.
    h.p.setPlain ("vectorSculptMode", 1.0f);
    h.p.setPlain ("vectorSculptAmount", 20.0f);
    expectWeights ({ 0.4f, 0.0f, 0.0f, 0.0f }, "TONE, Sharpen 20 %");

    // At depth 0 the scene rests: the settings alone.
    h.p.setPlain ("vectorAmount", 0.0f);
    expectWeights ({ 0.2f, 0.0f, 0.0f, 0.0f }, "TONE at depth 0");
}

TEST (OscillatorCard, CornerWeightsFollowTheVectorPositionTheEditorShows)
{
    Home h;
    auto& d = h.dashboard;
    // Stored at point A's corner; Sharpen at full amount, so the corner's weight shapes the waves.
    h.p.setPlain ("vectorX", 0.0f);
    h.p.setPlain ("vectorY", 100.0f);
    h.p.setPlain ("vectorSculptMode", 1.0f);
    h.p.setPlain ("vectorSculptAmount", 100.0f);
    const auto expectCorners = [&] (std::array<float, 4> expected, const char* what) {
        const auto shown = d.vectorCornerWeights();
        for (size_t i = 0; i < 4; ++i)
            EXPECT_NEAR (shown[i], expected[i], 1.0e-5f) << what << ", corner " << i;
    };
    expectCorners ({ 1, 0, 0, 0 }, "no published position");

    // The editor publishes the position after scenes and modulation at D's corner (and, out of range, clamped).
    struct Case
    {
        double x, y;
        std::array<float, 4> corners;
    };
    const Case cases[] { { 100.0, 0.0, { 0, 0, 0, 1 } }, { 25.0, 50.0, { 0.375f, 0.125f, 0.375f, 0.125f } }, { 140.0, -10.0, { 0, 0, 0, 1 } } };
    for (const auto& c : cases)
    {
        auto* frame = new juce::DynamicObject();
        frame->setProperty ("vectorX", c.x);
        frame->setProperty ("vectorY", c.y);
        d.getProperties().set (kvane::ui::props::kvaneEffectiveFrame, juce::var (frame));
        expectCorners (c.corners, ("published " + juce::String (c.x) + ", " + juce::String (c.y)).toRawUTF8());
    }

    // OSC D's preview shapes its wave with D's full weight, as it does with the stored position there.
    const auto published = paintPreview (d, 3);
    d.getProperties().remove (kvane::ui::props::kvaneEffectiveFrame);
    h.p.setPlain ("vectorX", 100.0f);
    h.p.setPlain ("vectorY", 0.0f);
    EXPECT_TRUE (kvane::test::sameImages (published, paintPreview (d, 3)));
}

TEST (OscillatorCard, FilterBrightnessFollowsTheLiveModulationOfTheMix)
{
    Home h;
    auto& d = h.dashboard;
    auto& processor = h.p.processor;
    processor.setUiVisualQuality (2);
    processor.prepareToPlay (48000.0, 512);
    processor.getEngine().setUiSnapshotEnabled (true);
    // Filter 1 closes far below the note's sixth harmonic; macro 1 takes it out of the mix.
    h.p.setPlain ("filterCutoffHz", 100.0f);
    h.p.setPlain ("filter1Mix", 100.0f);
    for (const auto& [id, text] : { std::pair<const char*, const char*> { "mod1Source", "Macro 1" }, { "mod1Destination", "Filter1 Mix" } })
    {
        auto* parameter = h.p.tree.getParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        parameter->setValueNotifyingHost (parameter->getValueForText (text));
        ASSERT_EQ (parameter->getCurrentValueAsText(), juce::String (text)) << id;
    }
    h.p.setPlain ("mod1Amount", -100.0f);
    h.p.setPlain ("mod1Enabled", 1.0f);

    double now = 1000.0;
    const auto brightness = [&] (float macro) {
        h.p.setPlain ("macro1", macro);
        kvane::test::playNotes (processor, { 60 }, 12);
        d.refreshTick (now += 40.0);
        EXPECT_TRUE (d.getRefreshState().live);
        return d.getFilterBrightness (0);
    };
    EXPECT_LT (brightness (0.0f), 0.2f); // fully in the mix: the closed filter darkens the previews
    EXPECT_GT (brightness (100.0f), 0.95f); // modulated out of the mix: the filter no longer darkens them
    EXPECT_LT (brightness (0.0f), 0.2f);
}

// Every card, the surface and its corners ask for a filter's brightness
// several times a frame: it is worked out once a tick, so a filter parameter
// moved between ticks shows from the next tick on.
TEST (OscillatorCard, FilterBrightnessFollowsAParameterFromTheNextTick)
{
    Home h;
    auto& d = h.dashboard;
    auto& processor = h.p.processor;
    processor.setUiVisualQuality (2);
    processor.prepareToPlay (48000.0, 512);
    processor.getEngine().setUiSnapshotEnabled (true);
    h.p.setPlain ("filterCutoffHz", 100.0f); // far below the note's sixth harmonic
    h.p.setPlain ("filter1Mix", 100.0f);
    double now = 1000.0;
    kvane::test::playNotes (processor, { 60 }, 12);
    d.refreshTick (now += 40.0);
    ASSERT_TRUE (d.getRefreshState().live);
    const float closed = d.getFilterBrightness (0);
    EXPECT_LT (closed, 0.2f);
    const float other = d.getFilterBrightness (1);

    h.p.setPlain ("filter1Mix", 0.0f); // mixed out: the filter no longer darkens the previews
    EXPECT_EQ (d.getFilterBrightness (0), closed) << "within the tick";
    d.refreshTick (now += 40.0);
    EXPECT_GT (d.getFilterBrightness (0), 0.95f);
    EXPECT_EQ (d.getFilterBrightness (1), other) << "the other filter as it was";
}
