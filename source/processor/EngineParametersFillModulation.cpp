// The snapshot fill of the modulators (LFOs, modulation envelopes, MSEGs),
// the modulation routes and the arpeggiator, chord memory and sequencer.

#include "processor/EngineParametersFill.h"

#include "params/Descriptors.h"
#include "processor/EngineParametersFillRows.h"
#include "processor/PerformanceRules.h"

namespace kvane
{
using namespace fill;
using params::highestOf;
using params::lowestOf;
using params::maximumOf;
using params::minimumOf;
using PP = ParameterPointers;
using EP = EngineParameters;

namespace
{
void fillLfo (LfoSettings& lfo, const LfoParameterPointers& l) noexcept
{
    using L = LfoParameterPointers;
    using S = LfoSettings;

    const int extension = truncated (l.waveExtension);
    // The extension overrides the basic wave: 1 selects shape 4, 2 or more selects shape 5, and
    // otherwise the wave parameter applies. The limits of LFO 1 serve all four LFOs.
    lfo.shape = extension == 1 ? 4 : extension >= 2 ? 5 : truncated (l.wave, 0, highestOf ("lfo1Wave"));
    lfo.rateHz = plain (isOn (l.useRateHz2) ? l.rateHz2 : l.rateHz);
    // Transport retrigger wins over the ordinary choice and gives mode 2. The flag on the next
    // line is derived from this result, so it is true for mode 1 only and stays false for
    // transport retrigger.
    lfo.retriggerMode = isOn (l.transportRetrigger) ? 2 : truncated (l.retrigger, 0, highestOf ("lfo1Retrigger"));
    lfo.retriggerOnNote = lfo.retriggerMode == 1;
    lfo.syncBeats = syncDivisionBeats (truncated (l.syncDivision));

    apply<L, S> (l, lfo, { { &L::scope, &S::perVoice }, { &L::tempoSync, &S::tempoSync }, { &L::polarity, &S::unipolar } });
    // Phase becomes a fraction of a cycle (90 degrees is 0.25) and the times become seconds (250
    // ms is 0.25).
    apply<L, S> (l, lfo, {
        { &L::phaseDegrees, &S::phase, Op::divide, 360.0f },
        { &L::delayMs, &S::delaySeconds, Op::divide, 1000.0f },
        { &L::fadeInMs, &S::fadeInSeconds, Op::divide, 1000.0f },
        { &L::slewMs, &S::slewSeconds, Op::divide, 1000.0f },
    });
}

void fillModEnvelope (ModEnvelopeSettings& env, const EnvelopeParameterPointers& e) noexcept
{
    using E = EnvelopeParameterPointers;
    using S = ModEnvelopeSettings;
    // Times are only converted to seconds, while levels and curves are also limited: sustain and
    // velocity to 0..1, the curves to -1..1.
    apply<E, S> (e, env, {
        { &E::attackMs, &S::attackSeconds, Op::divide, 1000.0f },
        { &E::decayMs, &S::decaySeconds, Op::divide, 1000.0f },
        { &E::sustain, &S::sustain, Op::divide, 100.0f, 0.0f, 1.0f },
        { &E::releaseMs, &S::releaseSeconds, Op::divide, 1000.0f },
        { &E::holdMs, &S::holdSeconds, Op::divide, 1000.0f },
        { &E::attackCurve, &S::attackCurve, Op::divide, 100.0f, -1.0f, 1.0f },
        { &E::decayCurve, &S::decayCurve, Op::divide, 100.0f, -1.0f, 1.0f },
        { &E::releaseCurve, &S::releaseCurve, Op::divide, 100.0f, -1.0f, 1.0f },
        { &E::velocity, &S::velocity, Op::divide, 100.0f, 0.0f, 1.0f },
    });
    // The sense is reversed here: the parameter says retrigger, the record says no retrigger.
    env.noRetrigger = ! isOn (e.retrigger);
    env.loop = isOn (e.loop);
}

void fillMseg (MsegShape& shape, const MsegParameterPointers& m) noexcept
{
    // Has to be set before the mode, since the check below reads it to turn envelope mode off for
    // a shape that is not per voice.
    shape.perVoice = isOn (m.scope) ? 1 : 0;
    shape.mode = isOn (m.envelopeMode) ? 2 : truncated (m.mode, 0, highestOf ("mseg<N>Mode"));
    if (shape.mode == 2 && shape.perVoice == 0)
        shape.mode = 0; // an envelope needs a voice's gate
    shape.rateMode = truncated (m.rateMode, 0, highestOf ("mseg<N>RateMode"));

    const int extension = truncated (m.syncExtension);
    // The extension continues the rate list past the basic choices: 1 gives 9, 4 gives 12, and
    // anything higher also stays at 12. At 0 the basic rate applies.
    shape.syncRate = extension >= 1 ? 8 + std::min (extension, 4) : truncated (m.syncRate, 0, highestOf ("mseg<N>SyncRate"));
    // Either duration parameter may be the source, but both are held to the range of DurationMs2.
    shape.durationSeconds = std::clamp (plain (isOn (m.useDurationMs2) ? m.durationMs2 : m.durationMs) / 1000.0f, minimumOf ("mseg<N>DurationMs2") / 1000.0f,
                                       maximumOf ("mseg<N>DurationMs2") / 1000.0f);

    shape.retriggerMode = isOn (m.transportRetrigger) ? 2 : (truncated (m.retrigger) != 0 ? 1 : 0);
    shape.retriggerOnNote = shape.retriggerMode == 1;
    shape.unipolar = isOn (m.polarity);

    // The parameter counts from zero, where 0 means two points, the fewest that form a segment.
    // The loop and sustain limits below depend on this count.
    const int count = std::clamp (truncated (m.pointCount) + 2, 2, MsegShape::maxPoints);
    shape.pointCount = count;
    shape.usePointTimes = isOn (m.usePointTimes);
    shape.loopStart = truncated (m.loopStart, 0, count - 2);
    // The loop always spans at least one segment. With 5 points, a start of 3 and an end of 2, the
    // end is raised to 4. Since the start is at most count - 2, the raised end still falls on an
    // existing point.
    shape.loopEnd = std::max (std::min (truncated (m.loopEnd), count - 1), shape.loopStart + 1);
    shape.sustainPoint = truncated (m.sustainPoint, 0, count - 2);

    // Points beyond pointCount are filled too, so the record does not depend on what an earlier
    // fill left there.
    for (std::size_t i = 0; i < shape.points.size(); ++i)
    {
        shape.points[i] = std::clamp (plain (m.points[i]) / 100.0f, -1.0f, 1.0f);
        shape.times[i] = std::clamp (plain (m.times[i]) / 100.0f, 0.0f, 1.0f);
    }
    for (std::size_t i = 0; i < shape.curves.size(); ++i)
    {
        shape.curves[i] = std::clamp (plain (m.curves[i]) / 100.0f, -1.0f, 1.0f);
        shape.segmentTypes[i] = truncated (m.segmentTypes[i], 0, highestOf ("mseg<N>SegmentType<K>"));
    }
}

// The steps build on each other: the destination depends on the FX target, and the macro range on
// the source filled by the first rows.
void fillRoute (ModRoute& route, const ModRouteParameterPointers& r, const MacroRouteRangeCache* ranges, int index) noexcept
{
    using R = ModRouteParameterPointers;
    using S = ModRoute;

    route.enabled = isOn (r.enabled);
    apply<R, S> (r, route, {
        { &R::source, &S::source, 0, 33 },
        { &R::via, &S::via, 0, 33 },
        { &R::polarity, &S::polarity, 0, 3 },
        { &R::curveMode, &S::curveMode, 0, 1 },
    });
    apply<R, S> (r, route, {
        { &R::amount, &S::amount, Op::divide, 100.0f, -1.0f, 1.0f },
        { &R::curve, &S::curve, Op::divide, 100.0f, -1.0f, 1.0f },
        { &R::smoothingMs, &S::smoothingSeconds, Op::divide, 1000.0f, 0.0f, maximumOf ("mod<N>SmoothingMs") / 1000.0f },
    });

    // A route with an FX target drives only that target.
    route.fxTarget = performance::modRouteFxTarget (plain (r.fxTargetWide), plain (r.fxTargetCode), plain (r.fxTarget));
    // The FX target must already be resolved here. Any nonzero target forces the destination to 0;
    // otherwise the two synth target parameters decide.
    route.destination = route.fxTarget != 0 ? 0 : performance::modRouteDestination (plain (r.synthTargetCode), plain (r.destination));

    // The macro range applies only to a route whose source is a macro.
    const bool macroSource = route.source >= 8 && route.source <= 15;
    // Without a cache the default range is used. The minimum and maximum are limited and written
    // even when the range ends up disabled.
    const auto range = ranges != nullptr ? ranges->get (index) : MacroRouteRange {};
    route.macroRangeEnabled = macroSource && range.enabled;
    route.macroRangeMin = MacroRouteRangeCache::clampRange (range.minimum);
    route.macroRangeMax = MacroRouteRangeCache::clampRange (range.maximum);
}
} // namespace

void fillModulation (EP& p, const EngineParametersSources& s) noexcept
{
    const auto& pp = s.pointers;
    for (std::size_t i = 0; i < 4; ++i)
        fillLfo (p.lfos[i], pp.lfos[i]);
    // The first envelope in the pointers is not a modulation envelope, so entries 1 to 3 fill
    // modulation envelopes 0 to 2.
    for (std::size_t i = 0; i < 3; ++i)
        fillModEnvelope (p.modEnvelopes[i], pp.envelopes[i + 1]);
    p.modMidiCcNumber = truncated (pp.modMidiCcNumber, 0, 127);
    for (std::size_t i = 0; i < 2; ++i)
        fillMseg (p.msegs[i], pp.msegs[i]);
    for (std::size_t i = 0; i < p.modRoutes.size(); ++i)
        fillRoute (p.modRoutes[i], pp.modRoutes[i], s.macroRanges, (int) i);
}

void fillArpeggiator (EP& p, const PP& pp) noexcept
{
    apply<PP, EP> (pp, p, {
        { &PP::arpEnabled, &EP::arpEnabled },
        { &PP::chordEnabled, &EP::chordEnabled },
        { &PP::seqEnabled, &EP::seqEnabled },
    });
    apply<PP, EP> (pp, p, {
        { &PP::arpMode, &EP::arpMode, 0, 4 },
        { &PP::arpRate, &EP::arpRate, 0, 5 },
        { &PP::arpOctaves, &EP::arpOctaves, 1, 4 },
        { &PP::chordTranspose, &EP::chordTranspose, -24, 24 },
        { &PP::seqRate, &EP::seqRate, 0, 5 },
        { &PP::seqLength, &EP::seqLength, 1, 32 },
    });
    // Gate has a floor from its descriptor and swing a ceiling, both divided by 100 to match the
    // scaled value.
    apply<PP, EP> (pp, p, {
        { &PP::arpGate, &EP::arpGate, Op::divide, 100.0f, minimumOf ("arpGate") / 100.0f, 1.0f },
        { &PP::arpSwing, &EP::arpSwing, Op::divide, 100.0f, 0.0f, maximumOf ("arpSwing") / 100.0f },
    });
    // The range of the first chord interval is used for all four.
    for (std::size_t i = 0; i < 4; ++i)
        p.chordIntervals[i] = truncated (pp.chordIntervals[i], lowestOf ("chordInterval1"), highestOf ("chordInterval1"));

    using SP = SequencerStepParameterPointers;
    using SS = SequencerStep;
    // All steps are filled whatever seqLength says, so the record stays complete when the length
    // changes.
    for (std::size_t i = 0; i < p.seqSteps.size(); ++i)
    {
        const auto& from = pp.seqSteps[i];
        auto& step = p.seqSteps[i];
        apply<SP, SS> (from, step, { { &SP::pitch, &SS::pitch, -24, 24 }, { &SP::ratchet, &SS::ratchet, 1, 4 } });
        apply<SP, SS> (from, step, {
            { &SP::velocity, &SS::velocity, Op::divide, 100.0f, 0.0f, 1.0f },
            { &SP::gate, &SS::gate, Op::divide, 100.0f, minimumOf ("seq<N>Gate") / 100.0f, 1.0f },
            { &SP::probability, &SS::probability, Op::divide, 100.0f, 0.0f, 1.0f },
            { &SP::mod, &SS::mod, Op::divide, 100.0f, 0.0f, 1.0f },
        });
    }
}
} // namespace kvane
