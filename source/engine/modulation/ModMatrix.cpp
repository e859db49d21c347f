/*
 * Turns a table of modulation routes into summed, clamped offsets for synth destinations and FX
 * fields. setRoutes compares the incoming table with the stored one, derives clamped settings for
 * changed active routes, and has gatherRouteSteps pack those routes into a short array of steps
 * with bit masks and sum groups. The evaluations then walk either all steps or just those that are
 * due, moving the routes' smoothing states on as they go. The full and incremental forms share
 * those states, so a full evaluation drops the held terms, and the next incremental call starts
 * afresh. Step numbers hold only until the next gathering, so work owed under the old numbers is
 * done first.
 */
#include "engine/modulation/ModMatrix.h"
#include "engine/modulation/ModMatrixSteps.h"

#include "engine/modulation/ModulationTargets.h"
#include "engine/modulation/ViaScale.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <emmintrin.h>
#include <utility>

namespace kvane
{
namespace
{
using modmatrixsteps::finiteOrZero;
using modmatrixsteps::lowBits;
using modmatrixsteps::polarityOf;

constexpr float twoPi = 6.283185307179586f;
constexpr float maxSmoothingSeconds = 0.2f;

// Scale of a route's value and clamp of the sum, per FX field (FxModField 0-14).
constexpr std::array<float, numFxModPerSlotFields> fxFieldScale { 24.0f, 12.0f, 1.0f, 1.0f, 4.0f, 1.0f, 1.0f, 1.0f,
                                                                  4.0f,  1.0f,  1.0f, 1.0f, 1.0f, 1.0f, 4.0f };

bool isMacroSource (int source) noexcept
{
    return source >= static_cast<int> (ModSource::Macro1) && source <= static_cast<int> (ModSource::Macro8);
}

// Route equality as the matrix sees it (ignored FX targets are stored as 0).
bool sameRoute (const ModRoute& stored, const ModRoute& incoming, bool ignoreFxTargets) noexcept
{
    // Floats compare by value here, so -0 equals +0, while a NaN field never equals itself and
    // makes the route count as changed. With ignored FX targets the stored target is compared with
    // 0, not with the incoming one.
    return stored.enabled == incoming.enabled && stored.source == incoming.source
        && stored.destination == incoming.destination && stored.amount == incoming.amount
        && stored.via == incoming.via && stored.fxTarget == (ignoreFxTargets ? 0 : incoming.fxTarget)
        && stored.polarity == incoming.polarity && stored.curve == incoming.curve
        && stored.curveMode == incoming.curveMode && stored.smoothingSeconds == incoming.smoothingSeconds
        && stored.macroRangeEnabled == incoming.macroRangeEnabled && stored.macroRangeMin == incoming.macroRangeMin
        && stored.macroRangeMax == incoming.macroRangeMax;
}

// The bytes of a route that hold its fields (not the padding after a bool),
// over four routes: 208 bytes, a whole number of 16-byte words.
constexpr std::size_t routeGroup = 4;
// With the usual layout, 13 fields of 4 bytes each (a bool and its 3 padding bytes filling one), a
// route takes 52 bytes and four take 208, or 13 words of 16 bytes. One route alone would end in
// the middle of a word, which is why the masks span four.
constexpr std::size_t groupBytes = routeGroup * sizeof (ModRoute);
static_assert (groupBytes % 16 == 0 && numModRoutes % routeGroup == 0);

// Every field's bytes, every field's but the FX target's, or the FX target's alone.
enum class Fields
{
    all,
    allButFxTarget,
    fxTargetOnly
};

// Builds a byte mask with 0xff over the chosen fields of four consecutive routes and 0 elsewhere.
// Padding stays 0 because its bytes are indeterminate and could make equal routes look different.
template <Fields which>
constexpr std::array<std::uint8_t, groupBytes> makeFieldMask() noexcept
{
    constexpr bool withFxTarget = which != Fields::allButFxTarget;
    constexpr bool withOthers = which != Fields::fxTargetOnly;
    std::array<std::uint8_t, groupBytes> mask {};
    // A new ModRoute field must be added both here and in sameRoute, or a change to it alone would
    // be taken for the same routes and ignored. A size of 0 drops the FX target from the mask
    // without a separate table.
    const std::size_t fields[][2] {
        { offsetof (ModRoute, enabled), sizeof (ModRoute::enabled) },
        { offsetof (ModRoute, source), sizeof (ModRoute::source) },
        { offsetof (ModRoute, destination), sizeof (ModRoute::destination) },
        { offsetof (ModRoute, amount), sizeof (ModRoute::amount) },
        { offsetof (ModRoute, via), sizeof (ModRoute::via) },
        { offsetof (ModRoute, fxTarget), withFxTarget ? sizeof (ModRoute::fxTarget) : 0 },
        { offsetof (ModRoute, polarity), sizeof (ModRoute::polarity) },
        { offsetof (ModRoute, curve), sizeof (ModRoute::curve) },
        { offsetof (ModRoute, curveMode), sizeof (ModRoute::curveMode) },
        { offsetof (ModRoute, smoothingSeconds), sizeof (ModRoute::smoothingSeconds) },
        { offsetof (ModRoute, macroRangeEnabled), sizeof (ModRoute::macroRangeEnabled) },
        { offsetof (ModRoute, macroRangeMin), sizeof (ModRoute::macroRangeMin) },
        { offsetof (ModRoute, macroRangeMax), sizeof (ModRoute::macroRangeMax) },
    };
    for (std::size_t r = 0; r < routeGroup; ++r)
        for (const auto& field : fields)
            if (withOthers || field[0] == offsetof (ModRoute, fxTarget))
                for (std::size_t b = 0; b < field[1]; ++b)
                    mask[r * sizeof (ModRoute) + field[0] + b] = 0xff;
    return mask;
}
// The 16-byte alignment of these masks is required by the aligned loads in sameRouteBits; the
// routes themselves are read with unaligned loads.
alignas (16) constexpr auto allFields = makeFieldMask<Fields::all>();
alignas (16) constexpr auto allButFxTarget = makeFieldMask<Fields::allButFxTarget>();
alignas (16) constexpr auto fxTargetOnly = makeFieldMask<Fields::fxTargetOnly>();
alignas (16) constexpr std::array<std::uint8_t, groupBytes> noField {};

// Whether every field of every incoming route holds the same bits as the
// stored one; with ignored FX targets, the stored FX targets are 0 and the
// incoming ones do not count. The voices' matrices take the same routes on
// every block, so this is the usual answer.
bool sameRouteBits (const std::array<ModRoute, numModRoutes>& stored, const std::array<ModRoute, numModRoutes>& incoming,
                    bool ignoreFxTargets) noexcept
{
    const auto* compared = ignoreFxTargets ? allButFxTarget.data() : allFields.data();
    const auto* storedZero = ignoreFxTargets ? fxTargetOnly.data() : noField.data();
    const auto* a = reinterpret_cast<const unsigned char*> (stored.data());
    const auto* b = reinterpret_cast<const unsigned char*> (incoming.data());
    __m128i differ = _mm_setzero_si128();
    for (std::size_t group = 0; group < sizeof (stored); group += groupBytes)
        for (std::size_t k = 0; k < groupBytes; k += 16)
        {
            const __m128i x = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (a + group + k));
            const __m128i y = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (b + group + k));
            const __m128i m = _mm_load_si128 (reinterpret_cast<const __m128i*> (compared + k));
            const __m128i z = _mm_load_si128 (reinterpret_cast<const __m128i*> (storedZero + k));
            // Two kinds of difference gather here: compared bytes that are unequal, and stored FX
            // target bytes that are not 0 when targets are ignored. So a table stored with FX
            // target 5 and then offered again with targets ignored counts as different, and
            // setRoutes goes on to store 0.
            differ = _mm_or_si128 (differ, _mm_or_si128 (_mm_and_si128 (_mm_xor_si128 (x, y), m), _mm_and_si128 (x, z)));
        }
    // The mask is 0xffff only if all 16 accumulated bytes are 0, that is, if no word of any group
    // differed.
    return _mm_movemask_epi8 (_mm_cmpeq_epi8 (differ, _mm_setzero_si128())) == 0xffff;
}

} // namespace

