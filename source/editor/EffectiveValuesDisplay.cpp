// The modulation the knobs show (the display table) and the macro-only
// evaluation that stands in for the engine's modulation in silence.

#include "editor/EffectiveValues.h"

#include "engine/modulation/ModMatrix.h"
#include "processor/KorvaneAudioProcessor.h"

#include <algorithm>
#include <cmath>

namespace
{
using Sum = kvane::ModDestinationValues::Sum;

juce::String number (int n) { return juce::String (n); }

// Relies on the sums of the four oscillators standing next to each other in the enum: n = 3 with
// osc1Pan gives the entry two places on. Reordering them would silently send offsets to other
// knobs.
Sum oscillatorSum (Sum first, int n) { return static_cast<Sum> (static_cast<int> (first) + n - 1); }

// A sounding voice's value as a knob shows it. The engine's value reaches the
// editor as a float through its smoothers and unit conversions, so a voice
// that nothing moves plays its setting give or take a few of the float's
// last digits (a cutoff of 18000 Hz arrives as 18000.01): within a
// hundred-thousandth of what the modulation in force gives, it is that value.
double landed (double live, double resting)
{
    // The tolerance grows with the setting but does not fall below 0.00001: at 18000 it is 0.18,
    // so 18000.01 shows as 18000, while 18001 is a real move and passes through.
    return std::abs (live - resting) <= 1.0e-5 * std::max (1.0, std::abs (resting)) ? resting : live;
}
} // namespace

bool kvane::isLiveSnapshotFresh (int visualQuality, int sequence, double msSinceSequenceChanged)
{
    return visualQuality > 0 && sequence != 0 && msSinceSequenceChanged < 300.0;
}

double kvane::modulationLevelTermDb (float offset)
{
    // An offset of 1 doubles the level, about +6 dB, and -0.5 halves it, about -6 dB. From -1 down
    // the factor is 0, which is caught before the logarithm; above 1 nothing more is gained.
    const double factor = std::clamp (1.0 + (double) offset, 0.0, 2.0);
    return factor > 0.0 ? std::max (20.0 * std::log10 (factor), -100.0) : -100.0;
}

