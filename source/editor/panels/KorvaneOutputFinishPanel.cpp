#include "editor/panels/KorvaneOutputFinishPanel.h"

#include "editor/EditorVisibility.h"
#include "editor/panels/ModuleCard.h"
#include "editor/panels/OutputMonitorScales.h"
#include "processor/KorvaneAudioProcessor.h"
#include "ui/ComponentProperties.h"
#include "ui/DrawingHelpers.h"
#include "ui/InterfaceLanguage.h"
#include "ui/KorvaneLookAndFeel.h"
#include "ui/LanguageTypography.h"
#include "ui/ParameterBinding.h"
#include "ui/TextSizePreference.h"
#include "ui/TextHelpers.h"
#include "ui/Translate.h"

namespace output = kvane::editor::output;
using kvane::ui::translatable;

namespace
{
struct DialRow
{
    const char* id;
    const char* caption;
    const char* unit;
    int accent;
    const char* help;
};

const DialRow dialRows[] {
    { "finishBody", translatable ("BODY"), "dB", 0, translatable ("Broad low shelf around 180 Hz. Double-click restores 0 dB.") },
    { "finishAir", translatable ("AIR"), "dB", 0, translatable ("Gentle upper shelf around 6 kHz. Double-click restores 0 dB.") },
    { "finishDensity", translatable ("DENSITY"), "%", 2,
      translatable ("Parallel ADAA soft saturation. Adds harmonics and softens peaks; this is not a brickwall limiter.") },
    { "finishWidth", translatable ("WIDTH"), "%", 2,
      translatable ("Mid/side width. 100% preserves stereo; 0% is mono; 200% doubles side level.") },
    { "finishMonoBass", translatable ("MONO BASS"), "Hz", 0,
      translatable ("Reduce low-frequency side information. 0 Hz = Off. The centre signal is preserved.") },
    { "finishMix", translatable ("MIX"), "%", 0,
      translatable ("Blend the original rack output with FINISH, including its trim and gain compensation.") },
    { "finishTrim", translatable ("TRIM"), "dB", 0, translatable ("Output trim after Gain Match, before the dry/wet blend and Master.") },
    { "masterGain", translatable ("MASTER"), "dB", 0,
      translatable ("Final instrument gain after FINISH. Shared with the Master control above.") },
};

// The value a dial shows: its own while dragged, else the published effective one.
float shownValue (KorvaneDial& dial)
{
    return (float) kvane::ui::effectiveSliderValue (dial.getSlider());
}
} // namespace

namespace
{
// What the page shows that moves with the sound or the finish stage.
struct MovingValues
{
    std::array<float, 2> levelDb {}, peakDb {};
    std::array<bool, 2> peakVisible {}, belowRange {};
    std::array<juce::String, 2> rms; // the readouts as drawn
    output::Analysis analysis;
    bool signal = false, mono = false, finishOn = false;
    juce::String headroom, compensation;
    float body = 0.0f, air = 0.0f;
    double sampleRate = 0.0;
};
} // namespace

// The picture of what the page last showed, and its static layer: the
// backdrop, header, surfaces, captions, tracks and scales change only with
// the size, the scale, the theme, the language and the text size, so they
// are drawn once and blitted.
struct output::PaintState
{
    MovingValues shown;
    juce::Image staticLayer;
    juce::String staticLayerKey;
};

