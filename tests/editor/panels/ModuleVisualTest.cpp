// KorvaneModuleVisual: what each kind watches, when the refresh repaints, and
// what the paint shows in a few telling states.

#include "editor/panels/KorvaneModuleVisual.h"
#include "editor/panels/ModuleCard.h"
#include "editor/panels/PhaseShapePicture.h"
#include "processor/KorvaneAudioProcessor.h"
#include "ui/ComponentProperties.h"
#include "ui/KorvaneLookAndFeel.h"
#include "ui/Translate.h"
#include "ui/InkSupport.h"
#include "ui/PixelDifference.h"
#include "ui/UiTestSupport.h"

#include <gtest/gtest.h>

namespace
{
void setParameter (KorvaneAudioProcessor& p, const juce::String& id, float value)
{
    auto* parameter = p.getParameterTree().getParameter (id);
    // The assertion leaves only this helper, not the calling test. It still prevents the null
    // pointer from being used on the next line.
    ASSERT_NE (parameter, nullptr) << id;
    // Callers pass values in the parameter's own units, while the host notification expects 0 to
    // 1.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

float parameterValue (KorvaneAudioProcessor& p, const juce::String& id)
{
    // The raw value is in the parameter's own units, so it can be handed back to setParameter to
    // restore it. The id must exist, as the pointer is used unchecked.
    return p.getParameterTree().getRawParameterValue (id)->load();
}

// Counts the pixels close to the colour.
int pixelsNear (const juce::Image& image, juce::Colour colour, juce::Rectangle<int> area)
{
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            // The three channel differences are added up, so 60 is the limit for all of them
            // together. The alpha test leaves out faint edge pixels.
            if (std::abs (c.getRed() - colour.getRed()) + std::abs (c.getGreen() - colour.getGreen())
                    + std::abs (c.getBlue() - colour.getBlue()) < 60 && c.getAlpha() > 200)
                ++count;
        }
    return count;
}
} // namespace

TEST (ModuleVisual, EveryWatchedIdNamesAParameter)
{
    KorvaneAudioProcessor processor;
    // Kinds with several instances are checked at the first and the last index. An unknown kind,
    // 11 or -1, watches nothing and must return an empty list.
    const struct
    {
        int kind, index, count;
    } cases[] { { 0, 0, 51 }, { 1, 0, 51 }, { 2, 0, 8 }, { 3, 0, 3 }, { 3, 3, 3 }, { 4, 0, 6 }, { 5, 0, 8 }, { 6, 0, 8 },
                { 7, 0, 4 }, { 7, 3, 4 }, { 8, 0, 97 }, { 9, 0, 8 }, { 9, 3, 8 }, { 10, 0, 32 }, { 11, 0, 0 }, { -1, 0, 0 } };
    for (const auto& c : cases)
    {
        const auto ids = KorvaneModuleVisual::watchedIdsFor (c.kind, c.index);
        EXPECT_EQ (ids.size(), c.count) << c.kind << "." << c.index;
        // A misspelt id would otherwise go unnoticed: the visual would show 0 for it and not
        // follow the parameter.
        for (const auto& id : ids)
            EXPECT_NE (processor.getParameterTree().getParameter (id), nullptr) << c.kind << "." << c.index << " " << id;
    }
    // The first oscillator and the first envelope have ids without a number, so they can't be
    // built from the index as the later ones are. Index 2 names the third instance, hence osc3 and
    // env3.
    EXPECT_EQ (KorvaneModuleVisual::watchedIdsFor (3, 0)[2], "wavetablePosition");
    EXPECT_EQ (KorvaneModuleVisual::watchedIdsFor (3, 2)[2], "osc3WavetablePosition");
    EXPECT_EQ (KorvaneModuleVisual::watchedIdsFor (9, 0)[3], "sustainPercent");
    EXPECT_EQ (KorvaneModuleVisual::watchedIdsFor (9, 2)[3], "env3Sustain");
}

TEST (ModuleVisual, IdentityClicksAndAccessibility)
{
    KorvaneAudioProcessor processor;
    // The component id is made from kind and index only, so two visuals of the same module share
    // it.
    KorvaneModuleVisual a (processor, 9, 1), b (processor, 9, 1);
    EXPECT_EQ (a.getComponentID(), "detail.visual.9.1");
    EXPECT_EQ (a.getComponentID(), b.getComponentID());
    // Both flags start as true, so the false results must come from the call.
    bool self = true, children = true;
    a.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);
    EXPECT_FALSE (a.isAccessible());
    // An unknown id reads as zero instead of failing.
    EXPECT_EQ (a.getDisplayedValue ("noSuchParameter"), 0.0f);
}

