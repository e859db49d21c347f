// HOME's MODULATION card: the selected source's name, a one-line summary and
// its shape over a grid — the envelope's outline with the newest voice's stage,
// two cycles of the LFO, or the MSEG's points with its loop or sustain marker.
// What it draws, and from which parameters, comes from ModulationCardShape;
// this file only draws it.

#include "editor/home/KorvaneDashboard.h"

#include "editor/home/HomeModel.h"
#include "editor/home/drawing/HomeColours.h"
#include "editor/home/drawing/ModulationCardShape.h"
#include "ui/HomeDrawing.h"
#include "ui/DrawingHelpers.h"
#include "ui/LanguageTypography.h"
#include "ui/TextHelpers.h"
#include "ui/Translate.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

void KorvaneDashboard::drawModulationShape (juce::Graphics& g)
{
    const auto shape = kvane::home::drawing::modulationCardShape (*this, palette);
    const auto m = layout.modulationCard();
    const auto k = shape.colour;
    const auto& p = shape.plot;
    const auto& path = shape.path;
    const auto& dots = shape.points;
    const auto& sustainX = shape.sustainX;
    const auto& loopBand = shape.loopBand;

    // 1. Header.
    const juce::Rectangle<int> titleArea (m.getX() + 164, m.getY() + 38, 120, 16);
    const juce::Rectangle<int> summaryArea (m.getX() + 286, m.getY() + 38, m.getWidth() - 302, 16);
    const auto title = kvane::ui::translate ("MODULATION");
    const auto paintHeader = [&] (juce::Graphics& pg) {
        paintCardFrame (pg, m, title, palette.accent1, true);
        kvane::ui::drawRoleText (pg, kvane::ui::asShown (shape.heading), titleArea, 1, false, palette.textPrimary, juce::Justification::centredLeft);
        kvane::ui::drawRoleText (pg, kvane::ui::asShown (shape.summary), summaryArea, 0, false, palette.textMuted, juce::Justification::centredRight);
    };

    // 2. Plot and grid.
    auto key = kvane::home::cardPictureKey (palette);
    key.add (m).add (title).add (shape.heading).add (shape.summary);
    if (! shape.plotShown)
    {
        cardPictures.draw (g, m, palette.windowBackground, key, paintHeader);
        return;
    }
    const auto paintPlot = [&] (juce::Graphics& pg) {
        pg.setColour (palette.inset);
        pg.fillRoundedRectangle (p, 3.0f);
        pg.setGradientFill (juce::ColourGradient (k.withAlpha (0.12f), p.getX() + 70.0f, p.getY() + 10.0f, juce::Colours::transparentBlack,
                                                  p.getRight(), p.getBottom(), true));
        pg.fillRoundedRectangle (p, 3.0f);
        kvane::ui::drawGridLines (pg, p, palette.gridDot.withAlpha (0.82f), 18, 5);
    };

    const auto paintShape = [&] (juce::Graphics& pg) {
        if (sustainX.has_value())
        {
            pg.setColour (palette.accent3.withAlpha (0.72f)); // the alert colour
            pg.drawVerticalLine ((int) *sustainX, p.getY(), p.getBottom());
        }
        if (loopBand.has_value())
        {
            const float xa = loopBand->first, xb = loopBand->second;
            pg.setColour (k.withAlpha (0.08f));
            pg.fillRect (juce::Rectangle<float> (xa, p.getY(), xb - xa, p.getHeight()));
            pg.setColour (k.withAlpha (0.48f));
            pg.drawVerticalLine ((int) xa, p.getY(), p.getBottom());
            pg.drawVerticalLine ((int) xb, p.getY(), p.getBottom());
        }
        // 7. Area and glowing stroke.
        kvane::ui::fillUnderCurve (pg, path, p, k.withAlpha (0.18f), k.withAlpha (0.02f));
        kvane::ui::strokeSoftGlowPath (pg, path, k, 1.5f);
    };
    const auto paintPoints = [&] (juce::Graphics& pg) {
        for (const auto& d : dots)
        {
            pg.setColour (k.withAlpha (0.13f));
            pg.fillEllipse (juce::Rectangle<float> (14.0f, 14.0f).withCentre (d));
            pg.setColour (k);
            pg.fillEllipse (juce::Rectangle<float> (7.0f, 7.0f).withCentre (d));
        }
    };

    // The card, its plot and the shape change only with the source and its
    // settings: one picture. The newest voice's stage moves over it, under the points.
    const auto& record = shape.stage;
    const bool stageShown = record.has_value();
    key.add (k).add (p.getSmallestIntegerContainer()).add (sustainX.value_or (-1.0f)).add (loopBand.has_value())
        .add (loopBand.value_or (std::pair<float, float> {}).first).add (loopBand.value_or (std::pair<float, float> {}).second)
        .add (stageShown);
    for (juce::Path::Iterator it (path); it.next();)
        key.add ((int) it.elementType).add (it.x1).add (it.y1).add (it.x2).add (it.y2).add (it.x3).add (it.y3);
    for (const auto& d : dots)
        key.add (d.x).add (d.y);
    cardPictures.draw (g, m, palette.windowBackground, key, [&] (juce::Graphics& pg) {
        paintHeader (pg);
        paintPlot (pg);
        paintShape (pg);
        if (! stageShown)
            paintPoints (pg);
    });

    // 8. The newest voice's stage on the envelope.
    if (stageShown)
    {
        const int stage = (int) record->stage;
        const float q = stage == 4 ? 0.5f : std::clamp (record->progress, 0.0f, 1.0f);
        const float x = dots[(size_t) stage - 1].x + q * (dots[(size_t) stage].x - dots[(size_t) stage - 1].x);
        const float level = std::clamp (record->level, 0.0f, 1.0f);
        g.setColour (k.withAlpha (0.55f));
        g.drawLine (x, p.getY() + 2.0f, x, p.getBottom() - 2.0f, 1.2f);
        g.setColour (palette.textPrimary);
        g.fillEllipse (juce::Rectangle<float> (7.0f, 7.0f).withCentre ({ x, kvane::ui::graphPoint (p, 0.0f, level, 1.0f).y }));
        static constexpr const char* stageNames[5] { kvane::ui::translatable ("ATTACK"), kvane::ui::translatable ("HOLD"),
                                                     kvane::ui::translatable ("DECAY"), kvane::ui::translatable ("SUSTAIN"),
                                                     kvane::ui::translatable ("RELEASE") };
        const auto text = kvane::ui::translate (stageNames[stage - 1]) + "  " + juce::String (juce::roundToInt (level * 100.0f)) + "%"; // catalogue: marked above
        // Top right: the attack's peak and its handles sit at the top left.
        kvane::ui::drawRoleText (g, kvane::ui::asShown (text), juce::Rectangle<float> (p.getRight() - 138.0f, p.getY() + 3.0f, 130.0f, 15.0f).toNearestInt(), 0, false,
                                 palette.textPrimary, juce::Justification::centredRight);

        // 9. Points.
        paintPoints (g);
    }
}
