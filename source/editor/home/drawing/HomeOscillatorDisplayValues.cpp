// What an oscillator card shows of its oscillator besides the wave: where in
// its table it reads (as set, and as heard), how much of it the filters let
// through, and the pause that freezes those while the position stays editable.
#include "editor/home/KorvaneDashboard.h"

#include "editor/home/HomeFrameIds.h"
#include "ui/ComponentProperties.h"
#include "ui/FilterResponseModel.h"
#include "ui/HomeDrawing.h"
#include "ui/HomeVectorValues.h"
#include "ui/FrameParameterValue.h"
#include "ui/ParameterBinding.h"

#include <algorithm>

namespace
{
juce::String positionParameter (int n) { return n == 0 ? juce::String ("wavetablePosition") : "osc" + juce::String (n + 1) + "WavetablePosition"; }
} // namespace

bool KorvaneDashboard::isSounding() const noexcept { return refresh.live && refresh.snapshot.activeVoiceCount > 0; }

KorvaneDashboard::PreviewValues KorvaneDashboard::previewValues (int n, int engine) const
{
    n = juce::jlimit (0, 3, n);
    PreviewValues values;
    const bool paused = values.paused = previewPaused[(size_t) n];
    values.position = paused ? juce::jlimit (0.0f, 1.0f, getDisplayedWavetablePosition (n) + frozenPreviewState[(size_t) n + 4])
                             : getEffectiveWavetablePosition (n);
    values.audibility = paused ? frozenPreviewState[(size_t) n + 12] : getOscillatorAudibility (n);
    values.phase = paused ? frozenPreviewState[(size_t) n] : isSounding() ? refresh.snapshot.oscillatorPhases[(size_t) n] : 0.0;
    values.level = paused ? frozenPreviewState[(size_t) n + 8] : refresh.glow;
    values.quality = juce::jlimit (0, 4, refresh.lastQuality);
    // The Vector Sculpt as it shapes this oscillator's corner now.
    if (engine <= 0)
    {
        values.sculpt = vectorSculptDisplay();
        values.cornerWeight = vectorCornerWeights()[(size_t) n];
        // Unsculpted, or at a corner of no weight, the trace is the table's
        // own: a vector moving then (an orbit, a macro) moves nothing shown,
        // and the card's traces keep still in its picture.
        if (values.cornerWeight <= 0.0f || values.sculpt[0] + values.sculpt[1] + values.sculpt[2] + values.sculpt[3] <= 0.0f)
        {
            values.sculpt = {};
            values.cornerWeight = 0.0f;
        }
    }
    return values;
}

float KorvaneDashboard::getDisplayedWavetablePosition (int n) const
{
    n = juce::jlimit (0, 3, n);
    const auto id = positionParameter (n);
    float v = getParameterValue (id) / 100.0f;
    if (getActiveSceneBank() == 1) // a TONE scene blends the position toward its own
        v += getParameterValue ("vectorAmount") / 100.0f * (getBlendedSceneValues (1)[0] - v);
    const auto shown = kvane::ui::getFrameParameterValue (*this, kvane::home::frameIds().positions[(size_t) n], 100.0 * v, true) / 100.0;
    return juce::jlimit (0.0f, 1.0f, (float) shown);
}

float KorvaneDashboard::getEffectiveWavetablePosition (int n) const
{
    n = juce::jlimit (0, 3, n);
    if (isSounding())
        return juce::jlimit (0.0f, 1.0f, refresh.snapshot.wavetablePositions[(size_t) n]);
    const auto heard = kvane::ui::getFrameParameterValue (*this, positionParameter (n), 100.0 * getDisplayedWavetablePosition (n), false) / 100.0;
    return juce::jlimit (0.0f, 1.0f, (float) heard);
}

float KorvaneDashboard::getFilterBrightness (int f) const
{
    f = f == 0 ? 0 : 1;
    if (filterBrightnessTick != refresh.ticks)
    {
        filterBrightnessOfTick = { filterBrightnessNow (0), filterBrightnessNow (1) };
        filterBrightnessTick = refresh.ticks;
    }
    return filterBrightnessOfTick[(size_t) f];
}

float KorvaneDashboard::filterBrightnessNow (int f) const
{
    const auto own = "filter" + juce::String (f + 1);
    const auto& live = refresh.snapshot;
    const double gainDb = kvane::ui::filterResponseDb (kvane::ui::filterProbeFrequency (live.voiceNote), live.filterCutoffsHz[(size_t) f],
                                                       juce::jlimit (0.0f, 1.0f, live.filterResonances[(size_t) f]), getFilterType (f),
                                                       (int) getParameterValue (own + "VowelA", 0.0f), (int) getParameterValue (own + "VowelB", 3.0f),
                                                       getParameterValue (own + "VowelMorph") / 100.0, getParameterValue (own + "FormantShift"));
    // The mix as the voice hears it: its modulation moves a filter in and out of the sound.
    const auto mixModulation = live.destinationValues[f == 0 ? kvane::ModDestinationValues::filter1Mix : kvane::ModDestinationValues::filter2Mix];
    return kvane::ui::filterBrightnessFromGain (gainDb, mixModulation + getParameterValue (own + "Mix", 100.0f) / 100.0);
}

float KorvaneDashboard::getRoutedAudibility (int n, float o1, float o2) const
{
    n = juce::jlimit (0, 3, n);
    return kvane::ui::oscillatorAudibility ((int) getParameterValue ("osc" + juce::String (n + 1) + "FilterRoute"),
                                            getParameterValue ("filterSplitMode") >= 0.5f, (int) getParameterValue ("filterRouting"),
                                            getParameterValue ("filterStrictSerial") >= 0.5f, o1, o2);
}

float KorvaneDashboard::getOscillatorAudibility (int n) const
{
    if (! isSounding())
        return 1.0f; // nothing plays: every card at full strength
    return getRoutedAudibility (n, getFilterBrightness (0), getFilterBrightness (1));
}

float KorvaneDashboard::getSurfaceBrightening() const
{
    float audibility = 0.0f;
    for (int n = 0; n < 4; ++n)
        audibility += getOscillatorAudibility (n);
    return juce::jlimit (0.0f, 0.75f, 0.75f * (audibility / 4.0f) * refresh.glow);
}

void KorvaneDashboard::toggleOscillatorPreviewPause (int n)
{
    n = juce::jlimit (0, 3, n);
    if (! previewPaused[(size_t) n])
    {
        // Freeze what the card shows now; the position keeps following WT POS
        // through its offset from the displayed position.
        frozenPreviewState[(size_t) n] = isSounding() ? refresh.snapshot.oscillatorPhases[(size_t) n] : 0.0f;
        frozenPreviewState[(size_t) n + 4] = getEffectiveWavetablePosition (n) - getDisplayedWavetablePosition (n);
        frozenPreviewState[(size_t) n + 8] = refresh.glow;
        frozenPreviewState[(size_t) n + 12] = getOscillatorAudibility (n);
    }
    previewPaused[(size_t) n] = ! previewPaused[(size_t) n];
    auto& preview = oscillators[(size_t) n].preview;
    preview.getProperties().set (kvane::ui::props::paused, previewPaused[(size_t) n]);
    preview.setTooltip (previewPaused[(size_t) n] ? "Animation paused. Click to resume. WT POS remains editable."
                                                  : "Click to pause waveform animation. Brightness follows velocity and routed filters.");
    repaint (previewArea (n));
}
