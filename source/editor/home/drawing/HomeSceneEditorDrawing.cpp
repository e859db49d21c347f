// HOME's scene editor, the parts that are not controls: the XY field with its
// grid, the four points linked to the base position, the live position, one
// weight bar per point, and the value columns (OSC MIX, TONE, FX) or the
// CUSTOM lane backdrops. The geometry is the pointer handling's (HomeFieldGeometry).

#include "editor/home/KorvaneDashboard.h"

#include "editor/home/HomeFrameIds.h"
#include "editor/home/HomeFieldGeometry.h"
#include "editor/home/HomeModel.h"
#include "editor/home/drawing/HomeColours.h"
#include "editor/home/drawing/SceneEditorValues.h"
#include "engine/scene/SceneModel.h"
#include "ui/HomeDrawing.h"
#include "ui/FrameParameterValue.h"
#include "ui/ParameterBinding.h"
#include "ui/TextHelpers.h"
#include "ui/Translate.h"

juce::Colour KorvaneDashboard::getSceneColour (int corner, juce::Colour fallback) const
{
    corner = juce::jlimit (0, 3, corner);
    // The chosen colours are read from the state tree once per change of it
    // (its revision) or of the bank shown, not for every point drawn.
    auto& chosen = sceneColourChoices;
    const auto revision = stateRevision.load (std::memory_order_acquire);
    const int bank = getActiveSceneBank();
    if (! chosen.read || chosen.revision != revision || chosen.bank != bank)
    {
        for (int k = 0; k < 4; ++k)
            chosen.indices[(size_t) k] = model.getSceneColourIndex (k);
        chosen.revision = revision;
        chosen.bank = bank;
        chosen.read = true;
    }
    return kvane::home::drawing::scenePointColour (palette, themeIndex, chosen.indices[(size_t) corner], corner, fallback);
}

