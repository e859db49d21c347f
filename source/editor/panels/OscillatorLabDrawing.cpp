// The oscillator lab's painting: the column cards and captions of both views,
// the FM algorithm diagram and each oscillator's waveform preview.

#include "editor/panels/KorvaneOscillatorLabPanel.h"
#include "editor/panels/ModuleCard.h"
#include "editor/panels/OscillatorLabLayout.h"
#include "editor/panels/OscillatorLabModel.h"
#include "ui/DrawingHelpers.h"
#include "ui/KorvaneLookAndFeel.h"
#include "ui/LanguageTypography.h"
#include "ui/OscillatorPreview.h"
#include "ui/TextHelpers.h"
#include "ui/Translate.h"

#include <algorithm>

namespace lab = kvane::editor::oscillatorlab;
using kvane::ui::translatable;

namespace
{
// Colour and font stay set on g afterwards, so a caller that goes on to draw shapes must set its
// own colour again.
void text (juce::Graphics& g, const juce::String& marked, juce::Rectangle<int> area, juce::Colour colour, float height, bool bold,
           juce::Justification justification = juce::Justification::centredLeft)
{
    g.setColour (colour);
    g.setFont (kvane::ui::fontForLanguage (height, bold ? juce::Font::bold : juce::Font::plain));
    // catalogue: the callers pass marked texts or figures
    kvane::ui::drawLocalisedFittedText (g, marked, area, justification, 1, 0.72f);
}

// One modulation arrow of the algorithm graph: an arc over the operators from
// the modulator's disc to the carrier's, bending up to top.
void drawModulationArc (juce::Graphics& g, juce::Point<float> a, juce::Point<float> b, float top, juce::Colour colour)
{
    // The curve is pulled towards top but does not reach it, because top is only the control
    // point. With ends at y 125 and top at 84, the arc peaks halfway between them at 104.5.
    juce::Path arc;
    arc.startNewSubPath (a.x, a.y - 16.0f);
    arc.quadraticTo ((a.x + b.x) / 2.0f, top, b.x, b.y - 16.0f);
    g.setColour (colour);
    g.strokePath (arc, juce::PathStrokeType (1.3f));
    // The head points straight down whatever the arc's slope, and its tip meets the arc's end 16
    // above the carrier's centre.
    g.drawArrow ({ b.x, b.y - 29.0f, b.x, b.y - 16.0f }, 1.3f, 5.0f, 5.0f);
}
} // namespace

// Nothing is painted unless the look and feel is a KorvaneLookAndFeel, since the palette comes
// from it. The FM view adds a header and the algorithm graph above its cards, while the source
// view gives each card an engine name and a waveform preview.
void KorvaneOscillatorLabPanel::paint (juce::Graphics& g)
{
    const auto* lf = dynamic_cast<const KorvaneLookAndFeel*> (&getLookAndFeel());
    if (lf == nullptr)
        return;
    const auto& palette = lf->getPalette();
    const int w = getWidth(), hgt = getHeight();
    // The 36 is three gaps of 12 between four columns: a width of 1236 gives columns of 300, with
    // the third starting at 624. columnWidth in the layout code repeats this sum, and both must
    // agree or the texts drift off their cards.
    const int h = (w - 36) / 4;

    if (fmMode)
    {
        kvane::ui::drawCachedPanelSurface (g, { 0.0f, 0.0f, (float) w, 220.0f }, palette, palette.accent7);
        const auto header = lab::fmHeaderTexts (w);
        text (g, translatable ("ALGORITHM"), header.algorithmCaption, palette.textSecondary, 11.0f, false);
        text (g, translatable ("INDEX MODULATION"), header.modSourceCaption, palette.textSecondary, 11.0f, false);
        text (g, translatable ("FM ENGINE / OSCILLATORS"), header.switchesCaption, palette.textSecondary, 11.0f, false);
        drawAlgorithmGraph (g, palette, header.graph);
        text (g, translatable ("Four operators / shared bank"), header.bankNote, palette.textMuted, 11.0f, false);
    }

    static const char* const letters[] { "A", "B", "C", "D" };
    // The order must follow the engine numbers 0 to 4, because engineIndex is used directly as the
    // subscript. Its clamp keeps the lookup inside these five entries.
    static const char* const engineCaps[] { translatable ("WAVETABLE"), translatable ("VINTAGE"), translatable ("HARD DIGITAL"),
                                            translatable ("ELECTRIC"), translatable ("FM OPERATORS") };
    for (int k = 0; k < 4; ++k)
    {
        const int x = (h + 12) * k;
        const auto areas = lab::columnTexts (fmMode, w, k);
        const auto accent = palette.accent (k);
        // In both views the card ends 40 above the panel's bottom, which leaves the strip for the
        // footer hint. The FM card starts at 236, 16 below the header surface that ends at 220.
        if (fmMode)
            kvane::ui::drawCachedPanelSurface (g, { (float) x, 236.0f, (float) h, (float) (hgt - 276) }, palette, accent);
        else
            kvane::ui::drawCachedPanelSurface (g, { (float) x, 0.0f, (float) h, (float) (hgt - 40) }, palette, accent);
        // catalogue: a catalogued word and a number or letter
        text (g, fmMode ? kvane::ui::translate ("OPERATOR") + " " + juce::String (k + 1) : "OSC " + juce::String (letters[k]),
              areas.title, palette.textPrimary, 14.0f, true);
        // The FM cards get only a title here; the remaining text areas are empty in that view.
        if (fmMode)
            continue;
        text (g, translatable ("ENGINE"), areas.engineCaption, palette.textSecondary, 11.0f, false);
        text (g, translatable ("BASE WAVE"), areas.baseWaveCaption, palette.textSecondary, 11.0f, false);
        drawSourcePreview (g, palette, k, areas.preview);
        // Parameter names count oscillators from 1, so the column titled "OSC A" reads
        // "osc1Engine".
        const int engine = lab::engineIndex (rawValue ("osc" + juce::String (k + 1) + "Engine"));
        text (g, engineCaps[engine], areas.engineName, palette.textSecondary, 12.0f, true);
    }

    text (g,
          fmMode ? translatable ("Drag the envelope points. Enter: exact value. Shift: fine. Escape: cancel.")
                 : translatable ("Mix engines freely. Hover a control for its role."),
          lab::footerHintArea (w, hgt), palette.textMuted, 11.0f, false);
}

