// HOME's pictures in the colours of the controls beside them: every card,
// trace, curve, point and source in the default theme's values.

#include "../HomeTestSupport.h"

#include "editor/home/drawing/HomeColours.h"
#include "ui/UiTestSupport.h"
#include "ui/ThemePalette.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace kvane::home::drawing;

// The default theme's eight accents, as its theme table gives them.
const juce::Colour cyan (25, 232, 255), violet (206, 96, 255), amber (255, 182, 71), pink (255, 118, 166), blue (69, 172, 255),
    green (82, 218, 151), yellow (255, 221, 92), purple (151, 112, 255);
const juce::Colour spectralAccents[8] { cyan, violet, amber, pink, blue, green, yellow, purple };

std::string rgb (juce::Colour c)
{
    return std::to_string (c.getRed()) + "," + std::to_string (c.getGreen()) + "," + std::to_string (c.getBlue());
}

// Which of the default theme's accents a picture's faint accent strip shows:
// the strip lays the accent at alpha a over the card, so the accent is what
// the strip's pixel adds to the card beside it, divided by a.
juce::Colour stripAccent (const juce::Image& image, juce::Rectangle<int> card, float alpha)
{
    const int y = card.getCentreY();
    const auto strip = image.getPixelAt (card.getX() + 3, y), beside = image.getPixelAt (card.getX() + 6, y);
    const auto channel = [alpha] (juce::uint8 s, juce::uint8 b) { return ((float) s - (1.0f - alpha) * (float) b) / alpha; };
    const float r = channel (strip.getRed(), beside.getRed()), g = channel (strip.getGreen(), beside.getGreen()),
                b = channel (strip.getBlue(), beside.getBlue());
    auto nearest = spectralAccents[0];
    float best = 1.0e9f;
    for (const auto& accent : spectralAccents)
    {
        const float d = std::hypot (r - (float) accent.getRed(), g - (float) accent.getGreen(), b - (float) accent.getBlue());
        if (d < best)
        {
            best = d;
            nearest = accent;
        }
    }
    return nearest;
}
} // namespace

TEST (HomeColours, EveryCardInItsDialsAccent)
{
    kvane::test::ShownHome h;
    auto& home = h.dashboard;
    const auto& layout = home.getLayout();
    // Selected cards lay their accent strip at alpha 0.18, the others at 0.09.
    const struct
    {
        const char* card;
        juce::Rectangle<int> bounds;
        bool selected;
        juce::Colour accent;
    } cards[] {
        { "OSC A", layout.oscillator (0), false, cyan },        { "OSC B", layout.oscillator (1), false, cyan },
        { "OSC C", layout.oscillator (2), false, violet },      { "OSC D", layout.oscillator (3), false, amber },
        { "VECTOR CORE", layout.vectorCoreCard(), true, cyan },     { "FILTER 1", layout.filter (0), true, cyan },
        { "FILTER 2", layout.filter (1), true, violet },        { "ZUZAR IRU", layout.soundDnaCard(), false, cyan },
        { "MODULATION", layout.modulationCard(), true, violet },    { "MACROS", layout.performanceCard(), true, cyan },
    };
    auto image = kvane::test::paintToImage (home);
    for (const auto& c : cards)
        EXPECT_EQ (rgb (stripAccent (image, c.bounds, c.selected ? 0.18f : 0.09f)), rgb (c.accent)) << c.card;

    home.setScenesOpen (true);
    home.setFxTabShown (true);
    image = kvane::test::paintToImage (home);
    EXPECT_EQ (rgb (stripAccent (image, layout.modulationCard(), 0.18f)), rgb (violet)) << "SCENES";
    EXPECT_EQ (rgb (stripAccent (image, layout.performanceCard(), 0.18f)), rgb (amber)) << "FX";
}

TEST (HomeColours, OscillatorsFiltersPointsAndSources)
{
    const auto spectral = kvane::ui::themePalette (0);
    const juce::Colour oscillators[4] { cyan, cyan, violet, amber };
    for (int n = 0; n < 4; ++n)
        EXPECT_EQ (rgb (oscillatorCardColour (spectral, n)), rgb (oscillators[n])) << "OSC " << n;

    EXPECT_EQ (rgb (filterCardColours (spectral, 0).left), rgb (cyan));
    EXPECT_EQ (rgb (filterCardColours (spectral, 0).right), rgb (violet));
    EXPECT_EQ (rgb (filterCardColours (spectral, 1).left), rgb (violet));
    EXPECT_EQ (rgb (filterCardColours (spectral, 1).right), rgb (amber));

    // The Vector corners and the surface ramp; the scene editor has its own B.
    const juce::Colour points[4] { cyan, blue, violet, amber };
    const juce::Colour editorPoints[4] { cyan, juce::Colour (70, 186, 255), violet, amber };
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_EQ (rgb (scenePointThemeColour (spectral, k)), rgb (points[k])) << k;
        EXPECT_EQ (rgb (sceneEditorPointColour (spectral, k)), rgb (editorPoints[k])) << k;
    }

    // ENV 1, ENV 2, ENV 3, LFO 1, LFO 2, MSEG 1, MSEG 2, ENV 4, LFO 3, LFO 4.
    const juce::Colour sources[10] { cyan, blue, green, violet, pink, yellow, amber, cyan, purple, amber };
    for (int s = 0; s < 10; ++s)
        EXPECT_EQ (rgb (modulationSourceColour (spectral, s)), rgb (sources[s])) << "source " << s;
}

TEST (HomeColours, AChosenPointColourWinsExceptInTheGraphiteTheme)
{
    const auto spectral = kvane::ui::themePalette (0), graphite = kvane::ui::themePalette (1);
    const auto fallback = juce::Colours::white;
    // Chosen colours 0-4: teal, sky, lilac, peach, rose; nothing chosen gives the caller's colour.
    EXPECT_EQ (rgb (scenePointColour (spectral, 0, 0, 2, fallback)), rgb (juce::Colour (0x26, 0xe9, 0xdf)));
    EXPECT_EQ (rgb (scenePointColour (spectral, 0, 4, 2, fallback)), rgb (juce::Colour (0xef, 0x71, 0x9d)));
    EXPECT_EQ (rgb (scenePointColour (spectral, 5, -1, 2, fallback)), rgb (fallback));
    EXPECT_EQ (rgb (scenePointColour (spectral, 5, 5, 2, fallback)), rgb (fallback));
    // Theme 3 is Classic, not graphite: there the chosen colour wins as elsewhere.
    ASSERT_EQ (kvane::ui::themePalette (3).id, "classic");
    EXPECT_EQ (rgb (scenePointColour (kvane::ui::themePalette (3), 3, 4, 2, fallback)), rgb (juce::Colour (0xef, 0x71, 0x9d)));
    // The graphite theme's points are its greys for A 224, B 190, C 171, D 131, whatever is chosen.
    const int greys[4] { 224, 190, 171, 131 };
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ (rgb (scenePointColour (graphite, 1, 3, k, fallback)), rgb (juce::Colour ((juce::uint8) greys[k], (juce::uint8) greys[k], (juce::uint8) greys[k]))) << k;
}
