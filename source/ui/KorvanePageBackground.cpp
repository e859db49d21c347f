/*
 * Paints the decoration that sits behind or beside a page's controls: the page backdrop with its
 * heading, glow and section frames, a drawer's panel, and a five-cell strip showing the running
 * envelope stage. The page's setters store a value and ask for a repaint, nothing more. Its
 * paint() then describes the whole picture in a text key, redraws a cached image through
 * paintBackdrop() when that key has changed, and copies the image to the screen. The drawer and
 * the strip hold no image and draw directly on each paint.
 */
#include "ui/KorvanePageBackground.h"

#include "ui/DrawingHelpers.h"
#include "ui/InterfaceLanguage.h"
#include "ui/KorvaneLookAndFeel.h"
#include "ui/PictureCopy.h"
#include "ui/TextHelpers.h"
#include "ui/Translate.h"
#include "ui/TextSizePreference.h"

namespace
{
// Null when the component currently resolves to some other look-and-feel, so callers must check
// before using the palette. It is asked again on every paint because the result can change when
// the component is reparented or restyled.
const KorvaneLookAndFeel* korvaneLookAndFeel (const juce::Component& c)
{
    return dynamic_cast<const KorvaneLookAndFeel*> (&c.getLookAndFeel());
}
} // namespace

KorvanePageBackground::KorvanePageBackground()
{
    // Pure decoration: clicks pass through to whatever lies beneath, and screen readers skip it.
    setInterceptsMouseClicks (false, false);
    setAccessible (false);
}

void KorvanePageBackground::setHeading (const juce::String& newTitle, const juce::String& newSubtitle)
{
    title = newTitle;
    subtitle = newSubtitle;
    repaint();
}

void KorvanePageBackground::setSections (std::vector<SectionFrame> frames)
{
    sections = std::move (frames);
    repaint();
}

void KorvanePageBackground::setAccentIndex (int index)
{
    // Stores 0 to 7 as given and turns everything else into -1, which makes paintBackdrop() derive
    // the accent from the title. For example, 8 is stored as -1.
    accentIndex = index >= 0 && index <= 7 ? index : -1;
    repaint();
}

void KorvanePageBackground::setGlow (std::optional<Glow> newGlow)
{
    glow = newGlow;
    repaint();
}

void KorvanePageBackground::setPaintsWithoutProductLookAndFeel (bool shouldPaint)
{
    paintsWithoutProductLookAndFeel = shouldPaint;
    repaint();
}

void KorvanePageBackground::visibilityChanged()
{
    if (! isVisible())
    {
        // Releases the pixel memory while the page is hidden. The next paint finds no valid image
        // and rebuilds it, so showing the page again costs one full redraw.
        cached = {};
        cachedKey.clear();
    }
}

void KorvanePageBackground::paint (juce::Graphics& g)
{
    const auto* laf = korvaneLookAndFeel (*this);
    if (laf == nullptr && ! paintsWithoutProductLookAndFeel)
        return;

    // Only a plain scale can be blitted pixel for pixel; anything else (and an
    // origin that would fall between device pixels) paints directly.
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const int width = juce::roundToInt ((float) getWidth() * scale), height = juce::roundToInt ((float) getHeight() * scale);
    // Pages above 16,777,216 device pixels are drawn directly rather than held in memory, as are
    // those that round to an empty size, for which no image could be made. Exactly 4096 by 4096 is
    // still cached.
    if (width <= 0 || height <= 0 || width * height > 4096 * 4096)
    {
        paintBackdrop (g);
        return;
    }

    // Everything that changes what paintBackdrop() draws has to appear in this key; a new input
    // left out of it would keep showing the old picture until something else changed. Theme,
    // language and text size are included because they change without any setter here being
    // called.
    juce::String key;
    key << getWidth() << "x" << getHeight() << "@" << scale << "|" << (laf != nullptr ? laf->getThemeIndex() : -1) << "|"
        << kvane::ui::currentLanguageCode() << "|" << kvane::ui::textSizeScale() << "|" << title << "|" << subtitle << "|"
        << accentIndex;
    if (glow.has_value())
        key << "|glow " << glow->centreX << "," << glow->centreY << "," << glow->edgeX << "," << glow->edgeY << ","
            << glow->accentIndex << "," << glow->alpha;
    for (const auto& frame : sections)
        key << "|" << frame.bounds.toString() << frame.title << "/" << frame.caption << "/" << frame.accentKind
            << (frame.highlighted ? "h" : "-") << frame.headerEndInset;

    if (key != cachedKey || ! cached.isValid())
    {
        // The backdrop starts by filling the window colour: when that is
        // opaque so is the picture, and an opaque picture is copied onto the
        // screen instead of blended, at every repaint beneath a moving control.
        const auto window = (laf != nullptr ? laf->getPalette() : kvane::ui::themePalette (0)).windowBackground;
        cached = juce::Image (window.isOpaque() ? juce::Image::RGB : juce::Image::ARGB, width, height, true);
        juce::Graphics ig (cached);
        // Uses the rounded size rather than the raw scale so the drawing fills the image exactly.
        // A width of 333 at scale 1.25 gives 416.25, rounded to 416, so the factor is 416 / 333
        // and no partly covered column is left at the edge.
        ig.addTransform (juce::AffineTransform::scale ((float) width / (float) getWidth(),
                                                       (float) height / (float) getHeight()));
        paintBackdrop (ig);
        cachedKey = key;
    }

    juce::Graphics::ScopedSaveState state (g);
    // Undoes the device scale, so that one image pixel lands on about one screen pixel instead of
    // being enlarged a second time.
    g.addTransform (juce::AffineTransform::scale ((float) getWidth() / (float) width, (float) getHeight() / (float) height));
    kvane::ui::drawOpaqueImageAt (g, cached, 0, 0);
}

