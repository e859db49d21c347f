// The modulation the knobs show (the display table) and the macro-only
// evaluation that stands in for the engine's modulation in silence.

#include "editor/EffectiveValues.h"

#include "effects/ExtendedFxDescriptors.h"
#include "engine/modulation/ModMatrix.h"
#include "processor/KorvaneAudioProcessor.h"

#include <algorithm>
#include <cmath>

namespace
{
using Sum = kvane::ModDestinationValues::Sum;

juce::String number (int n) { return juce::String (n); }

juce::String oscillatorId (int n, const char* suffix, const char* firstName)
{
    return n == 1 ? juce::String (firstName) : "osc" + number (n) + suffix;
}

Sum oscillatorSum (Sum first, int n) { return static_cast<Sum> (static_cast<int> (first) + n - 1); }
} // namespace

bool kvane::isLiveSnapshotFresh (int visualQuality, int sequence, double msSinceSequenceChanged)
{
    return visualQuality > 0 && sequence != 0 && msSinceSequenceChanged < 300.0;
}

double kvane::modulationLevelTermDb (float offset)
{
    const double factor = std::clamp (1.0 + (double) offset, 0.0, 2.0);
    return factor > 0.0 ? std::max (20.0 * std::log10 (factor), -100.0) : -100.0;
}