// Arcs go first, then the discs and numbers over their ends, then the output marks below.
void KorvaneOscillatorLabPanel::drawAlgorithmGraph (juce::Graphics& g, const kvane::ui::ThemePalette& palette, juce::Rectangle<int> area)
{
    std::array<juce::Point<float>, 4> centres;
    // Centres lie 175 apart, starting 50 inside the area. For a graph area that starts at x 30
    // they fall at 80, 255, 430 and 605.
    for (int i = 0; i < 4; ++i)
        centres[(size_t) i] = { (float) (area.getX() + 50 + 175 * i), (float) (area.getY() + area.getHeight() / 2) };
    const auto algorithm = lab::algorithm ((int) rawValue ("fm4Algorithm"));
    const auto arrowColour = palette.textSecondary.withAlpha (0.6f);

    // Each pair holds modulator and carrier as indices 0 to 3. Every algorithm in the table runs
    // from a higher to a lower operator, so the arcs go from right to left.
    for (const auto& [from, to] : algorithm.arrows)
        drawModulationArc (g, centres[(size_t) from], centres[(size_t) to], (float) area.getY() - 8.0f, arrowColour);
    for (int i = 0; i < 4; ++i)
    {
        const auto c = centres[(size_t) i];
        const auto accent = palette.accent (i);
        const auto disc = juce::Rectangle<float> (c.x - 18.0f, c.y - 18.0f, 36.0f, 36.0f);
        g.setColour (accent.withAlpha (0.12f));
        g.fillEllipse (disc);
        g.setColour (accent);
        g.drawEllipse (disc, 1.2f);
        // catalogue: an operator number
        text (g, juce::String (i + 1), { (int) c.x - 5, (int) c.y - 9, 14, 18 }, accent, 14.0f, true);
    }
    // An operator can be both an output and a carrier, so its output arrow leaves from below the
    // disc while modulation arrives from above. The arrow starts 1 below the disc's radius of 18,
    // and the text follows 1 below its tip.
    for (const int i : algorithm.outputs)
    {
        const auto c = centres[(size_t) i];
        g.setColour (palette.textSecondary);
        g.drawArrow ({ c.x, c.y + 19.0f, c.x, c.y + 35.0f }, 1.0f, 4.0f, 4.0f);
        text (g, translatable ("OUT"), { (int) c.x - 17, (int) c.y + 36, 34, 16 }, palette.textSecondary, 10.0f, false);
    }
}

// The samples are built anew on each call, so the trace follows the processor's state at the time
// of painting.
void KorvaneOscillatorLabPanel::drawSourcePreview (juce::Graphics& g, const kvane::ui::ThemePalette& palette, int k,
                                                   juce::Rectangle<int> area)
{
    const auto r = area.toFloat();
    g.setColour (palette.inset);
    g.fillRoundedRectangle (r, 4.0f);
    g.setColour (palette.gridDot.withAlpha (0.5f));
    for (int m = 1; m <= 3; ++m)
    {
        // Whole-number division puts the second line exactly on the trace's zero line. For a
        // height of 165 the lines lie at 41, 82 and 123, and mid is also 82.
        const float y = (float) (area.getY() + (area.getHeight() * m) / 4);
        g.drawLine (r.getX(), y, r.getRight(), y);
    }
    const auto samples = kvane::ui::buildOscillatorPreview (processor, k);
    const float mid = (float) (area.getY() + area.getHeight() / 2);
    juce::Path path;
    for (int i = 0; i < 256; ++i)
    {
        // The limit keeps overshooting samples inside the box: 1.2 times 0.34 is 0.408 of the
        // height, less than the half available on either side of mid.
        const float s = std::clamp (samples[(size_t) i], -1.2f, 1.2f);
        const juce::Point<float> p { r.getX() + r.getWidth() * (float) i / 255.0f, mid - r.getHeight() * s * 0.34f };
        if (i == 0)
            path.startNewSubPath (p);
        else
            path.lineTo (p);
    }
    const auto accent = palette.accent (k);
    // The same path is stroked twice, first wide and faint as a glow, then narrow and solid on
    // top.
    g.setColour (accent.withAlpha (0.12f));
    g.strokePath (path, juce::PathStrokeType (5.0f));
    g.setColour (accent);
    g.strokePath (path, juce::PathStrokeType (1.4f));
    // The caption comes last so that the trace cannot cover it.
    text (g, translatable ("SOURCE PREVIEW / REFERENCE NOTE"), lab::previewCaptionArea (area),
          palette.textMuted, 10.0f, false);
}
