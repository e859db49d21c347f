#include "ui/KorvaneLookAndFeel.h"
#include "ui/ThemePalette.h"

#include "ui/UiTestSupport.h"

#include <gtest/gtest.h>

// A disabled knob must read as disabled in the light themes too: its cap
// recedes towards the panel, not only its arcs.
TEST (DisabledKnob, CapRecedesInTheLightThemes)
{
    for (const int theme : { 3, 5 }) // the light themes; dark caps already sit near their panels
    {
        KorvaneLookAndFeel laf;
        laf.setTheme (theme);
        juce::Slider knob (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
        knob.setLookAndFeel (&laf);
        knob.setRange (0.0, 1.0);
        knob.setValue (0.5);
        knob.setSize (60, 60);

        const auto enabled = kvane::test::paintToImage (knob).getPixelAt (30, 40);
        knob.setEnabled (false);
        const auto disabled = kvane::test::paintToImage (knob).getPixelAt (30, 40);
        knob.setLookAndFeel (nullptr);

        const auto surface = kvane::ui::themePalette (theme).surface;
        const auto distance = [&surface] (juce::Colour c) {
            return std::abs (c.getPerceivedBrightness() - surface.getPerceivedBrightness());
        };
        EXPECT_LT (distance (disabled), distance (enabled) * 0.7f) << "theme " << theme;
    }
}