namespace
{
MovingValues movingValues (KorvaneOutputFinishPanel& panel, KorvaneAudioProcessor& processor)
{
    MovingValues v;
    for (int ch = 0; ch < 2; ++ch)
    {
        const auto c = (size_t) ch;
        v.levelDb[c] = panel.meter.levelDb[c];
        v.peakDb[c] = panel.meter.peakDb[c];
        v.peakVisible[c] = output::peakVisible (panel.meter, ch);
        v.belowRange[c] = output::belowRange (panel.meter, ch);
        v.rms[c] = output::rmsText (ch == 0 ? panel.analysis.rmsLeft : panel.analysis.rmsRight, "-inf");
    }
    v.analysis = panel.analysis;
    v.signal = output::hasSignal (panel.analysis);
    v.mono = panel.getMonoMonitorToggle().getToggleState();
    v.finishOn = panel.getFinishToggle().getToggleState();
    v.headroom = output::headroomLine (panel.meter).text;
    v.compensation = output::gainCompensationText (v.finishOn, processor.getEngine().getFinishGainMatchDb());
    v.body = shownValue (panel.getDial (0));
    v.air = shownValue (panel.getDial (1));
    v.sampleRate = processor.getSampleRate();
    return v;
}

const juce::Rectangle<float> curveArea { 52.0f, 553.0f, 884.0f, 148.0f };

// Repaints the areas whose values changed since the last refresh, and nothing else.
void repaintWhatMoved (KorvaneOutputFinishPanel& panel, const MovingValues& now, MovingValues& was)
{
    for (int ch = 0; ch < 2; ++ch)
    {
        const auto c = (size_t) ch;
        if (now.levelDb[c] != was.levelDb[c] || now.peakDb[c] != was.peakDb[c] || now.peakVisible[c] != was.peakVisible[c]
            || now.belowRange[c] != was.belowRange[c] || now.rms[c] != was.rms[c])
            panel.repaint (output::meterRowArea (ch));
    }
    if (now.headroom != was.headroom)
        panel.repaint (1020, 403, 524, 30);
    if (now.signal != was.signal || now.analysis.correlation != was.analysis.correlation)
        panel.repaint (output::correlationRowArea());
    if (now.signal != was.signal || now.analysis.monoLossDb != was.analysis.monoLossDb)
        panel.repaint (1320, 576, 224, 32);
    if (now.mono != was.mono)
        panel.repaint (1020, 709, 524, 16);
    if (now.finishOn != was.finishOn)
        panel.repaint (output::finishStateArea());
    if (now.compensation != was.compensation)
        panel.repaint (output::gainCompensationRow().value);
    if (now.finishOn != was.finishOn || now.body != was.body || now.air != was.air || now.sampleRate != was.sampleRate)
        panel.repaint (curveArea.getSmallestIntegerContainer().expanded (6)); // the curve and its glow
    was = now;
}

void drawPanelText (juce::Graphics& g, const juce::String& marked, juce::Rectangle<int> area, juce::Colour colour, float height,
                    bool bold, juce::Justification justification)
{
    g.setColour (colour);
    g.setFont (kvane::ui::fontForLanguage (height, bold ? juce::Font::bold : juce::Font::plain));
    // catalogue: the callers pass marked texts or figures
    kvane::ui::drawLocalisedFittedText (g, marked, area, justification, 1, 0.72f);
}

void paintStaticParts (juce::Graphics& g, juce::Rectangle<int> bounds, const kvane::ui::ThemePalette& palette)
{
    const auto text = [&g] (const juce::String& marked, juce::Rectangle<int> area, juce::Colour colour, float height, bool bold,
                            juce::Justification justification) { drawPanelText (g, marked, area, colour, height, bold, justification); };

    kvane::ui::drawPageBackdrop (g, bounds, palette, palette.accent4);
    kvane::ui::drawBrandHeader (g, { 0, 0, bounds.getWidth(), 64 }, palette, "OUTPUT / FINISH",
                                "Final tone, density and stereo shaping. Monitor the actual output before returning to your mix.",
                                false);
    kvane::ui::drawCachedPanelSurface (g, { 20.0f, 72.0f, 948.0f, 661.0f }, palette, palette.accent0);
    kvane::ui::drawCachedPanelSurface (g, { 984.0f, 72.0f, 596.0f, 661.0f }, palette, palette.accent4);
    kvane::ui::drawSectionMarker (g, { 20.0f, 72.0f, 948.0f, 34.0f }, palette, palette.accent0, "FINISH", "POST FX / PRE MASTER", false);
    kvane::ui::drawSectionMarker (g, { 984.0f, 72.0f, 596.0f, 34.0f }, palette, palette.accent4, "OUTPUT MONITOR",
                                  "POST MASTER / SAMPLE PEAK + RMS", false);

    text (translatable ("TONE & CHARACTER"), output::finishRowCaption (0), palette.textSecondary, 12.0f, true, juce::Justification::centredLeft);
    text (translatable ("STEREO & LEVEL"), output::finishRowCaption (1), palette.textSecondary, 12.0f, true, juce::Justification::centredLeft);
    text (translatable ("Gain compensation"), output::gainCompensationRow().caption, palette.textSecondary, 13.0f, false,
          juce::Justification::centredLeft);

    // The curve's well and its -6, 0 and +6 dB rows.
    const auto r = curveArea;
    g.setColour (palette.inset);
    g.fillRoundedRectangle (r, 4.0f);
    const float pxPerDb = r.getHeight() / 16.0f, centreY = r.getCentreY();
    for (const float db : { -6.0f, 0.0f, 6.0f })
    {
        g.setColour (palette.gridDot.withAlpha (db == 0.0f ? 0.8f : 0.35f));
        const float row = std::trunc (centreY - db * pxPerDb);
        g.drawLine (r.getX(), row, r.getRight(), row);
    }
    text (translatable ("TONAL SHAPE / SCHEMATIC"), output::finishCurveCaption(), palette.textMuted, 11.0f, false,
          juce::Justification::centredLeft);
    for (const double hz : { 20.0, 180.0, 6000.0, 20000.0 })
        text (output::frequencyLabel (hz), output::frequencyLabelArea (hz), palette.textMuted, 11.0f,
              false, juce::Justification::centred);

    output::drawMonitorScales (g, palette);
}

void drawStaticLayer (juce::Graphics& g, const juce::Component& panel, output::PaintState& state, const kvane::ui::ThemePalette& palette)
{
    // Drawn at the device scale and blitted pixel for pixel; a picture too
    // large for that is painted directly.
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const int w = panel.getWidth(), h = panel.getHeight();
    const int width = (int) std::ceil ((float) w * scale), height = (int) std::ceil ((float) h * scale);
    if (scale <= 0.0f || width <= 0 || height <= 0 || width * height > 4096 * 4096)
    {
        paintStaticParts (g, panel.getLocalBounds(), palette);
        return;
    }
    const auto* lf = dynamic_cast<const KorvaneLookAndFeel*> (&panel.getLookAndFeel());
    juce::String key;
    key << w << "x" << h << "@" << scale << "|" << (lf != nullptr ? lf->getThemeIndex() : -1) << "|"
        << kvane::ui::currentLanguageCode() << "|" << kvane::ui::textSizeScale();
    if (key != state.staticLayerKey || ! state.staticLayer.isValid())
    {
        state.staticLayer = juce::Image (juce::Image::ARGB, width, height, true);
        juce::Graphics ig (state.staticLayer);
        ig.addTransform (juce::AffineTransform::scale (scale));
        paintStaticParts (ig, panel.getLocalBounds(), palette);
        state.staticLayerKey = key;
    }
    juce::Graphics::ScopedSaveState saved (g);
    g.addTransform (juce::AffineTransform::scale (1.0f / scale));
    g.setOpacity (1.0f);
    g.drawImageAt (state.staticLayer, 0, 0);
}
} // namespace