TEST (ModuleVisual, RepaintsOnlyWhenWhatItShowsChanged)
{
    KorvaneAudioProcessor processor;
    struct Case
    {
        int kind, index;
        juce::String parameter;
        float value;
        bool repaints = true; // false: the value moves, the picture does not show it
    };
    // finishEnabled is given the opposite of its current value, so the case is a real change
    // whatever the default is.
    const Case cases[] {
        { 0, 0, "vectorX", 20.0f },          { 1, 0, "vectorMotionDepthX", 70.0f }, { 1, 0, "sceneAnchor02Y", 30.0f },
        { 2, 0, "filterRouting", 2.0f },     { 2, 0, "finishEnabled", 1.0f - parameterValue (processor, "finishEnabled") },        { 3, 1, "osc2WarpAmount", 40.0f },
        { 4, 0, "unisonRandomPan", 50.0f },  { 5, 0, "macro3", 80.0f },              { 6, 0, "macro8", 10.0f },
        { 7, 2, "lfo3PhaseDegrees", 90.0f }, { 8, 0, "seq17Gate", 30.0f },           { 9, 0, "ampEnvHoldMs", 250.0f },
        { 9, 3, "env4ReleaseCurve", -50.0f }, { 10, 0, "fxSlot5Enabled", 0.0f },
        // The signal flow draws no levels: a vector motion moves the
        // oscillators' effective gains at every frame.
        { 2, 0, "oscillatorGain", -12.0f, false }, { 2, 0, "osc4Gain", -24.0f, false },
    };
    for (const auto& c : cases)
    {
        // A new visual for each case starts its repaint counter at zero.
        KorvaneModuleVisual visual (processor, c.kind, c.index);
        visual.setBounds (0, 0, 300, 120);
        // Needed because a hidden visual skips its refresh, and the counter would stay at zero.
        visual.setVisible (true);
        const kvane::SceneEvaluationState snapshot;
        // The first refresh has nothing to compare with, so it requests a repaint in every case.
        visual.refreshIfChanged (snapshot, false);
        EXPECT_EQ (visual.getRepaintRequestCount(), 1) << c.parameter;
        visual.refreshIfChanged (snapshot, false);
        EXPECT_EQ (visual.getRepaintRequestCount(), 1) << c.parameter << ": same values, no repaint";
        const float before = parameterValue (processor, c.parameter);
        setParameter (processor, c.parameter, c.value);
        visual.refreshIfChanged (snapshot, false);
        EXPECT_EQ (visual.getRepaintRequestCount(), c.repaints ? 2 : 1) << c.parameter << (c.repaints ? ": a change repaints" : ": not shown, no repaint");
        // The processor is shared by all cases, so each one puts its parameter back for the next.
        setParameter (processor, c.parameter, before);
    }
}