void KorvaneAudioProcessorEditor::EffectiveValues::applyModulationDisplay (const kvane::SceneEvaluationState& d)
{
    const auto off = [&d] (Sum s) { return d.destinationValues[s]; };
    const bool sounding = d.activeVoiceCount > 0;

    for (int n = 1; n <= 4; ++n)
    {
        const auto i = (std::size_t) n - 1;
        const auto position = oscillatorId (n, "WavetablePosition", "wavetablePosition");
        const auto coarse = oscillatorId (n, "CoarseSemitones", "coarseSemitones");
        const auto pan = oscillatorId (n, "Pan", "pan");
        const auto gain = oscillatorId (n, "Gain", "oscillatorGain");
        const auto warp = "osc" + number (n) + "WarpAmount";
        const float pitch = off (oscillatorSum (Sum::osc1Pitch, n)) + off (Sum::allOscPitch);

        if (sounding)
        {
            setEffectiveValue (position, d.wavetablePositions[i] * 100.0);
            setEffectiveValue (coarse, eff (coarse) + pitch + d.pitchBendSemitones);
            setEffectiveValue (pan, d.oscillatorPans[i] * 100.0);
            const float level = d.oscillatorLevels[i];
            setEffectiveValue (gain, level > 0.0f ? std::max (20.0 * std::log10 ((double) level), -100.0) : -100.0);
            setEffectiveValue (warp, d.warpAmounts[i] * 100.0);
        }
        else
        {
            setEffectiveValue (position, eff (position) + (off (oscillatorSum (Sum::osc1WtPos, n)) + off (Sum::allOscWtPos)) * 100.0);
            setEffectiveValue (coarse, eff (coarse) + pitch);
            setEffectiveValue (pan, eff (pan) + off (oscillatorSum (Sum::osc1Pan, n)) * 100.0);
            setEffectiveValue (gain, eff (gain) + kvane::modulationLevelTermDb (off (oscillatorSum (Sum::osc1Level, n))));
            setEffectiveValue (warp, eff (warp) + (off (oscillatorSum (Sum::osc1Warp, n)) + off (Sum::allOscWarp)) * 100.0);
        }
    }

    setEffectiveValue ("subGain", eff ("subGain") + kvane::modulationLevelTermDb (off (Sum::subLevel)));
    setEffectiveValue ("noiseGain", eff ("noiseGain") + kvane::modulationLevelTermDb (off (Sum::noiseLevel)));
    setEffectiveValue ("masterGain", eff ("masterGain") + kvane::modulationLevelTermDb (off (Sum::ampLevel)));
    setEffectiveValue ("fmAmount", sounding ? d.fmAmount * 100.0 : eff ("fmAmount") + off (Sum::fmAmount) * 100.0);
    setEffectiveValue ("ringAmount", sounding ? d.ringAmount * 100.0 : eff ("ringAmount") + off (Sum::ringAmount) * 100.0);

    struct Filter
    {
        const char *cutoff, *resonance, *drive, *mix, *keyTracking, *spread;
        Sum cutoffSum, resonanceSum, driveSum, mixSum, keySum, spreadSum;
    };
    const Filter filters[] {
        { "filterCutoffHz", "filterResonance", "filterDriveDb", "filter1Mix", "filterKeyTracking", "filter1CutoffSpread",
          Sum::filter1Cutoff, Sum::filter1Resonance, Sum::filter1Drive, Sum::filter1Mix, Sum::filter1KeyTrack,
          Sum::filter1CutoffSpread },
        { "filter2CutoffHz", "filter2Resonance", "filter2DriveDb", "filter2Mix", "filter2KeyTracking", "filter2CutoffSpread",
          Sum::filter2Cutoff, Sum::filter2Resonance, Sum::filter2Drive, Sum::filter2Mix, Sum::filter2KeyTrack,
          Sum::filter2CutoffSpread },
    };
    for (std::size_t f = 0; f < 2; ++f)
    {
        const auto& filter = filters[f];
        setEffectiveValue (filter.cutoff, sounding ? (double) d.filterCutoffsHz[f]
                                                   : eff (filter.cutoff)
                                                         * std::exp2 ((off (Sum::bothFilterCutoff) + off (filter.cutoffSum)) / 12.0));
        setEffectiveValue (filter.resonance,
                           sounding ? d.filterResonances[f] * 100.0
                                    : eff (filter.resonance) + (off (Sum::bothFilterResonance) + off (filter.resonanceSum)) * 100.0);
        setEffectiveValue (filter.drive, eff (filter.drive) + off (filter.driveSum));
        setEffectiveValue (filter.mix, eff (filter.mix) + off (filter.mixSum) * 100.0);
        setEffectiveValue (filter.keyTracking, eff (filter.keyTracking) + off (filter.keySum) * 100.0);
        setEffectiveValue (filter.spread, eff (filter.spread) + off (filter.spreadSum));
    }
    setEffectiveValue ("filterStereoSpread", eff ("filterStereoSpread") + off (Sum::filterStereoSpread) * 100.0);
    setEffectiveValue ("filterBalance", eff ("filterBalance") + off (Sum::filterBalance) * 100.0);
    setEffectiveValue ("vectorAmount", eff ("vectorAmount") + off (Sum::vectorMorph) * 100.0);
    setEffectiveValue ("vectorX", (d.displayVectorX + (sounding ? 0.0f : off (Sum::vectorX))) * 100.0);
    setEffectiveValue ("vectorY", (d.displayVectorY + (sounding ? 0.0f : off (Sum::vectorY))) * 100.0);

    // FX slots, sounding or not. A kind-specific offset of exactly 0 leaves the
    // value as stored, so its entry is skipped: readers fall back to the
    // stored value, and the refresh builds a few hundred strings fewer.
    const auto& fx = d.fxTargetValues;
    for (int s = 1; s <= 16; ++s)
    {
        const auto i = (std::size_t) s - 1;
        const auto prefix = "fxSlot" + number (s);
        setEffectiveValue (prefix + "InputDb", eff (prefix + "InputDb") + fx.inputGainDb[i]);
        setEffectiveValue (prefix + "OutputDb", eff (prefix + "OutputDb") + fx.outputGainDb[i]);
        setEffectiveValue (prefix + "Mix", eff (prefix + "Mix") + fx.mix[i] * 100.0);

        const auto add = [&] (const char* suffix, float o) {
            if (o != 0.0f)
                setEffectiveValue (prefix + suffix, eff (prefix + suffix) + o * 100.0);
        };
        const auto octaves = [&] (const char* suffix, float o) {
            if (o != 0.0f)
                setEffectiveValue (prefix + suffix, eff (prefix + suffix) * std::exp2 ((double) o));
        };
        const int kind = processor.getFxSlotKind (s - 1);
        if (kind == 11)
        {
            add ("ReactorTwist", fx.reactorTwist[i]);
            octaves ("ReactorBodyHz", fx.reactorBody[i]);
            add ("ReactorBite", fx.reactorBite[i]);
            add ("ReactorCoupling", fx.reactorCoupling[i]);
        }
        else if (kind == 12)
        {
            add ("FerrixMetal", fx.ferrixMetal[i]);
            octaves ("FerrixToneHz", fx.ferrixTone[i]);
            add ("FerrixAttack", fx.ferrixAttack[i]);
            add ("FerrixRaw", fx.ferrixRaw[i]);
        }
        else if (kind == 13)
        {
            add ("ThermionHeat", fx.thermionHeat[i]);
            add ("ThermionBody", fx.thermionBody[i]);
            add ("ThermionPressure", fx.thermionPressure[i]);
            octaves ("ThermionToneHz", fx.thermionTone[i]);
        }
        else if (kind >= 14)
        {
            const auto& descriptor = kvane::getExtendedFxDescriptor (kind);
            for (int m = 1; m <= descriptor.parameterCount; ++m)
            {
                const float o = fx.genericParameters[i * 16 + (std::size_t) m - 1];
                if (o == 0.0f)
                    continue;
                const auto& parameter = descriptor.parameters[(std::size_t) m - 1];
                const auto id = prefix + descriptor.id + "P" + number (m);
                const double base = eff (id);
                const double moved = juce::String (parameter.unit) == " Hz" ? base * std::exp2 (4.0 * o)
                                                                            : base + (parameter.maximum - parameter.minimum) * o;
                setEffectiveValue (id, std::clamp (moved, (double) parameter.minimum, (double) parameter.maximum));
            }
        }
    }
}

