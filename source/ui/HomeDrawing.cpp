/*
 * Supplies the glow, grid, text and curve helpers for painters, plus the small functions that map
 * values to pixels. Glow strokes first simplify their path to the device's pixel scale, then lay
 * wide faint strokes under an optional sharp line. The image blur runs a horizontal and then a
 * vertical pass with one shared kernel. Apart from that kernel, which is built once, no state is
 * kept here; the noise generator's state belongs to its caller.
 */
#include "ui/HomeDrawing.h"

#include "ui/SimplifiedPolyline.h"
#include "ui/TextHelpers.h"

#include <algorithm>
#include <cmath>

namespace kvane::ui
{
namespace
{
const std::array<float, 7>& glowKernel()
{
    static const std::array<float, 7> kernel = [] {
        std::array<float, 7> k {};
        makeGlowKernel (k);
        return k;
    }();
    return kernel;
}

// Each of a glow's strokes fills an outline built from every point of its
// path: a trace sampled a few hundred times across a card is stroked through
// the points that lie more than a twentieth of a device pixel off the line
// between their neighbours, which looks the same for a far simpler outline.
juce::Path glowTrace (juce::Graphics& g, const juce::Path& path)
{
    return simplifiedTrace (path, g.getInternalContext().getPhysicalPixelScaleFactor());
}

void strokeGlowLayers (juce::Graphics& g, const juce::Path& trace, juce::Colour colour, float width)
{
    // Widest and faintest first, so the glow builds up towards the path: a 2 px line gets strokes
    // of 16, 10 and 5.2 px. withAlpha replaces the colour's own alpha, so a translucent colour
    // glows as strongly as an opaque one.
    const struct
    {
        float alpha, extra;
    } layers[] { { 0.035f, 14.0f }, { 0.08f, 8.0f }, { 0.18f, 3.2f } };
    for (const auto& layer : layers)
    {
        g.setColour (colour.withAlpha (layer.alpha));
        g.strokePath (trace, juce::PathStrokeType (width + layer.extra));
    }
}

void strokeGlowLine (juce::Graphics& g, const juce::Path& trace, juce::Colour colour, float width)
{
    g.setColour (colour);
    g.strokePath (trace, juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}
} // namespace

void makeGlowKernel (std::array<float, 7>& kernel) noexcept
{
    float sum = 0.0f;
    for (int i = 0; i < 7; ++i)
    {
        // The weight falls from 1 at the middle tap to about 0.25 at the outer two.
        kernel[(size_t) i] = std::exp (-(float) ((i - 3) * (i - 3)) / 6.48f);
        sum += kernel[(size_t) i];
    }
    // Weights that add up to 1 keep an evenly filled area at its brightness.
    for (auto& w : kernel)
        w /= sum;
}

juce::Image makeImageLike (const juce::Image& image)
{
    // An empty image still yields a valid 1 x 1 one. It starts cleared, and the software type
    // keeps its pixels in ordinary memory for direct access.
    return juce::Image (juce::Image::ARGB, std::max (image.getWidth(), 1), std::max (image.getHeight(), 1), true,
                        juce::SoftwareImageType());
}

// Both images must be ARGB, because their pixels are read and written as PixelARGB. They must also
// be different images: blurring in place would feed already blurred neighbours into later pixels.
void glowBlurPass (const juce::Image& source, juce::Image& destination, bool horizontal)
{
    const auto& w = glowKernel();
    const int width = std::min (source.getWidth(), destination.getWidth());
    const int height = std::min (source.getHeight(), destination.getHeight());
    const juce::Image::BitmapData in (source, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData out (destination, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            float sum[4] {};
            for (int t = 0; t < 7; ++t)
            {
                const int sx = horizontal ? x + t - 3 : x, sy = horizontal ? y : y + t - 3;
                // Taps outside the image count as transparent and the rest are not scaled up, so
                // the blur fades at the borders: an opaque edge pixel drops to about 62 % in one
                // pass.
                if (sx < 0 || sy < 0 || sx >= width || sy >= height)
                    continue;
                const auto* p = reinterpret_cast<const juce::PixelARGB*> (in.getPixelPointer (sx, sy));
                sum[0] += w[(size_t) t] * p->getAlpha();
                sum[1] += w[(size_t) t] * p->getRed();
                sum[2] += w[(size_t) t] * p->getGreen();
                sum[3] += w[(size_t) t] * p->getBlue();
            }
            // Rounded and limited before the cast, so a sum slightly over 255 cannot wrap to a
            // dark value.
            const auto channel = [] (float v) { return (juce::uint8) std::clamp ((int) std::nearbyint (v), 0, 255); };
            auto* q = reinterpret_cast<juce::PixelARGB*> (out.getPixelPointer (x, y));
            q->setARGB (channel (sum[0]), channel (sum[1]), channel (sum[2]), channel (sum[3]));
        }
    }
}

juce::Image applyGlowBlur (const juce::Image& source)
{
    const auto argb = source.convertedToFormat (juce::Image::ARGB);
    auto rows = makeImageLike (argb);
    // Two one-way passes give the two-dimensional blur with 14 reads per pixel instead of 49.
    glowBlurPass (argb, rows, true);
    auto result = makeImageLike (argb);
    glowBlurPass (rows, result, false);
    return result;
}

void drawGridLines (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour, int columns, int rows)
{
    g.setColour (colour);
    // Starting at 1 leaves the outer edges undrawn: four columns give three lines. A count of 1 or
    // less draws none and never reaches the division.
    for (int i = 1; i < columns; ++i)
    {
        const float x = area.getX() + (float) i * area.getWidth() / (float) columns;
        g.drawLine (x, area.getY(), x, area.getBottom(), 0.6f);
    }
    for (int i = 1; i < rows; ++i)
    {
        const float y = area.getY() + (float) i * area.getHeight() / (float) rows;
        g.drawLine (area.getX(), y, area.getRight(), y, 0.6f);
    }
}

void strokeSoftGlow (juce::Graphics& g, const juce::Path& path, juce::Colour colour, float width)
{
    strokeSoftGlowTrace (g, glowTrace (g, path), colour, width, false);
}

void strokeSoftGlowPath (juce::Graphics& g, const juce::Path& path, juce::Colour colour, float width)
{
    // One simplified trace for all four strokes.
    strokeSoftGlowTrace (g, glowTrace (g, path), colour, width, true);
}

void strokeSoftGlowLine (juce::Graphics& g, const std::vector<juce::Point<float>>& points, juce::Colour colour, float width)
{
    strokeGlowLine (g, simplifiedTrace (points, g.getInternalContext().getPhysicalPixelScaleFactor()), colour, width);
}

void strokeSoftGlowTrace (juce::Graphics& g, const juce::Path& trace, juce::Colour colour, float width, bool withLine)
{
    strokeGlowLayers (g, trace, colour, width);
    if (withLine)
        strokeGlowLine (g, trace, colour, width);
}

void fillUnderCurve (juce::Graphics& g, const juce::Path& curve, juce::Rectangle<float> plot, juce::Colour top, juce::Colour bottom)
{
    juce::Path fill (curve);
    // The curve must be one open line running left to right. Going to the bottom right corner
    // first and then the bottom left closes the shape without crossing itself.
    fill.lineTo (plot.getRight(), plot.getBottom());
    fill.lineTo (plot.getX(), plot.getBottom());
    fill.closeSubPath();
    // Restores the caller's clip region on return.
    juce::Graphics::ScopedSaveState clip (g);
    g.reduceClipRegion (plot.getSmallestIntegerContainer());
    // The gradient spans the plot, not the curve, so a given height has the same colour whatever
    // the curve's shape.
    g.setGradientFill (juce::ColourGradient (top, 0.0f, plot.getY(), bottom, 0.0f, plot.getBottom(), false));
    g.fillPath (fill);
}

void drawRoleText (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area, int role, bool bold, juce::Colour colour,
                   juce::Justification justification)
{
    g.setColour (colour);
    g.setFont (roleFont (role, bold));
    // catalogue: the painters pass texts they catalogue themselves
    drawLocalisedFittedText (g, text, area, justification, 1, 0.72f);
}

void drawRoleText (juce::Graphics& g, const ShownText& text, juce::Rectangle<int> area, int role, bool bold, juce::Colour colour,
                   juce::Justification justification)
{
    g.setColour (colour);
    g.setFont (roleFont (role, bold));
    // catalogue: a text shown as it stands
    drawLocalisedFittedText (g, text, area, justification, 1, 0.72f);
}

double filterProbeFrequency (int note) noexcept
{
    // Six times the note's pitch, within limits: note 69 (440 Hz) gives 2640 Hz, while note 33
    // would give 330 Hz and is raised to 500.
    return std::clamp (440.0 * std::pow (2.0, (note - 69) / 12.0) * 6.0, 500.0, 12000.0);
}

float filterBrightnessFromGain (double gainDb, double mix) noexcept
{
    const double a = std::clamp ((gainDb + 48.0) / 48.0, 0.0, 1.0);
    const double m = std::clamp (mix, 0.0, 1.0);
    // Mix blends towards full brightness: -24 dB gives 0.5 when fully wet, 0.75 at half mix and 1
    // when dry.
    return (float) (1.0 - (1.0 - a) * m);
}

juce::Point<float> graphPoint (juce::Rectangle<float> area, float index, float value, float count) noexcept
{
    // Leaves 5 px at each side, 6 below and 9 above. The value is not clamped, and count must not
    // be 0.
    return { area.getX() + 5.0f + index / count * (area.getWidth() - 10.0f), area.getBottom() - 6.0f - (area.getHeight() - 15.0f) * value };
}

juce::Point<float> areaPoint (juce::Rectangle<float> area, float a, float b) noexcept
{
    return { area.getX() + a * area.getWidth(), area.getBottom() - b * area.getHeight() };
}

juce::Point<float> vectorFieldPoint (juce::Rectangle<float> field, float x, float y) noexcept
{
    // Clamping keeps the point at least 28 px inside a field larger than 56 px: in one 256 px
    // wide, x 0.5 lies 128 px from the left.
    return { field.getX() + 28.0f + (field.getWidth() - 56.0f) * std::clamp (x, 0.0f, 1.0f),
             field.getBottom() - 28.0f - (field.getHeight() - 56.0f) * std::clamp (y, 0.0f, 1.0f) };
}

// Period 1: -1 at whole numbers, 0 at a quarter and 1 at a half. Using floor keeps the shape for
// negative input too.
float triangleWave (float a) noexcept { return 1.0f - 4.0f * std::abs (a - std::floor (a) - 0.5f); }

float bendCurve (float value, float bend) noexcept
{
    const float v = std::clamp (value, 0.0f, 1.0f), b = std::clamp (bend, -1.0f, 1.0f);
    if (std::abs (b) <= 0.00001f)
        return v;
    // The exponent runs from 1 to 6 and both ends stay fixed. At full bend 0.5 becomes about
    // 0.016, and at full negative bend about 0.984.
    const float p = 1.0f + 5.0f * std::abs (b);
    return b > 0.0f ? std::pow (v, p) : 1.0f - std::pow (1.0f - v, p);
}

float wrappedTableSample (const float* row, float x) noexcept
{
    const float position = (x - std::floor (x)) * 512.0f;
    // A tiny negative x can round to position 512, so the index is held at 511 and t becomes 1.
    // The row therefore needs 513 values, the last being read as the right-hand neighbour.
    const int i = std::clamp ((int) std::floor (position), 0, 511);
    const float t = position - (float) i;
    return row[i] + (row[i + 1] - row[i]) * t;
}

float homeNoise (std::uint32_t& state) noexcept
{
    // A xorshift step, each line working on the result of the one before. The state must start
    // non-zero: zero stays zero and would return -1 forever.
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    // The low 24 bits fit a float exactly, and are scaled to the range -1 to 1.
    return (float) (state & 0xffffffu) / 16777215.0f * 2.0f - 1.0f;
}
} // namespace kvane::ui
