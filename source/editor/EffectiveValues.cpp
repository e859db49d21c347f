// The scene part of the effective values, their publication as frames and
// their push onto the bound controls.

#include "editor/EffectiveValues.h"
#include "editor/EditorVisibility.h"
#include "editor/home/HomeFrameIds.h"

#include "engine/modulation/VectorMotion.h"
#include "engine/scene/SceneCustomTargets.h"
#include "engine/scene/SceneModel.h"
#include "engine/snapshot/EngineParameters.h"
#include "processor/KorvaneAudioProcessor.h"
#include "ui/ComponentProperties.h"
#include "ui/KorvaneDial.h"
#include "ui/ParameterBinding.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <typeinfo>
#include <cstring>
#include <utility>

namespace props = kvane::ui::props;

namespace
{
constexpr const char* letters[] { "A", "B", "C", "D" };

juce::String number (int n) { return juce::String (n); }

// The IDs of oscillator n (1-4); oscillator 1 keeps its older names.
juce::String oscillatorId (int n, const char* suffix, const char* firstName)
{
    return n == 1 ? juce::String (firstName) : "osc" + number (n) + suffix;
}

// The parts of a live state that feed the values; the rest is cleared.
void takeValueInputs (kvane::SceneEvaluationState& c, const kvane::SceneEvaluationState& s)
{
    // The whole record is copied first, then the fields that change without moving a shown value
    // are blanked, so that sameValueInputs can compare what is left in one go. activeVoiceCount is
    // kept, so the start and end of sound still count as a change. A field that comes to feed a
    // value must not be cleared here, or its changes would go unseen.
    c = s;
    c.sequence = 0;
    c.scope = {};
    c.outputPeak = 0.0f;
    c.oscillatorPhases = {};
    c.envelopes = {};
    c.voiceNote = 0;
    c.voiceVelocity = 0.0f;
    c.sourceValues = {};
    c.sculptWeights = {};
}

// Compares bits, not numbers: two identical NaNs match, while 0.0 and -0.0 differ and merely cost
// one more evaluation. A new member has to keep the layout gap-free, or undefined bytes would
// enter the comparison.
bool sameValueInputs (const kvane::SceneEvaluationState& a, const kvane::SceneEvaluationState& b)
{
    // A plain record of four-byte words, without padding.
    return std::memcmp (&a, &b, sizeof (kvane::SceneEvaluationState)) == 0;
}

// Turns dB into a linear factor: -6 gives about 0.5, 0 gives 1. At -100 and below the result is a
// true 0 instead of 0.00001.
float gainOf (float db, bool exists) { return exists && db <= -100.0f ? 0.0f : std::pow (10.0f, db / 20.0f); }
} // namespace

float KorvaneAudioProcessorEditor::EffectiveValues::raw (const juce::String& id) const
{
    return kvane::readParameterOrZero (processor.getParameterTree(), id);
}

void KorvaneAudioProcessorEditor::EffectiveValues::fillSceneMetadata (kvane::EngineParameters& p) const
{
    const auto& tree = processor.getParameterTree();
    kvane::fillSceneEngineParameters (p, tree);
    p.sceneBank = kvane::getActiveSceneBank (tree);
}

