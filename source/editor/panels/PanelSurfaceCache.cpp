/*
 * Draws panel surfaces from a store of rendered pictures, so repainting an unchanged panel costs
 * one image draw. Size, sub-pixel offset, display scale and colours form a key; a match is reused,
 * and a miss is rendered once and stored. The whole-pixel position stays out of the key, so equal
 * panels in different places share a picture. The store and its use counter are static and shared
 * by all calls, which must come from one thread.
 */
#include "editor/panels/ModuleCard.h"

#include "ui/DrawingHelpers.h"

#include <cmath>
#include <vector>

namespace kvane::ui
{
namespace
{
constexpr float margin = 4.0f; // the surface's shadow reaches 3 px below it
constexpr size_t maxPictures = 64;

// Whatever changes the surface's pixels has to be a field here and be compared below, or a stale
// picture is drawn. Lengths are in quarter units: 100.5 is kept as 402.
struct Key
{
    int w4 = 0, h4 = 0, fx4 = 0, fy4 = 0, scale100 = 0;
    juce::uint32 accent = 0, surface = 0, panel = 0, outline = 0, shadow = 0;
    float shadowAlpha = 0.0f;
    bool operator== (const Key& o) const noexcept
    {
        return w4 == o.w4 && h4 == o.h4 && fx4 == o.fx4 && fy4 == o.fy4 && scale100 == o.scale100 && accent == o.accent
               && surface == o.surface && panel == o.panel && outline == o.outline && shadow == o.shadow
               && shadowAlpha == o.shadowAlpha;
    }
};

struct Picture
{
    Key key;
    juce::Image image;
    juce::uint64 lastUse = 0;
};

std::vector<Picture>& pictures()
{
    static std::vector<Picture> cache;
    return cache;
}

int quarters (float v) { return (int) std::lround (v * 4.0f); }
} // namespace

void drawCachedPanelSurface (juce::Graphics& g, juce::Rectangle<float> r, const ThemePalette& palette, juce::Colour accent)
{
    if (r.isEmpty())
        return;
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    // A very large surface is drawn directly instead of being held in memory, as is one whose
    // scale could not size an image.
    if (scale <= 0.0f || r.getWidth() * scale > 4096.0f || r.getHeight() * scale > 4096.0f)
    {
        drawPanelSurface (g, r, palette, accent, false, false);
        return;
    }
    const float left = std::floor (r.getX()), top = std::floor (r.getY());
    const Key key { quarters (r.getWidth()), quarters (r.getHeight()), quarters (r.getX() - left), quarters (r.getY() - top),
                    (int) std::lround (scale * 100.0f), accent.getARGB(), palette.surface.getARGB(), palette.panelLow.getARGB(),
                    palette.outline.getARGB(), palette.shadow.getARGB(), palette.shadowAlpha };

    static juce::uint64 clock = 0;
    auto& cache = pictures();
    Picture* found = nullptr;
    for (auto& p : cache)
        if (p.key == key)
            found = &p;
    if (found == nullptr)
    {
        // A full store drops the picture unused for longest. This comes before found is set, since
        // erase and push_back can move the elements.
        if (cache.size() >= maxPictures)
            cache.erase (std::min_element (cache.begin(), cache.end(),
                                           [] (const Picture& a, const Picture& b) { return a.lastUse < b.lastUse; }));
        // The extra unit makes room for the sub-pixel offset: a width of 100 at scale 2 gives (100
        // + 8 + 1) * 2 = 218 pixels.
        juce::Image image (juce::Image::ARGB, (int) std::ceil ((r.getWidth() + 2.0f * margin + 1.0f) * scale),
                           (int) std::ceil ((r.getHeight() + 2.0f * margin + 1.0f) * scale), true);
        {
            juce::Graphics ig (image);
            ig.addTransform (juce::AffineTransform::scale (scale));
            drawPanelSurface (ig, { margin + r.getX() - left, margin + r.getY() - top, r.getWidth(), r.getHeight() }, palette,
                              accent, false, false);
        }
        cache.push_back ({ key, image, 0 });
        found = &cache.back();
    }
    found->lastUse = ++clock;
    // An image is drawn with the current colour's opacity: make it opaque.
    g.setOpacity (1.0f);
    // Undoes the scale and the margin: for x 10.25 the picture starts at 6 and its surface 4.25
    // further in.
    g.drawImageTransformed (found->image, juce::AffineTransform::scale (1.0f / scale).translated (left - margin, top - margin));
}
} // namespace kvane::ui