ModMatrix::ModMatrix() noexcept = default;

// A rate below 1, or a NaN, becomes 1, so the smoothing formula never divides by zero. setRoutes
// derives new coefficients if the rate changed and otherwise returns early; reset then clears the
// states in both cases. Working from a copy keeps setRoutes from reading the array it is
// rewriting.
void ModMatrix::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate >= 1.0 ? newSampleRate : 1.0;
    const auto present = routes;
    setRoutes (present);
    reset();
}

// A run ahead is settled before the states are cleared, since settling moves those states.
// Clearing primed makes each route start from its next value instead of gliding up from 0.
void ModMatrix::reset() noexcept
{
    settleRunAhead();
    smoothed.fill (0.0f);
    primed.fill (false);
    forgetHeldResults();
}

// For a macro source with its range enabled, the range replaces the amount as the test. Amount 0
// with a range of 0 to 0.5 is active, while amount 1 with a range of 0 to 0 is not.
bool ModMatrix::isActive (const ModRoute& r) noexcept
{
    if (! r.enabled || r.source == 0 || (r.destination == 0 && r.fxTarget == 0))
        return false;
    const bool macroRange = r.macroRangeEnabled && isMacroSource (r.source);
    return macroRange ? (r.macroRangeMin != 0.0f || r.macroRangeMax != 0.0f) : r.amount != 0.0f;
}