TEST (ModuleVisual, SignatureFollowsMacroNamesFramesAndTheLivePosition)
{
    KorvaneAudioProcessor processor;
    const kvane::SceneEvaluationState none;

    KorvaneModuleVisual macros (processor, 6, 0);
    macros.setVisible (true);
    macros.refreshIfChanged (none, false);
    // Names and colours are set through the processor's own methods and not as parameters, so the
    // signature has to include them beside the watched ids.
    processor.setMacroName (2, "Grit");
    macros.refreshIfChanged (none, false);
    EXPECT_EQ (macros.getRepaintRequestCount(), 2);
    processor.setMacroColour (2, 5);
    macros.refreshIfChanged (none, false);
    EXPECT_EQ (macros.getRepaintRequestCount(), 3);

    // The editor's effective frame on a parent wins over the parameter.
    juce::Component parent;
    parent.setVisible (true);
    KorvaneModuleVisual envelope (processor, 9, 0);
    parent.addAndMakeVisible (envelope);
    envelope.refreshIfChanged (none, false);
    // The dynamic object is reference counted. The var stored in the parent's properties keeps it
    // alive, which is why the raw pointer can still be used to change it further down.
    auto* frame = new juce::DynamicObject();
    frame->setProperty ("attackMs", 1234.0);
    parent.getProperties().set (kvane::ui::props::kvaneEffectiveFrame, juce::var (frame));
    // The visual itself has no such property, so the value is found on its parent.
    EXPECT_FLOAT_EQ (envelope.getDisplayedValue ("attackMs"), 1234.0f);
    envelope.refreshIfChanged (none, false);
    EXPECT_EQ (envelope.getRepaintRequestCount(), 2);

    // Hidden: the refresh does nothing at all.
    parent.setVisible (false);
    // The frame really changes, so the unchanged counter is due to visibility alone. Only the
    // parent is hidden, so the visual has to take its parents into account and not just its own
    // flag.
    frame->setProperty ("attackMs", 10.0);
    envelope.refreshIfChanged (none, false);
    EXPECT_EQ (envelope.getRepaintRequestCount(), 2);

    // The vector marker: the middle before the first refresh, then the
    // parameters, and the engine's live position only while live and a
    // voice sounds (with no note the engine's X/Y is not where one plays).
    KorvaneModuleVisual vector (processor, 0, 0);
    vector.setVisible (true);
    EXPECT_EQ (vector.getDisplayedVectorPosition(), (juce::Point<float> { 0.5f, 0.5f }));
    setParameter (processor, "vectorX", 25.0f);
    setParameter (processor, "vectorY", 75.0f);
    kvane::SceneEvaluationState live;
    live.sequence = 7;
    live.displayVectorX = 0.9f;
    live.displayVectorY = 0.1f;
    // The rows run in order on the same visual. Rows one and two show the parameters for different
    // reasons, first not live, then live without a voice. Row three shows the engine's position,
    // and row four returns to the parameters once the voice is gone.
    const struct
    {
        bool live;
        int voices;
        juce::Point<float> shown;
    } cases[] { { false, 3, { 0.25f, 0.75f } }, { true, 0, { 0.25f, 0.75f } }, { true, 1, { 0.9f, 0.1f } },
                { true, 0, { 0.25f, 0.75f } } };
    for (const auto& c : cases)
    {
        live.activeVoiceCount = c.voices;
        vector.refreshIfChanged (live, c.live);
        EXPECT_NEAR (vector.getDisplayedVectorPosition().x, c.shown.x, 1e-4f) << c.live << " " << c.voices;
        EXPECT_NEAR (vector.getDisplayedVectorPosition().y, c.shown.y, 1e-4f) << c.live << " " << c.voices;
    }
    // Counted out: one for the first refresh, none for the second row with the same position, one
    // for the jump to the live position and one for the way back.
    EXPECT_EQ (vector.getRepaintRequestCount(), 3) << "the marker moved twice after the first refresh";
}

TEST (ModuleVisual, SceneOwnPositionAndBank)
{
    KorvaneAudioProcessor processor;
    // No refresh is called in this test: the bank and the position are read from the parameters at
    // each call.
    KorvaneModuleVisual vector (processor, 1, 0);
    setParameter (processor, "sceneCustomEnabled", 1.0f);
    // The custom scene counts as bank 3 and takes precedence over the home bank while it is
    // enabled.
    EXPECT_EQ (vector.getSceneBank(), 3);
    setParameter (processor, "sceneOwnXY", 1.0f);
    setParameter (processor, "scenePosition3X", 10.0f);
    setParameter (processor, "scenePosition3Y", 40.0f);
    // With its own X/Y enabled, the scene's stored position is used, scaled from percent to 0 to
    // 1.
    EXPECT_NEAR (vector.getVectorPosition().x, 0.1f, 1e-4f);
    EXPECT_NEAR (vector.getVectorPosition().y, 0.4f, 1e-4f);
    setParameter (processor, "sceneCustomEnabled", 0.0f);
    setParameter (processor, "homeSceneBank", 2.0f);
    // With the custom scene off, homeSceneBank decides again.
    EXPECT_EQ (vector.getSceneBank(), 2);
}

TEST (ModuleVisual, PaintsNothingWithoutTheProductLookAndFeel)
{
    KorvaneAudioProcessor processor;
    juce::LookAndFeel_V4 plain;
    for (int kind = 0; kind <= 10; ++kind)
    {
        KorvaneModuleVisual visual (processor, kind, 0);
        // The visuals take their palette from KorvaneLookAndFeel. With any other class they must
        // leave the image untouched instead of casting blindly, so each sampled pixel stays
        // transparent.
        visual.setLookAndFeel (&plain);
        visual.setBounds (0, 0, 200, 100);
        const auto image = kvane::test::paintToImage (visual);
        for (int y = 0; y < image.getHeight(); y += 7)
            for (int x = 0; x < image.getWidth(); x += 7)
                ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0) << kind;
        // Detached before the visual goes, so no component refers to the look and feel when it is
        // destroyed.
        visual.setLookAndFeel (nullptr);
    }
}