void KorvanePageBackground::paintBackdrop (juce::Graphics& g)
{
    const auto* laf = korvaneLookAndFeel (*this);
    if (laf == nullptr && ! paintsWithoutProductLookAndFeel)
        return;
    const auto palette = laf != nullptr ? laf->getPalette() : kvane::ui::themePalette (0);
    const auto accent = accentIndex >= 0 ? palette.accent (accentIndex) : kvane::ui::pageAccentColour (palette, title);
    kvane::ui::drawPageBackdrop (g, getLocalBounds(), palette, accent);
    // Matches anywhere in the title and in any letter case, so rewording a heading can switch its
    // header layout.
    const bool compact = title.containsIgnoreCase ("FX") || title.containsIgnoreCase ("MACRO");
    // catalogue: setHeading's texts
    kvane::ui::drawBrandHeader (g, getLocalBounds(), palette, title, subtitle, compact);

    if (glow.has_value())
    {
        const float w = (float) getWidth();
        const auto colour = palette.accent (glow->accentIndex);
        // The x values are fractions of the width while the y values are plain component units: at
        // width 800, a centreX of 0.5 becomes 400 but a centreY of 40 stays 40. The gradient is
        // radial, with the distance from centre to edge point as its radius.
        g.setGradientFill (juce::ColourGradient (colour.withAlpha (glow->alpha), glow->centreX * w, glow->centreY,
                                                 juce::Colours::transparentBlack, glow->edgeX * w, glow->edgeY, true));
        g.fillRect (getLocalBounds());
    }

    for (const auto& frame : sections)
    {
        // Kinds outside 1 to 7 fall back to accent 0.
        const auto colour = palette.accent (frame.accentKind >= 1 && frame.accentKind <= 7 ? frame.accentKind : 0);
        const auto& b = frame.bounds;
        // The half-unit inset puts a one-unit outline on whole pixels at scale 1: a frame at 10,
        // 20 sized 100 by 50 becomes 10.5, 20.5 sized 99 by 49. The clamp keeps an empty frame
        // from getting a negative size.
        const juce::Rectangle<float> r ((float) b.getX() + 0.5f, (float) b.getY() + 0.5f,
                                        (float) juce::jmax (b.getWidth() - 1, 0),
                                        (float) juce::jmax (b.getHeight() - 1, 0));
        kvane::ui::drawPanelSurface (g, r, palette, colour, frame.highlighted, true);
        // catalogue: a section's texts are marked where its frame is built
        kvane::ui::drawSectionMarker (g, r.withTrimmedRight ((float) frame.headerEndInset), palette, colour, frame.title, frame.caption, frame.highlighted);
    }
}

KorvaneDrawerBackground::KorvaneDrawerBackground()
{
    setInterceptsMouseClicks (false, false);
    setAccessible (false);
}

