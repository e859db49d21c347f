#include "engine/voice/VoiceFilterSerial.h"

#include "dsp/FloatPairs.h"
#include "engine/voice/VoiceFilterLanes.h"
#include "engine/voice/VoiceFilters.h"
#include "engine/voice/VoiceGroupFilter.h"
#include "engine/voice/VoiceMath.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <type_traits>

namespace kvane::voicefilterserial
{
namespace
{
using voicemath::F4;
using Kind = voicegroupfilter::Kind;

// Off only in tests, for the per-sample reference.
bool serialLanes = true;

F4 laneMask (bool a, bool b, bool c, bool d) noexcept
{
    return _mm_castsi128_ps (_mm_setr_epi32 (a ? -1 : 0, b ? -1 : 0, c ? -1 : 0, d ? -1 : 0));
}

// Lanes 0, 1 and lanes 2, 3 trade places: one filter's pair of values where
// the other's pair sits.
F4 swapPairs (F4 v) noexcept { return _mm_shuffle_ps (v.v, v.v, _MM_SHUFFLE (1, 0, 3, 2)); }

// The run as a pipeline: step i filters sample i on the first filter's lanes
// and sample i - lag on the second's, whose input is the first's mixed output
// of step i - lag. The steps before the second filter's first sample and
// after the first filter's last keep the idle lanes' state as it is; every
// lane does the arithmetic of VoiceFilter::process and of the voice's mix on
// its own values. The lag keeps the second filter's drive and sections off
// the chain from one step to the next: with a lag of one, the first filter's
// next sample would wait for the second's drive of the sample before, as
// both share one vector.
constexpr int lag = 4;

template <int style, bool lowPassOnly, bool twoStages, Kind::Output output>
#if defined(__GNUC__) || defined(__clang__)
[[gnu::flatten]]
#endif
void runSamples (const voicegroupfilter::Lane& lane, const Run& r) noexcept
{
    using namespace voicemath;
    constexpr bool withPassing = output == Kind::blended;
    voicefilterdrive::SectionLanes<lowPassOnly> one (lane.first), two (lane.second);
    const voicefilterdrive::LaneOutput outputs (lane);
    const F4 running = outputs.running;
    const F4 gains = F4::load (lane.gains), roots = F4::load (lane.roots);
    const F4 mixes (r.mix1, r.mix1, r.mix2, r.mix2);
    const F4 firstLanes = r.filter2First ? laneMask (false, false, true, true) : laneMask (true, true, false, false);
    const bool strict = r.strict;
    const bool secondLow = r.filter2First;
    const auto sampleAt = [&r] (int i) { return F4::load (r.in + (std::ptrdiff_t) i * r.stride); };

    std::array<F4, lag> fed {}; // the mixed outputs of the last lag steps
    // middle: lag <= i < count, both filters' lanes running.
    const auto step = [&] (int i, auto middle, F4 stepping) noexcept
    {
        constexpr bool all = decltype (middle)::value;
        const bool firstRuns = all || i < r.count, secondRuns = all || i >= lag;
        auto& earlier = fed[(std::size_t) (i & (lag - 1))];
        // The first filter's input: its own, or both summed (a + b is b + a
        // exactly); the second's: the first's mixed output, with its own
        // input added after it where the first did not take it.
        const F4 c = firstRuns ? sampleAt (i) : F4();
        const F4 firstIn = strict ? c + swapPairs (c) : c;
        F4 secondIn = swapPairs (earlier);
        if (! strict && secondRuns)
            secondIn = secondIn + sampleAt (i - lag);
        const F4 input = select (firstLanes, firstIn, secondIn);

        const F4 x = flushToZero (input);
        F4 d = x;
        if constexpr (style != voicefilterdrive::noDrive)
            d = flushToZero (voicefilterdrive::driveLanes (style, gains * x, roots, x));

        F4 y = one.template process<withPassing || ! all> (d, stepping);
        if constexpr (twoStages)
            y = two.template process<withPassing || ! all> (y, stepping);
        y = outputs.finish<output> (y, d, x);

        // out = in + (y - in) * mix per filter; the second filter's lanes
        // finish sample i - lag: l = dL + yL, r = dR + yR.
        const F4 mixed = input + (y - input) * mixes;
        if (secondRuns)
        {
            const float* direct = r.direct + (std::ptrdiff_t) (i - lag) * r.stride;
            const F4 second = secondLow ? mixed : F4 (_mm_movehl_ps (mixed.v, mixed.v));
            const F4 sum = kvane::dsp::loadFloatPair (direct) + second;
            r.left[i - lag] = _mm_cvtss_f32 (sum.v);
            r.right[i - lag] = _mm_cvtss_f32 (_mm_shuffle_ps (sum.v, sum.v, _MM_SHUFFLE (1, 1, 1, 1)));
        }
        earlier = mixed;
    };

    // Steps where a filter has no sample skip it; those where neither has
    // one (a run shorter than the lag) are left out.
    const F4 firstRunning = running & firstLanes;
    const F4 secondRunning = _mm_andnot_ps (firstLanes.v, running.v);
    const int end = r.count + lag;
    int i = 0;
    for (; i < std::min (lag, r.count); ++i)
        step (i, std::false_type {}, firstRunning);
    for (i = lag; i < r.count; ++i)
        step (i, std::true_type {}, running);
    for (i = std::max (lag, r.count); i < end; ++i)
        step (i, std::false_type {}, secondRunning);

    one.store (lane.first);
    if constexpr (twoStages)
        two.store (lane.second);
}
} // namespace

void setEnabled (bool on) noexcept { serialLanes = on; }
bool enabled() noexcept { return serialLanes; }

bool run (VoiceFilterQuad& quad, float drive1, int style1, float drive2, int style2, const Run& r) noexcept
{
    if (! serialLanes || r.count <= 0)
        return false;
    voicegroupfilter::Lane lane;
    Kind kind;
    if (! quad.prepareGroup (drive1, style1, drive2, style2, lane, kind))
        return false;
    voicefilterdrive::withKind (kind, [&] (auto style, auto low, auto two, auto output)
                                { runSamples<decltype (style)::value, decltype (low)::value, decltype (two)::value, decltype (output)::value> (lane, r); });
    return true;
}
} // namespace kvane::voicefilterserial