// Each offset is added to the value already set in this refresh, or to the stored one, and the sum
// is set in its place. The scene part therefore has to come before this call, and a second call
// without clearValues in between would add offsets twice.
void KorvaneAudioProcessorEditor::EffectiveValues::applyModulationDisplay (const kvane::SceneEvaluationState& d)
{
    const auto off = [&d] (Sum s) { return d.destinationValues[s]; };
    const bool sounding = d.activeVoiceCount > 0;

    for (int n = 1; n <= 4; ++n)
    {
        const auto i = (std::size_t) n - 1;
        const auto& o = oscillators[i];
        const float pitch = off (oscillatorSum (Sum::osc1Pitch, n)) + off (Sum::allOscPitch);

        // Offsets are fractions while the knobs count in percent, hence the factor 100: 0.25 moves
        // the position by 25. The offset shared by all oscillators adds to the oscillator's own.
        const double position = eff (o.position) + (off (oscillatorSum (Sum::osc1WtPos, n)) + off (Sum::allOscWtPos)) * 100.0;
        const double pan = eff (o.pan) + off (oscillatorSum (Sum::osc1Pan, n)) * 100.0;
        const double gain = eff (o.gain) + kvane::modulationLevelTermDb (off (oscillatorSum (Sum::osc1Level, n)));
        const double warp = eff (o.warp) + (off (oscillatorSum (Sum::osc1Warp, n)) + off (Sum::allOscWarp)) * 100.0;
        // With a voice sounding the engine's own result is shown, and the sums above only serve
        // landed() as the value to settle on. Coarse pitch is the exception: it is summed here in
        // both cases, with the pitch bend added for a sounding voice.
        if (sounding)
        {
            set (o.position, landed (d.wavetablePositions[i] * 100.0, position));
            set (o.coarse, eff (o.coarse) + pitch + d.pitchBendSemitones);
            set (o.pan, landed (d.oscillatorPans[i] * 100.0, pan));
            const float level = d.oscillatorLevels[i];
            set (o.gain, landed (level > 0.0f ? std::max (20.0 * std::log10 ((double) level), -100.0) : -100.0, gain));
            set (o.warp, landed (d.warpAmounts[i] * 100.0, warp));
        }
        else
        {
            set (o.position, position);
            set (o.coarse, eff (o.coarse) + pitch);
            set (o.pan, pan);
            set (o.gain, gain);
            set (o.warp, warp);
        }
    }

    set (subGain, eff (subGain) + kvane::modulationLevelTermDb (off (Sum::subLevel)));
    set (noiseGain, eff (noiseGain) + kvane::modulationLevelTermDb (off (Sum::noiseLevel)));
    set (masterGain, eff (masterGain) + kvane::modulationLevelTermDb (off (Sum::ampLevel)));
    const double fm = eff (fmAmount) + off (Sum::fmAmount) * 100.0;
    const double ring = eff (ringAmount) + off (Sum::ringAmount) * 100.0;
    set (fmAmount, sounding ? landed (d.fmAmount * 100.0, fm) : fm);
    set (ringAmount, sounding ? landed (d.ringAmount * 100.0, ring) : ring);

    struct FilterSums
    {
        Sum cutoff, resonance, drive, mix, keyTracking, spread;
    };
    constexpr FilterSums sums[] {
        { Sum::filter1Cutoff, Sum::filter1Resonance, Sum::filter1Drive, Sum::filter1Mix, Sum::filter1KeyTrack, Sum::filter1CutoffSpread },
        { Sum::filter2Cutoff, Sum::filter2Resonance, Sum::filter2Drive, Sum::filter2Mix, Sum::filter2KeyTrack, Sum::filter2CutoffSpread },
    };
    for (std::size_t f = 0; f < 2; ++f)
    {
        const auto& filter = filters[f];
        const auto& sum = sums[f];
        // Cutoff offsets are in semitones and multiply: +12 turns 1000 Hz into 2000, -12 into 500.
        // The offset shared by both filters is added to the filter's own first, so +12 and -12
        // cancel out.
        const double cutoff = eff (filter.cutoff) * std::exp2 ((off (Sum::bothFilterCutoff) + off (sum.cutoff)) / 12.0);
        const double resonance = eff (filter.resonance) + (off (Sum::bothFilterResonance) + off (sum.resonance)) * 100.0;
        set (filter.cutoff, sounding ? landed ((double) d.filterCutoffsHz[f], cutoff) : cutoff);
        set (filter.resonance, sounding ? landed (d.filterResonances[f] * 100.0, resonance) : resonance);
        set (filter.drive, eff (filter.drive) + off (sum.drive));
        set (filter.mix, eff (filter.mix) + off (sum.mix) * 100.0);
        set (filter.keyTracking, eff (filter.keyTracking) + off (sum.keyTracking) * 100.0);
        set (filter.spread, eff (filter.spread) + off (sum.spread));
    }
    set (filterStereoSpread, eff (filterStereoSpread) + off (Sum::filterStereoSpread) * 100.0);
    set (filterBalance, eff (filterBalance) + off (Sum::filterBalance) * 100.0);
    set (vectorAmount, eff (vectorAmount) + off (Sum::vectorMorph) * 100.0);
    // In silence the offset is added to the snapshot's position; while a voice sounds the position
    // is shown as it stands there.
    set (vectorX, (d.displayVectorX + (sounding ? 0.0f : off (Sum::vectorX))) * 100.0);
    set (vectorY, (d.displayVectorY + (sounding ? 0.0f : off (Sum::vectorY))) * 100.0);

    // FX slots, sounding or not. A kind-specific offset of exactly 0 leaves the
    // value as stored, so its entry is skipped: readers fall back to the
    // stored value.
    const auto& fx = d.fxTargetValues;
    for (std::size_t i = 0; i < 16; ++i)
    {
        const int kind = processor.getFxSlotKind ((int) i);
        // Has to come before the named and generic entries are read, since another kind puts other
        // parameters behind them.
        resolveFxKindSlots ((int) i, kind);
        const auto& slot = fxSlots[i];
        set (slot.input, eff (slot.input) + fx.inputGainDb[i]);
        set (slot.output, eff (slot.output) + fx.outputGainDb[i]);
        set (slot.mix, eff (slot.mix) + fx.mix[i] * 100.0);

        // The named characters' offsets in the order of their slots; a tone
        // moves by octaves, the rest by percent.
        const auto named = [&] (std::array<float, 4> offsets, std::array<bool, 4> octaves) {
            for (std::size_t k = 0; k < 4; ++k)
                if (const float o = offsets[k]; o != 0.0f)
                    set (slot.named[k], octaves[k] ? eff (slot.named[k]) * std::exp2 ((double) o) : eff (slot.named[k]) + o * 100.0);
        };
        // The flags mark the offset that counts in octaves: the second for kinds 11 and 12, the
        // fourth for kind 13. Kinds below 11 match no branch and keep just the three values set
        // above.
        if (kind == 11)
            named ({ fx.reactorTwist[i], fx.reactorBody[i], fx.reactorBite[i], fx.reactorCoupling[i] }, { false, true, false, false });
        else if (kind == 12)
            named ({ fx.ferrixMetal[i], fx.ferrixTone[i], fx.ferrixAttack[i], fx.ferrixRaw[i] }, { false, true, false, false });
        else if (kind == 13)
            named ({ fx.thermionHeat[i], fx.thermionBody[i], fx.thermionPressure[i], fx.thermionTone[i] }, { false, false, false, true });
        else if (kind >= 14)
            for (std::size_t m = 0; m < slot.generic.size(); ++m)
            {
                // The offsets lie in one flat array with 16 places per slot: slot index 2,
                // parameter 3 is entry 35. A list longer than 16 would run into the next slot's
                // offsets.
                const float o = fx.genericParameters[i * 16 + m];
                if (o == 0.0f)
                    continue;
                const auto& parameter = slot.generic[m];
                const double base = eff (parameter.slot);
                // An offset of 1 moves a value in hertz by four octaves, so 0.25 doubles it. Any
                // other value moves by a share of its range: 0.1 of a range from 0 to 200 adds 20.
                const double moved = parameter.hertz ? base * std::exp2 (4.0 * o) : base + (parameter.maximum - parameter.minimum) * o;
                set (parameter.slot, std::clamp (moved, (double) parameter.minimum, (double) parameter.maximum));
            }
    }
}