void ModMatrix::setRoutes (const std::array<ModRoute, numModRoutes>& newRoutes, bool ignoreFxTargets) noexcept
{
    settleRunAhead();
    // The common case, the same routes as in the last block at the same rate:
    // nothing to derive again.
    // Routes with the same bits (stored ones keep an ignored FX target as 0)
    // are the same routes: deriving from them again would give the state
    // they gave, so the field by field comparison is needed only when some
    // bits differ (a -0 for a +0 is the same route).
    if (everPrepared && preparedSampleRate == sampleRate)
    {
        if (sameRouteBits (routes, newRoutes, ignoreFxTargets))
            return;
        bool same = true;
        for (std::size_t i = 0; i < routes.size() && same; ++i)
            same = sameRoute (routes[i], newRoutes[i], ignoreFxTargets);
        if (same)
            return;
    }

    // The routes left waiting take their last values first: a route that
    // keeps its identity glides on from there once it smooths.
    if (heldValid && controlOwedSteps != 0)
    {
        // The owed bits are step numbers in the old order, so this has to run before
        // gatherRouteSteps renumbers the steps. The returned groups are not needed, because
        // gathering discards the held sums anyway.
        std::uint64_t fxChanged = 0;
        evaluateSteps (std::exchange (controlOwedSteps, 0), seenSources, fxChanged);
    }

    activeCount = 0;
    const bool rateChanged = sampleRate != preparedSampleRate;

    for (std::size_t i = 0; i < routes.size(); ++i)
    {
        ModRoute incoming = newRoutes[i];
        if (ignoreFxTargets)
            incoming.fxTarget = 0;

        // This is a reference into routes, so routes[i] may be overwritten only after the last
        // comparison with the old settings, which is why the assignment comes late in both
        // branches.
        const ModRoute& stored = routes[i];
        const bool wasActive = isActive (stored);
        const bool nowActive = isActive (incoming);

        // A new identity restarts the smoothing from the next value instead of
        // gliding from the old one; amount and curve edits glide.
        if (incoming.enabled != stored.enabled || incoming.source != stored.source
            || incoming.destination != stored.destination || incoming.fxTarget != stored.fxTarget
            || incoming.via != stored.via || incoming.polarity != stored.polarity
            || incoming.curveMode != stored.curveMode || wasActive != nowActive)
            primed[i] = false;

        const float t = std::clamp (incoming.smoothingSeconds, 0.0f, maxSmoothingSeconds);
        // One-pole coefficient per sample, 1 - exp(-1 / (t * rate)): 0.01 s at 48000 Hz gives 1 -
        // exp(-1/480), about 0.00208. It is worked out for inactive routes too, because a route
        // switched on later with the same smoothing time does not come through here again.
        if (rateChanged || incoming.smoothingSeconds != stored.smoothingSeconds || ! everPrepared)
            coefficients[i] = t > 0.0f ? static_cast<float> (1.0 - std::exp (-1.0 / (static_cast<double> (t) * sampleRate)))
                                       : 0.0f;

        // An inactive route is stored but its prepared entry is left stale. That is harmless
        // because wasActive will be false when it comes back, which makes it fresh and derives
        // every prepared setting again.
        if (! nowActive)
        {
            routes[i] = incoming;
            continue;
        }

        auto& p = prepared[i];
        p.smoothing = t > 0.0f;

        const bool fresh = ! everPrepared || ! wasActive;
        if (fresh || incoming.source != stored.source || incoming.polarity != stored.polarity)
        {
            p.sourceUnipolar = getModSourceInfo (incoming.source).nativeUnipolar;
            // Polarity 1 forces bipolar shaping and 2 forces unipolar; the others, Native and
            // Invert, keep the source's own range.
            p.effectiveUnipolar = incoming.polarity == 1 ? false : (incoming.polarity == 2 ? true : p.sourceUnipolar);
        }
        if (fresh || incoming.via != stored.via)
            p.viaUnipolar = getModSourceInfo (incoming.via).nativeUnipolar;
        if (fresh || incoming.curve != stored.curve || incoming.curveMode != stored.curveMode)
        {
            const float c = std::isfinite (incoming.curve) ? std::clamp (incoming.curve, -1.0f, 1.0f) : 0.0f;
            p.curve = c;
            p.flatCurve = std::abs (c) <= 1.0e-6f;
            // The power is taken once here, as it depends only on the settings: curve -1 gives
            // 0.25, 0.5 gives 2 and 1 gives 4. A flat curve or the S-Curve does not use it and
            // gets 1.
            p.exponent = (p.flatCurve || incoming.curveMode == 1) ? 1.0f : std::pow (4.0f, c);
        }

        p.amount = std::clamp (finiteOrZero (incoming.amount), -1.0f, 1.0f);
        p.macroMin = std::clamp (finiteOrZero (incoming.macroRangeMin), -1.0f, 1.0f);
        p.macroMax = std::clamp (finiteOrZero (incoming.macroRangeMax), -1.0f, 1.0f);
        p.macroRange = incoming.macroRangeEnabled && isMacroSource (incoming.source);

        const auto& destination = getModDestinationInfo (incoming.destination);
        p.sumPosition = destination.sumPosition;
        p.destinationScale = destination.scale;
        p.destinationRange = destination.range;

        routes[i] = incoming;
        activeRoutes[(std::size_t) activeCount++] = static_cast<std::int32_t> (i);
    }

    // Gathering runs after the loop because it reads the finished list of active routes, their
    // prepared settings and their coefficients. The rate is recorded only now, since the loop
    // compares against the previous one.
    gatherRouteSteps();
    preparedSampleRate = sampleRate;
    everPrepared = true;
}

