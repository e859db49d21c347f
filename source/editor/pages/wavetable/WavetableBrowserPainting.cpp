// What the wavetable browser paints itself: the page, the two panels, the
// selected wavetable's name, the frame-stack preview, the information lines,
// the source region box and the list rows. Painting reads only the browser's
// members, the selected entry and the preview bank; it never touches a file.

#include "editor/pages/WavetablePage.h"

#include "editor/pages/wavetable/WavetablePreviewDrawing.h"
#include "editor/pages/wavetable/WavetableLibraryMessages.h"
#include "ui/DrawingHelpers.h"
#include "ui/InterfaceLanguage.h"
#include "ui/KorvaneLookAndFeel.h"
#include "ui/LanguageTypography.h"
#include "ui/TextHelpers.h"
#include "ui/TextSizePreference.h"
#include "ui/Translate.h"

namespace wt = kvane::editor::wavetable;

namespace
{
// Under a look-and-feel of another kind theme 0 stands in, so the painting code can rely on having
// a palette.
kvane::ui::ThemePalette paletteOf (const juce::Component& c)
{
    if (const auto* lf = dynamic_cast<const KorvaneLookAndFeel*> (&c.getLookAndFeel()))
        return lf->getPalette();
    return kvane::ui::themePalette (0);
}

// Moves the edges onto pixel centres, where a one-pixel outline stays sharp, and takes one pixel
// off each dimension to stay inside the original: 100 x 50 at (10, 20) becomes 99 x 49 at (10.5,
// 20.5).
juce::Rectangle<float> reducedByHalf (juce::Rectangle<int> r)
{
    return { (float) r.getX() + 0.5f, (float) r.getY() + 0.5f, (float) juce::jmax (0, r.getWidth() - 1),
             (float) juce::jmax (0, r.getHeight() - 1) };
}

// Draws the well and its grid first, then the stack of traces from frameStackTrace. Without a bank
// it stops after the grid, which is the empty state.
void paintPreview (juce::Graphics& g, juce::Rectangle<int> area, const kvane::ui::ThemePalette& palette,
                   const kvane::WavetableBank* bank)
{
    const int x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    g.setColour (palette.windowBackground.darker (0.15f));
    g.fillRoundedRectangle (area.toFloat(), 4.0f);
    g.setColour (palette.outline.withAlpha (0.55f));
    // Multiplying before dividing spreads the integer rounding over the grid: a width of 505 puts
    // the first lines at 50, 101 and 151 instead of drifting by a growing error.
    for (int k = 1; k <= 9; ++k)
        g.drawVerticalLine (x + k * w / 10, (float) y, (float) (y + h));
    for (int k = 1; k <= 5; ++k)
        g.drawHorizontalLine (y + k * h / 6, (float) x, (float) (x + w));
    if (bank == nullptr)
        return;

    // The wide strokes and steep traces can reach past the area, so they are clipped to it; the
    // saved state lifts the clip again on return.
    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (area);
    // Bottom to top, so the upper traces are drawn over the lower ones.
    for (int k = 0; k < wt::stackTraces; ++k)
    {
        // Runs from 0 for the bottom trace to 1 for the top one. frameStackTrace derives the same
        // value from k, so colour and frame position move together.
        const float p = (float) k / (float) (wt::stackTraces - 1);
        const auto trace = wt::frameStackTrace (*bank, area, k);
        const auto colour = palette.accent0.interpolatedWith (palette.accent1, p);
        // A copy is closed down to the lowest level of the trace for filling; trace.path itself
        // must stay open, or the strokes below would also outline the sides and bottom.
        auto fill = trace.path;
        fill.lineTo (trace.left + trace.width, trace.baseline + trace.amplitude);
        fill.lineTo (trace.left, trace.baseline + trace.amplitude);
        fill.closeSubPath();
        g.setGradientFill (juce::ColourGradient (colour.withAlpha (0.065f), trace.left, trace.baseline - trace.amplitude,
                                                 colour.withAlpha (0.0f), trace.left, trace.baseline + trace.amplitude, false));
        g.fillPath (fill);
        const juce::PathStrokeType wide (5.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
        const juce::PathStrokeType thin (1.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
        g.setColour (colour.withAlpha (0.16f));
        // The faint wide stroke goes under the thin, nearly opaque one and gives the line its
        // glow.
        g.strokePath (trace.path, wide);
        g.setColour (colour.withAlpha (0.93f));
        g.strokePath (trace.path, thin);
    }
}
} // namespace

namespace
{
// The parts that change only with size and look: backdrop, header and the
// two panels. Buffered to an image, so a selection or a region move repaints
// only what it changes over it.
class BrowserBackdrop : public juce::Component
{
public:
    // The backdrop is decoration: clicks pass through it to whatever lies beneath, and screen
    // readers skip it.
    BrowserBackdrop()
    {
        setInterceptsMouseClicks (false, false);
        setAccessible (false);
    }

    // Drawn once into an image for the size, scale, theme, language and text
    // size it shows, and blitted after that (as the page backgrounds are).
    void paint (juce::Graphics& g) override
    {
        const auto* lf = dynamic_cast<const KorvaneLookAndFeel*> (&getLookAndFeel());
        const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
        const int width = juce::roundToInt ((float) getWidth() * scale), height = juce::roundToInt ((float) getHeight() * scale);
        // The backdrop is painted directly when there is no theme index for the key, when the size
        // is empty, or when the image would exceed 4096 x 4096 pixels in total, which bounds the
        // memory it holds.
        if (lf == nullptr || width <= 0 || height <= 0 || width * height > 4096 * 4096)
            return paintBackdrop (g);

        juce::String key;
        // The key has to name everything paintBackdrop's result depends on. An input added there
        // but not here would leave the old image on screen after it changes.
        key << getWidth() << "x" << getHeight() << "@" << scale << "|" << lf->getThemeIndex() << "|"
            << kvane::ui::currentLanguageCode() << "|" << kvane::ui::textSizeScale();
        if (key != cachedKey || ! cached.isValid())
        {
            cached = juce::Image (juce::Image::ARGB, width, height, true);
            juce::Graphics ig (cached);
            // The ratio comes from the rounded image size, not from the scale, so that the drawing
            // fills the image exactly: 1001 units at 1.25 round to 1251 pixels, and the factor is
            // 1251 / 1001. The blit below applies the inverse.
            ig.addTransform (juce::AffineTransform::scale ((float) width / (float) getWidth(), (float) height / (float) getHeight()));
            paintBackdrop (ig);
            cachedKey = key;
        }
        juce::Graphics::ScopedSaveState state (g);
        g.addTransform (juce::AffineTransform::scale ((float) getWidth() / (float) width, (float) getHeight() / (float) height));
        g.drawImageAt (cached, 0, 0);
    }

    // Frees the image while hidden. The key is kept, so it is the validity test in paint() that
    // makes the next showing draw it again.
    void visibilityChanged() override
    {
        if (! isVisible())
            cached = {};
    }

private:
    // Works in component units for both targets, the screen and the image. It takes the panels
    // from layoutBrowser, so they line up with whatever else is placed by that function at the
    // same size.
    void paintBackdrop (juce::Graphics& g)
    {
        const auto palette = paletteOf (*this);
        const auto layout = wt::layoutBrowser (getWidth(), getHeight());
        kvane::ui::drawPageBackdrop (g, getLocalBounds(), palette, palette.accent0);
        kvane::ui::drawBrandHeader (g, getLocalBounds(), palette, "WAVETABLE LIBRARY",
                                    "Explore frames, shape source regions and assign a table to each oscillator.", false);
        kvane::ui::drawPanelSurface (g, reducedByHalf (layout.list), palette, palette.accent0, false, false);
        kvane::ui::drawPanelSurface (g, reducedByHalf (layout.detail), palette, palette.accent1, true, false);
    }

    // Held in physical pixels, not component units, so it stays sharp on scaled displays.
    juce::Image cached;
    juce::String cachedKey;
};
} // namespace

std::unique_ptr<juce::Component> makeWavetableBrowserBackdrop() { return std::make_unique<BrowserBackdrop>(); }

// Runs after the child components have painted, so the text and drawings here lie on top of them.
// It goes from the name through the preview and information lines to the region box, which has two
// early returns: anything to be drawn regardless of the source overview must come before that box.
void KorvaneWavetableBrowser::paintOverChildren (juce::Graphics& g)
{
    const auto palette = paletteOf (*this);
    const auto* entry = library.findEntry (selectedId);
    {
        const auto& d = layout.detail;
        // Works out the same rectangle as layoutBrowser does for nameHeader, an inset of 22 and a
        // height of 46, so a change to one needs the same change to the other.
        const juce::Rectangle<int> header (d.getX() + 22, d.getY() + 22, juce::jmax (0, d.getWidth() - 44),
                                           juce::jmin (46, juce::jmax (0, d.getHeight() - 44)));
        const auto name = entry != nullptr ? entry->name : kvane::ui::translate ("Select a wavetable");
        juce::Graphics::ScopedSaveState state (g);
        g.setColour (palette.textPrimary);
        g.setFont (kvane::ui::fontForLanguage (16.0f * kvane::ui::textSizeScale(), juce::Font::bold));
        g.drawFittedText (name, header, kvane::ui::justificationForText (name, juce::Justification::centredLeft), 1, 0.72f);
    }

    paintPreview (g, layout.preview, palette, previewBank.get());

    if (entry != nullptr)
    {
        g.setColour (palette.textSecondary);
        g.setFont (kvane::ui::fontForLanguage (12.0f, juce::Font::plain));
        auto area = layout.info;
        // infoLines gives two lines, or three with a valid overview; at 19 each, three take 57 of
        // the 58 the layout reserves. In a shorter area the last lines are cut down to what
        // remains.
        for (const auto& line : wt::infoLines (*entry, sourceOverview))
            kvane::ui::drawLocalisedText (g, kvane::ui::asShown (line), area.removeFromTop (juce::jmin (19, area.getHeight())),
                                          juce::Justification::centredLeft); // composed of translated pieces
    }

    const auto& r = layout.region;
    g.setColour (palette.windowBackground.darker (0.15f));
    g.fillRoundedRectangle (r.toFloat(), 4.0f);
    if (pendingOverview != nullptr)
        return; // the user WAV's overview is still being read
    if (! sourceOverview.valid)
    {
        g.setColour (palette.textSecondary);
        g.setFont (kvane::ui::fontForLanguage (12.0f, juce::Font::plain));
        kvane::ui::drawLocalisedFittedText (g, "Select a User WAV to view its source and create a region.",
                                            r.reduced (12), juce::Justification::centred, 2, 0.72f);
        return;
    }

    const float x = (float) r.getX() + 2.0f, y = (float) r.getY() + 2.0f;
    const float w = (float) juce::jmax (0, r.getWidth() - 4), h = (float) juce::jmax (0, r.getHeight() - 4);
    // The sliders hold percentages of the source. With a box 718 wide the usable width is 714, so
    // a start of 25 lands 178.5 to the right of x.
    const double start = regionStartSlider.getValue(), end = regionEndSlider.getValue();
    const float startX = x + w * (float) start / 100.0f, endX = x + w * (float) end / 100.0f;
    g.setColour (palette.accent0.withAlpha (0.12f));
    // The sliders can be in the wrong order, so the left edge is the smaller position and the
    // width is the absolute difference; a negative width would not be a usable rectangle.
    g.fillRect (juce::Rectangle<float> (juce::jmin (startX, endX), y, std::abs (endX - startX), h));

    g.setColour (palette.textSecondary);
    const float centre = y + h / 2.0f;
    // One bar per overview column, spanning its minimum to its maximum. Dividing by 255 puts
    // column 0 at the left edge and column 255 at x + w.
    for (int c = 0; c < 256; ++c)
    {
        const float cx = x + (float) c * w / 255.0f;
        // Full scale reaches 0.44 of the height from the centre: at a height of 80, a maximum of
        // 0.5 is drawn 17.6 above it. The limit keeps samples beyond full scale inside the box.
        const float top = centre - 0.44f * h * juce::jlimit (-1.0f, 1.0f, sourceOverview.maximum[(size_t) c]);
        const float bottom = centre - 0.44f * h * juce::jlimit (-1.0f, 1.0f, sourceOverview.minimum[(size_t) c]);
        // At least one pixel high, so silence still shows as a centre line.
        g.fillRect (juce::Rectangle<float> (cx, top, 1.0f, juce::jmax (1.0f, bottom - top)));
    }
    g.setColour (palette.accent0);
    g.drawVerticalLine (juce::roundToInt (startX), y, y + h);
    g.drawVerticalLine (juce::roundToInt (endX), y, y + h);

    bool warning = false;
    // regionText sets the flag when START is not before END, and the message then takes the
    // warning colour.
    const auto text = wt::regionText (sourceOverview, start, end, warning);
    g.setColour (warning ? palette.accent3 : palette.textSecondary);
    g.setFont (kvane::ui::fontForLanguage (9.0f, juce::Font::plain));
    kvane::ui::drawLocalisedText (g, kvane::ui::asShown (text), layout.regionText, juce::Justification::centredLeft); // composed of translated pieces
}

// Paints one row from the id at that position in visibleIds, looked up in the library each time. A
// row outside the list, or an id the library does not find, draws nothing.
void KorvaneWavetableBrowser::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    if (row < 0 || row >= (int) visibleIds.size())
        return;
    const auto* entry = library.findEntry (visibleIds[(size_t) row]);
    if (entry == nullptr)
        return;

    // These colours are looked up through the parent components and the look-and-feel instead of a
    // palette, so rows need no KorvaneLookAndFeel.
    const auto accent = findColour (juce::Slider::thumbColourId, true);
    const auto text = findColour (juce::ComboBox::textColourId, true);
    const auto background = findColour (juce::ComboBox::backgroundColourId, true);
    const float w = (float) width, h = (float) height;
    if (selected)
    {
        // Selection is shown by a faint wash over the row and a two-pixel bar at its left edge.
        // The widths and heights stop at zero for a very small row.
        g.setColour (accent.withAlpha (0.12f));
        g.fillRoundedRectangle (1.5f, 2.5f, juce::jmax (0.0f, w - 3.0f), juce::jmax (0.0f, h - 5.0f), 4.0f);
        g.setColour (accent.withAlpha (0.78f));
        g.fillRoundedRectangle (1.5f, 6.5f, 2.0f, juce::jmax (0.0f, h - 13.0f), 1.0f);
    }
    else
    {
        g.setColour (background.withAlpha (0.55f));
        g.fillRect (0, 0, width, height);
    }

    g.setColour (text);
    g.setFont (kvane::ui::fontForLanguage (12.0f, selected ? juce::Font::bold : juce::Font::plain));
    kvane::ui::drawScaledFittedText (g, entry->name, { 14, 5, width - 28, 20 },
                                     kvane::ui::justificationForText (entry->name, juce::Justification::centredLeft), 1, 0.72f);

    juce::String second = entry->kind == 0 ? kvane::ui::translate ("FACTORY") : kvane::ui::translate ("USER");
    // The frame count is shown only once the entry has been analysed; until then the row says so
    // instead.
    second << "   |   "
           << (entry->analysed ? wt::framesText (entry->frames)
                               : kvane::ui::translate ("not analysed"));
    g.setColour (text.withAlpha (0.55f));
    g.setFont (kvane::ui::fontForLanguage (9.0f, juce::Font::plain));
    kvane::ui::drawLocalisedText (g, kvane::ui::asShown (second), { 14, 25, width - 28, 16 }, juce::Justification::centredLeft); // composed of translated pieces
}