void KorvaneDashboard::paintSceneEditor (juce::Graphics& g)
{
    namespace values = kvane::home::drawing;
    const auto card = layout.modulationCard();
    const auto field = kvane::ui::sceneField (card);
    const auto f = field.bounds;
    std::array<juce::Colour, 4> colours;
    for (int j = 0; j < 4; ++j)
        colours[(size_t) j] = getSceneColour (j, values::sceneEditorPointColour (palette, j));

    // 1-2. Backdrop and grid.
    g.setColour (palette.inset);
    g.fillRoundedRectangle (f.getX() - 7.0f, f.getY() - 7.0f, 144.0f, std::max (f.getHeight() + 14.0f, 0.0f), 4.0f);
    g.setColour (palette.outlineStrong.withAlpha (0.3f));
    for (const float t : { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f })
    {
        g.drawLine (f.getX() + f.getWidth() * t, f.getY(), f.getX() + f.getWidth() * t, f.getBottom(), 1.0f);
        g.drawLine (f.getX(), f.getY() + f.getHeight() * t, f.getRight(), f.getY() + f.getHeight() * t, 1.0f);
    }

    // 3. Base, effective position and weights.
    const auto* baseX = model.baseParameter (false);
    const auto* baseY = model.baseParameter (true);
    const float bx = baseX != nullptr ? baseX->convertFrom0to1 (baseX->getValue()) : getParameterValue ("vectorX", 50.0f);
    const float by = baseY != nullptr ? baseY->convertFrom0to1 (baseY->getValue()) : getParameterValue ("vectorY", 50.0f);
    const kvane::ScenePoint base { bx / 100.0f, by / 100.0f };
    const kvane::ScenePoint effective { (float) kvane::ui::getFrameParameterValue (*this, kvane::home::frameIds().x, bx, false) / 100.0f,
                                        (float) kvane::ui::getFrameParameterValue (*this, kvane::home::frameIds().y, by, false) / 100.0f };
    const auto points = getScenePoints();
    const auto w = kvane::computeSceneWeights (effective.x, effective.y, points);
    const auto onField = [&f] (kvane::ScenePoint q) { return kvane::ui::areaPoint (f, q.x, q.y); };
    const auto baseOnScreen = onField (base);

    // 4. Points, links and weight bars.
    const int colW = values::sceneColumnWidth (card.getWidth());
    const int bank = getActiveSceneBank();
    for (int j = 0; j < 4; ++j)
    {
        const auto colour = colours[(size_t) j];
        const auto at = onField (points[(size_t) j]);
        const float weight = juce::jlimit (0.0f, 1.0f, w[(size_t) j]);
        g.setColour (colour.withAlpha (0.4f * weight + 0.3f));
        g.drawLine ({ at, baseOnScreen }, 1.0f);
        const auto disc = juce::Rectangle<float> (20.0f, 20.0f).withCentre (at);
        g.setColour (palette.inset);
        g.fillEllipse (disc);
        g.setColour (colour);
        g.drawEllipse (disc, j == model.selectedCorner ? 2.0f : 1.0f);
        static constexpr const char* letters[4] { "A", "B", "C", "D" };
        kvane::ui::drawRoleText (g, letters[j], juce::Rectangle<float> (16.0f, 16.0f).withCentre (at).toNearestInt(), 0, false, colour, // catalogue: a point letter
                                 juce::Justification::centred);
        const juce::Rectangle<float> bar ((float) values::sceneColumnX (card.getX(), card.getWidth(), j), (float) card.getY() + 80.0f,
                                          (float) std::max (colW - 8, 0), 3.0f);
        g.setColour (colour.withAlpha (0.14f));
        g.fillRoundedRectangle (bar, 1.0f);
        g.setColour (colour);
        g.fillRoundedRectangle (bar.withWidth (bar.getWidth() * weight), 1.0f);
    }

    // 5-6. Base ring; the live dot only while voices sound.
    g.setColour (palette.textPrimary);
    g.drawEllipse (juce::Rectangle<float> (8.0f, 8.0f).withCentre (baseOnScreen), 1.8f);
    if (refresh.live && refresh.snapshot.activeVoiceCount > 0)
    {
        g.setColour (palette.accent0);
        g.fillEllipse (juce::Rectangle<float> (5.0f, 5.0f).withCentre (onField (effective)));
    }

    // 7. CUSTOM: a backdrop behind each lane's target.
    if (bank == 3)
    {
        const float laneHeight = (float) std::max ((card.getHeight() - 124) / 2 - 5, 0);
        for (int k = 0; k < 8; ++k)
        {
            const auto t = scenes.lanes[(size_t) k].target.getBounds().toFloat();
            const juce::Rectangle<float> r (t.getX() - 5.0f, t.getY() - 5.0f, std::max (t.getWidth() + 10.0f, 0.0f), laneHeight);
            g.setColour (palette.inset.withAlpha (0.55f));
            g.fillRoundedRectangle (r, 4.0f);
            g.setColour (colours[(size_t) (k % 4)].withAlpha (0.32f));
            g.drawRoundedRectangle (r, 4.0f, 1.0f);
        }
        return;
    }

    // 8. The value columns.
    const auto blended = getBlendedSceneValues (bank);
    for (int j = 0; j < 4; ++j)
    {
        const int cx = values::sceneColumnX (card.getX(), card.getWidth(), j);
        g.setColour (palette.inset.withAlpha (0.55f));
        g.fillRoundedRectangle ((float) cx, (float) card.getY() + 90.0f, (float) std::max (colW - 8, 0), (float) std::max (card.getHeight() - 132, 0), 4.0f);
        // On a short card the dial's value and the live reading would share a
        // line; the live reading wins there (the dial shows its value itself).
        const juce::Rectangle<int> dialText (cx, card.getY() + 198, colW - 8, 18), liveText (cx, card.getY() + card.getHeight() - 60, colW - 8, 16);
        if (! dialText.intersects (liveText))
            kvane::ui::drawRoleText (g, values::sceneDialText (bank, j, scenes.cornerDials[(size_t) j].getSlider().getValue()), // catalogue: a number and its unit
                                     dialText, 1, false, palette.textPrimary, juce::Justification::centred);
        const auto live = bank == 0 ? kvane::ui::translateWithArgs ("SOURCE %1 %", { values::sceneWeightPercent (w[(size_t) j]) })
                                    : "XY " + values::sceneBlendedText (bank, j, blended[(size_t) j]);
        kvane::ui::drawRoleText (g, kvane::ui::asShown (live), liveText, 1, false, colours[(size_t) j], // translated above, or a number and its unit
                                 juce::Justification::centred);
    }
}