float ModMatrix::applyPolarity (float x, bool u, int polarity) noexcept
{
    return polarityOf (x, u, polarity);
}

// Shapes a value that already has its polarity applied. The power form bends the magnitude and
// keeps the sign: a bipolar -0.5 with curve 0.5 has exponent 2 and gives -0.25. A flat curve
// returns x as it is, without clamping it.
float ModMatrix::applyCurve (float x, bool e, float c, int curveMode) noexcept
{
    c = std::clamp (c, -1.0f, 1.0f);
    if (std::abs (c) <= 1.0e-6f)
        return x;

    if (curveMode == 1)
    {
        // S-Curve: v - sin(2 pi v) c / (2 pi) keeps both ends and bends the middle.
        const float v = e ? std::clamp (x, 0.0f, 1.0f) : std::clamp (0.5f * x + 0.5f, 0.0f, 1.0f);
        // The slope is 1 - c cos(2 pi v), which stays between 0 and 2 for c within -1 to 1, so the
        // curve never turns back. With c = 1, v = 0.25 gives 0.25 - 1 / (2 pi), about 0.091, while
        // 0, 0.5 and 1 stay where they are. A bipolar value is mapped to 0 to 1 before this and
        // back afterwards.
        const float y = std::clamp (v - std::sin (twoPi * v) * c / twoPi, 0.0f, 1.0f);
        return e ? y : 2.0f * y - 1.0f;
    }

    const float p = std::pow (4.0f, c);
    if (e)
        return std::pow (std::clamp (x, 0.0f, 1.0f), p);
    const float m = std::pow (std::min (std::abs (x), 1.0f), p);
    return x < 0.0f ? -m : m;
}

