#include "editor/panels/KorvaneOutputFinishPanel.h"

#include "editor/EditorVisibility.h"
#include "editor/panels/ModuleCard.h"
#include "processor/KorvaneAudioProcessor.h"
#include "ui/ComponentProperties.h"
#include "ui/DrawingHelpers.h"
#include "ui/KorvaneLookAndFeel.h"
#include "ui/LanguageTypography.h"
#include "ui/ParameterBinding.h"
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

KorvaneOutputFinishPanel::KorvaneOutputFinishPanel (KorvaneAudioProcessor& p)
    : processor (p), signalFlowVisual (p, KorvaneModuleVisual::SignalFlow, 0)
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
    lastAnalysisSequence = 0;
    lastAnalysisTime = 0.0;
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
    meter.update (levels, now);

    // A new publication of the meter counts as a new arrival, even when a
    // steady tone gives it the same values as the last; without one for
    // 0.3 s the read-outs fall back to "no signal".
    kvane::OutputAnalysisMeter::Reading fresh;
    processor.getOutputMeter().read (fresh);
    if (fresh.sequence != 0 && fresh.sequence != lastAnalysisSequence)
    {
        analysis = { fresh.rmsLeft, fresh.rmsRight, fresh.correlation, fresh.monoLossDb };
        analysisSequence = lastAnalysisSequence = fresh.sequence;
        lastAnalysisTime = now;
    }
    if (now - lastAnalysisTime > 0.3)
    {
        analysis = {};
        analysisSequence = 0;
    }

    monoMonitorToggle.setToggleState (processor.monoCheckEnabled.load(), juce::dontSendNotification);
    signalFlowVisual.refreshIfChanged (kvane::SceneEvaluationState {}, false);
    repaint();
}

void KorvaneOutputFinishPanel::drawFinishCurve (juce::Graphics& g, juce::Rectangle<float> r, const kvane::ui::ThemePalette& palette)
{
    g.setColour (palette.inset);
    g.fillRoundedRectangle (r, 4.0f);
    const float pxPerDb = r.getHeight() / 16.0f, centreY = r.getCentreY();
    for (const float db : { -6.0f, 0.0f, 6.0f })
    {
        g.setColour (palette.gridDot.withAlpha (db == 0.0f ? 0.8f : 0.35f));
        const float row = std::trunc (centreY - db * pxPerDb);
        g.drawLine (r.getX(), row, r.getRight(), row);
    }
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
    using kvane::ui::fontForLanguage;
    const auto text = [&g] (const juce::String& marked, juce::Rectangle<int> area, juce::Colour colour, float height, bool bold,
                            juce::Justification justification)
    {
        g.setColour (colour);
        g.setFont (fontForLanguage (height, bold ? juce::Font::bold : juce::Font::plain));
        // catalogue: the callers pass marked texts or figures
        kvane::ui::drawLocalisedFittedText (g, marked, area, justification, 1, 0.72f);
    };

    kvane::ui::drawPageBackdrop (g, getLocalBounds(), palette, palette.accent4);
    kvane::ui::drawBrandHeader (g, { 0, 0, getWidth(), 64 }, palette, "OUTPUT / FINISH",
                                "Final tone, density and stereo shaping. Monitor the actual output before returning to your mix.",
                                false);
    kvane::ui::drawCachedPanelSurface (g, { 20.0f, 72.0f, 948.0f, 661.0f }, palette, palette.accent0);
    kvane::ui::drawCachedPanelSurface (g, { 984.0f, 72.0f, 596.0f, 661.0f }, palette, palette.accent4);
    kvane::ui::drawSectionMarker (g, { 20.0f, 72.0f, 948.0f, 34.0f }, palette, palette.accent0, "FINISH", "POST FX / PRE MASTER", false);
    kvane::ui::drawSectionMarker (g, { 984.0f, 72.0f, 596.0f, 34.0f }, palette, palette.accent4, "OUTPUT MONITOR",
                                  "POST MASTER / SAMPLE PEAK + RMS", false);

    const bool finishOn = finishToggle.getToggleState();
    text (finishOn ? translatable ("ACTIVE") : translatable ("BYPASSED"), output::finishStateArea(),
          finishOn ? palette.accent0 : palette.textSecondary, 15.0f, true, juce::Justification::centredRight);
    text (translatable ("TONE & CHARACTER"), output::finishRowCaption (0), palette.textSecondary, 12.0f, true, juce::Justification::centredLeft);
    text (translatable ("STEREO & LEVEL"), output::finishRowCaption (1), palette.textSecondary, 12.0f, true, juce::Justification::centredLeft);
    const auto gainRow = output::gainCompensationRow();
    text (translatable ("Gain compensation"), gainRow.caption, palette.textSecondary, 13.0f, false, juce::Justification::centredLeft);
    const auto compensation = output::gainCompensationText (finishOn, processor.getEngine().getFinishGainMatchDb());
    text (compensation, gainRow.value, palette.accent0, 16.0f, true, juce::Justification::centredLeft);

    drawFinishCurve (g, { 52.0f, 553.0f, 884.0f, 148.0f }, palette);
    text (translatable ("TONAL SHAPE / SCHEMATIC"), output::finishCurveCaption(), palette.textMuted, 11.0f, false,
          juce::Justification::centredLeft);
    for (const double hz : { 20.0, 180.0, 6000.0, 20000.0 })
        text (output::frequencyLabel (hz), output::frequencyLabelArea (hz), palette.textMuted, 11.0f,
              false, juce::Justification::centred);

    drawOutputMonitor (g, palette);
}
