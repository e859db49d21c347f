// A HOME filter card: the response as the filter sounds now (left and right
// when the stereo spread separates them) over a grid, the frequency range and
// the plot's state. The curve is the analytic model, never measured audio.

#include "editor/home/KorvaneDashboard.h"

#include "editor/home/HomeFrameIds.h"
#include "editor/home/drawing/HomeColours.h"
#include "processor/KorvaneAudioProcessor.h"
#include "ui/DrawingHelpers.h"
#include "ui/HomeDrawing.h"
#include "ui/FilterResponseModel.h"
#include "ui/LanguageTypography.h"
#include "ui/FrameParameterValue.h"
#include "ui/ParameterBinding.h"
#include "ui/TextHelpers.h"
#include "ui/Translate.h"

#include <cmath>

// Collects what the response model needs, picking a source for each value: the frozen numbers
// while the graph is paused, the voice snapshot while notes sound, otherwise the published frame
// or the parameter. Paused is tested first, so it wins over live. The cutoff in inputs stays unset
// here; drawFilterCard fills it in for each channel.
KorvaneDashboard::FilterCurveValues KorvaneDashboard::filterCurveValues (int f) const
{
    // An index other than 0 counts as filter 2, which keeps the two-element arrays in range.
    f = f == 0 ? 0 : 1;
    // Filter 1 has two spellings: "filter" for cutoff and resonance, "filter1" for stereo and
    // vowels. For filter 2 both are "filter2".
    const juce::String prefix = f == 0 ? "filter" : "filter2", own = "filter" + juce::String (f + 1);
    FilterCurveValues values;
    const auto type = getFilterType (f);
    const bool paused = values.paused = graphPaused[(size_t) f];
    const bool live = values.live = refresh.live && refresh.snapshot.activeVoiceCount > 0;

    // Filter 1 follows a TONE scene's cutoff on a log2 scale; filter 2 never does.
    double w = getParameterValue (prefix + "CutoffHz", 18000.0f);
    if (f == 0 && getActiveSceneBank() == 1 && getParameterValue ("vectorAmount") > 0.0f
        && getParameterValue ("filter1SceneCutoffEnabled", 1.0f) >= 0.5f)
    {
        // Blending the logarithms makes the move even in octaves: 1000 Hz towards a scene value of
        // 4000 Hz at an amount of 50 gives 2000 Hz, not 2500. The floor of 20 keeps log2 away from
        // zero and negative input.
        const double a = getParameterValue ("vectorAmount") / 100.0;
        const double s = getBlendedSceneValues (1)[1];
        const double lw = std::log2 (std::max (w, 20.0));
        w = std::pow (2.0, a * (std::log2 (std::max (s, 20.0)) - lw) + lw);
    }
    // The blended w matters in the last case alone; a frozen or live cutoff replaces it. The
    // frozen array holds cutoffs at f, resonances at f + 2 and spreads at f + 4, so filter 2 reads
    // 1, 3 and 5.
    const double cutoff = paused ? frozenGraphValues[(size_t) f]
                          : live ? refresh.snapshot.filterCutoffsHz[(size_t) f]
                                 : kvane::ui::getFrameParameterValue (*this, kvane::home::frameIds().cutoffs[(size_t) f], w, false);
    // The division by 100 applies to the parameter branch alone, so frozen and snapshot resonances
    // must already be on the divided scale: a parameter of 40 matches a snapshot value of 0.4.
    const double resonance = paused ? frozenGraphValues[(size_t) f + 2]
                             : live ? refresh.snapshot.filterResonances[(size_t) f]
                                    : kvane::ui::getFrameParameterValue (*this, kvane::home::frameIds().resonances[(size_t) f], getParameterValue (prefix + "Resonance"), false) / 100.0;
    // With stereo switched off the spread stays 0 and both channels get the same treatment. A
    // paused graph uses its frozen spread without looking at the switch, and a live one still
    // reads the spread from the frame.
    double spread = 0.0;
    if (paused)
        spread = frozenGraphValues[(size_t) f + 4];
    else if (getParameterValue (own + "StereoEnabled", 1.0f) >= 0.5f)
        spread = kvane::ui::getFrameParameterValue (*this, kvane::home::frameIds().spreads[(size_t) f], getParameterValue (own + "CutoffSpread"), false);
    values.cutoffs = kvane::ui::stereoFilterCutoffs (cutoff, spread, type);

    // Filter type, vowels, morph and formant shift follow the current parameters even while
    // paused; the frozen values cover cutoff, resonance and spread.
    auto& inputs = values.inputs;
    inputs.filterType = type;
    inputs.vowelA = (int) getParameterValue (own + "VowelA", 0.0f);
    inputs.vowelB = (int) getParameterValue (own + "VowelB", 3.0f);
    inputs.vowelMorph = getParameterValue (own + "VowelMorph") / 100.0;
    inputs.formantShift = getParameterValue (own + "FormantShift");
    inputs.resonance = resonance;
    return values;
}

