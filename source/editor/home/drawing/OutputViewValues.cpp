/*
 * Works out the positions, sizes, levels and texts of the output views from plain values, without
 * drawing or keeping state. Samples and meter energies that are not finite are replaced or skipped
 * before they can reach a coordinate. The organ's layout is computed once from its rectangle, and
 * the segment bounds and orb radius are then derived from that layout's sizes.
 */
#include "editor/home/drawing/OutputViewValues.h"

#include "ui/Translate.h"

#include <algorithm>
#include <cmath>

namespace kvane::home
{
std::array<juce::Point<float>, 128> outputScopePoints (const std::array<float, 128>& scope, float peak,
                                                       juce::Rectangle<int> r) noexcept
{
    // A floor on the scale keeps hiss and tails from filling the view.
    const float scale = std::max (std::isfinite (peak) ? peak : 0.0f, 0.02f);
    const float centre = (float) (r.getY() + r.getHeight() / 2);
    std::array<juce::Point<float>, 128> points {};
    for (size_t i = 0; i < points.size(); ++i)
    {
        // With peak 0.5 a sample of 0.25 gives 0.5, which is 22 pixels above the centre in a view
        // 100 high.
        float v = scope[i] / scale;
        v = std::isfinite (v) ? juce::jlimit (-1.0f, 1.0f, v) : 0.0f;
        points[i] = { (float) r.getX() + (float) r.getWidth() * (float) i / 127.0f, centre - 0.44f * (float) r.getHeight() * v };
    }
    return points;
}

const char* outputScopeMessage (int visualQuality, bool live) noexcept
{
    // Tested first, so switched-off visuals are reported even while a note sounds.
    if (visualQuality <= 0)
        return kvane::ui::translatable ("VISUALS OFF / ENABLE IN TOOLS");
    return live ? nullptr : kvane::ui::translatable ("PLAY A NOTE TO SEE THE OUTPUT");
}

ColourOrganLayout colourOrganLayout (juce::Rectangle<int> r) noexcept
{
    ColourOrganLayout l;
    // A margin of 20 on each side is taken off first: 340 by 240 gives bands 100 wide and an inner
    // height of 200. The floor at 0 keeps a tiny rectangle from giving negative sizes.
    l.bandWidth = (float) std::max (r.getWidth() - 40, 0) / 3.0f;
    l.innerHeight = (float) std::max (r.getHeight() - 40, 0);
    for (size_t i = 0; i < 3; ++i)
        l.centreX[i] = (float) r.getX() + 20.0f + ((float) i + 0.5f) * l.bandWidth;
    const float top = (float) r.getY() + 20.0f;
    l.orbY = top + 0.36f * l.innerHeight;
    l.meterTop = top + 0.63f * l.innerHeight;
    l.meterHeight = 0.19f * l.innerHeight;
    // Twelve segments share the meter with 3 pixels between them; a meter 76 high gives about 3.3
    // each. In a low meter the 2 pixel minimum takes over and the gaps shrink.
    l.segmentHeight = std::max (l.meterHeight / 12.0f - 3.0f, 2.0f);
    l.labelTop = (int) (top + 0.87f * l.innerHeight);
    return l;
}

float organSegmentLit (float energy, int segment) noexcept
{
    // Energy 0.55 gives 6.6 segments: 0 to 5 are full, 6 is lit by 0.6 and the rest are dark.
    return juce::jlimit (0.0f, 1.0f, 12.0f * (std::isfinite (energy) ? energy : 0.0f) - (float) segment);
}

float organSegmentAlpha (float energy, int segment) noexcept { return 0.82f * organSegmentLit (energy, segment) + 0.07f; }

juce::Rectangle<float> organSegmentBounds (const ColourOrganLayout& l, float centreX, int segment) noexcept
{
    // Rows are counted from the bottom while y grows downwards, so segment 11 starts at the
    // meter's top.
    return { centreX - 0.29f * l.bandWidth, l.meterTop + (1.0f - (float) (segment + 1) / 12.0f) * l.meterHeight, 0.58f * l.bandWidth,
             l.segmentHeight };
}

float organOrbRadius (float energy, float bandWidth) noexcept { return (0.17f * energy + 0.16f) * bandWidth; }

float organBandHue (int band) noexcept
{
    static constexpr float hues[3] { 0.54f, 0.84f, 0.10f };
    return hues[juce::jlimit (0, 2, band)];
}

juce::String fxSlotCountText (int activeSlots)
{
    if (activeSlots <= 0)
        return kvane::ui::translatable ("LEGACY");
    return juce::String (activeSlots) + "/16";
}

float scopeMagnitude (const std::array<float, 128>& scope) noexcept
{
    float m = 0.0f;
    // Samples that are not finite are skipped, so one of them cannot spoil the scale; a scope
    // without usable samples gives 0.
    for (float v : scope)
        if (std::isfinite (v))
            m = std::max (m, std::abs (v));
    return m;
}

const char* soundDnaCaption (bool autoScale, int visualQuality) noexcept
{
    if (autoScale)
        return kvane::ui::translatable ("OUTPUT / AUTO SCALE");
    return visualQuality <= 0 ? kvane::ui::translatable ("DNA PREVIEW / VISUALS OFF")
                              : kvane::ui::translatable ("DNA PREVIEW / PLAY A NOTE");
}

float soundDnaOutputValue (float sample, float magnitude) noexcept
{
    // Headroom of 1.15 keeps the loudest sample off the well's edge.
    const float v = sample / std::max (1.15f * magnitude, 0.0001f);
    // At magnitude 0.5 a sample of 0.5 comes out near 0.87.
    return std::isfinite (v) ? juce::jlimit (-1.0f, 1.0f, v) : 0.0f;
}

float soundDnaCurveValue (int index, float mass, float grain, float motion) noexcept
{
    const double t = (double) index / 127.0, pi = juce::MathConstants<double>::pi;
    const double m = mass / 100.0, gr = grain / 100.0, mo = motion / 100.0;
    // Mass sets the height, from 0.35 at 0 to 0.85 at 100, so the curve stays within 1. Motion
    // raises the wave from 2 to 3.5 cycles, and grain shifts its phase by up to one radian in a
    // ripple of 7 cycles.
    return (float) (std::sin (std::sin (14.0 * pi * t) * gr + pi * t * (3.0 * mo + 4.0)) * (0.5 * m + 0.35));
}

PreviewLabel oscillatorPreviewLabel (int engine, bool paused, int frameCount) noexcept
{
    if (engine > 0)
        return PreviewLabel::none; // reference shapes never animate, so never pause
    if (paused)
        return PreviewLabel::paused;
    return frameCount == 1 ? PreviewLabel::oneFrame : PreviewLabel::none;
}

const char* previewLabelText (PreviewLabel label) noexcept
{
    switch (label)
    {
        case PreviewLabel::paused: return kvane::ui::translatable ("PAUSED");
        case PreviewLabel::oneFrame: return kvane::ui::translatable ("1 FRAME");
        case PreviewLabel::none: break;
    }
    // Gives an empty text rather than nullptr when there is no label.
    return "";
}
} // namespace kvane::home
