// A HOME oscillator card: its title and caption, and the preview that moves
// with the sound. A wavetable oscillator shows one cycle of its current frame
// with faint neighbouring frames behind it, started at the newest voice's
// phase; the other engines show their static reference cycle.
#include "editor/home/KorvaneDashboard.h"

#include "editor/home/HomeOscillatorShape.h"
#include "editor/home/drawing/HomeColours.h"
#include "editor/home/drawing/OutputViewValues.h"
#include "engine/sources/WavetableBank.h"
#include "processor/KorvaneAudioProcessor.h"
#include "ui/DrawingHelpers.h"
#include "ui/HomeDrawing.h"
#include "ui/LanguageTypography.h"
#include "ui/OscillatorCardTraces.h"
#include "ui/OscillatorSpectrum.h"
#include "ui/ParameterBinding.h"
#include "ui/TextHelpers.h"
#include "ui/Translate.h"

#include <cmath>

namespace
{
juce::Path pathThrough (const std::vector<juce::Point<float>>& points)
{
    juce::Path path;
    path.preallocateSpace ((int) points.size() * 3 + 3);
    for (size_t k = 0; k < points.size(); ++k)
    {
        if (k == 0)
            path.startNewSubPath (points[k]);
        else
            path.lineTo (points[k]);
    }
    return path;
}

const char* const engineNames[5] { kvane::ui::translatable ("Wavetable"), kvane::ui::translatable ("Vintage"),
                                   kvane::ui::translatable ("Hard Digital"), kvane::ui::translatable ("Electric"),
                                   kvane::ui::translatable ("FM Operators") };
const char* const cardTitles[4] { kvane::ui::translatable ("OSC A"), kvane::ui::translatable ("OSC B"), kvane::ui::translatable ("OSC C"),
                                  kvane::ui::translatable ("OSC D") };
} // namespace