// Paints in two layers. The frame, inset and grid go through cardPictures under a key, and the
// curves and labels join that picture once they have settled or are drawn straight onto the screen
// while they move.
void KorvaneDashboard::drawFilterCard (juce::Graphics& g, int f)
{
    f = f == 0 ? 0 : 1;
    const auto card = layout.filter (f);
    const auto colours = kvane::home::drawing::filterCardColours (palette, f);
    const auto accent = colours.left, second = colours.right;
    const auto title = f == 0 ? kvane::ui::translate ("FILTER 1") : kvane::ui::translate ("FILTER 2");

    const auto plot = graphArea (f);
    // With no room for a plot the card is drawn as frame and title alone, before any curve values
    // are worked out.
    if (plot.getWidth() <= 0 || plot.getHeight() <= 0)
    {
        drawCard (g, card, title, accent, true); // catalogue: translated above
        return;
    }
    const auto p = plot.toFloat();

    const auto values = filterCurveValues (f);
    const auto& inputs = values.inputs;
    const auto& type = inputs.filterType;
    const auto& cutoffs = values.cutoffs;
    const bool paused = values.paused, live = values.live;
    const double resonance = inputs.resonance;
    const bool split = cutoffs.right != cutoffs.left;

    // The card is one picture; curves (and the labels over them) that move
    // from frame to frame, under live modulation, are drawn over a picture of
    // the rest rather than painting the picture again every frame. The live
    // values come a block at a time, so a moving curve keeps still on some
    // frames: it joins the picture only once it has held for a few.
    constexpr int settleFrames = 8;
    // This key must hold whatever shapes a curve or its labels. An input left out could change
    // while the key stays equal, and the stored picture would go on showing the old curve.
    kvane::home::CardPictureKey curveKey;
    curveKey.add ((std::int64_t) type.family).add (type.response).add (type.legacyModel).add (type.steepSlope).add (type.menuItemId).add (inputs.vowelA)
        .add (inputs.vowelB).add (inputs.vowelMorph).add (inputs.formantShift).add (resonance).add (cutoffs.left).add (cutoffs.right)
        .add (paused).add (live);
    const bool curvesStill = cardPictures.keepsStill (f, curveKey, settleFrames);

    // The graphics context is a parameter because the same code paints into the stored picture or
    // directly on the screen.
    const auto paintCurves = [&] (juce::Graphics& pg) {
        // The curve keeps 8 px clear above and below and 6 px at the sides. In a plot of 212 by
        // 116 the inner area is 200 by 100, so a model point (0.5, 0.4) lands 106 px right and 48
        // px down from the plot's corner.
        const float y0 = p.getY() + 8.0f, h = std::max (p.getHeight() - 16.0f, 0.0f);
        const float x0 = p.getX() + 6.0f, wInner = std::max (p.getWidth() - 12.0f, 0.0f);
        auto channelInputs = inputs;
        // Equal cutoffs need one pass, in the left channel's colour. When they differ, the second
        // pass reuses the inputs with the right cutoff and draws over the first.
        for (int channel = 0; channel < (split ? 2 : 1); ++channel)
        {
            channelInputs.cutoff = channel == 0 ? cutoffs.left : cutoffs.right;
            const auto curve = kvane::ui::computeFilterResponseCurve (channelInputs);
            juce::Path path;
            for (int i = 0; i < kvane::ui::FilterResponseCurve::numPoints; ++i)
            {
                const auto& point = curve.points[(size_t) i];
                const juce::Point<float> at (x0 + wInner * point.x, y0 + h * point.y);
                if (i == 0)
                    path.startNewSubPath (at);
                else
                    path.lineTo (at);
            }
            const auto colour = channel == 0 ? accent : second;
            // The fill comes first so that the glowing line stays on top of it.
            kvane::ui::fillUnderCurve (pg, path, p, colour.withAlpha (0.1f), colour.withAlpha (0.0f));
            kvane::ui::strokeSoftGlowPath (pg, path, colour, 1.5f);
        }
    };
    const auto paintLabels = [&] (juce::Graphics& pg) {
        const int bottom = plot.getBottom() + 2;
        pg.setFont (kvane::ui::fontForLanguage (9.0f, juce::Font::plain));
        pg.setColour (palette.textMuted);
        kvane::ui::drawLocalisedFittedText (pg, "20 Hz", { plot.getX(), bottom, 40, 12 }, juce::Justification::centredLeft, 1, 0.72f);
        // The state text fits between the two range labels with 1 px to spare on either side: it
        // starts at 41 after a label 40 wide and ends 46 px short of the right edge.
        const juce::Rectangle<int> stateArea (plot.getX() + 41, bottom, plot.getWidth() - 87, 12);
        if (paused)
            kvane::ui::drawLocalisedFittedText (pg, "PAUSED", stateArea, juce::Justification::centred, 1, 0.72f);
        else if (live)
            kvane::ui::drawLocalisedFittedText (pg, "LIVE SCHEMATIC", stateArea, juce::Justification::centred, 1, 0.72f);
        else
            kvane::ui::drawLocalisedFittedText (pg, "SCHEMATIC", stateArea, juce::Justification::centred, 1, 0.72f);
        kvane::ui::drawLocalisedFittedText (pg, "20 kHz", { plot.getRight() - 45, bottom, 45, 12 }, juce::Justification::centredRight, 1, 0.72f);
        pg.setColour (accent);
        if (! split)
            kvane::ui::drawLocalisedFittedText (pg, "L = R", { plot.getX() + 8, plot.getY() + 3, 42, 13 }, juce::Justification::centredLeft, 1, 0.72f);
        else
        {
            kvane::ui::drawLocalisedFittedText (pg, "L", { plot.getX() + 8, plot.getY() + 3, 42, 13 }, juce::Justification::centredLeft, 1, 0.72f);
            pg.setColour (second);
            kvane::ui::drawLocalisedFittedText (pg, "R", { plot.getX() + 30, plot.getY() + 3, 20, 13 }, juce::Justification::centredLeft, 1, 0.72f);
        }
    };

    // curvesStill is part of the key because a picture with curves differs from one without. The
    // curve values are added only once they are still; added while moving, they would change the
    // key and force a new picture on each such frame.
    auto key = kvane::home::cardPictureKey (palette);
    key.add (title).add (accent).add (second).add (plot).add (curvesStill);
    if (curvesStill)
        key.add (curveKey);
    cardPictures.draw (g, card, palette.windowBackground, key, [&] (juce::Graphics& pg) {
        paintCardFrame (pg, card, title, accent, true);
        pg.setColour (palette.inset);
        pg.fillRoundedRectangle (p, 3.0f);
        pg.setGradientFill (juce::ColourGradient (accent.withAlpha (0.14f), p.getX() + 0.35f * p.getWidth(), p.getY() + 0.25f * p.getHeight(),
                                                  juce::Colours::transparentBlack, p.getRight(), p.getBottom(), true));
        pg.fillRoundedRectangle (p, 3.0f);
        kvane::ui::drawGridLines (pg, p, palette.gridDot.withAlpha (0.82f), 10, 5);
        // These insets repeat those of paintCurves and must change together with them, or the
        // level line at 0.4 of the height would no longer match the curve's scale.
        const float y0 = p.getY() + 8.0f, h = std::max (p.getHeight() - 16.0f, 0.0f);
        const float x0 = p.getX() + 6.0f, wInner = std::max (p.getWidth() - 12.0f, 0.0f);
        pg.setColour (palette.textMuted.withAlpha (0.35f));
        pg.drawLine (x0, y0 + 0.4f * h, x0 + wInner, y0 + 0.4f * h, 0.7f);
        if (curvesStill)
        {
            paintCurves (pg);
            paintLabels (pg);
        }
    });
    // Moving curves have to follow the picture, which would otherwise cover them.
    if (! curvesStill)
    {
        paintCurves (g);
        paintLabels (g);
    }
}
