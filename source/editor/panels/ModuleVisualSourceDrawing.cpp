// The oscillator pictures of KorvaneModuleVisual: one cycle of a wavetable
// frame as stored and as the engine renders it with warp, and the unison
// voices with their random ranges.

#include "editor/panels/KorvaneModuleVisual.h"
#include "editor/panels/ModuleCard.h"
#include "editor/panels/ModuleVisualFlow.h"
#include "editor/panels/ModuleVisualShapes.h"
#include "editor/panels/PhaseShapePicture.h"
#include "engine/sources/WavetableBank.h"
#include "processor/KorvaneAudioProcessor.h"
#include "ui/DrawingHelpers.h"
#include "ui/SimplifiedPolyline.h"
#include "ui/Translate.h"

#include <algorithm>

using namespace kvane::ui;
using namespace kvane::ui::visuals;

namespace kvane::ui::visuals
{
namespace
{
juce::Rectangle<float> phaseShapeGraph (juce::Rectangle<float> area) { return area.withTrimmedTop (std::min (area.getHeight(), 18.0f)); }
} // namespace

void drawPhaseShapeFrame (juce::Graphics& g, juce::Rectangle<float> area, const ThemePalette& palette, int oscillator)
{
    const int n = std::clamp (oscillator, 0, 3);
    const float t = std::min (area.getHeight(), 18.0f);
    static const char* const letters[] { "A", "B", "C", "D" };
    // catalogue: the catalogued title and the oscillator's letter
    drawCardCaption (g, area.withHeight (t), translate ("PHASE SHAPE") + "  /  " + letters[n], palette.textMuted, 9.0f);
    drawPhaseGrid (g, phaseShapeGraph (area), palette);
}

void drawPhaseShapeTraces (juce::Graphics& g, juce::Rectangle<float> area, const ThemePalette& palette,
                           const WavetableBank* heldBank, const PhaseShapeValues& values)
{
    const int n = std::clamp (values.oscillator, 0, 3);
    const auto graph = phaseShapeGraph (area);

    // A slot without a bank plays the factory bank, so that is what it shows.
    const auto& bank = bankOrFactory (heldBank);
    const auto rendered = renderedWave (bank, values.position, std::clamp (values.warpMode, 0, 5), values.warpAmount);
    const float mid = graph.getCentreY();
    juce::Path stored, warped;
    stored.preallocateSpace (3 * 256 + 3);
    warped.preallocateSpace (3 * 256 + 3);
    for (int i = 0; i < 256; ++i)
    {
        const float x = graph.getX() + (float) i * graph.getWidth() / 255.0f;
        const float s = storedWaveValue (bank, values.position, (float) i / 256.0f);
        const juce::Point<float> a { x, mid - graph.getHeight() * s * 0.36f };
        const juce::Point<float> b { x, mid - graph.getHeight() * rendered[(size_t) i] * 0.36f };
        if (i == 0)
        {
            stored.startNewSubPath (a);
            warped.startNewSubPath (b);
        }
        else
        {
            stored.lineTo (a);
            warped.lineTo (b);
        }
    }
    // The stored wave is stroked as the glow strokes its trace: without the
    // points that lie within a twentieth of a device pixel of their chord.
    const float scale = std::max (1.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
    g.setColour (palette.textMuted.withAlpha (0.4f));
    g.strokePath (simplifiedPolyline (stored, 0.05f / scale), juce::PathStrokeType (1.0f));
    strokeGlowPath (g, warped, palette.accent (sourceAccent (n)), 1.6f);
}

void drawPhaseShape (juce::Graphics& g, juce::Rectangle<float> area, const ThemePalette& palette,
                     const WavetableBank* heldBank, const PhaseShapeValues& values)
{
    drawPhaseShapeFrame (g, area, palette, values.oscillator);
    drawPhaseShapeTraces (g, area, palette, heldBank, values);
}
} // namespace kvane::ui::visuals

void KorvaneModuleVisual::paintPhaseShape (juce::Graphics& g, juce::Rectangle<float> area, const ThemePalette& palette)
{
    // The bank is held for this paint; the engine may swap the slot meanwhile.
    const int n = std::clamp (index, 0, 3);
    const auto held = processor.getOscillatorWavetableBank (n);
    drawPhaseShapeTraces (g, area, palette, held.get(),
                          { n, (int) getWatchedValue (0), getWatchedValue (1) * 0.01f, getWatchedValue (2) * 0.01f });
}

void KorvaneModuleVisual::paintUnison (juce::Graphics& g, juce::Rectangle<float> area, const ThemePalette& palette)
{
    const float t = std::min (area.getHeight(), 20.0f);
    drawCardCaption (g, area.withHeight (t), translatable ("UNISON SPREAD  /  RANDOM RANGE"), palette.textSecondary, 9.0f);
    const auto graph = area.withTrimmedTop (t);
    drawPhaseGrid (g, graph, palette);

    UnisonValues v;
    v.voices = getDisplayedValue ("unisonVoices");
    v.curve = getDisplayedValue ("unisonCurve");
    v.spreadPercent = getDisplayedValue ("stereoSpread");
    v.detuneCents = getDisplayedValue ("detuneCents");
    v.randomPanPercent = getDisplayedValue ("unisonRandomPan");
    v.randomDetuneCents = getDisplayedValue ("unisonRandomDetune");
    for (const auto& voice : unisonVoices (v, graph))
    {
        const auto colour = palette.accent0.interpolatedWith (palette.accent1, voice.blend);
        g.setColour (colour.withAlpha (0.12f));
        g.fillEllipse (voice.centre.x - voice.radiusX, voice.centre.y - voice.radiusY, 2.0f * voice.radiusX,
                       2.0f * voice.radiusY);
        g.setColour (colour);
        g.fillEllipse (juce::Rectangle<float> (6.0f, 6.0f).withCentre (voice.centre));
    }
}