TEST (ModuleVisual, AnOscillatorSlotWithoutABankShowsTheFactoryShape)
{
    // The engine plays the factory bank for an empty slot; the picture shows
    // that wave rather than an empty grid.
    const auto palette = kvane::ui::themePalette (0);
    // The accent for each oscillator slot; the order is not the slot order, so a wrong index shows
    // up as a missing colour.
    static const int sourceAccents[] { 0, 4, 1, 2 };
    for (int slot = 0; slot < 4; ++slot)
    {
        juce::Image image (juce::Image::ARGB, 260, 140, true);
        {
            // The inner scope ends the Graphics object before the pixels are read, so all drawing
            // has reached the image.
            juce::Graphics g (image);
            kvane::ui::visuals::drawPhaseShape (g, { 0.0f, 0.0f, 260.0f, 140.0f }, palette, nullptr, { slot, 0, 0.0f, 0.0f });
        }
        // The top 20 px are left out of the count, and more than 60 matching pixels are asked for,
        // so a few stray ones do not pass as a wave.
        EXPECT_GT (pixelsNear (image, palette.accent (sourceAccents[slot]), { 0, 20, 260, 120 }), 60) << "slot " << slot;
    }
}

TEST (ModuleVisual, CompactAndFullFormsSwitchAbove60Pixels)
{
    KorvaneAudioProcessor processor;
    KorvaneLookAndFeel lookAndFeel;
    lookAndFeel.setTheme (0);
    // Both kinds must switch at the same height: 60 px is still compact and 61 px is already the
    // full card.
    for (const int kind : { 7, 9 })
    {
        KorvaneModuleVisual visual (processor, kind, 0);
        visual.setLookAndFeel (&lookAndFeel);
        // The full card fills its corner with the well colour; the compact curve leaves it empty.
        visual.setBounds (0, 0, 200, 60);
        // The pixel lies near the bottom edge, halfway across, and is covered only once the card
        // paints its background.
        EXPECT_EQ (kvane::test::paintToImage (visual).getPixelAt (100, 58).getAlpha(), 0) << kind;
        visual.setBounds (0, 0, 200, 61);
        EXPECT_EQ (kvane::test::paintToImage (visual).getPixelAt (100, 58).getAlpha(), 255) << kind;
        visual.setLookAndFeel (nullptr);
    }
}

TEST (ModuleVisual, TheLfoPhaseFooterIsACaption)
{
    // The footer's "PHASE n°" is drawn as a bold caption: its ink matches the
    // same text drawn as a caption in the same box, not drawn plain.
    KorvaneAudioProcessor processor;
    KorvaneLookAndFeel lookAndFeel;
    lookAndFeel.setTheme (0);
    // The id is taken from the visual's own list, so the test relies on the phase being the second
    // entry for this kind.
    const auto phaseId = KorvaneModuleVisual::watchedIdsFor (7, 0)[1];
    setParameter (processor, phaseId, 135.0f);
    KorvaneModuleVisual visual (processor, 7, 0);
    visual.setLookAndFeel (&lookAndFeel);
    // At 160 px the visual is well over the compact limit, so the full card with its footer is
    // drawn.
    visual.setBounds (0, 0, 320, 160);
    const auto image = kvane::test::paintToImage (visual);
    visual.setLookAndFeel (nullptr);

    // The same layout helpers give the footer box, so the text is looked for where the card places
    // it.
    const auto box = kvane::ui::splitRow (kvane::ui::moduleCardRects (visual.getLocalBounds().toFloat()).footer).start;
    const auto area = box.getSmallestIntegerContainer().expanded (2);
    // The corner of the search area lies beside the text, so it supplies the background for both
    // references. Ink is then measured against the same colour in all three images.
    const auto fill = image.getPixelAt (area.getX(), area.getY());
    const auto text = kvane::ui::translate ("PHASE") + "  135" + juce::String::fromUTF8 ("\xc2\xb0");
    // Draws the expected text on a plain ground in one of the two styles and returns its ink
    // count, measured with the same area and threshold as the real picture.
    const auto inkOf = [&] (bool caption) {
        juce::Image reference (juce::Image::ARGB, image.getWidth(), image.getHeight(), true);
        juce::Graphics g (reference);
        g.fillAll (fill);
        const auto colour = lookAndFeel.getPalette().textSecondary;
        if (caption)
            kvane::ui::drawCardCaption (g, box, text, colour, 9.0f);
        else
            kvane::ui::drawRowEndText (g, box, text, colour, 9.0f, false);
        return kvane::test::inkIn (reference, area, fill, 60).pixels;
    };
    const int drawn = kvane::test::inkIn (image, area, fill, 60).pixels, caption = inkOf (true), plain = inkOf (false);
    // The two styles must differ clearly first, otherwise the next comparison could not tell them
    // apart.
    ASSERT_GT (caption, plain + 10);
    // The count only has to be nearer to the caption than to the plain text, which allows for
    // small differences in rendering.
    EXPECT_LT (std::abs (drawn - caption), std::abs (drawn - plain)) << drawn << " caption " << caption << " plain " << plain;
}