kvane::GlobalModulationResult KorvaneAudioProcessorEditor::EffectiveValues::evaluateMacroModulation() const
{
    std::array<kvane::ModRoute, kvane::numModRoutes> routes {};
    for (auto& route : routes)
        route = kvane::ModRoute { false, 0, 0, 0.0f, 0, 0, 0, 0.0f, 0, 0.0f, false, 0.0f, 0.0f };

    kvane::ModSourceValues sources;
    // Macros 1 to 8 become sources 8 to 15, the range isMacro tests below. No other source is
    // given a value.
    for (int m = 1; m <= 8; ++m)
        sources.set (m + 7, raw ("macro" + number (m)) / 100.0f);

    const auto isMacro = [] (int source) { return source >= 8 && source <= 15; };
    for (int r = 1; r <= kvane::numModRoutes; ++r)
    {
        const auto prefix = "mod" + number (r);
        const int source = (int) raw (prefix + "Source");
        const int via = (int) raw (prefix + "Via");
        // A route is kept only if a macro drives it and its via is 0 or a macro as well. The
        // others stay switched off, as they were set up above.
        if (! (raw (prefix + "Enabled") >= 0.5f && isMacro (source) && (via == 0 || isMacro (via))))
            continue;

        auto& route = routes[(std::size_t) r - 1];
        route.enabled = true;
        route.source = source;
        route.via = via;
        route.fxTarget = processor.getModRouteFxTarget (r - 1);
        // A route with an FX target gets destination 0, so it cannot drive both; fxTarget has to
        // be read first.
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

const kvane::GlobalModulationResult& KorvaneAudioProcessorEditor::EffectiveValues::macroModulation()
{
    // The routes, their ranges and the macros are parameters or move the
    // revision: while it stands, so does the result.
    const auto revision = processor.getEditorInputRevision();
    if (! macroEvaluated || revision != macroRevision)
    {
        *macros = evaluateMacroModulation();
        // This is the revision read before the evaluation, so a change made meanwhile leads to a
        // new one on the next call.
        macroRevision = revision;
        macroEvaluated = true;
    }
    // A later evaluation overwrites the record behind this reference, so a caller has to copy what
    // it wants to keep, as the refresh does.
    return *macros;
}
