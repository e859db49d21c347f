// The MODULATION card's reading of the newest voice's envelope stage: it is
// taken from the selected envelope's own record, never from a record an LFO or
// MSEG number would point at; while a held note sits in ENV 1's sustain,
// "SUSTAIN  30%" is written at the plot's top right, clear of the attack's
// peak and its point at the top left.

#include "../HomeTestSupport.h"

#include "editor/home/drawing/ModulationShapePoints.h"

#include "editor/panels/PanelTestSupport.h"
#include "ui/ThemePalette.h"
#include "ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace
{
// Pixels of the picture inside area drawn in (or very near) the colour.
int pixelsNear (const juce::Image& picture, juce::Rectangle<int> area, juce::Colour colour)
{
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = picture.getPixelAt (x, y);
            const int distance = std::max ({ std::abs (c.getRed() - colour.getRed()), std::abs (c.getGreen() - colour.getGreen()),
                                              std::abs (c.getBlue() - colour.getBlue()) });
            count += distance < 48 ? 1 : 0;
        }
    return count;
}
} // namespace

TEST (ModulationCardStage, OnlyAnEnvelopeSourceReadsAnEnvelopeRecord)
{
    using kvane::home::drawing::newestVoiceEnvelopeStage;
    // A whole published record, as the card gets it: every envelope of the
    // newest voice in its sustain, each at its own level.
    kvane::SceneEvaluationState snapshot;
    const float levels[4] { 0.1f, 0.2f, 0.3f, 0.4f };
    for (size_t e = 0; e < 4; ++e)
        snapshot.envelopes[e] = { levels[e], 0.0f, 4 };

    const struct
    {
        int source;
        float level; // the level of the source's envelope; 0 for no reading
    } cases[] = { { 0, 0.1f }, { 1, 0.2f }, { 2, 0.3f }, { 7, 0.4f }, // ENV 1-3, ENV 4
                  { 3, 0.0f }, { 4, 0.0f }, { 8, 0.0f }, { 9, 0.0f }, // LFO 1-4
                  { 5, 0.0f }, { 6, 0.0f },                           // MSEG 1-2
                  { -1, 0.0f }, { 10, 0.0f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.source);
        const auto stage = newestVoiceEnvelopeStage (c.source, snapshot.envelopes);
        ASSERT_EQ (stage.has_value(), c.level > 0.0f);
        if (stage.has_value())
        {
            EXPECT_EQ (stage->level, c.level);
            EXPECT_EQ (stage->stage, 4);
        }
    }

    // An envelope at rest, or a stage the outline has no segment for, shows nothing.
    for (const std::int32_t outside : { 0, 6, -1 })
    {
        snapshot.envelopes[3].stage = outside;
        EXPECT_FALSE (newestVoiceEnvelopeStage (7, snapshot.envelopes).has_value()) << outside;
    }
}

TEST (ModulationCardStage, TheStageReadingKeepsClearOfTheAttackPeak)
{
    kvane::test::ShownHome h;
    auto& d = h.dashboard;
    auto& processor = h.p.processor;
    kvane::test::prepareToPlayWithSnapshot (processor);
    // A quick rise and fall into a 30 % sustain: the outline keeps to the
    // plot's left and its lower half, the plateau and the release below the top.
    for (const auto& [id, value] : { std::pair<const char*, float> { "attackMs", 1.0f }, { "ampEnvHoldMs", 0.0f }, { "decayMs", 20.0f },
                                     { "sustainPercent", 30.0f }, { "releaseMs", 200.0f } })
        h.p.setPlain (id, value);
    ASSERT_EQ (d.getSelectedModulationSource(), 0); // ENV 1

    double now = 1000.0;
    kvane::test::playNotes (processor, { 60 }, 12);
    d.refreshTick (now += 40.0);
    ASSERT_TRUE (d.getRefreshState().live);
    ASSERT_EQ ((int) d.getRefreshState().snapshot.envelopes[0].stage, 4); // sustain

    const auto picture = kvane::test::paintToImage (d);
    const auto m = d.getLayout().modulationCard();
    const juce::Rectangle<int> plot (m.getX() + 163, m.getY() + 62, m.getWidth() - 178, m.getHeight() - 142);
    const auto text = kvane::ui::themePalette (0).textPrimary;
    // The reading's box (8 px in from the right, 3 px down, 130 x 15) and its mirror at the left.
    const juce::Rectangle<int> left (plot.getX() + 8, plot.getY() + 3, 130, 15);
    const juce::Rectangle<int> right (plot.getRight() - 138, plot.getY() + 3, 130, 15);
    EXPECT_GT (pixelsNear (picture, right, text), 20);
    EXPECT_EQ (pixelsNear (picture, left, text), 0);
}
