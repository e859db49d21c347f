// Knob and linear slider drawing of KorvaneLookAndFeel. Besides the slider's own
// value a control shows what the sound really does: the effective value after
// scenes and modulation, the range a route sweeps and the live position, all
// published on the slider as component properties by the editor's refresh.
#include "ui/ComponentProperties.h"
#include "ui/DeviceTransform.h"
#include "ui/DrawingHelpers.h"
#include "ui/KorvaneLookAndFeel.h"
#include "ui/SliderVisibleStep.h"

#include <algorithm>
#include <cmath>

namespace
{
namespace props = kvane::ui::props;

constexpr float twoPi = juce::MathConstants<float>::twoPi;

juce::Point<float> polar (float cx, float cy, float radius, float angle)
{
    return { cx + radius * std::sin (angle), cy - radius * std::cos (angle) };
}

void strokeArc (juce::Graphics& g, float cx, float cy, float radius, float from, float to, float width, bool rounded)
{
    if (radius <= 0.0f)
        return;
    juce::Path arc;
    arc.addCentredArc (cx, cy, radius, radius, 0.0f, juce::jmin (from, to), juce::jmax (from, to), true);
    g.strokePath (arc, rounded ? juce::PathStrokeType (width, juce::PathStrokeType::curved,
                                                       juce::PathStrokeType::rounded)
                               : juce::PathStrokeType (width));
}

void radialLine (juce::Graphics& g, float cx, float cy, float angle, float inner, float outer, float width)
{
    g.drawLine ({ polar (cx, cy, inner, angle), polar (cx, cy, outer, angle) }, width);
}

bool isBipolar (const juce::Slider& s)
{
    return s.getMinimum() < 0.0 && s.getMaximum() > 0.0;
}

// The effective or live position while the mouse is up and the key exists;
// else the slider's own position.
float shownPosition (const juce::Slider& slider, float own)
{
    const auto& properties = slider.getProperties();
    const auto& key = properties.contains (props::kvaneEffectivePosition) ? props::kvaneEffectivePosition
                                                                          : props::kvaneModLivePosition;
    if (slider.isMouseButtonDown() || ! properties.contains (key))
        return own;
    return static_cast<float> (static_cast<double> (properties[key]));
}
} // namespace

juce::Path KorvaneLookAndFeel::createKnobCapPath (juce::Rectangle<float> box, int style, float angle)
{
    juce::Path path;
    const float w = box.getWidth();
    const auto centre = box.getCentre();
    if (style == 4)
    {
        path.addRoundedRectangle (juce::Rectangle<float> (0.8f * w, 0.8f * box.getHeight()).withCentre (centre),
                                  0.12f * w);
        path.applyTransform (juce::AffineTransform::rotation (angle, centre.x, centre.y));
    }
    else if (style == 5 || style == 6)
    {
        const int corners = style == 5 ? 6 : 8;
        for (int i = 0; i < corners; ++i)
        {
            const auto p = polar (centre.x, centre.y, w / 2.0f, angle + (float) i * twoPi / (float) corners);
            i == 0 ? path.startNewSubPath (p) : path.lineTo (p);
        }
        path.closeSubPath();
    }
    else if (style == 8)
    {
        for (int i = 0; i < 120; ++i)
        {
            const float u = (float) i * twoPi / 120.0f;
            const float radius = (0.94f + 0.06f * std::cos (12.0f * u)) * w / 2.0f;
            const auto p = polar (centre.x, centre.y, radius, u + angle);
            i == 0 ? path.startNewSubPath (p) : path.lineTo (p);
        }
        path.closeSubPath();
    }
    else
    {
        path.addEllipse (box);
    }
    return path;
}