// Writes the fields below and those of fillSceneMetadata, converted from percent, dB and
// milliseconds to fractions, linear factors and seconds. Other fields stay as found, which is why
// evaluateSceneInputs resets its reused record before calling this.
void KorvaneAudioProcessorEditor::EffectiveValues::fillSceneInputs (kvane::EngineParameters& p) const
{
    fillSceneMetadata (p);
    auto& tree = processor.getParameterTree();
    const auto exists = [&] (const juce::String& id) { return tree.getRawParameterValue (id) != nullptr; };
    const auto fraction = [&] (const juce::String& id) { return raw (id) / 100.0f; };
    const auto gain = [&] (const juce::String& id) { return gainOf (raw (id), exists (id)); };

    p.sceneCustomRelativeControls = raw ("sceneCustomRelativeControls") >= 0.5f;
    p.sceneGlobalSculpt = raw ("sceneGlobalSculpt") >= 0.5f;

    struct Oscillator
    {
        float *position, *warp, *pan, *gain;
    };
    const Oscillator oscillators[] {
        { &p.osc1WavetablePosition, &p.osc1WarpAmount, &p.osc1Pan, &p.osc1Gain },
        { &p.osc2WavetablePosition, &p.osc2WarpAmount, &p.osc2Pan, &p.osc2Gain },
        { &p.osc3WavetablePosition, &p.osc3WarpAmount, &p.osc3Pan, &p.osc3Gain },
        { &p.osc4WavetablePosition, &p.osc4WarpAmount, &p.osc4Pan, &p.osc4Gain },
    };
    for (int n = 1; n <= 4; ++n)
    {
        // The warp ID has the numbered form for oscillator 1 as well, osc1WarpAmount, so it does
        // not go through oscillatorId like the other three.
        const auto& o = oscillators[n - 1];
        *o.position = fraction (oscillatorId (n, "WavetablePosition", "wavetablePosition"));
        *o.warp = fraction ("osc" + number (n) + "WarpAmount");
        *o.pan = fraction (oscillatorId (n, "Pan", "pan"));
        *o.gain = gain (oscillatorId (n, "Gain", "oscillatorGain"));
    }

    p.fmAmount = fraction ("fmAmount");
    p.ringAmount = fraction ("ringAmount");
    p.filter1Resonance = fraction ("filterResonance");
    p.filter1Mix = fraction ("filter1Mix");
    p.filter2Resonance = fraction ("filter2Resonance");
    p.filter2Mix = fraction ("filter2Mix");
    p.vectorSculptAmount = fraction ("vectorSculptAmount");
    p.stereoSpread = fraction ("stereoSpread");
    p.nebulaAmount = fraction ("nebulaAmount");
    p.nebulaSpread = fraction ("nebulaSpread");
    p.nebulaTravel = fraction ("nebulaTravel");
    for (int s = 1; s <= 16; ++s)
        p.fxSlots[(std::size_t) s - 1].mix = fraction ("fxSlot" + number (s) + "Mix");

    p.subGain = gain ("subGain");
    p.noiseGain = gain ("noiseGain");
    p.filter1Drive = gain ("filterDriveDb");
    p.filter2Drive = gain ("filter2DriveDb");
    p.filter1CutoffHz = raw ("filterCutoffHz");
    p.filter2CutoffHz = raw ("filter2CutoffHz");
    p.unisonDetuneCents = raw ("detuneCents");
    p.nebulaSizeMs = raw ("nebulaSize");
    p.ampAttackSeconds = raw ("attackMs") / 1000.0f;
    p.ampReleaseSeconds = raw ("releaseMs") / 1000.0f;
    p.filter1SceneCutoffEnabled = raw ("filter1SceneCutoffEnabled") >= 0.5f;
    p.filter2SceneCutoffEnabled = raw ("filter2SceneCutoffEnabled") >= 0.5f;
}

