/*
 * Paints a stereo output meter, an animated wave display and a logo button, and supplies the meter
 * scale, readout text and wordmark they draw with. The meter and the wave display record what they
 * last painted; showsChange compares that record with the current values, so a caller can skip
 * repaints too small to see. Colours come from the palette of KorvaneLookAndFeel, and under
 * another look and feel the three widgets draw nothing.
 */
#include "ui/ChromeWidgets.h"

#include "ui/DrawingHelpers.h"
#include "ui/KorvaneLookAndFeel.h"
#include "ui/LanguageTypography.h"
#include "ui/SimplifiedPolyline.h"
#include "ui/TextHelpers.h"
#include "ui/Translate.h"

#include <cmath>

namespace
{
// Null when the component uses another look and feel, so a caller must test the result before
// drawing.
const kvane::ui::ThemePalette* paletteOf (const juce::Component& c)
{
    auto* laf = dynamic_cast<const KorvaneLookAndFeel*> (&c.getLookAndFeel());
    return laf != nullptr ? &laf->getPalette() : nullptr;
}

// The wordmark's letters as polylines in the unit square (x right, y down).
using Polyline = std::vector<juce::Point<float>>;
const std::vector<std::vector<Polyline>>& wordmarkGlyphs()
{
    // Built once, on the first call, so the returned reference stays valid. The order matters:
    // drawProductWordmark places letters by index and colours index 6 differently. Each polyline
    // needs at least one point, because its front is read unchecked.
    static const std::vector<std::vector<Polyline>> glyphs {
        // K
        { { { 0.1f, 0.0f }, { 0.1f, 1.0f } }, { { 0.85f, 0.0f }, { 0.1f, 0.58f } }, { { 0.36f, 0.4f }, { 0.9f, 1.0f } } },
        // O: a rounded octagon
        { { { 0.3f, 0.0f }, { 0.7f, 0.0f }, { 0.92f, 0.2f }, { 0.92f, 0.8f }, { 0.7f, 1.0f }, { 0.3f, 1.0f },
            { 0.08f, 0.8f }, { 0.08f, 0.2f }, { 0.3f, 0.0f } } },
        // R
        { { { 0.1f, 1.0f }, { 0.1f, 0.0f }, { 0.68f, 0.0f }, { 0.86f, 0.14f }, { 0.86f, 0.4f }, { 0.68f, 0.54f },
            { 0.1f, 0.54f } },
          { { 0.5f, 0.54f }, { 0.9f, 1.0f } } },
        // V
        { { { 0.05f, 0.0f }, { 0.5f, 1.0f }, { 0.95f, 0.0f } } },
        // A
        { { { 0.05f, 1.0f }, { 0.5f, 0.0f }, { 0.95f, 1.0f } }, { { 0.24f, 0.62f }, { 0.76f, 0.62f } } },
        // N
        { { { 0.1f, 1.0f }, { 0.1f, 0.0f }, { 0.9f, 1.0f }, { 0.9f, 0.0f } } },
        // E
        { { { 0.88f, 0.0f }, { 0.12f, 0.0f }, { 0.12f, 1.0f }, { 0.88f, 1.0f } }, { { 0.12f, 0.5f }, { 0.72f, 0.5f } } },
    };
    return glyphs;
}
} // namespace

