// How the game looks: a themed card with the score, the field's grid, the
// bricks, the bat and the ball, and a band while it waits.

#include "editor/home/game/KorvaneVectorBreakPanel.h"

#include "ui/KorvaneLookAndFeel.h"
#include "ui/TextHelpers.h"
#include "ui/Translate.h"

namespace
{
// Gives null when the component is drawn with some other look and feel. paint() then draws nothing
// at all, and paintField() relies on that check having been made.
const kvane::ui::ThemePalette* paletteOf (const juce::Component& c)
{
    const auto* lookAndFeel = dynamic_cast<const KorvaneLookAndFeel*> (&c.getLookAndFeel());
    return lookAndFeel != nullptr ? &lookAndFeel->getPalette() : nullptr;
}

// Rows 0 and 4 share accent 0; rows 1-3 take accents 1-3.
constexpr int rowAccent[] { 0, 1, 2, 3, 0 };
} // namespace

void KorvaneVectorBreakPanel::paint (juce::Graphics& g)
{
    const auto* palette = paletteOf (*this);
    if (palette == nullptr)
        return;
    const auto bounds = getLocalBounds().toFloat();
    const float w = bounds.getWidth(), h = bounds.getHeight();

    g.setGradientFill (juce::ColourGradient (palette->panelLow, 0.0f, 0.0f, palette->inset, 0.0f, h, false));
    g.fillRoundedRectangle (bounds, 5.0f);
    g.setColour (palette->outline);
    // The outline is inset by half its 1 px width so that the whole stroke lies inside the panel.
    // Centred on the edge itself, its outer half would be clipped away.
    g.drawRoundedRectangle (bounds.reduced (0.5f), 5.0f, 1.0f);

    g.setColour (palette->accent0);
    g.setFont (juce::Font (14.0f, juce::Font::bold));
    kvane::ui::drawLocalisedFittedText (g, "ZIDIRO ZOVIR", { 14, 10, 180, 20 }, juce::Justification::centredLeft, 1, 0.72f);
    g.setColour (palette->textSecondary);
    g.setFont (juce::Font (11.0f));
    const auto scoreLine = kvane::ui::translate ("SCORE") + " " + juce::String (state.score) + "   " + kvane::ui::translate ("LIVES")
                           + " " + juce::String (state.lives) + "   " + kvane::ui::translate ("LEVEL {game}") + " " + juce::String (state.level);
    // catalogue: the three words are translated above, the numbers stay as they are
    kvane::ui::drawScaledFittedText (g, scoreLine, { 14, 36, getWidth() - 28, 16 }, juce::Justification::centredLeft, 1, 0.72f);

    // The margins are 12 px on each side, 58 px above for the title and score, and 30 px below for
    // the key hint (58 + 30 = 88). A panel of 424 by 488 gives a field of 400 by 400. The floor of
    // 1 px keeps both sides positive in a tiny panel.
    const juce::Rectangle<float> field (12.0f, 58.0f, std::max (w - 24.0f, 1.0f), std::max (h - 88.0f, 1.0f));
    paintField (g, field);

    // The band stands for two states: a ball in play but paused, and no ball in play.
    // state.running tells them apart below, and gameOver is tested first so that a finished game
    // does not read READY?.
    if (paused || ! state.running)
    {
        const juce::Rectangle<float> band (field.getX(), field.getCentreY() - 36.0f, field.getWidth(), 72.0f);
        g.setColour (palette->inset.withAlpha (0.92f));
        g.fillRoundedRectangle (band, 5.0f);
        const auto bandArea = band.toNearestInt();
        g.setColour (palette->textPrimary);
        g.setFont (juce::Font (20.0f, juce::Font::bold));
        // The 72 px band holds two lines: the headline has the top 37 px, and the hint has 30 px
        // from 42 px down, ending on the band's lower edge.
        const auto headline = bandArea.withHeight (37);
        if (state.gameOver)
            kvane::ui::drawLocalisedFittedText (g, "GAME OVER", headline, juce::Justification::centred, 1, 0.72f);
        else if (state.running)
            kvane::ui::drawLocalisedFittedText (g, "PAUSED", headline, juce::Justification::centred, 1, 0.72f);
        else
            kvane::ui::drawLocalisedFittedText (g, "READY?", headline, juce::Justification::centred, 1, 0.72f);
        g.setColour (palette->textSecondary);
        g.setFont (juce::Font (12.0f));
        const auto hint = bandArea.withY (bandArea.getY() + 42).withHeight (30);
        if (state.running)
            kvane::ui::drawLocalisedFittedText (g, "Space / click to resume", hint, juce::Justification::centred, 1, 0.72f);
        else
            kvane::ui::drawLocalisedFittedText (g, "Space / click to launch", hint, juce::Justification::centred, 1, 0.72f);
    }

    g.setColour (palette->textMuted);
    g.setFont (juce::Font (11.0f));
    kvane::ui::drawLocalisedFittedText (g, "Mouse or arrows  /  Space: play-pause  /  Esc: return",
                                        { 12, getHeight() - 24, getWidth() - 24, 18 }, juce::Justification::centred, 1, 0.72f);
}