void KorvaneAudioProcessorEditor::EffectiveValues::evaluateSceneInputs()
{
    const auto& tree = processor.getParameterTree();
    auto& P = *inputs;
    P = kvane::EngineParameters {};
    fillSceneInputs (P);
    const int bank = P.sceneBank;
    const auto position = kvane::getActiveScenePosition (tree);
    const float X = position.x, Y = position.y;
    P.vectorX = X;
    P.vectorY = Y;
    P.vectorAmount = raw ("vectorAmount") / 100.0f;
    P.vectorSculptMode = (std::int32_t) raw ("vectorSculptMode");
    P.soundDnaMass = raw ("soundDnaMass") / 100.0f;
    P.soundDnaGrain = raw ("soundDnaGrain") / 100.0f;
    P.sceneDepth = P.vectorAmount;
    for (int k = 0; k < 4; ++k)
    {
        const auto tone = juce::String ("sceneTone") + letters[k];
        const auto fxPoint = juce::String ("sceneFx") + letters[k];
        // The four numbers of a tone point are not alike: the first and third are percentages
        // turned into fractions, the second and fourth go in unscaled. In an FX point only the
        // first is unscaled.
        P.sceneTonePoints[(std::size_t) k] = { raw (tone + "1") * 0.01f, raw (tone + "2"), raw (tone + "3") * 0.01f, raw (tone + "4") };
        P.sceneFxPoints[(std::size_t) k] = { raw (fxPoint + "1"), raw (fxPoint + "2") * 0.01f, raw (fxPoint + "3") * 0.01f,
                                             raw (fxPoint + "4") * 0.01f };
        // The ID joins the bank and the zero-based corner without a separator: bank 2, corner 1
        // reads sceneAnchor21X and sceneAnchor21Y.
        const auto anchor = "sceneAnchor" + number (bank) + number (k);
        P.activeSceneAnchors[(std::size_t) k] = { raw (anchor + "X") / 100.0f, raw (anchor + "Y") / 100.0f };
    }
    for (int lane = 1; lane <= 8; ++lane)
    {
        auto& settings = P.sceneCustomTargets[(std::size_t) lane - 1];
        const auto prefix = "sceneCustom" + number (lane);
        settings.target = (std::int32_t) raw (prefix + "Target");
        settings.curve = (std::int32_t) raw (prefix + "Curve");
        for (int k = 0; k < 4; ++k)
            settings.pointValues[(std::size_t) k] = raw (prefix + letters[k]) / 100.0f;
    }
    std::int32_t* coarse[] { &P.osc1CoarseSemitones, &P.osc2CoarseSemitones, &P.osc3CoarseSemitones, &P.osc4CoarseSemitones };
    float* fine[] { &P.osc1FineCents, &P.osc2FineCents, &P.osc3FineCents, &P.osc4FineCents };
    for (int n = 1; n <= 4; ++n)
    {
        *coarse[n - 1] = (std::int32_t) raw (oscillatorId (n, "CoarseSemitones", "coarseSemitones"));
        *fine[n - 1] = raw (oscillatorId (n, "FineCents", "fineCents"));
    }
    P.legacyDistortion.driveDb = raw ("fxDistDriveDb");
    P.legacyDelay.mix = raw ("fxDelayMix") / 100.0f;
    P.legacyReverb.mix = raw ("fxReverbMix") / 100.0f;
    P.legacyChorus.mix = raw ("fxChorusMix") / 100.0f;
    for (int s = 1; s <= 16; ++s)
    {
        auto& slot = P.fxSlots[(std::size_t) s - 1];
        // getFxSlotKind counts slots from 0, the parameter IDs from 1.
        slot.kind = processor.getFxSlotKind (s - 1);
        slot.distortion.driveDb = raw ("fxSlot" + number (s) + "DistDriveDb");
    }

    auto& E = *evaluated;
    // The evaluation starts from a full copy, so whatever it leaves alone still holds the plain
    // parameter value. P is kept beside it because the refresh reads the vector position and the
    // anchors from there.
    E = P;
    kvane::evaluateSceneState (E, P, 0.0f, 0.0f);
}

// Has to run after evaluateSceneInputs, whose result it reads. The numbers go into the same
// DynamicObject each time, so the reference in the editor's properties stays good and need not be
// set again.
void KorvaneAudioProcessorEditor::EffectiveValues::publishStaticFrame()
{
    // The scene's own values, made from the parameters alone.
    auto& frame = staticFrame->getProperties();
    const auto& E = *evaluated;
    for (int r = 2; r < kvane::numSceneCustomTargets; ++r)
        if (const auto& row = sceneRows[(std::size_t) r - 2]; ! row.key.isNull())
            frame.set (row.key, (double) E.valueForDestination (r) * row.scale);
}