kvane::GlobalModulationResult KorvaneAudioProcessorEditor::EffectiveValues::evaluateMacroModulation() const
{
    std::array<kvane::ModRoute, kvane::numModRoutes> routes {};
    for (auto& route : routes)
        route = kvane::ModRoute { false, 0, 0, 0.0f, 0, 0, 0, 0.0f, 0, 0.0f, false, 0.0f, 0.0f };

    kvane::ModSourceValues sources;
    for (int m = 1; m <= 8; ++m)
        sources.set (m + 7, raw ("macro" + number (m)) / 100.0f);

    const auto isMacro = [] (int source) { return source >= 8 && source <= 15; };
    for (int r = 1; r <= kvane::numModRoutes; ++r)
    {
        const auto prefix = "mod" + number (r);
        const int source = (int) raw (prefix + "Source");
        const int via = (int) raw (prefix + "Via");
        if (! (raw (prefix + "Enabled") >= 0.5f && isMacro (source) && (via == 0 || isMacro (via))))
            continue;

        auto& route = routes[(std::size_t) r - 1];
        route.enabled = true;
        route.source = source;
        route.via = via;
        route.fxTarget = processor.getModRouteFxTarget (r - 1);
        route.destination = route.fxTarget != 0 ? 0 : processor.getModRouteDestination (r - 1);
        route.amount = raw (prefix + "Amount") / 100.0f;
        route.polarity = (int) raw (prefix + "Polarity");
        route.curve = raw (prefix + "Curve") / 100.0f;
        route.curveMode = (int) raw (prefix + "CurveMode");
        const auto range = processor.getMacroRouteRange (r - 1);
        route.macroRangeEnabled = range.enabled;
        route.macroRangeMin = range.minimum;
        route.macroRangeMax = range.maximum;
    }

    // A fresh matrix each time: no smoothing state, so the result is the
    // routes' target. It is large, so it lives on the heap.
    auto matrix = std::make_unique<kvane::ModMatrix>();
    matrix->prepare (44100.0);
    matrix->setRoutes (routes);
    kvane::GlobalModulationResult result;
    matrix->processGlobal (sources, result);
    return result;
}