// Copies what an evaluation needs from the route tables into consecutive steps and builds the
// masks that say which steps a source moves and which steps feed a sum. Step n is bit n of each
// step mask, so the 64 routes just fill a 64-bit word.
void ModMatrix::gatherRouteSteps() noexcept
{
    const auto sourceIndex = [] (int source)
    { return source >= 1 && source <= numModSourceValues ? source - 1 : -1; };

    sourcesRead = 0;
    sourceIndicesRead = 0;
    sumGroupCount = 0;
    fxGroupCount = 0;
    controlRateSteps = 0;
    plainSteps = 0;
    stepsBySource.fill (0);
    stepsByVia.fill (0);
    for (int n = 0; n < activeCount; ++n)
    {
        const auto index = (std::size_t) activeRoutes[(std::size_t) n];
        const auto& route = routes[index];
        const auto& p = prepared[index];
        auto& step = routeSteps[(std::size_t) n];
        step.route = static_cast<std::int32_t> (index);
        step.source = sourceIndex (route.source);
        // -2 means no via at all, while -1 means a via outside the value block. They must stay
        // apart: the first leaves the route unscaled, the second scales it by a source that reads
        // as 0.
        step.via = route.via == 0 ? -2 : sourceIndex (route.via);
        step.polarity = route.polarity;
        step.curveMode = route.curveMode;
        step.sumPosition = p.sumPosition;
        step.amount = p.amount;
        step.exponent = p.exponent;
        step.curve = p.curve;
        step.macroMin = p.macroMin;
        step.macroMax = p.macroMax;
        step.coefficient = coefficients[index];
        step.destinationScale = p.destinationScale;
        step.sourceUnipolar = p.sourceUnipolar;
        step.effectiveUnipolar = p.effectiveUnipolar;
        step.viaUnipolar = p.viaUnipolar;
        step.flatCurve = p.flatCurve;
        step.macroRange = p.macroRange;
        step.smoothing = p.smoothing;

        // These bits are source numbers, while sourceIndicesRead below uses indices one lower:
        // source 5 sets bit 5 here and bit 4 there. The bound of 64 keeps the shift defined.
        for (const auto source : { route.source, route.via })
            if (source > 0 && source < 64)
                sourcesRead |= std::uint64_t { 1 } << source;

        // A source outside the value block reads as 0 on every sample: it
        // never moves the step.
        const auto bit = std::uint64_t { 1 } << n;
        if (step.flatCurve && ! step.macroRange && step.via == -2 && ! step.smoothing)
            plainSteps |= bit;
        if (step.source >= 0)
        {
            stepsBySource[(std::size_t) step.source] |= bit;
            sourceIndicesRead |= std::uint64_t { 1 } << step.source;
        }
        if (step.via >= 0)
        {
            stepsByVia[(std::size_t) step.via] |= bit;
            sourceIndicesRead |= std::uint64_t { 1 } << step.via;
        }

        // Each sum position has one range: the steps feeding it form one group.
        stepGroup[(std::size_t) n] = -1;
        if (p.sumPosition >= 0)
        {
            int g = 0;
            while (g < sumGroupCount && sumGroupList[(std::size_t) g].sumPosition != p.sumPosition)
                ++g;
            if (g == sumGroupCount)
                sumGroupList[(std::size_t) sumGroupCount++] = { p.sumPosition, p.destinationRange, 0 };
            sumGroupList[(std::size_t) g].steps |= bit;
            stepGroup[(std::size_t) n] = static_cast<std::int8_t> (g);
            // Only unsmoothed steps may wait for a control-rate read. A smoothed step carries its
            // state from sample to sample, so skipping samples would change its glide.
            if (! p.smoothing && getModDestinationInfo (route.destination).rate == ModRate::control)
                controlRateSteps |= bit;
        }

        stepFxGroup[(std::size_t) n] = -1;
        if (route.fxTarget != 0)
        {
            const auto where = locateFxModDestination (route.fxTarget);
            if (where.slot > 0)
            {
                FxGroup group;
                if (where.field == FxModField::genericParameter)
                {
                    // Offsets count floats from the start of the FX block: 16 slots for each
                    // per-slot field, then 16 parameters for each slot. With 15 fields, slot 2
                    // parameter 3 lands at 240 + 16 + 2 = 258, and slot 3 of field 2 at 34. The
                    // block's layout must keep this order, because processGlobalChanges writes
                    // through these offsets. A generic parameter keeps scale 1 and range 0, so it
                    // is not clamped.
                    group.offset = numFxModPerSlotFields * 16 + (where.slot - 1) * 16 + where.parameter - 1;
                }
                else
                {
                    const int field = static_cast<int> (where.field);
                    group.offset = field * 16 + where.slot - 1;
                    group.scale = fxFieldScale[(std::size_t) field];
                    group.range = fxFieldScale[(std::size_t) field];
                }
                int g = 0;
                while (g < fxGroupCount && fxGroupList[(std::size_t) g].offset != group.offset)
                    ++g;
                if (g == fxGroupCount)
                    fxGroupList[(std::size_t) fxGroupCount++] = group;
                fxGroupList[(std::size_t) g].steps |= bit;
                stepFxGroup[(std::size_t) n] = static_cast<std::int8_t> (g);
            }
        }
    }
    forgetHeldResults();
}