namespace kvane::ui
{
float meterFraction (float db) noexcept
{
    // The scale covers 66 dB, from -60 to +6: -12 dB gives 48/66 = 0.727 and 0 dB gives 60/66 =
    // 0.909. Levels outside it stick to the ends.
    return juce::jlimit (0.0f, 1.0f, (db + 60.0f) / 66.0f);
}

void drawMeterBar (juce::Graphics& g, juce::Rectangle<float> area, float levelDb, const ThemePalette& palette)
{
    const float x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    // The gradient spans the whole bar, not the filled part, so a colour keeps its place on the dB
    // scale as the level moves. The stops at 60/66 and 60.1/66 make an almost hard edge at 0 dB.
    juce::ColourGradient gradient (palette.homeTint1, x, y, palette.homeAlert, x + w, y, false);
    gradient.addColour (0.72, palette.homeTint2);
    gradient.addColour (59.0 / 66.0, palette.homeTint3);
    gradient.addColour (60.0 / 66.0, palette.homeTint3);
    gradient.addColour (60.1 / 66.0, palette.homeAlert);
    g.setGradientFill (gradient);

    const float length = w * meterFraction (levelDb);
    if (! palette.homeFlag)
    {
        g.fillRect (juce::Rectangle<float> (x, y, juce::jmax (length, 0.0f), h));
        return;
    }
    // Segmented style: each block is one pixel shorter than the pitch, which leaves the gap, and
    // the last is cut to the level. A length of 10 at pitch 4 gives blocks of 3, 3 and 2 pixels.
    const float pitch = h > 10.0f ? 10.0f : 4.0f;
    for (float o = 0.0f; o < length; o += pitch)
        g.fillRect (juce::Rectangle<float> (x + o, y, juce::jmin (length - o, pitch - 1.0f), h));
}

// Picks the kind of readout: 0 for the peak as a number, 1 for "< -60", 2 for the symbol of
// silence. The tests run in that order, so a time inside both windows gives 0.
int meterReadoutState (const MeterBallistics& meter, int channel)
{
    const auto c = (size_t) juce::jlimit (0, 1, channel);
    const double t = meter.lastUpdate;
    if (meter.peakDb[c] > -60.0f)
        return 0;
    // Keeps the number for a while after the peak reaches the floor: with lastUpdate 5.0 and
    // floorUntil 5.2 a peak of -60 still reads "-60.0". A negative lastUpdate skips both time
    // windows.
    if (t >= 0.0 && t <= meter.floorUntil[c])
        return 0;
    if (t >= 0.0 && t <= meter.quietUntil[c])
        return 1;
    return 2;
}

juce::String formatMeterDb (const MeterBallistics& meter, int channel, bool withUnit)
{
    const auto c = (size_t) juce::jlimit (0, 1, channel);
    juce::String text;
    switch (meterReadoutState (meter, channel))
    {
        case 0: text = juce::String (meter.peakDb[c], 1); break;
        case 1: text = "< -60"; break;
        // The escaped bytes need CharPointer_UTF8, since juce::String's plain character
        // constructor expects ASCII.
        default: text = juce::String (juce::CharPointer_UTF8 ("\xe2\x88\x92\xe2\x88\x9e")); break;
    }
    return withUnit ? text + " dBFS" : text;
}

void drawProductWordmark (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour a, juce::Colour b)
{
    // Seven letters, each 0.88 of a pitch wide, fit the area: a width of 174 gives a pitch of 24.5
    // and ends the last letter at about 168.6.
    const float pitch = area.getWidth() / 7.1f;
    const auto& glyphs = wordmarkGlyphs();
    for (size_t k = 0; k < glyphs.size(); ++k)
    {
        juce::Path path;
        for (const auto& line : glyphs[k])
        {
            path.startNewSubPath (line.front());
            for (size_t i = 1; i < line.size(); ++i)
                path.lineTo (line[i]);
        }
        // The path is transformed rather than the graphics context, so the stroke widths below are
        // not stretched with the letters.
        path.applyTransform (juce::AffineTransform::scale (0.88f * pitch, area.getHeight())
                                 .translated (area.getX() + (float) k * pitch, area.getY()));
        const auto colour = k == 6 ? b : a;
        // A wide, faint stroke goes under the sharp one as a glow.
        g.setColour (colour.withAlpha (0.075f));
        g.strokePath (path, juce::PathStrokeType (5.5f));
        g.setColour (colour);
        g.strokePath (path, juce::PathStrokeType (2.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
}
} // namespace kvane::ui

//==============================================================================
void KorvaneStereoOutputMeter::paint (juce::Graphics& g)
{
    const auto* palette = paletteOf (*this);
    if (palette == nullptr)
        return;
    const auto& p = *palette;
    const auto& m = ballistics;
    const int W = getWidth();
    // The bars leave 18 pixels on the left for the channel letter and 12 on the right for the
    // overload lamp. At a width of 200 a bar runs from 18 to 188 and the lamp from 193 to 197.
    const float B = (float) (W - 30);
    g.setFont (kvane::ui::fontForLanguage (9.0f, juce::Font::plain));

    g.setColour (p.textSecondary);
    kvane::ui::drawLocalisedText (g, "OUTPUT / dBFS", { 2, 0, 100, 12 }, juce::Justification::centredLeft);

    // Records the values being drawn; without this showsChange would compare against an older
    // picture.
    shown = shownNow();
    g.setColour (m.overload[0] || m.overload[1] ? p.homeAlert : p.textSecondary);
    kvane::ui::drawLocalisedText (g, shown.readout, { W - 55, 0, 51, 12 }, juce::Justification::centredRight);

    static constexpr float ticks[] = { -48.0f, -36.0f, -24.0f, -12.0f, -6.0f, 0.0f };
    for (int c = 0; c < 2; ++c)
    {
        const float y = 15.0f + 11.0f * (float) c;
        const juce::Rectangle<float> bar (18.0f, y, B, 6.0f);
        g.setColour (p.textSecondary);
        kvane::ui::drawLocalisedText (g, c == 0 ? "L" : "R", { 2, (int) y - 3, 12, 12 }, juce::Justification::centred);
        g.setColour (p.inset);
        g.fillRoundedRectangle (bar, 1.0f);
        kvane::ui::drawMeterBar (g, bar, m.levelDb[(size_t) c], p);
        for (const float tick : ticks)
        {
            g.setColour (tick == 0.0f ? p.textSecondary.withAlpha (0.7f) : p.inset.withAlpha (0.75f));
            // Truncated to a whole pixel: with B = 170 the -12 dB tick falls at 141.6 and is drawn
            // at 141.
            const float tx = (float) (int) (18.0f + B * kvane::ui::meterFraction (tick));
            g.drawLine (tx, y, tx, y + 6.0f, 1.0f);
        }
        const float peak = m.peakDb[(size_t) c];
        // A peak at the floor has no marker, matching the -1 that shownNow stores for it.
        if (peak > -60.0f)
        {
            const float px = 18.0f + B * kvane::ui::meterFraction (peak);
            g.setColour (peak > 0.0f ? p.homeAlert : p.textPrimary.withAlpha (0.85f));
            g.fillRect (juce::Rectangle<float> (px - 1.0f, y - 1.0f, 1.5f, 8.0f));
        }
        g.setColour (m.overload[(size_t) c] ? p.homeAlert : p.outline);
        g.fillRoundedRectangle ((float) W - 7.0f, y, 4.0f, 6.0f, 1.0f);
    }

    g.setColour (p.textMuted);
    for (const int label : { -48, -24, -12, 0 })
    {
        const int lx = (int) (18.0f + B * kvane::ui::meterFraction ((float) label));
        // catalogue: a number
        kvane::ui::drawLocalisedText (g, juce::String (label), { lx - 11, 34, 22, 11 }, juce::Justification::centred);
    }
}

// Works out what a paint would show now. Both paint and showsChange use it, so a new
// value-dependent element of the meter belongs here too, or its changes will not be noticed.
KorvaneStereoOutputMeter::Shown KorvaneStereoOutputMeter::shownNow() const
{
    const auto& m = ballistics;
    const float B = (float) (getWidth() - 30);
    Shown now;
    now.painted = true;
    now.overload = m.overload;
    if (m.overload[0] || m.overload[1])
        now.readout = kvane::ui::translatable ("OVER");
    else
    {
        // The louder channel is read out. On a tie it is channel 0 unless channel 1 is in state 1:
        // with both peaks at -60, states 2 and 1 give "< -60" rather than the silence symbol.
        int channel = m.peakDb[1] > m.peakDb[0] ? 1 : 0;
        if (m.peakDb[1] == m.peakDb[0])
            channel = kvane::ui::meterReadoutState (m, 1) == 1 ? 1 : 0;
        now.readout = kvane::ui::formatMeterDb (m, channel, false);
    }
    for (size_t c = 0; c < 2; ++c)
    {
        now.bars[c] = B * kvane::ui::meterFraction (m.levelDb[c]);
        // Peaks are kept in pixels from the bar's left edge, with -1 for no marker, so that
        // appearing or vanishing shows as a change of sign.
        now.peaks[c] = m.peakDb[c] > -60.0f ? B * kvane::ui::meterFraction (m.peakDb[c]) : -1.0f;
    }
    return now;
}

bool KorvaneStereoOutputMeter::showsChange() const
{
    const auto now = shownNow();
    if (! shown.painted || now.readout != shown.readout || now.overload != shown.overload)
        return true;
    // One physical pixel in component units: 0.5 at a scale of 2. The 0.25 floor keeps the divisor
    // away from zero and the threshold at 4 units or less.
    const float pixel = 1.0f / std::max (0.25f, juce::Component::getApproximateScaleFactorForComponent (this));
    // A bar that falls to nothing goes, however little of a pixel was left:
    // a window at rest must show what a fresh one draws.
    for (size_t c = 0; c < 2; ++c)
        if (std::abs (now.bars[c] - shown.bars[c]) >= pixel || (now.bars[c] <= 0.0f) != (shown.bars[c] <= 0.0f)
            || (now.peaks[c] < 0.0f) != (shown.peaks[c] < 0.0f)
            || std::abs (now.peaks[c] - shown.peaks[c]) >= pixel)
            return true;
    return false;
}

// Mouse and keyboard both end here; the flags of both channels are cleared together.
void KorvaneStereoOutputMeter::clearOverload()
{
    ballistics.overload = { false, false };
    repaint();
}

void KorvaneStereoOutputMeter::mouseDown (const juce::MouseEvent&)
{
    clearOverload();
}

bool KorvaneStereoOutputMeter::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    // With Shift, Ctrl or Alt held the key is not consumed, so JUCE can offer it to the parent
    // components.
    const bool plain = ! (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown());
    if (plain && (key.getKeyCode() == juce::KeyPress::returnKey || key.getKeyCode() == juce::KeyPress::spaceKey))
    {
        clearOverload();
        return true;
    }
    return false;
}

//==============================================================================
KorvaneOledDisplay::KorvaneOledDisplay()
{
    // Clicks pass through to whatever lies behind, and the display is left out of the
    // accessibility tree.
    setInterceptsMouseClicks (false, false);
    setAccessible (false);
}

bool KorvaneOledDisplay::showsChange() const
{
    // A negative paintedAmount means there is no picture to compare with, so a repaint is asked
    // for.
    if (paintedAmount < 0.0f)
        return true;
    // A wave's height is amount x 6 + 4 px; a phase step slides it by
    // (width - 24) / 16 px and lifts it by at most its height.
    const float halfPixel = 0.5f / std::max (0.25f, juce::Component::getApproximateScaleFactorForComponent (this));
    const float slide = std::max ((float) getWidth() - 24.0f, 0.0f) / 16.0f;
    // Uses the larger of the two amounts, so a wave that is shrinking is still measured at its
    // painted height.
    const float height = std::max (amount, paintedAmount) * 6.0f + 4.0f;
    // At width 184 and amount 1, slide and height are both 10, so at scale 1 a phase step of 0.06
    // moves the wave 0.6 pixels and passes the 0.5 threshold.
    return std::abs (amount - paintedAmount) * 6.0f >= halfPixel || std::abs (phase - paintedPhase) * std::max (slide, height) >= halfPixel;
}

void KorvaneOledDisplay::paint (juce::Graphics& g)
{
    const auto* palette = paletteOf (*this);
    if (palette == nullptr)
        return;
    const auto& p = *palette;
    const float w = (float) getWidth(), h = (float) getHeight();
    // Stored after the palette test, so a paint that drew nothing does not count as the last
    // picture.
    paintedAmount = amount;
    paintedPhase = phase;
    // The half-pixel inset keeps the outline's stroke inside the component, and the limits stop a
    // tiny component giving negative sizes.
    const juce::Rectangle<float> face (0.5f, 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f));
    g.setColour (p.inset);
    g.fillRoundedRectangle (face, 4.0f);
    g.setColour (p.outline.withAlpha (0.7f));
    g.drawRoundedRectangle (face, 4.0f, 0.8f);

    g.setColour (p.gridDot.withAlpha (0.32f));
    for (int py = 8; (float) py < h - 6.0f; py += 8)
        for (int px = 12; (float) px < w - 10.0f; px += 12)
            g.fillRect (px, py, 1, 1);

    for (int i = 0; i < 2; ++i)
    {
        juce::Path wave;
        for (int j = 0; j < 128; ++j)
        {
            const float f = (float) j / 127.0f;
            const float s = std::sin (f * juce::MathConstants<float>::pi);
            // About two and a half periods fit the width. The added 4 keeps a small wave at amount
            // 0, and the centre at 46% of the height leaves room for the caption below.
            const juce::Point<float> pt (f * (w - 24.0f) + 12.0f,
                                         std::sin (f * 16.0f - phase + (float) i * 0.7f) * (amount * 6.0f + 4.0f) * s * s
                                             + h * 0.46f);
            j == 0 ? wave.startNewSubPath (pt) : wave.lineTo (pt);
        }
        // The waves move with the output on every frame: each is stroked
        // twice through its simplified trace.
        wave = kvane::ui::simplifiedTrace (wave, g.getInternalContext().getPhysicalPixelScaleFactor());
        const auto colour = i == 0 ? p.accent4 : p.accent7;
        g.setColour (colour.withAlpha (0.06f));
        g.strokePath (wave, juce::PathStrokeType (8.0f));
        g.setColour (colour.withAlpha (i == 0 ? 0.68f : 0.32f));
        g.strokePath (wave, juce::PathStrokeType (1.2f));
    }

    g.setColour (p.textMuted);
    g.setFont (kvane::ui::fontForLanguage (9.0f, juce::Font::plain));
    kvane::ui::drawLocalisedText (g, "VECTOR SYNTHESIS", { 12, (int) h - 14, (int) w - 24, 11 },
                                  juce::Justification::centredLeft);
}

//==============================================================================
void KorvaneLogoButton::paintButton (juce::Graphics& g, bool, bool)
{
    const auto* palette = paletteOf (*this);
    if (palette == nullptr)
        return;
    // The wordmark has a fixed place and size, so resizing the button does not scale it.
    kvane::ui::drawProductWordmark (g, { 6.0f, 12.0f, 174.0f, 19.0f }, palette->textPrimary, palette->accent0);
    if (hasKeyboardFocus (false))
    {
        const auto b = getLocalBounds().toFloat();
        kvane::ui::drawFocusGlow (g, { 2.0f, 2.0f, juce::jmax (b.getWidth() - 4.0f, 0.0f),
                                       juce::jmax (b.getHeight() - 4.0f, 0.0f) },
                                  *palette, 4.0f);
    }
}

// Button::mouseDown is not called, so the base class never starts a press, and onClick is called
// directly here.
void KorvaneLogoButton::mouseDown (const juce::MouseEvent& e)
{
    // The logo is not a push button: only the context click opens its menu.
    if (e.mods.isRightButtonDown() && onClick)
        onClick();
}

bool KorvaneLogoButton::keyPressed (const juce::KeyPress& key)
{
    // Shift+F10 is the keyboard counterpart of the context click. It is consumed even when onClick
    // is empty.
    if (key == juce::KeyPress (juce::KeyPress::F10Key, juce::ModifierKeys::shiftModifier, 0))
    {
        if (onClick)
            onClick();
        return true;
    }
    // Other keys keep the base behaviour, so Return still triggers a click on an enabled button.
    return juce::Button::keyPressed (key);
}