bool KorvaneAudioProcessorEditor::EffectiveValues::movedByAVisibleStep()
{
    constexpr double never = std::numeric_limits<double>::quiet_NaN();
    if (followedByHomeViews.size() < current.size())
    {
        // Slots made since are looked up once, by their frame key.
        const auto& ids = kvane::home::frameIds();
        std::vector<juce::Identifier> followed { ids.x, ids.y, ids.sculptMode, ids.sculptAmount };
        for (const auto* group : { &ids.gains, &ids.positions })
            followed.insert (followed.end(), group->begin(), group->end());
        for (const auto* group : { &ids.cutoffs, &ids.resonances, &ids.spreads })
            followed.insert (followed.end(), group->begin(), group->end());
        followedByHomeViews.resize (current.size(), 0);
        for (size_t i = 0; i < current.size(); ++i)
            followedByHomeViews[i] = std::find (followed.begin(), followed.end(), slots[i].key) != followed.end() ? 1 : 0;
    }
    // New entries begin as NaN, which equals nothing: a value never noted counts as moved, and one
    // not yet seen on a tick cannot count as still.
    if (notedValues.size() < current.size())
        notedValues.resize (current.size(), never);
    if (lastTickValues.size() < current.size())
        lastTickValues.resize (current.size(), never);

    bool moved = false, stillThisTick = true, offTheNoted = false;
    for (const int index : setOrder)
    {
        const auto i = (std::size_t) index;
        if (followedByHomeViews[i] != 0)
            continue;
        const double was = notedValues[i], now = current[i];
        // Stays true only if every compared value equals that of the previous tick exactly; a
        // single one still creeping keeps the rest from being called settled.
        stillThisTick = stillThisTick && lastTickValues[i] == now;
        lastTickValues[i] = now;
        offTheNoted = offTheNoted || was != now;
        // A step has three measures: a first sighting counts at once, a parameter is measured on
        // its 0 to 1 travel, and a value without a parameter by a thousandth of its size, but at
        // least 0.001. From 50 that step is 0.05.
        if (std::isnan (was))
            moved = true; // never said
        else if (const auto* parameter = slots[i].parameter)
            // Along the control's own travel: a skewed range (a cutoff) as it is drawn.
            moved = moved || std::abs ((double) parameter->convertTo0to1 ((float) now) - (double) parameter->convertTo0to1 ((float) was)) >= 0.001;
        else
            moved = moved || std::abs (now - was) >= 0.001 * std::max (1.0, std::abs (was));
    }
    // Values that came to rest less than a step from what was said are said once more.
    moved = moved || (offTheNoted && stillThisTick);
    if (moved)
        for (const int index : setOrder)
            notedValues[(std::size_t) index] = current[(std::size_t) index];
    // Remembers a leftover too small to report, for the refresh that later finds nothing changed
    // and no longer calls this method.
    restPending = ! moved && offTheNoted;
    return moved;
}