KorvaneOutputFinishPanel::KorvaneOutputFinishPanel (KorvaneAudioProcessor& p)
    : processor (p), signalFlowVisual (p, KorvaneModuleVisual::SignalFlow, 0), paintState (std::make_unique<output::PaintState>())
{
    setComponentID ("output.page");
    auto& tree = processor.getParameterTree();
    for (size_t i = 0; i < dials.size(); ++i)
    {
        auto& dial = dials[i];
        const auto& row = dialRows[i];
        // catalogue: marked in dialRows
        dial.bind (tree, row.id, row.caption, row.unit, row.accent);
        dial.maxKnobDiameter = 82;
        dial.largeReadout = true;
        dial.resized();
        dial.repaint();
        // catalogue: marked in dialRows
        dial.setHelpText (row.help);
        dial.getSlider().setComponentID (juce::String ("output.") + row.id);
        addAndMakeVisible (dial);
    }
    dials[4].zeroText = translatable ("Off");
    dials[4].repaint();

    const struct
    {
        juce::TextButton& button;
        const char* id;
        const char* text;
        const char* tooltip;
    } buttons[] {
        { finishToggle, "output.enabled", translatable ("FINISH"),
          translatable ("Enable final shaping. Off preserves the original signal.") },
        { gainMatchToggle, "output.gainMatch", translatable ("GAIN MATCH"),
          translatable ("Slow stereo-linked RMS compensation, limited to +/-12 dB. Allow a few seconds to settle. Trim remains manual.") },
        { monoMonitorToggle, "output.mono", translatable ("MONO MONITOR"),
          translatable ("Live listening tool after Master. Clears when leaving OUTPUT or closing the editor. Never saved; ignored in offline renders.") },
        { clearPeaksButton, "output.clear", translatable ("CLEAR PEAKS"),
          translatable ("Clear held output peaks and overload indicators.") },
    };
    for (const auto& b : buttons)
    {
        b.button.setComponentID (b.id);
        // catalogue: marked in the table above
        b.button.setButtonText (b.text);
        // catalogue: marked in the table above
        b.button.setTooltip (b.tooltip);
        addAndMakeVisible (b.button);
    }
    for (auto* toggle : { &finishToggle, &gainMatchToggle, &monoMonitorToggle })
        toggle->setClickingTogglesState (true);

    finishEnabledAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (tree, "finishEnabled", finishToggle);
    gainMatchAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (tree, "finishGainMatch", gainMatchToggle);
    finishToggle.onStateChange = [this] { repaint(); };

    monoMonitorToggle.onClick = [this]
    {
        processor.monoCheckEnabled.store (monoMonitorToggle.getToggleState());
        repaint();
    };
    clearPeaksButton.onClick = [this]
    {
        meter.overload = { false, false };
        meter.peakDb = { -60.0f, -60.0f };
        repaint();
    };

    signalFlowVisual.setComponentID ("output.signalFlow");
    addAndMakeVisible (signalFlowVisual);
}

