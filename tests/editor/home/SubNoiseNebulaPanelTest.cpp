// HOME's SUB / NOISE and NEBULA CLOUD panels: bound straight to their
// parameters, laid out by width and height, closed by Escape only when the
// owner listens, and pictured in three themes.

#include "GallerySupport.h"
#include "editor/home/panels/KorvaneSubNoisePanel.h"
#include "processor/KorvaneAudioProcessor.h"
#include "ui/KorvaneLookAndFeel.h"

#include <gtest/gtest.h>

TEST (SubNoisePanel, ControlsAreBoundAndLaidOutByTheirSize)
{
    KorvaneAudioProcessor processor;
    auto& tree = processor.getParameterTree();
    KorvaneSubNoisePanel panel (tree);
    EXPECT_EQ (panel.getComponentID(), "home.subNoise.panel");
    EXPECT_EQ (panel.subLevel.getSlider().getComponentID(), "home.subNoise.subGain");
    EXPECT_EQ (panel.noiseLevel.getSlider().getComponentID(), "home.subNoise.noiseGain");
    EXPECT_TRUE (panel.subLevel.isBound() && panel.noiseLevel.isBound());

    // The sub choices are filled from their parameters and write them.
    const char* const ids[] { "subWaveform", "subOctave" };
    for (size_t k = 0; k < 2; ++k)
    {
        // The cast gives null both for a missing id and for a parameter of another kind, so the
        // assert ends the test before choice is dereferenced.
        auto* choice = dynamic_cast<juce::AudioParameterChoice*> (tree.getParameter (ids[k]));
        ASSERT_NE (choice, nullptr) << ids[k];
        auto& selector = panel.selectors[k];
        EXPECT_EQ (selector.getComponentID(), juce::String ("home.subNoise.") + ids[k]);
        EXPECT_EQ (selector.getNumItems(), choice->choices.size());
        // ComboBox ids count from 1 here and choice indices from 0, so the item count doubles as
        // the id of the last item: with four choices, id 4 must write index 3. The synchronous
        // notification lets the parameter be read on the very next line.
        const int last = choice->choices.size();
        selector.setSelectedId (last, juce::sendNotificationSync);
        EXPECT_EQ (choice->getIndex(), last - 1) << ids[k];
    }

    // The figures fit a 14 px margin on both sides. Selectors share the rest less a 10 px gap,
    // (300 - 38) / 2 = 131, and dials share it without a gap, (300 - 28) / 2 = 136. Dial height
    // follows the panel only up to 100: 220 leaves 57, while 263 just reaches 100 and 400 adds
    // nothing.
    const struct
    {
        int w, h;
        int selectorWidth, dialWidth, dialHeight;
    } sizes[] = { { 300, 263, 131, 136, 100 }, { 300, 400, 131, 136, 100 }, { 300, 220, 131, 136, 57 }, { 420, 300, 191, 196, 100 } };
    for (const auto& s : sizes)
    {
        panel.setSize (s.w, s.h);
        EXPECT_EQ (panel.selectors[0].getWidth(), s.selectorWidth) << s.w << "x" << s.h;
        EXPECT_EQ (panel.noiseSelector.getX(), s.selectorWidth + 24);
        EXPECT_EQ (panel.subLevel.getWidth(), s.dialWidth);
        EXPECT_EQ (panel.noiseLevel.getX(), s.dialWidth + 14);
        EXPECT_EQ (panel.subLevel.getHeight(), s.dialHeight) << s.w << "x" << s.h;
        EXPECT_EQ (panel.closeButton.getBounds(), juce::Rectangle<int> (s.w - 66, 6, 52, 22));
    }
}

TEST (SubNoisePanel, EscapeClosesOnlyThroughTheOwner)
{
    KorvaneAudioProcessor processor;
    KorvaneSubNoisePanel subNoise (processor.getParameterTree());
    KorvaneNebulaPanel nebula (processor.getParameterTree());
    const juce::KeyPress escape (juce::KeyPress::escapeKey);

    // With no onClose set, the key must come back unhandled, so that a parent component can still
    // receive it.
    EXPECT_FALSE (subNoise.keyPressed (escape));
    EXPECT_FALSE (nebula.keyPressed (escape));
    int closed = 0, synth = 0;
    // Both panels share one counter, so the 4 expected below is two Escapes plus two close
    // buttons; the 'a' key adds nothing.
    subNoise.onClose = nebula.onClose = [&closed] { ++closed; };
    subNoise.onOpenSynthPage = [&synth] { ++synth; };
    EXPECT_TRUE (subNoise.keyPressed (escape));
    EXPECT_TRUE (nebula.keyPressed (escape));
    EXPECT_FALSE (nebula.keyPressed (juce::KeyPress ('a')));
    subNoise.closeButton.onClick();
    nebula.closeButton.onClick();
    subNoise.synthButton.onClick();
    EXPECT_EQ (closed, 4);
    EXPECT_EQ (synth, 1);
}

TEST (NebulaPanel, FourDialsInATwoByTwoGrid)
{
    KorvaneAudioProcessor processor;
    KorvaneNebulaPanel panel (processor.getParameterTree());
    panel.setSize (300, 282);
    const char* const ids[] { "nebulaAmount", "nebulaSize", "nebulaSpread", "nebulaTravel" };
    for (int i = 0; i < 4; ++i)
    {
        const auto& dial = panel.dials[(size_t) i];
        EXPECT_EQ (dial.getComponentID(), juce::String ("home.nebula.") + ids[i]);
        EXPECT_TRUE (dial.isBound()) << ids[i];
        // Column is i % 2 and row is i / 2, so dial 3 sits at x 14 + 136 = 150 and y 56 + 100 =
        // 156. Its right edge, 286, leaves the same 14 px margin as on the left.
        EXPECT_EQ (dial.getBounds(), juce::Rectangle<int> (14 + (i % 2) * 136, 56 + (i / 2) * 100, 136, 100)) << ids[i];
    }
    EXPECT_TRUE (panel.dials[2].getSlider().getTooltip().contains ("+/-70")) << panel.dials[2].getSlider().getTooltip();
}

TEST (SubNoisePanel, PicturesInThreeThemes)
{
    KorvaneAudioProcessor processor;
    for (const int theme : kvane::test::galleryThemes)
    {
        KorvaneLookAndFeel lookAndFeel;
        lookAndFeel.setTheme (theme);
        KorvaneSubNoisePanel subNoise (processor.getParameterTree());
        KorvaneNebulaPanel nebula (processor.getParameterTree());
        // The casts give the list one element type, which two different panel pointers would not.
        for (juce::Component* panel : { (juce::Component*) &subNoise, (juce::Component*) &nebula })
        {
            panel->setLookAndFeel (&lookAndFeel);
            panel->setSize (330, 290);
            juce::Image image (juce::Image::ARGB, 330, 290, true);
            {
                // The inner scope ends the Graphics before the image is written out, so the
                // drawing is finished by then. The image starts transparent, hence the fill with
                // the theme's background first.
                juce::Graphics g (image);
                g.fillAll (lookAndFeel.getPalette().windowBackground);
                panel->paintEntireComponent (g, false);
            }
            const juce::String what = panel == &subNoise ? "panel-home-subnoise" : "panel-home-nebula";
            kvane::test::writeGalleryPng (image, kvane::test::galleryName (what, theme));
            panel->setLookAndFeel (nullptr);
        }
    }
}