bool KorvaneLookAndFeel::drawCachedKnobBody (juce::Graphics& g, juce::Rectangle<int> area, KnobLayerKey key,
                                             const std::function<void (juce::Graphics&)>& drawBody)
{
    const auto device = kvane::ui::deviceTransform (g);
    if (! knobCacheEnabled || ! device || device->mat01 != 0.0f || device->mat10 != 0.0f)
        return false;
    const auto& t = *device;
    if (t.mat00 < 0.25f || t.mat11 < 0.25f || t.mat00 > 4.0f || t.mat11 > 4.0f)
        return false;

    // Where the body's corner lands on the device: a whole pixel and a phase in
    // 32nds. The picture is painted at that phase, so the blit needs no
    // resampling at any scale and lands within a 64th of a pixel.
    const auto place = [] (float devicePosition, int& phase) {
        const double steps = std::round ((double) devicePosition * 32.0);
        const double whole = std::floor (steps / 32.0);
        phase = (int) (steps - whole * 32.0);
        return whole;
    };
    key.scaleX = t.mat00;
    key.scaleY = t.mat11;
    const double wholeX = place (t.mat00 * (float) area.getX() + t.mat02, key.phaseX);
    const double wholeY = place (t.mat11 * (float) area.getY() + t.mat12, key.phaseY);

    const auto paintPicture = [&] {
        juce::Image image (juce::Image::ARGB, (int) std::ceil ((float) area.getWidth() * t.mat00) + 1,
                           (int) std::ceil ((float) area.getHeight() * t.mat11) + 1, true);
        juce::Graphics lg (image);
        lg.addTransform (juce::AffineTransform::translation ((float) -area.getX(), (float) -area.getY())
                             .scaled (t.mat00, t.mat11)
                             .translated ((float) key.phaseX / 32.0f, (float) key.phaseY / 32.0f));
        drawBody (lg);
        return image;
    };

    // A body is kept as a picture only when it is asked for a second time: a
    // dragged knob with a turning cap asks once per angle, and would only pay
    // for pictures nobody blits and push out the ones in use. The first time
    // it still goes through a picture, painted for this once: a body drawn
    // straight onto the window blends its layers with other roundings, and a
    // knob painted once after a theme change (which empties the cache) would
    // keep those pixels where a later paint blits the kept picture.
    juce::Image once;
    const juce::Image* image = &once;
    auto found = knobLayers.find (key);
    if (found == knobLayers.end())
    {
        if (knobLayers.size() >= 96)
            knobLayers.erase (std::min_element (knobLayers.begin(), knobLayers.end(), [] (const auto& a, const auto& b) {
                return a.second.lastUse < b.second.lastUse;
            }));
        knobLayers.emplace (key, KnobLayer { juce::Image(), ++knobLayerUses });
        once = paintPicture();
    }
    else
    {
        found->second.lastUse = ++knobLayerUses;
        if (! found->second.image.isValid())
            found->second.image = paintPicture();
        image = &found->second.image;
    }

    // Image pixel (u, v) goes to device pixel (wholeX + u, wholeY + v). The
    // sixty-fourth of a pixel keeps JUCE's blit test on the whole pixel when the
    // inverse transform rounds a hair below it.
    const auto toUser = juce::AffineTransform::translation ((float) wholeX + 1.0f / 64.0f, (float) wholeY + 1.0f / 64.0f)
                            .followedBy (t.inverted());
    g.setOpacity (1.0f); // an image is drawn at the opacity of the colour left on the context
    g.drawImageTransformed (*image, toUser);
    return true;
}

void KorvaneLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float p,
                                           float a0, float a1, juce::Slider& slider)
{
    if (width < 8 || height < 8)
        return;

    const auto& pal = getPalette();
    const auto& properties = slider.getProperties();
    const float d = (float) juce::jmin (width, height) - 4.0f;
    const float r = d / 2.0f;
    const float cx = (float) x + (float) width / 2.0f, cy = (float) y + (float) height / 2.0f;
    const float x0 = cx - r, y0 = cy - r;
    const juce::Rectangle<float> knob (x0, y0, d, d);

    const bool enabled = slider.isEnabled();
    const bool over = enabled && slider.isMouseOver (true);
    const bool focused = enabled && slider.hasKeyboardFocus (true);
    const auto A = enabled ? getAccentColour (slider) : pal.textMuted.withAlpha (0.38f);
    const bool tinted = enabled && static_cast<bool> (properties.getWithDefault (props::fxEditorTint, false));
    const int style = pal.knobCapStyle;

    auto rim = pal.outlineStrong, face = pal.surface, trackColour = pal.track;
    if (tinted)
    {
        rim = rim.interpolatedWith (A, 0.68f);
        face = face.interpolatedWith (A, 0.065f);
        trackColour = trackColour.interpolatedWith (A, 0.42f);
    }

    const auto faceBox = knob.reduced (0.1f * d);
    const float ac = a0 + juce::jlimit (0.0f, 1.0f, p) * (a1 - a0);
    const auto detail = pal.knobCapDetail;
    // Everything up to the track depends only on size, theme, state and accent
    // unless the cap turns with the value, so it is painted once into an image
    // and blitted: a knob is repainted on every refresh of a moving parameter.
    auto drawBody = [&] (juce::Graphics& g)
    {
        g.setColour (pal.shadow);
        g.fillEllipse (x0, y0 + 2.0f, d, d);

        g.setGradientFill (juce::ColourGradient (rim.withAlpha (enabled ? 0.68f : 0.25f), x0, y0, pal.inset, x0 + d,
                                                 y0 + d, false));
        g.fillEllipse (x0 + 1.5f, y0 + 1.5f, juce::jmax (d - 3.0f, 0.0f), juce::jmax (d - 3.0f, 0.0f));

        if (style == 0)
        {
            g.setGradientFill (juce::ColourGradient (face.brighter (0.12f), faceBox.getTopLeft(), pal.inset,
                                                     faceBox.getBottomRight(), false));
            g.fillEllipse (faceBox);
            g.setColour (pal.textPrimary.withAlpha (enabled ? 0.12f : 0.03f));
            g.drawEllipse (faceBox, 0.65f);
        }
        else
        {
            const auto cap = createKnobCapPath (faceBox, style, ac);
            auto capTop = pal.knobCapTop, capBottom = pal.knobCapBottom;
            if (! enabled)
            {
                // A disabled cap recedes into its panel; in the light themes the
                // dark cap would otherwise still read as a live control.
                capTop = capTop.interpolatedWith (pal.surface, 0.6f);
                capBottom = capBottom.interpolatedWith (pal.surface, 0.6f);
            }
            if (tinted)
            {
                capTop = capTop.interpolatedWith (A, 0.12f);
                capBottom = capBottom.interpolatedWith (A, 0.05f);
            }
            juce::ColourGradient gradient (capTop, faceBox.getTopLeft(), capBottom, faceBox.getBottomRight(), false);
            if (style == 3)
            {
                gradient.addColour (0.32, capTop.brighter (0.28f));
                gradient.addColour (0.52, capBottom.interpolatedWith (capTop, 0.65f));
                gradient.addColour (0.72, capTop.interpolatedWith (detail, 0.2f));
            }
            else if (style == 9)
            {
                gradient.addColour (0.24, capTop.interpolatedWith (detail, 0.15f));
                gradient.addColour (0.48, capTop.darker (0.24f));
                gradient.addColour (0.7, capBottom.brighter (0.24f));
            }
            g.setGradientFill (gradient);
            g.fillPath (cap);
            g.setColour (detail.withAlpha (enabled ? 0.25f : 0.08f));
            g.strokePath (cap, juce::PathStrokeType (0.85f));

            if (style == 9)
            {
                g.setColour (detail.withAlpha (enabled ? 0.22f : 0.06f));
                g.drawEllipse (faceBox.reduced (2.0f), 0.65f);
                g.setColour (pal.knobCapBottom.withAlpha (0.6f));
                g.drawEllipse (faceBox.reduced (0.16f * d), 0.6f);
            }
            else if (style == 2)
            {
                g.setColour (detail.withAlpha (enabled ? 0.28f : 0.08f));
                for (int i = 0; i < 28; ++i)
                    radialLine (g, cx, cy, ac + (float) i * twoPi / 28.0f, 0.64f * r, 0.79f * r, 0.8f);
            }
            else if (style == 3 && d >= 36.0f) // a 40 px knob (d = 36) still shows the brushed finish
            {
                // The style-3 cap is the face circle, so each line is clipped to its
                // chord directly: a path clip would cost more than the whole knob.
                g.setColour (detail.withAlpha (0.06f));
                const float radius = faceBox.getWidth() / 2.0f;
                for (float ly = faceBox.getY(); ly <= faceBox.getBottom(); ly += 2.0f)
                {
                    const float row = std::floor (ly) + 0.5f - cy;
                    const float half = std::sqrt (juce::jmax (0.0f, radius * radius - row * row));
                    if (half > 0.0f)
                        g.drawHorizontalLine ((int) ly, cx - half, cx + half);
                }
            }
            else if (style == 1)
            {
                g.setColour (A.withAlpha (enabled ? 0.12f : 0.03f));
                g.drawEllipse (faceBox.reduced (2.0f), 1.4f);
                g.setColour (pal.accent1.withAlpha (0.12f));
                g.drawEllipse (faceBox.reduced (0.13f * d), 0.7f);
            }
        }

        g.setColour (trackColour.withAlpha (enabled ? 0.7f : 0.3f));
        strokeArc (g, cx, cy, r - 0.9f, a0, a1, 1.6f, true);
    };
    // A turning cap makes the picture depend on the value's angle too: a modulated
    // knob repaints at every refresh while its own value, and so its cap, stays.
    const bool capTurns = style == 2 || style == 4 || style == 5 || style == 6 || style == 8;
    // The modulation range stays put while the modulation plays, so it is part
    // of the still picture.
    float rangeFrom = 0.0f, rangeTo = 0.0f;
    if (enabled && properties.contains (props::kvaneModRangeMin) && properties.contains (props::kvaneModRangeMax))
    {
        const float lo = juce::jlimit (0.0f, 1.0f, (float) static_cast<double> (properties[props::kvaneModRangeMin]));
        const float hi = juce::jlimit (0.0f, 1.0f, (float) static_cast<double> (properties[props::kvaneModRangeMax]));
        if (hi - lo > 0.0001f)
        {
            rangeFrom = a0 + lo * (a1 - a0);
            rangeTo = a0 + hi * (a1 - a0);
        }
    }
    const auto drawStill = [&] (juce::Graphics& g)
    {
        drawBody (g);
        if (rangeTo > rangeFrom)
        {
            g.setColour (pal.accent1.withAlpha (0.18f));
            strokeArc (g, cx, cy, r - 4.7f, rangeFrom, rangeTo, 5.0f, false);
            g.setColour (pal.accent1.withAlpha (0.92f));
            strokeArc (g, cx, cy, r - 4.7f, rangeFrom, rangeTo, 2.0f, true);
        }
    };
    const KnobLayerKey key { width,     height, 0.0f,     0.0f, 0, 0, enabled, tinted, A.getARGB(), capTurns ? ac : 0.0f,
                             a0,        a1,     rangeFrom, rangeTo };
    if (! drawCachedKnobBody (g, { x, y, width, height }, key, drawStill))
        drawStill (g);

    const float q = shownPosition (slider, p);
    const float as = a0 + juce::jlimit (0.0f, 1.0f, q) * (a1 - a0);
    float af = a0;
    if (isBipolar (slider))
        af = a0 + (a1 - a0) * (float) slider.valueToProportionOfLength (0.0);

    if (enabled && std::abs (as - af) > 0.0001f)
    {
        kvane::ui::strokeValueGlow (g, cx, cy, r - 0.9f, af, as, A, pal.valueGlow);

        if (style == 7)
        {
            const float s = (a1 - a0) / 24.0f;
            const float lo = juce::jmin (af, as), hi = juce::jmax (af, as);
            for (int i = 0; i < 24; ++i)
            {
                const float segFrom = juce::jmax (lo, a0 + (float) i * s);
                const float segTo = juce::jmin (hi, a0 + (float) i * s + 0.62f * s);
                if (segTo <= segFrom)
                    continue;
                g.setColour (A.interpolatedWith (pal.accent6, (float) i / 46.0f));
                strokeArc (g, cx, cy, r - 0.9f, segFrom, segTo, 2.4f, false);
            }
        }
        else if (style == 0)
        {
            g.setColour (A);
            strokeArc (g, cx, cy, r - 0.9f, af, as, 1.9f, true);
        }
        else
        {
            g.setGradientFill (juce::ColourGradient (A, x0, y0 + d, A.interpolatedWith (pal.accent1, 0.45f), x0 + d,
                                                     y0, false));
            strokeArc (g, cx, cy, r - 0.9f, af, as, 1.9f, true);
        }
    }

    const bool apart = kvane::ui::positionsApart (q, p);
    if (apart)
    {
        g.setColour (pal.textPrimary.withAlpha (0.44f));
        radialLine (g, cx, cy, ac, 0.74f * r, 0.86f * r, 1.2f);
        if (std::abs (as - ac) > 0.0001f)
        {
            g.setColour (pal.accent1);
            strokeArc (g, cx, cy, r - 4.7f, ac, as, 2.2f, true);
        }
    }

    if (apart)
        g.setColour (pal.accent1);
    else if (enabled)
        g.setColour (style == 0 ? pal.textPrimary : detail);
    else
        g.setColour (pal.textMuted.withAlpha (0.38f));
    radialLine (g, cx, cy, as, 0.4f * r, 0.7f * r, d <= 50.0f ? 1.4f : 2.0f);

    if (over)
    {
        g.setColour (A.withAlpha (0.1f));
        g.drawEllipse (x0 - 1.0f, y0 - 1.0f, d + 2.0f, d + 2.0f, 2.0f);
    }
    if (focused)
        kvane::ui::drawFocusGlow (g, { x0 + 0.5f, y0 + 0.5f, d - 1.0f, d - 1.0f }, pal, r);
}

void KorvaneLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                           float minSliderPos, float maxSliderPos,
                                           juce::Slider::SliderStyle style, juce::Slider& slider)
{
    if (slider.isTwoValue() || slider.isThreeValue())
    {
        juce::LookAndFeel_V4::drawLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style,
                                                slider);
        return;
    }

    const auto& pal = getPalette();
    const bool enabled = slider.isEnabled();
    const auto A = getAccentColour (slider);
    const bool over = enabled && slider.isMouseOver (true);
    const bool focused = enabled && slider.hasKeyboardFocus (true);
    const bool vertical = slider.isVertical();
    const float pb = (float) slider.valueToProportionOfLength (slider.getValue());
    const float ps = juce::jlimit (0.0f, 1.0f, shownPosition (slider, pb));
    const bool apart = kvane::ui::positionsApart (ps, pb);
    const float fx = (float) x, fy = (float) y, w = (float) width, h = (float) height;

    struct Layer
    {
        Layer (juce::Graphics& gr, bool on) : g (gr), active (on)
        {
            if (active)
                g.beginTransparencyLayer (0.38f);
        }
        ~Layer()
        {
            if (active)
                g.endTransparencyLayer();
        }
        juce::Graphics& g;
        bool active;
    } layer (g, ! enabled);

    if (style == juce::Slider::LinearBar || style == juce::Slider::LinearBarVertical)
    {
        g.setColour (pal.inset);
        g.fillRoundedRectangle (fx + 1.0f, fy + 1.0f, w - 2.0f, h - 2.0f, 3.0f);
        const juce::Rectangle<float> inner (fx + 2.0f, fy + 2.0f, w - 4.0f, h - 4.0f);
        g.setColour (A.withAlpha (0.22f));
        if (vertical)
            g.fillRoundedRectangle (inner.withTop (inner.getBottom() - inner.getHeight() * ps), 2.0f);
        else
            g.fillRoundedRectangle (inner.withWidth (inner.getWidth() * ps), 2.0f);
        g.setColour ((over || focused) ? A.withAlpha (0.68f) : pal.outline);
        g.drawRoundedRectangle (fx + 0.5f, fy + 0.5f, w - 1.0f, h - 1.0f, 3.0f, 1.0f);
    }
    else
    {
        const auto track = vertical ? juce::Rectangle<float> (fx + w / 2.0f - 2.0f, fy, 4.0f, h)
                                    : juce::Rectangle<float> (fx, fy + h / 2.0f - 2.0f, w, 4.0f);
        g.setColour (pal.track);
        g.fillRoundedRectangle (track, 2.0f);
        g.setColour (A);
        if (vertical)
            g.fillRoundedRectangle (track.withTop (fy + h - h * ps), 2.0f);
        else
            g.fillRoundedRectangle (track.withWidth (w * ps), 2.0f);

        const auto thumb = vertical ? juce::Point<float> (fx + w / 2.0f, fy + h - h * ps)
                                    : juce::Point<float> (fx + w * ps, fy + h / 2.0f);
        if (over || focused)
        {
            g.setColour (A.withAlpha (0.1f));
            g.fillEllipse (juce::Rectangle<float> (16.0f, 16.0f).withCentre (thumb));
        }
        g.setColour (apart ? pal.accent1 : A);
        g.fillEllipse (juce::Rectangle<float> (10.0f, 10.0f).withCentre (thumb));
    }

    if (apart)
    {
        g.setColour (pal.textPrimary.withAlpha (0.45f));
        if (vertical)
        {
            const float ly = fy + h - h * pb, mid = fx + w / 2.0f;
            g.drawLine (mid - 5.0f, ly, mid + 5.0f, ly, 1.0f);
        }
        else
        {
            const float lx = fx + w * pb, mid = fy + h / 2.0f;
            g.drawLine (lx, mid - 5.0f, lx, mid + 5.0f, 1.0f);
        }
    }

    if (focused)
        kvane::ui::drawFocusGlow (g, { fx + 1.0f, fy + 1.0f, w - 2.0f, h - 2.0f }, pal, 3.0f);
}