void KorvaneDashboard::drawOscillatorCard (juce::Graphics& g, int n)
{
    using kvane::ui::translate;
    n = juce::jlimit (0, 3, n);
    const auto card = layout.oscillator (n);
    const auto accent = kvane::home::drawing::oscillatorCardColour (palette, n);
    const auto title = translate (cardTitles[n]); // catalogue: marked above

    const auto N = juce::String (n + 1);
    const int engine = (int) getParameterValue ("osc" + N + "Engine");
    const int pw = (int) std::floor (0.44 * card.getWidth()) - 16;

    // A slot with no bank of its own plays the factory bank: draw that, never an empty card.
    auto bank = refresh.banks[(size_t) n];
    const kvane::WavetableBank* frames = bank != nullptr ? bank.get() : &kvane::WavetableBank::getFactoryBank();
    juce::String caption;
    if (engine <= 0)
    {
        auto name = processor.getOscillatorWavetableName (n);
        if (name.isEmpty())
            name = frames->getName();
        caption = translate (engineNames[0]) + "  /  " + name; // catalogue: the table's own name
    }
    else
        caption = translate (engineNames[kvane::ui::oscillatorEngineNameIndex (engine)]) + " / " + translate ("Reference"); // catalogue: marked above

    const auto preview = kvane::ui::oscillatorPreviewArea (card);
    const bool hasPreview = preview.getWidth() > 0 && preview.getHeight() > 0;
    const auto P = preview.toFloat();

    const bool paused = previewPaused[(size_t) n];
    const bool sounding = isSounding();
    const float position = paused ? juce::jlimit (0.0f, 1.0f, getDisplayedWavetablePosition (n) + frozenPreviewState[(size_t) n + 4])
                                  : getEffectiveWavetablePosition (n);
    const float audibility = paused ? frozenPreviewState[(size_t) n + 12] : getOscillatorAudibility (n);
    const double phase = paused ? frozenPreviewState[(size_t) n] : sounding ? refresh.snapshot.oscillatorPhases[(size_t) n] : 0.0;
    const float level = paused ? frozenPreviewState[(size_t) n + 8] : refresh.glow;
    const int quality = juce::jlimit (0, 4, refresh.lastQuality);

    // The Vector Sculpt as it shapes this oscillator's corner now.
    kvane::ui::SculptWeights sculpt {};
    std::array<float, 4> corners {};
    if (engine <= 0)
    {
        sculpt = vectorSculptDisplay();
        corners = vectorCornerWeights();
    }

    const auto drawTraces = [&] (juce::Graphics& tg) {
        juce::Graphics::ScopedSaveState clipState (tg);
        tg.reduceClipRegion (preview);
        const auto inner = kvane::ui::oscillatorTraceArea (preview);
        if (engine > 0)
        {
            const auto points = kvane::ui::oscillatorReferencePoints (inner, oscillatorShapeCache[(size_t) n].data());
            tg.setColour (accent);
            tg.strokePath (pathThrough (points), juce::PathStrokeType (1.35f));
            return;
        }
        const auto sample = [&] (double p, float pos) {
            return kvane::ui::applySculptPreview (sampleOscillatorShape (n, frames, 8, p, pos), sculpt, corners[(size_t) n]);
        };
        for (int t = 6; t >= 0; --t)
        {
            if (quality < 2 && t != 3)
                continue; // low quality: the centre trace alone, plainly stroked
            const auto path = pathThrough (kvane::ui::oscillatorTracePoints (inner, t, phase, position, sample));
            if (t != 3)
            {
                tg.setColour (accent.withAlpha (0.12f * audibility));
                tg.strokePath (path, juce::PathStrokeType (0.8f));
                continue;
            }
            const auto colour = accent.interpolatedWith (palette.textPrimary, juce::jlimit (0.0f, 1.0f, level * 0.55f)).withAlpha (audibility);
            if (quality >= 2)
                kvane::ui::strokeSoftGlowPath (tg, path, colour, 1.35f + 0.65f * level);
            else
            {
                tg.setColour (colour);
                tg.strokePath (path, juce::PathStrokeType (1.35f));
            }
        }
    };

    // The traces move with the sound: they join the card's picture only while
    // what they are drawn from keeps still (silent, paused, or a held sound
    // whose phase the snapshot does not move), else they are drawn over it.
    kvane::home::CardPictureKey traceKey;
    if (hasPreview)
    {
        traceKey.add (engine).add ((std::int64_t) (std::intptr_t) frames).add (refresh.bankIds[(size_t) n]).add (position).add (audibility)
            .add (phase).add (level).add (quality).add (corners[(size_t) n]);
        for (float w : sculpt)
            traceKey.add (w);
        traceKey.add (oscillatorEngineCache[(size_t) n]); // which of the two sampleOscillatorShape reads
        for (float v : oscillatorShapeCache[(size_t) n])
            traceKey.add (v);
    }
    const bool tracesStill = cardPictures.keepsStill (2 + n, traceKey);
    auto key = kvane::home::cardPictureKey (palette);
    key.add (title).add (accent).add (caption).add (preview).add (tracesStill);
    if (tracesStill)
        key.add (traceKey);
    cardPictures.draw (g, card, palette.windowBackground, key, [&] (juce::Graphics& pg) {
        paintCardFrame (pg, card, title, accent, false);
        pg.setColour (palette.textSecondary);
        pg.setFont (kvane::ui::fontForLanguage (12.0f, juce::Font::plain));
        kvane::ui::drawScaledFittedText (pg, caption, { card.getX() + 14, card.getY() + 35, std::max (pw, 0), 20 },
                                         juce::Justification::centredLeft, 1, 0.72f);
        if (! hasPreview)
            return;
        pg.setColour (palette.inset);
        pg.fillRoundedRectangle (P, 4.0f);
        kvane::ui::drawGridLines (pg, P.reduced (3.0f).withWidth (std::max (P.getWidth() - 6.0f, 0.0f)).withHeight (std::max (P.getHeight() - 6.0f, 0.0f)),
                                  palette.gridDot.withAlpha (0.65f), 7, 3);
        if (tracesStill)
            drawTraces (pg);
    });
    if (! hasPreview)
        return;
    if (! tracesStill)
        drawTraces (g);
    const auto label = kvane::home::oscillatorPreviewLabel (engine, paused, frames->getNumFrames());
    if (label == kvane::home::PreviewLabel::none)
        return;

    const juce::Rectangle<int> labelArea (card.getX() + 18, card.getY() + 64, std::max ((int) std::floor (0.44 * card.getWidth()) - 26, 0),
                                          std::min (std::max (card.getHeight() - 79, 0), 12));
    // catalogue: marked where the label's texts are defined
    kvane::ui::drawRoleText (g, kvane::home::previewLabelText (label), labelArea, 0, false,
                             label == kvane::home::PreviewLabel::paused ? palette.textPrimary : palette.textSecondary, juce::Justification::centredRight);
}