TEST (ModuleVisual, ThePhaseShapeKeepsItsCardAndGridAsPaintedDirectly)
{
    // The card, title and grid are kept in a picture while the wave moves:
    // the visual must look as its parts painted directly, after the wave,
    // the theme and the size changed too.
    KorvaneAudioProcessor processor;
    KorvaneLookAndFeel lookAndFeel;
    KorvaneModuleVisual visual (processor, KorvaneModuleVisual::PhaseShape, 1);
    visual.setLookAndFeel (&lookAndFeel);
    // Paints the reference from scratch with no kept picture: the panel surface inset by half a
    // pixel, then the shape with margins of 14 px at the sides and 12 px above and below. These
    // numbers have to follow the visual's own layout.
    const auto direct = [&] (int theme) {
        const auto palette = kvane::ui::themePalette (theme);
        juce::Image image (juce::Image::ARGB, visual.getWidth(), visual.getHeight(), true);
        juce::Graphics g (image);
        const auto b = visual.getLocalBounds().toFloat();
        kvane::ui::drawCachedPanelSurface (g, { 0.5f, 0.5f, b.getWidth() - 1.0f, b.getHeight() - 1.0f }, palette, palette.accent0);
        // Index 1 is the second oscillator, so the osc2 parameters are read. Warp amount and
        // position are percentages and are scaled to 0 to 1.
        kvane::ui::visuals::drawPhaseShape (g, { 14.0f, 12.0f, b.getWidth() - 28.0f, b.getHeight() - 24.0f }, palette, nullptr,
                                            { 1, (int) parameterValue (processor, "osc2WarpMode"),
                                              parameterValue (processor, "osc2WarpAmount") * 0.01f,
                                              parameterValue (processor, "osc2WavetablePosition") * 0.01f });
        return image;
    };
    // Each row changes something against the row before: first the wave only, then the theme only,
    // then theme, size and wave, and last the theme alone again. A kept picture that ignored the
    // theme or the size would be caught.
    const struct
    {
        int theme, width, height;
        float position, warp;
    } steps[] { { 0, 340, 150, 0.0f, 0.0f }, { 0, 340, 150, 60.0f, 40.0f }, { 2, 340, 150, 60.0f, 40.0f },
                { 3, 300, 120, 25.0f, 80.0f }, { 0, 300, 120, 25.0f, 80.0f } };
    // A warp mode is chosen so that the warp amounts in the steps take part in the drawing.
    setParameter (processor, "osc2WarpMode", 2.0f);
    // The same visual runs through all steps on purpose, since a new one would have no older
    // picture to reuse.
    for (const auto& step : steps)
    {
        lookAndFeel.setTheme (step.theme);
        visual.setBounds (0, 0, step.width, step.height);
        setParameter (processor, "osc2WavetablePosition", step.position);
        setParameter (processor, "osc2WarpAmount", step.warp);
        // No refresh is called before painting, so the paint itself has to notice a new theme or
        // size.
        const auto d = kvane::test::compareImages (kvane::test::paintToImage (visual), direct (step.theme));
        // A difference of up to 2 allows for rounding when the kept picture is laid under the
        // wave.
        EXPECT_LE (d.largest, 2) << "theme " << step.theme << ", " << step.width << " px, position " << step.position;
    }
    visual.setLookAndFeel (nullptr);
}