// Makes the next incremental call of either form evaluate everything. Owed steps are dropped
// without being evaluated, so a caller that still needs their values has to take them first, as
// setRoutes does.
void ModMatrix::forgetHeldResults() noexcept
{
    heldValid = false;
    globalHeldValid = false;
    controlOwedSteps = 0;
}

void ModMatrix::processVoiceInFull (const ModSourceValues& sources, ModDestinationValues& result) noexcept
{
    settleRunAhead();
    result.sums.fill (0.0f);
    for (int n = 0; n < activeCount; ++n)
    {
        const auto& step = routeSteps[(std::size_t) n];
        const float r = evaluateRoute (step, sources);
        if (step.sumPosition >= 0)
            result.sums[(std::size_t) step.sumPosition] += r * step.destinationScale;
    }

    // Only the sums that routes wrote can leave their range.
    for (int g = 0; g < sumGroupCount; ++g)
    {
        const auto& group = sumGroupList[(std::size_t) g];
        auto& sum = result.sums[(std::size_t) group.sumPosition];
        // The clamp waits until every term is in. With a range of 24 and terms 20, 10 and -10 the
        // result is 20; clamping after each addition would give 14.
        sum = std::clamp (sum, -group.range, group.range);
    }
    // The states moved on without the terms.
    forgetHeldResults();
}

// Records the sources as the baseline for later comparisons and clears the terms and pending
// masks. The smoothing states are left alone, so a fresh start does not interrupt a glide.
void ModMatrix::startHeldResults (const ModSourceValues& sources) noexcept
{
    seenSources = sources;
    terms.fill (0.0f);
    fxTerms.fill (0.0f);
    unsettledSteps = 0;
    viaGatedSteps = 0;
    controlOwedSteps = 0;
}

void ModMatrix::processVoice (const ModSourceValues& sources, ModDestinationValues& result, bool controlRateRead,
                              std::uint64_t mayHaveMoved, bool resultAsLeft) noexcept
{
    passVoice (sources, result, controlRateRead, mayHaveMoved, resultAsLeft);
}

void ModMatrix::bringControlRateUpToDate (ModDestinationValues& result) noexcept
{
    settleRunAhead();
    if (! heldValid || controlOwedSteps == 0)
        return;
    std::uint64_t fxChanged = 0;
    // The owed mask is emptied as it is handed over, so each waiting step is evaluated once. It
    // uses the sources of the last call, the ones the steps would have seen had they not waited.
    sumGroups (evaluateSteps (std::exchange (controlOwedSteps, 0), seenSources, fxChanged), heldSums);
    result = heldSums;
}

