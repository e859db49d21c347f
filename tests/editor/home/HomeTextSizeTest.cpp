// HOME keeps its cards as pictures between paints: a new text size reaches
// the card titles (OSC A-D, FILTER 1 / 2, MODULATION) and the wavetable's
// name at once, as it reaches the knob labels, and going back to 100 % gives
// the first pictures back.

#include "HomeTestSupport.h"

#include "editor/LocaleViews.h"
#include "ui/DrawingHelpers.h"
#include "ui/InkSupport.h"
#include "ui/KorvaneLookAndFeel.h"
#include "ui/TextSizePreference.h"

#include <gtest/gtest.h>

namespace
{
using HomeTextSize = kvane::test::KeepsLanguageAndTextSize;
} // namespace

TEST_F (HomeTextSize, CardTitlesAndTheWavetableNameFollowTheTextSizeAtOnce)
{
    ASSERT_TRUE (kvane::ui::setInterfaceLanguage ("en", false));
    kvane::ui::setTextSizeIndex (0, false);
    KorvaneLookAndFeel laf;
    kvane::test::ShownHome home;
    auto& dashboard = home.dashboard;
    dashboard.setLookAndFeel (&laf);
    const struct Detach
    {
        ~Detach() { component.setLookAndFeel (nullptr); }
        juce::Component& component;
    } detach { dashboard };

    const auto& layout = dashboard.getLayout();
    // The caption's own part of the title row, past the marker's dot.
    const auto titleRow = [&dashboard] (juce::Rectangle<int> card) {
        return kvane::ui::sectionMarkerLayout (dashboard.cardTitleArea (card), false).caption;
    };
    const auto oscillator = layout.oscillator (0);
    const struct
    {
        const char* what;
        juce::Rectangle<int> area;
    } texts[] {
        { "OSC A", titleRow (oscillator) },
        { "FILTER 1", titleRow (layout.filter (0)) },
        { "MODULATION", titleRow (layout.modulationCard()) },
        { "the wavetable's name", { oscillator.getX() + 14, oscillator.getY() + 37, 150, 16 } },
    };
    const auto paint = [&dashboard] { return dashboard.createComponentSnapshot (dashboard.getLocalBounds(), false, 1.0f); };
    const auto inkWidth = [&] (const juce::Image& image, juce::Rectangle<int> area) {
        return kvane::test::inkIn (image, area, image.getPixelAt (area.getRight() - 1, area.getBottom() - 1), 90).width();
    };

    const auto normal = paint();
    kvane::ui::setTextSizeIndex (3, false);
    const auto large = paint();
    kvane::ui::setTextSizeIndex (0, false);
    const auto normalAgain = paint();

    for (const auto& t : texts)
    {
        const int before = inkWidth (normal, t.area), after = inkWidth (large, t.area);
        ASSERT_GT (before, 20) << t.what;
        EXPECT_NEAR ((float) after / (float) before, 1.3f, 0.12f) << t.what << ": " << before << " -> " << after;
        EXPECT_EQ (inkWidth (normalAgain, t.area), before) << t.what << " keeps the larger size";
    }
}