void KorvaneDrawerBackground::paint (juce::Graphics& g)
{
    // Unlike the page background, the drawer always paints, using theme 0 when the look-and-feel
    // is a different one.
    const auto* laf = korvaneLookAndFeel (*this);
    const auto palette = laf != nullptr ? laf->getPalette() : kvane::ui::themePalette (0);
    const auto b = getLocalBounds();
    const juce::Rectangle<float> r ((float) b.getX() + 1.0f, (float) b.getY() + 1.0f,
                                    (float) juce::jmax (b.getWidth() - 2, 0), (float) juce::jmax (b.getHeight() - 2, 0));

    // Two stacked layers imitate a soft shadow: a wide faint one, then a tighter, stronger one.
    // Both scale with the theme, so a shadowAlpha of 0.92 gives opacities of 0.62 and 0.74.
    g.setColour (palette.shadow.withAlpha (palette.shadowAlpha * 0.62f / 0.92f));
    g.fillRoundedRectangle (r.getX() - 5.0f, r.getY() + 3.0f, juce::jmax (r.getWidth() + 10.0f, 0.0f),
                            juce::jmax (r.getHeight() + 10.0f, 0.0f), 15.0f);
    g.setColour (palette.shadow.withAlpha (palette.shadowAlpha * 0.74f / 0.92f));
    g.fillRoundedRectangle (r.getX() - 1.0f, r.getY() + 2.0f, juce::jmax (r.getWidth() + 2.0f, 0.0f),
                            juce::jmax (r.getHeight() + 2.0f, 0.0f), 11.0f);

    g.setGradientFill (juce::ColourGradient (palette.surface.brighter (0.055f), r.getX(), r.getY(), palette.panelLow,
                                             r.getRight(), r.getBottom(), false));
    g.fillRoundedRectangle (r, 10.0f);
    // A faint radial tint centred on the top edge at 18% of the width. It fades to the same accent
    // at zero alpha, so the hue holds all the way out.
    g.setGradientFill (juce::ColourGradient (palette.accent0.withAlpha (0.055f), r.getX() + 0.18f * r.getWidth(),
                                             r.getY(), palette.accent0.withAlpha (0.0f),
                                             r.getX() + 0.7f * r.getWidth(), r.getY() + 120.0f, true));
    g.fillRoundedRectangle (r, 10.0f);
    g.setColour (palette.outlineStrong.withAlpha (0.82f));
    g.drawRoundedRectangle (r, 10.0f, 1.0f);
    g.setColour (palette.accent0.withAlpha (0.42f));
    // Starting 16 units in keeps the highlight clear of the corners, whose radius is 10.
    g.drawLine (r.getX() + 16.0f, r.getY() + 1.0f, r.getRight() - 16.0f, r.getY() + 1.0f, 1.0f);
}

void KorvaneEnvelopeActivity::paint (juce::Graphics& g)
{
    static const char* const stageNames[] = { kvane::ui::translatable ("ATTACK"), kvane::ui::translatable ("HOLD"),
                                              kvane::ui::translatable ("DECAY"), kvane::ui::translatable ("SUSTAIN"),
                                              kvane::ui::translatable ("RELEASE") };
    const auto textColour = findColour (juce::Label::textColourId);
    const auto thumbColour = findColour (juce::Slider::thumbColourId);
    const auto b = getLocalBounds().toFloat();
    // Each cell gives up 3 units as a gap: at width 250 the step is 50 and the cell 47.
    const float c = b.getWidth() / 5.0f;
    const float cellWidth = c - 3.0f;
    const float amount = juce::jlimit (0.0f, 1.0f, progress);

    g.setFont (juce::Font (9.0f));
    for (int i = 0; i < 5; ++i)
    {
        const float cx = b.getX() + (float) i * c;
        // Stages count from 1, in the order of stageNames. A stage outside 1 to 5, or an inactive
        // envelope, leaves all cells dim.
        const bool current = active && stage == i + 1;
        const juce::Rectangle<float> cell (cx, b.getY(), cellWidth, b.getHeight());
        g.setColour (textColour.withAlpha (current ? 0.12f : 0.04f));
        g.fillRoundedRectangle (cell, 2.0f);
        if (current)
        {
            // The level sets the fill's opacity, from 0.17 at 0 to 0.29 at 1, while the progress
            // sets its width.
            g.setColour (thumbColour.withAlpha (juce::jlimit (0.0f, 1.0f, level * 0.12f + 0.17f)));
            g.fillRoundedRectangle (cell.withWidth (juce::jmax (cellWidth * amount, 0.0f)), 2.0f);
            g.setColour (thumbColour);
            g.fillRect (juce::Rectangle<float> (cx, b.getBottom() - 1.0f, cellWidth * amount, 1.0f));
        }
        g.setColour (current ? thumbColour : textColour.withAlpha (0.36f));
        kvane::ui::drawLocalisedText (g, stageNames[i], cell.toNearestInt(), juce::Justification::centred);
    }
}