// Turns the game's field fractions into pixels as x0 + fw * x and y0 + fh * y. The palette is
// dereferenced without a check, so call this only once paletteOf() is known to give a palette, as
// paint() does.
void KorvaneVectorBreakPanel::paintField (juce::Graphics& g, juce::Rectangle<float> field) const
{
    const auto& palette = *paletteOf (*this);
    const float x0 = field.getX(), y0 = field.getY(), fw = field.getWidth(), fh = field.getHeight();

    g.setColour (palette.gridDot.withAlpha (0.35f));
    // Just the inner lines are drawn, at tenths of the width and twelfths of the height; the
    // field's own edge gets none.
    for (int k = 1; k <= 9; ++k)
        g.drawVerticalLine (juce::roundToInt (x0 + (float) k * fw / 10.0f), y0, y0 + fh);
    for (int k = 1; k <= 11; ++k)
        g.drawHorizontalLine (juce::roundToInt (y0 + (float) k * fh / 12.0f), x0, x0 + fw);

    for (int i = 0; i < brickCount; ++i)
    {
        if (! state.bricks[(size_t) i])
            continue;
        const auto b = brickBounds (i);
        const juce::Rectangle<float> body (x0 + fw * b.getX(), y0 + fh * b.getY(), fw * b.getWidth(), fh * b.getHeight());
        // i / columns is the brick's row, so brick 20 lies in row 2 and takes accent 2, while
        // brick 40 lies in row 4 and takes accent 0 again. rowAccent needs one entry per row.
        const auto colour = palette.accent (rowAccent[i / columns]);
        g.setColour (colour.withAlpha (0.1f));
        g.fillRoundedRectangle (body.expanded (2.0f), 2.0f);
        g.setColour (colour.withAlpha (0.58f));
        g.fillRoundedRectangle (body, 2.0f);
        g.setColour (colour);
        g.drawRoundedRectangle (body, 2.0f, 0.8f);
    }

    // The drawn bat reaches 0.1 of the field's width to each side of batX, slightly less than
    // batHitHalfWidth. Its top edge lies on batLineY: in a field of 400 by 400 it is 80 px wide
    // and starts 376 px down.
    const juce::Rectangle<float> bat (x0 + fw * (state.batX - 0.1f), y0 + batLineY * fh, 0.2f * fw, 5.0f);
    g.setColour (palette.accent0.withAlpha (0.16f));
    // The glow grows sideways by 3 px, is made 10 px high and moves up by 3 px, so it shows 3 px
    // above the 5 px bat and 2 px below it.
    g.fillRoundedRectangle (bat.expanded (3.0f, 0.0f).withHeight (10.0f).translated (0.0f, -3.0f), 4.0f);
    g.setColour (palette.accent0);
    g.fillRoundedRectangle (bat, 2.0f);

    // After the last ball is lost it lies below the field until the next game
    // serves a new one; the finished game shows no ball.
    if (state.gameOver)
        return;
    // Taking the shorter side keeps the ball round in a field that is not square. A field of 400
    // by 300 gives 3.6 px; below 250 px the 3 px floor takes over.
    const float radius = std::max (ballRadius * std::min (fw, fh), 3.0f);
    const juce::Point<float> centre (x0 + fw * state.ballX, y0 + fh * state.ballY);
    g.setColour (palette.accent1.withAlpha (0.15f));
    g.fillEllipse (juce::Rectangle<float> (2.0f * (radius + 3.0f), 2.0f * (radius + 3.0f)).withCentre (centre));
    g.setColour (palette.textPrimary);
    g.fillEllipse (juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (centre));
}