bool ModMatrix::processGlobalChanges (const ModSourceValues& sources, GlobalModulationResult& result) noexcept
{
    settleRunAhead();
    const bool fresh = ! globalHeldValid;
    std::uint64_t due;
    if (fresh)
    {
        startHeldResults (sources);
        std::memset (static_cast<void*> (&result), 0, sizeof result); // all floats: zero bits are 0.0f
        due = lowBits (activeCount);
        // The terms and seen sources now belong to the global form, so the voice form must not go
        // on from them.
        heldValid = false;
    }
    else
    {
        due = dueSteps (sources);
    }

    std::uint64_t fxChanged = 0;
    std::uint64_t groups = evaluateSteps (due, sources, fxChanged);
    if (fresh)
    {
        // On a first call every group is summed, whatever evaluateSteps reported as changed, so
        // that result is filled whole.
        groups = lowBits (sumGroupCount);
        fxChanged = lowBits (fxGroupCount);
        globalHeldValid = true;
    }
    // A term may move while its sum does not (a smoothing that glides on
    // far below the other terms' rounding): the result changed only where a
    // value's bits did.
    bool changed = fresh;
    const auto bitsOf = [] (float x) { return std::bit_cast<std::uint32_t> (x); };
    std::array<std::uint32_t, numModDestinationSums> sumsBefore;
    // Each pass takes the lowest set bit and clears it: groups 0b1010 visits group 1, then group
    // 3. The old bits must be saved before sumGroups overwrites the sums. Only these positions of
    // sumsBefore are ever set, and the later loop reads the same ones.
    for (auto g = groups; g != 0; g &= g - 1)
    {
        const auto at = (std::size_t) sumGroupList[(std::size_t) std::countr_zero (g)].sumPosition;
        sumsBefore[at] = bitsOf (result.destinations.sums[at]);
    }
    sumGroups (groups, result.destinations);
    for (auto g = groups; g != 0 && ! changed; g &= g - 1)
    {
        const auto at = (std::size_t) sumGroupList[(std::size_t) std::countr_zero (g)].sumPosition;
        changed = sumsBefore[at] != bitsOf (result.destinations.sums[at]);
    }

    // The FX block is addressed as one flat run of floats, matching the offsets laid out in
    // gatherRouteSteps.
    float* fx = reinterpret_cast<float*> (&result.fx);
    for (auto g = fxChanged; g != 0; g &= g - 1)
    {
        const auto& group = fxGroupList[(std::size_t) std::countr_zero (g)];
        float sum = 0.0f;
        for (auto steps = group.steps; steps != 0; steps &= steps - 1)
            sum += fxTerms[(std::size_t) std::countr_zero (steps)];
        const float value = group.range > 0.0f ? std::clamp (sum, -group.range, group.range) : sum;
        // Compared before the write below, which happens even when changed is already true.
        // Comparing bits counts a -0 in place of a +0 as a change and an identical NaN as none.
        changed = changed || bitsOf (value) != bitsOf (fx[group.offset]);
        fx[group.offset] = value;
    }
    return changed;
}

void ModMatrix::processGlobal (const ModSourceValues& sources, GlobalModulationResult& result) noexcept
{
    settleRunAhead();
    std::memset (static_cast<void*> (&result), 0, sizeof result); // all floats: zero bits are 0.0f
    bool anyFx = false;

    for (int n = 0; n < activeCount; ++n)
    {
        const auto& step = routeSteps[(std::size_t) n];
        const int index = step.route;
        const auto& route = routes[(std::size_t) index];
        // Evaluated once and used for both targets: a second call for the same sample would move
        // the route's smoothing on twice.
        const float r = evaluateRoute (step, sources);

        if (route.fxTarget != 0)
        {
            const auto where = locateFxModDestination (route.fxTarget);
            if (where.slot > 0)
            {
                anyFx = true;
                if (where.field == FxModField::genericParameter)
                    result.fx.genericParameters[(std::size_t) ((where.slot - 1) * 16 + where.parameter - 1)] += r;
                else
                {
                    const int field = static_cast<int> (where.field);
                    result.fx.perSlotField (field)[(std::size_t) where.slot - 1] += r * fxFieldScale[(std::size_t) field];
                }
            }
        }

        const auto& p = prepared[(std::size_t) index];
        if (p.sumPosition >= 0)
            result.destinations.sums[(std::size_t) p.sumPosition] += r * p.destinationScale;
    }

    // Destination 0 means none, so the loop starts at 1. Unlike the grouped forms it clamps every
    // destination; sums no route wrote are 0 and stay so.
    for (int d = 1; d < numModDestinations; ++d)
    {
        const auto& info = getModDestinationInfo (d);
        auto& sum = result.destinations.sums[(std::size_t) info.sumPosition];
        sum = std::clamp (sum, -info.range, info.range);
    }

    // The states moved on without the terms.
    forgetHeldResults();

    // Without an FX term the block is still all zeros and needs no clamping. Generic parameters
    // are left unclamped, as in processGlobalChanges.
    if (anyFx)
        for (int field = 0; field < numFxModPerSlotFields; ++field)
            for (auto& v : result.fx.perSlotField (field))
                v = std::clamp (v, -fxFieldScale[(std::size_t) field], fxFieldScale[(std::size_t) field]);
}
} // namespace kvane