KorvaneOutputFinishPanel::~KorvaneOutputFinishPanel()
{
    switchAnalysis (false);
    monoMonitorToggle.onClick = nullptr;
    clearPeaksButton.onClick = nullptr;
    finishToggle.onStateChange = nullptr;
    finishEnabledAttachment.reset();
    gainMatchAttachment.reset();
}

void KorvaneOutputFinishPanel::switchAnalysis (bool on)
{
    processor.getOutputMeter().setEnabled (on);
    if (! on)
    {
        processor.monoCheckEnabled.store (false);
        monoMonitorToggle.setToggleState (false, juce::dontSendNotification);
    }
}

void KorvaneOutputFinishPanel::resetAnalysis()
{
    analysis = {};
    analysisSequence = 0;
    lastAnalysisTime = 0.0;
    // What the meter published before the page showed (when it last showed,
    // or before the host stopped) is no arrival: taken as one, it would show
    // old values for 0.3 s, and a stopped sound would read as playing.
    kvane::OutputAnalysisMeter::Reading published;
    processor.getOutputMeter().read (published);
    lastAnalysisSequence = published.sequence;
}

void KorvaneOutputFinishPanel::visibilityChanged()
{
    // The page and the tabs above it; the window's own visibility is the
    // host's, and closing the editor ends the analysis in the destructor.
    bool shown = isVisible();
    for (auto* c = getParentComponent(); shown && c != nullptr && c->getParentComponent() != nullptr; c = c->getParentComponent())
        shown = c->isVisible();
    switchAnalysis (shown);
    resetAnalysis();
}