bool KorvaneAudioProcessorEditor::EffectiveValues::refreshSceneEffectiveValues (juce::Component& editor,
                                                                               const kvane::SceneEvaluationState& snapshot,
                                                                               bool live)
{
    const auto& tree = processor.getParameterTree();
    const bool hasWindow = editor.getPeer() != nullptr;
    // A change made while this refresh runs then leaves a newer revision behind, and the next tick
    // evaluates again. Read at the end, the revision would mark that change as already seen.
    const auto revision = processor.getEditorInputRevision(); // before reading anything
    const int qualityMode = processor.getEffectiveQualityMode();
    if (live)
        takeValueInputs (*liveInputs, snapshot);
    else
        *liveInputs = kvane::SceneEvaluationState {};
    auto& editorProperties = editor.getProperties();
    // When nothing the values are made from has moved, those of the last refresh stand. The last
    // test checks that the editor still carries this object's own frame; if the property was
    // removed or replaced, the full path publishes it again.
    if (live == evaluatedLive && (! live || sameValueInputs (*liveInputs, *evaluatedSnapshot)) && revision == evaluatedRevision
        && qualityMode == evaluatedQualityMode && hasWindow == editorHasWindow
        && editorProperties[props::kvaneEffectiveFrame].getDynamicObject() == effectiveFrame.get())
    {
        applyToControls(); // controls that have just come into view take the values they missed
        drifted = false;
        // Values that stopped less than a step from what was said: said once at rest.
        if (! std::exchange (restPending, false))
            return false;
        for (const int index : setOrder)
            notedValues[(std::size_t) index] = current[(std::size_t) index];
        return true;
    }
    // Worked out before the evaluated members are overwritten below, because the return value at
    // the end still needs it.
    const bool inputsMoved = revision != evaluatedRevision || qualityMode != evaluatedQualityMode;
    // The scene inputs, their evaluation and the scene locks are made from
    // the parameters alone: while only the sound moves they stand as they were.
    if (! inputsEvaluated || revision != evaluatedRevision || qualityMode != evaluatedQualityMode)
    {
        evaluateSceneInputs();
        publishStaticFrame();
        // The new capture voids each slot's cached lock, so the loop sets them back to not asked.
        locks = kvane::SceneLockContext::capture (tree);
        for (auto& slot : slots)
            slot.locked = -1;
    }
    if (editorProperties[props::kvaneStaticFrame].getDynamicObject() != staticFrame.get())
        editorProperties.set (props::kvaneStaticFrame, juce::var (staticFrame.get()));
    inputsEvaluated = true;
    evaluatedRevision = revision;
    evaluatedQualityMode = qualityMode;
    evaluatedLive = live;
    // Swapping the pointers saves copying a large record: the inputs just used become the ones to
    // compare with, and the older record is overwritten on the next refresh.
    std::swap (evaluatedSnapshot, liveInputs);

    editorHasWindow = hasWindow;
    // From here the order matters. The scene values are set first, applyModulationDisplay adds its
    // offsets to them through eff(), and the vector gains come last because they scale the
    // modulated level. Without the clearing, offsets on values the scene does not set afresh would
    // pile up from refresh to refresh.
    clearValues();
    set (qualityModeSlot, qualityMode);

    const auto& P = *inputs;
    const auto& E = *evaluated;
    const float X = P.vectorX, Y = P.vectorY;

    // The scene part of the effective values.
    for (int r = 2; r < kvane::numSceneCustomTargets; ++r)
    {
        const auto& row = sceneRows[(std::size_t) r - 2];
        if (! row.key.isNull())
            set (row.slot, live ? (double) snapshot.customTargetValues[(std::size_t) r] * row.scale
                                : (double) E.valueForDestination (r) * row.scale);
    }

    const float eCoarse[] { (float) E.osc1CoarseSemitones, (float) E.osc2CoarseSemitones, (float) E.osc3CoarseSemitones,
                            (float) E.osc4CoarseSemitones };
    const float eFine[] { E.osc1FineCents, E.osc2FineCents, E.osc3FineCents, E.osc4FineCents };
    for (std::size_t i = 0; i < 4; ++i)
    {
        set (oscillators[i].coarse, live ? snapshot.coarseSemitones[i] : eCoarse[i]);
        set (oscillators[i].fine, live ? snapshot.fineCents[i] : eFine[i]);
    }

    // Entry 0 is a drive in dB and passes as it is; the three mixes are fractions and become
    // percent, so 0.25 is set as 25.
    const auto& legacy = snapshot.legacyFxValues;
    set (legacyFx[0], live ? legacy[0] : E.legacyDistortion.driveDb);
    set (legacyFx[1], 100.0 * (live ? legacy[1] : E.legacyDelay.mix));
    set (legacyFx[2], 100.0 * (live ? legacy[2] : E.legacyReverb.mix));
    set (legacyFx[3], 100.0 * (live ? legacy[3] : E.legacyChorus.mix));
    set (vectorSculptMode, live ? snapshot.vectorSculptMode : E.vectorSculptMode);
    set (vectorX, X * 100.0);
    set (vectorY, Y * 100.0);

    // The display snapshot: the macro routes stand in for the engine's
    // modulation whenever no voice sounds.
    auto& D = *display;
    // With no live state, the display record is built from the macro routes and the scene position
    // alone. A live state without voices keeps its other fields but takes the macro destinations,
    // and a sounding one is used unchanged.
    const bool sounding = live && snapshot.activeVoiceCount > 0;
    if (! live)
    {
        D = kvane::SceneEvaluationState {};
        const auto& m = macroModulation();
        D.destinationValues = m.destinations;
        D.fxTargetValues = m.fx;
        D.displayVectorX = X;
        D.displayVectorY = Y;
    }
    else if (! sounding)
    {
        D = snapshot;
        D.destinationValues = macroModulation().destinations; // the FX block stays live
    }
    else
    {
        D = snapshot;
    }
    applyModulationDisplay (D);

    // Oscillator levels through the vector corners.
    if (! sounding)
    {
        // Needed in silence only: with a voice sounding, applyModulationDisplay has already set
        // each level from the engine's oscillatorLevels.
        const float a = E.vectorAmount + D.destinationValues[kvane::ModDestinationValues::vectorMorph];
        const auto& points = P.activeSceneAnchors;
        const bool defaultCorners = points[0].x == 0.0f && points[0].y == 1.0f && points[1].x == 1.0f && points[1].y == 1.0f
                                    && points[2].x == 0.0f && points[2].y == 0.0f && points[3].x == 1.0f && points[3].y == 0.0f;
        std::array<float, 4> gains {};
        if (defaultCorners)
            gains = kvane::computeVectorCornerGains (X, Y, a);
        else
        {
            // The square root of each weight is blended in by the vector amount: a weight of 0.25
            // gives a gain of 0.5 at full amount, 0.75 at half and 1 at none.
            const auto w = kvane::computeSceneWeights (X, Y, points);
            for (std::size_t k = 0; k < 4; ++k)
                gains[k] = 1.0f + (std::sqrt (w[k]) - 1.0f) * std::clamp (a, 0.0f, 1.0f);
        }
        for (std::size_t i = 0; i < 4; ++i)
        {
            const int gain = oscillators[i].gain;
            // The corner gain multiplies the level, so dB go to linear and back: 0 dB with a
            // corner gain of 0.75 gives about -2.5 dB. A product of 0 has no logarithm and becomes
            // -100, which is also the floor.
            const double g = std::pow (10.0, eff (gain) / 20.0) * gains[i];
            set (gain, g > 0.0 ? std::max (20.0 * std::log10 (g), -100.0) : -100.0);
        }
    }

    for (std::size_t i = 0; i < 16; ++i)
        set (fxSlots[i].distortionDrive, live ? snapshot.slotDriveDb[i] : E.fxSlots[i].distortion.driveDb);

    // Publication: values held to their parameters' ranges.
    const bool changed = publishValues (editor);
    applyToControls();

    // The whole editor is repainted only when it evaluated the scene on its own; with a live state
    // the caller has the return value and driftedInSilence() to go by.
    if (! live && changed)
        editor.repaint();
    // Moved inputs make the static frame again too; with no voice sounding
    // the live values a load changes reach the frame a block after it. A
    // sounding voice moves the values on every block: the views that follow
    // it ask for themselves, and what they drew is news again once it stops.
    drifted = changed && ! sounding;
    if (inputsMoved || sounding)
    {
        // NaN forgets what was noted, so the first change after the sound stops, or after new
        // inputs, counts as moved however small it is. Sound by itself returns false here.
        std::fill (notedValues.begin(), notedValues.end(), std::numeric_limits<double>::quiet_NaN());
        restPending = false;
        return inputsMoved;
    }
    if (changed)
        return movedByAVisibleStep();
    // The live state differed, yet every published value came out the same: this is the rest that
    // movedByAVisibleStep put off, reported once.
    if (! std::exchange (restPending, false))
        return false;
    for (const int index : setOrder)
        notedValues[(std::size_t) index] = current[(std::size_t) index];
    return true;
}