void KorvaneOutputFinishPanel::resized()
{
    finishToggle.setBounds (42, 116, 142, 34);
    gainMatchToggle.setBounds (200, 116, 164, 34);
    for (int i = 0; i < 8; ++i)
        dials[(size_t) i].setBounds (output::finishDialArea (i));
    monoMonitorToggle.setBounds (1020, 668, 254, 34);
    clearPeaksButton.setBounds (1290, 668, 254, 34);
    signalFlowVisual.setBounds (20, 749, 1560, 156);
}

void KorvaneOutputFinishPanel::refreshMeters (const std::array<float, 2>& levels, double now)
{
    if (! kvane::editor::isVisibleInHierarchy (*this))
        return;
    // A static interface shows the monitor at rest: levels at the floor
    // (an overload still latches) and "no signal" in the read-outs.
    const bool still = processor.getUiVisualQuality() == 0;
    if (still)
        meter.rest (levels, now);
    else
        meter.update (levels, now);

    // A new publication of the meter counts as a new arrival, even when a
    // steady tone gives it the same values as the last; without one for
    // 0.3 s the read-outs fall back to "no signal".
    kvane::OutputAnalysisMeter::Reading fresh;
    processor.getOutputMeter().read (fresh);
    if (! still && fresh.sequence != 0 && fresh.sequence != lastAnalysisSequence)
    {
        analysis = { fresh.rmsLeft, fresh.rmsRight, fresh.correlation, fresh.monoLossDb };
        analysisSequence = lastAnalysisSequence = fresh.sequence;
        lastAnalysisTime = now;
    }
    if (still || now - lastAnalysisTime > 0.3)
    {
        analysis = {};
        analysisSequence = 0;
    }

    monoMonitorToggle.setToggleState (processor.monoCheckEnabled.load(), juce::dontSendNotification);
    signalFlowVisual.refreshIfChanged (kvane::SceneEvaluationState {}, false);
    repaintWhatMoved (*this, movingValues (*this, processor), paintState->shown);
}


void KorvaneOutputFinishPanel::drawFinishCurve (juce::Graphics& g, juce::Rectangle<float> r, const kvane::ui::ThemePalette& palette)
{
    const auto points = output::finishCurve (shownValue (dials[0]), shownValue (dials[1]), processor.getSampleRate(), r);
    kvane::ui::strokeGlowPath (g, kvane::ui::pathThrough (points.data(), points.size()),
                               palette.accent0.withAlpha (finishToggle.getToggleState() ? 1.0f : 0.35f), 1.6f);
}

void KorvaneOutputFinishPanel::paint (juce::Graphics& g)
{
    const auto* lf = dynamic_cast<const KorvaneLookAndFeel*> (&getLookAndFeel());
    if (lf == nullptr)
        return;
    const auto& palette = lf->getPalette();
    const auto text = [&g] (const juce::String& marked, juce::Rectangle<int> area, juce::Colour colour, float height, bool bold,
                            juce::Justification justification) { drawPanelText (g, marked, area, colour, height, bold, justification); };

    drawStaticLayer (g, *this, *paintState, palette);

    const bool finishOn = finishToggle.getToggleState();
    text (finishOn ? translatable ("ACTIVE") : translatable ("BYPASSED"), output::finishStateArea(),
          finishOn ? palette.accent0 : palette.textSecondary, 15.0f, true, juce::Justification::centredRight);
    const auto compensation = output::gainCompensationText (finishOn, processor.getEngine().getFinishGainMatchDb());
    text (compensation, output::gainCompensationRow().value, palette.accent0, 16.0f, true, juce::Justification::centredLeft);
    drawFinishCurve (g, curveArea, palette);

    drawOutputMonitor (g, palette);
}
