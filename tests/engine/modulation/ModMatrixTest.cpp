/*
 * Drives ModMatrix through its public calls and compares the results with numbers worked out by
 * hand. Routes go in through setRoutes, source values through a ModSourceValues, and processVoice
 * or processGlobal then writes sums that are read back at the position getModDestinationInfo
 * gives. The MatrixFixture tests share one matrix across their cases, while the other tests build
 * their own. Later tests evaluate nothing and look only at what setRoutes stored or derived: the
 * active routes, the mask of sources read and the kept copy of the routes.
 */
#include "engine/modulation/ModMatrix.h"
#include "engine/modulation/ModulationTargets.h"
#include "engine/modulation/MatrixTestRoutes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
using kvane::ModDestination;
using kvane::ModDestinationValues;
using kvane::ModMatrix;
using kvane::ModRoute;
using kvane::ModSource;
using Routes = std::array<ModRoute, kvane::numModRoutes>;

// ModRoute and the lookup functions hold sources and destinations as plain integers, so the scoped
// enumerators have to be cast on the way in.
constexpr int src (ModSource s) { return static_cast<int> (s); }
constexpr int dst (ModDestination d) { return static_cast<int> (d); }

using kvane::test::route;

// GoogleTest builds a new fixture for each test, so no routes or smoothing pass from one test to
// the next. Within a test the matrix lives on from case to case.
struct MatrixFixture : ::testing::Test
{
    // The expected smoothing coefficients rest on this rate: 0.05 s at 48000 Hz is 2400 samples.
    MatrixFixture() { matrix.prepare (48000.0); }

    // The sum of OSC1 WT Pos (scale 1, range 1) after one evaluation.
    float evaluate (const ModRoute& r, int source, float value, int via = 0, float viaValue = 0.0f)
    {
        // Starting from default routes clears whatever the case before had set, so r is the sole
        // contributor to the sum. A smoothed r could still glide from the value the last call
        // left, so this helper suits unsmoothed routes.
        Routes routes {};
        routes[0] = r;
        matrix.setRoutes (routes);
        kvane::ModSourceValues sources;
        // The source passed here must be the one r names, or the route reads a value nobody set.
        sources.set (source, value);
        // Without a via this writes 0 to source 0, which is None. The via is written last, so its
        // value wins if it is the same source as the first.
        sources.set (via, viaValue);
        ModDestinationValues out;
        matrix.processVoice (sources, out);
        return out.sums[(size_t) kvane::getModDestinationInfo (r.destination).sumPosition];
    }

    ModMatrix matrix;
};

// The other 63 or so slots hold default routes, so a false hasActiveRoutes also shows that a
// default route counts as inactive.
TEST_F (MatrixFixture, RoutesWithoutEffectAreInactive)
{
    auto noAmount = route (ModSource::Lfo1, ModDestination::Osc1WtPos, 0.0f);
    auto noTarget = route (ModSource::Lfo1, ModDestination::None, 1.0f);
    auto noSource = route (ModSource::None, ModDestination::Osc1WtPos, 1.0f);
    auto disabled = route (ModSource::Lfo1, ModDestination::Osc1WtPos, 1.0f);
    disabled.enabled = false;
    // The amount of 1 does not make this route active. With the range on, the range ends take the
    // place of the amount, and here they are left at their defaults.
    auto emptyRange = route (ModSource::Macro3, ModDestination::Osc1WtPos, 1.0f);
    emptyRange.macroRangeEnabled = true;

    // Each route is tried alone through the static isActive and again in the middle of a matrix,
    // so the two answers have to agree.
    for (const auto& r : { noAmount, noTarget, noSource, disabled, emptyRange })
    {
        EXPECT_FALSE (ModMatrix::isActive (r));
        Routes routes {};
        routes[7] = r;
        matrix.setRoutes (routes);
        EXPECT_FALSE (matrix.hasActiveRoutes());
    }
    EXPECT_TRUE (ModMatrix::isActive (route (ModSource::Lfo1, ModDestination::Osc1WtPos, 0.1f)));
}

// With amount 1, scale 1 and range 1 the sum is the mapped source value itself, so the table lists
// the mapping directly.
TEST_F (MatrixFixture, PolarityMapsEachSourceRange)
{
    struct Case
    {
        ModSource source;
        int polarity;
        float in, out;
    };
    // Polarity 0 holds the value to the source's own range, so Velocity 1.5 gives 1 and an LFO at
    // -2 gives -1. Polarity 1 stretches 0..1 to -1..1, and 2 squeezes -1..1 into 0..1, so an LFO
    // at 0 gives 0.5. Polarity 3 inverts within the source's range: Mod Wheel 0.3 gives 1 - 0.3 =
    // 0.7, but LFO 0.3 gives -0.3.
    const Case cases[] = {
        { ModSource::Velocity, 1, 0.0f, -1.0f },  { ModSource::Velocity, 1, 1.0f, 1.0f },
        { ModSource::Velocity, 0, 1.5f, 1.0f },   { ModSource::Lfo1, 2, -1.0f, 0.0f },
        { ModSource::Lfo1, 2, 1.0f, 1.0f },       { ModSource::Lfo1, 2, 0.0f, 0.5f },
        { ModSource::ModWheel, 3, 0.3f, 0.7f },   { ModSource::Lfo1, 3, 0.3f, -0.3f },
        { ModSource::Lfo1, 0, -2.0f, -1.0f },     { ModSource::ModWheel, 0, -0.5f, 0.0f },
    };
    for (const auto& c : cases)
    {
        auto r = route (c.source, ModDestination::Osc1WtPos, 1.0f);
        r.polarity = c.polarity;
        EXPECT_NEAR (evaluate (r, src (c.source), c.in), c.out, 1.0e-6f) << src (c.source) << " " << c.polarity;
    }
}

TEST_F (MatrixFixture, CurvesBendTheResponse)
{
    struct Case
    {
        ModSource source;
        float curve;
        int mode;
        float in, out;
    };
    // In mode 0, curve 1 raises the value to the 4th power (0.5 gives 0.0625) and curve -1 to the
    // power 1/4 (0.5 gives about 0.841). A bipolar value bends by its size and keeps its sign,
    // hence -0.0625 for -0.5. In mode 1, curve 1 subtracts sin(2 pi x) / (2 pi), which is 1 / (2
    // pi) at x = 0.25 and nothing at 0 and 1, so the ends stay put. Curve 0 leaves the value as it
    // is.
    const Case cases[] = {
        { ModSource::ModWheel, 1.0f, 0, 0.5f, 0.0625f },
        { ModSource::ModWheel, -1.0f, 0, 0.5f, std::pow (0.5f, 0.25f) },
        { ModSource::Lfo1, 1.0f, 0, -0.5f, -0.0625f },
        { ModSource::ModWheel, 1.0f, 1, 0.25f, 0.25f - 1.0f / 6.2831853f }, // 0.0908
        { ModSource::ModWheel, 1.0f, 1, 0.0f, 0.0f },
        { ModSource::ModWheel, 1.0f, 1, 1.0f, 1.0f },
        { ModSource::Lfo1, 1.0f, 1, 0.0f, 0.0f },
        { ModSource::ModWheel, 0.0f, 0, 0.5f, 0.5f },
    };
    for (const auto& c : cases)
    {
        auto r = route (c.source, ModDestination::Osc1WtPos, 1.0f);
        r.curve = c.curve;
        r.curveMode = c.mode;
        EXPECT_NEAR (evaluate (r, src (c.source), c.in), c.out, 1.0e-5f) << c.curve << " " << c.mode << " " << c.in;
    }
    // This checks the table's own expectation, not the matrix: 1 / 6.2831853 is about 0.1592, and
    // 0.25 less that is 0.0908.
    EXPECT_NEAR (0.25f - 1.0f / 6.2831853f, 0.0908f, 1.0e-4f);
}

TEST_F (MatrixFixture, MacroRangeMapsTheMacroWhateverTheAmount)
{
    // An amount of 0.1 would give 0, 0.05 and 0.1 for the three macro values below, so a sum
    // scaled by amount cannot pass for one mapped by the range. The range gives min + macro * (max
    // - min), for example -0.5 + 0.5 * 1 = 0 at the middle.
    auto r = route (ModSource::Macro3, ModDestination::Osc1WtPos, 0.1f);
    r.macroRangeEnabled = true;
    r.macroRangeMin = -0.5f;
    r.macroRangeMax = 0.5f;
    for (const auto& [macro, out] : { std::pair { 0.0f, -0.5f }, { 0.5f, 0.0f }, { 1.0f, 0.5f } })
        EXPECT_FLOAT_EQ (evaluate (r, src (ModSource::Macro3), macro), out) << macro;

    // The range applies to macro sources only (Macro 1 to Macro 8); another
    // source, the ones either side included, scales by amount.
    for (const auto& [source, macro] : { std::pair { ModSource::ModWheel, false }, { ModSource::Aftertouch, false },
                                         { ModSource::Macro1, true }, { ModSource::Macro8, true }, { ModSource::Mseg1, false } })
    {
        // The range stays enabled while the source changes. At a source value of 1 a macro
        // therefore gives the range's maximum, 0.5, and the others the amount, 0.1.
        r.source = src (source);
        EXPECT_FLOAT_EQ (evaluate (r, src (source), 1.0f), macro ? 0.5f : 0.1f) << src (source);
    }
}

// The via is first brought to 0..1 by its own range and then multiplies the route. A bipolar via
// at 0 therefore gives (0 + 1) / 2 = 0.5, while a unipolar one is used as it is.
TEST_F (MatrixFixture, ViaSourceScalesTheRoute)
{
    auto r = route (ModSource::ModWheel, ModDestination::Osc1WtPos, 1.0f);
    r.via = src (ModSource::Lfo2);
    // The comparison is exact on purpose: a via at its minimum has to silence the route
    // completely, not nearly.
    EXPECT_EQ (evaluate (r, src (ModSource::ModWheel), 1.0f, r.via, -1.0f), 0.0f); // bipolar minimum
    EXPECT_FLOAT_EQ (evaluate (r, src (ModSource::ModWheel), 1.0f, r.via, 0.0f), 0.5f);
    r.via = src (ModSource::Velocity);
    EXPECT_EQ (evaluate (r, src (ModSource::ModWheel), 1.0f, r.via, 0.0f), 0.0f); // unipolar at 0
    EXPECT_FLOAT_EQ (evaluate (r, src (ModSource::ModWheel), 1.0f, r.via, 0.75f), 0.75f);
}

// Each route adds amount times the destination's scale, and the clamp applies to the total. Three
// OSC1 Pitch routes at 0.5 give 3 * 0.5 * 24 = 36, while five would give 60 and stop at the range
// of 48. Two Filter1 Cutoff routes reach 120 and stop at 96, or at -96 with the amount negative.
TEST_F (MatrixFixture, SumsAreScaledAndClampedToTheirRange)
{
    struct Case
    {
        ModDestination destination;
        int routes;
        float amount;
        float sum;
    };
    const Case cases[] = {
        { ModDestination::Osc1Pitch, 3, 0.5f, 36.0f },      { ModDestination::Osc1Pitch, 5, 0.5f, 48.0f },
        { ModDestination::Filter1Cutoff, 1, 1.0f, 60.0f },  { ModDestination::Filter1Cutoff, 2, 1.0f, 96.0f },
        { ModDestination::Filter1Cutoff, 2, -1.0f, -96.0f }, { ModDestination::Filter1KeyTrack, 2, 1.0f, 2.0f },
        { ModDestination::Filter2Drive, 1, 0.5f, 12.0f },   { ModDestination::AmpLevel, 3, 0.5f, 1.0f },
    };
    for (const auto& c : cases)
    {
        // The third factor leaves two unused slots between active ones, so routes must be found
        // across gaps. Five routes end at slot 12.
        Routes routes {};
        for (int i = 0; i < c.routes; ++i)
            routes[(size_t) i * 3] = route (ModSource::ModWheel, c.destination, c.amount);
        matrix.setRoutes (routes);
        kvane::ModSourceValues sources;
        sources.set (src (ModSource::ModWheel), 1.0f);
        ModDestinationValues out;
        matrix.processVoice (sources, out);
        EXPECT_FLOAT_EQ (out.sums[(size_t) kvane::getModDestinationInfo (dst (c.destination)).sumPosition], c.sum)
            << dst (c.destination) << " x " << c.routes;
    }
}

TEST_F (MatrixFixture, SmoothingCoefficientAndRestart)
{
    // The coefficient is 1 - exp(-1 / (seconds * sample rate)), so 0.05 s gives 2400 in the
    // divisor and the held 0.2 s gives 9600.
    auto r = route (ModSource::ModWheel, ModDestination::Osc1WtPos, 1.0f);
    r.smoothingSeconds = 0.05f;
    Routes routes {};
    routes[0] = r;
    matrix.setRoutes (routes);
    EXPECT_FLOAT_EQ (matrix.getSmoothingCoefficient (0), (float) (1.0 - std::exp (-1.0 / 2400.0)));

    routes[0].smoothingSeconds = 1.0f; // held to 0.2 s
    matrix.setRoutes (routes);
    EXPECT_FLOAT_EQ (matrix.getSmoothingCoefficient (0), (float) (1.0 - std::exp (-1.0 / 9600.0)));

    kvane::ModSourceValues sources;
    ModDestinationValues out;
    sources.set (src (ModSource::ModWheel), 1.0f);
    // The coefficient is now about 0.0001, so a route that smoothed up from 0 would show about
    // 0.0001 here instead of 1. Position 0 in the sums is OSC1 WT Pos.
    matrix.processVoice (sources, out);
    EXPECT_FLOAT_EQ (out.sums[0], 1.0f); // an unprimed route passes its first value

    // An amount edit glides ...
    routes[0].amount = 0.5f;
    // The target falls to 0.5, but one sample covers only about 0.0001 of the distance, so the sum
    // stays near 0.99995. A jump would show 0.5.
    matrix.setRoutes (routes);
    matrix.processVoice (sources, out);
    EXPECT_GT (out.sums[0], 0.99f);

    // ... a new source restarts at once.
    routes[0].source = src (ModSource::Macro1);
    // The new target is 0.2 * 0.5 = 0.1. Had the smoothing carried on from the old source, the sum
    // would still be close to 1.
    matrix.setRoutes (routes);
    sources.set (src (ModSource::Macro1), 0.2f);
    matrix.processVoice (sources, out);
    EXPECT_FLOAT_EQ (out.sums[0], 0.1f);
}

// Field arrays are indexed by slot - 1, so slot 9 is read at 8. The generic parameters lie in one
// array with 16 to a slot, which puts slot 2 parameter 1 at (2 - 1) * 16 + 0 = 16.
TEST (ModMatrixGlobal, FxTargetsAreScaledAndClampedPerField)
{
    auto matrix = std::make_unique<ModMatrix>();
    matrix->prepare (48000.0);
    Routes routes {};
    routes[0] = route (ModSource::ModWheel, ModDestination::Osc1Pitch, 1.0f);
    routes[0].fxTarget = 1; // slot 1 input gain, 24 dB per unit
    routes[1] = route (ModSource::ModWheel, ModDestination::None, 1.0f);
    routes[1].fxTarget = 1;
    routes[2] = route (ModSource::ModWheel, ModDestination::None, 0.5f);
    routes[2].fxTarget = 146; // slot 9 Reactor Body, 4 per unit
    // Three routes of 1 into one generic parameter must give 3, which shows that this field has no
    // clamp at 1 as mix-like sums do.
    for (size_t i = 3; i < 6; ++i)
    {
        routes[i] = route (ModSource::ModWheel, ModDestination::None, 1.0f);
        routes[i].fxTarget = 257; // slot 2 parameter 1: summed unclamped
    }
    matrix->setRoutes (routes);

    kvane::ModSourceValues sources;
    sources.set (src (ModSource::ModWheel), 1.0f);
    auto result = std::make_unique<kvane::GlobalModulationResult>();
    matrix->processGlobal (sources, *result);
    EXPECT_FLOAT_EQ (result->fx.inputGainDb[0], 24.0f); // 48 clamped
    EXPECT_FLOAT_EQ (result->fx.reactorBody[8], 2.0f);
    EXPECT_FLOAT_EQ (result->fx.genericParameters[16], 3.0f);
    EXPECT_FLOAT_EQ (result->destinations.sums[6], 24.0f); // the same route also feeds OSC1 Pitch

    // A voice's matrix ignores the FX targets it is handed.
    matrix->setRoutes (routes, true);
    // With the FX targets gone, routes 1 to 5 have neither a target nor a destination, which
    // leaves route 0 with its OSC1 Pitch.
    EXPECT_EQ (matrix->getActiveRouteCount(), 1);
}
} // namespace

TEST_F (MatrixFixture, SourcesReadAreThoseOfActiveRoutesAndTheirVias)
{
    // The mask has one bit per source index. MPE Pressure is index 33, so the shift must be done
    // on a 64-bit value.
    const auto bit = [] (ModSource s) { return std::uint64_t { 1 } << src (s); };
    auto viaMseg = route (ModSource::Env3, ModDestination::Filter1Cutoff, 0.5f);
    viaMseg.via = src (ModSource::Mseg2);
    auto disabled = route (ModSource::Lfo3, ModDestination::Osc1Pitch, 0.5f);
    disabled.enabled = false;
    // Neither the source nor the via of an inactive route may appear in the mask.
    auto viaOfInactive = route (ModSource::Lfo4, ModDestination::Osc1Pitch, 0.0f); // no amount: inactive
    viaOfInactive.via = src (ModSource::Env4);
    auto fxOnly = route (ModSource::MpePressure, ModDestination::None, 0.3f);
    fxOnly.fxTarget = 1;

    struct Case
    {
        const char* name;
        std::vector<ModRoute> routes;
        std::uint64_t expected;
    };
    // The expected masks leave bit 0 clear, so a route without a via must not report None as a
    // source it reads.
    const Case cases[] {
        { "no routes", {}, 0 },
        { "source and via", { viaMseg }, bit (ModSource::Env3) | bit (ModSource::Mseg2) },
        { "disabled and inactive routes read nothing", { disabled, viaOfInactive }, 0 },
        { "an FX target alone is read", { fxOnly, route (ModSource::Lfo1, ModDestination::Osc1WtPos, -0.2f) },
          bit (ModSource::MpePressure) | bit (ModSource::Lfo1) },
    };
    for (const auto& c : cases)
    {
        Routes routes {};
        // Routes land in slots 2, 7 and so on, with default routes around them that must add no
        // bits.
        for (std::size_t i = 0; i < c.routes.size(); ++i)
            routes[i * 5 + 2] = c.routes[i];
        matrix.setRoutes (routes);
        EXPECT_EQ (matrix.getSourcesRead(), c.expected) << c.name;
    }
}

namespace
{
// Whether two routes hold the same values field by field (a NaN equals a NaN).
bool sameFields (const ModRoute& a, const ModRoute& b)
{
    // Ordinary equality calls NaN different from itself, which would make the NaN amount edit fail
    // even when stored correctly. It also takes +0 and -0 as equal. A field added to ModRoute has
    // to be added to this comparison too, or an edit of it would go unchecked.
    const auto same = [] (float x, float y) { return x == y || (std::isnan (x) && std::isnan (y)); };
    return a.enabled == b.enabled && a.source == b.source && a.destination == b.destination && same (a.amount, b.amount)
        && a.via == b.via && a.fxTarget == b.fxTarget && a.polarity == b.polarity && same (a.curve, b.curve)
        && a.curveMode == b.curveMode && same (a.smoothingSeconds, b.smoothingSeconds)
        && a.macroRangeEnabled == b.macroRangeEnabled && same (a.macroRangeMin, b.macroRangeMin)
        && same (a.macroRangeMax, b.macroRangeMax);
}
} // namespace

TEST (ModMatrixRoutes, AnEditOfAnyFieldIsTakenAndTheSameRoutesChangeNothing)
{
    // Routes handed again block after block are recognised as unchanged; an
    // edit of any one field of any route (last route included) is taken, in
    // a voice's matrix (FX targets ignored, stored as 0) and the global one.
    struct Edit
    {
        const char* field;
        void (*apply) (ModRoute&);
    };
    // An edit has to change the value the route holds at that moment, such as amount 0.5 to 0.25
    // or FX target 1 to 3. One that left it as it was would pass even if setRoutes ignored it.
    const Edit edits[] {
        { "enabled", [] (ModRoute& r) { r.enabled = ! r.enabled; } },
        { "source", [] (ModRoute& r) { r.source = src (ModSource::Lfo2); } },
        { "destination", [] (ModRoute& r) { r.destination = dst (ModDestination::Osc1Pitch); } },
        { "amount", [] (ModRoute& r) { r.amount = 0.25f; } },
        { "via", [] (ModRoute& r) { r.via = src (ModSource::Velocity); } },
        { "polarity", [] (ModRoute& r) { r.polarity = 3; } },
        { "curve", [] (ModRoute& r) { r.curve = -0.5f; } },
        { "curveMode", [] (ModRoute& r) { r.curveMode = 1; } },
        { "smoothingSeconds", [] (ModRoute& r) { r.smoothingSeconds = 0.05f; } },
        { "macroRangeEnabled", [] (ModRoute& r) { r.macroRangeEnabled = true; } },
        { "macroRangeMin", [] (ModRoute& r) { r.macroRangeMin = -0.3f; } },
        { "macroRangeMax", [] (ModRoute& r) { r.macroRangeMax = 0.7f; } },
        { "fxTarget", [] (ModRoute& r) { r.fxTarget = 3; } },
        { "NaN amount", [] (ModRoute& r) { r.amount = std::nanf (""); } },
    };

    for (const bool voice : { true, false })
        for (const size_t at : { size_t { 0 }, size_t { 17 }, size_t { kvane::numModRoutes - 1 } })
            for (const auto& edit : edits)
            {
                // A new matrix for each edit keeps an earlier edit from hiding one that was
                // missed.
                auto matrix = std::make_unique<ModMatrix>();
                matrix->prepare (48000.0);
                Routes routes {};
                routes[at] = route (ModSource::Lfo1, ModDestination::Osc1WtPos, 0.5f);
                routes[at].fxTarget = 1;
                // The neighbour wraps round, so for the last route it sits in slot 0.
                routes[(at + 1) % routes.size()] = route (ModSource::ModWheel, ModDestination::Osc1Pitch, 1.0f);
                matrix->setRoutes (routes, voice);
                // The second call hands over identical routes, so the edit arrives at a matrix
                // that has already met an unchanged set.
                matrix->setRoutes (routes, voice);

                edit.apply (routes[at]);
                // The first pass must take the edit and the second, with nothing new, must keep
                // it.
                for (int block = 0; block < 2; ++block)
                {
                    matrix->setRoutes (routes, voice);
                    // In a voice the stored target is 0 whatever was handed in, so the fxTarget
                    // edit must leave no trace there.
                    auto expected = routes[at];
                    if (voice)
                        expected.fxTarget = 0;
                    EXPECT_TRUE (sameFields (matrix->getRoutes()[at], expected))
                        << edit.field << " of route " << at << (voice ? " in a voice" : " globally") << ", block " << block;
                }
            }
}

TEST (ModMatrixRoutes, AnFxTargetSetGloballyIsDroppedWhenAVoiceTakesTheSameRoutes)
{
    // The same routes, first with FX targets and then as a voice takes them.
    auto matrix = std::make_unique<ModMatrix>();
    matrix->prepare (48000.0);
    Routes routes {};
    // With no destination the route is active through its FX target alone, so the count must drop
    // from 1 to 0 once the target is ignored.
    routes[5] = route (ModSource::ModWheel, ModDestination::None, 1.0f);
    routes[5].fxTarget = 1;
    matrix->setRoutes (routes);
    EXPECT_EQ (matrix->getActiveRouteCount(), 1);
    // The array is the same as before and only the voice flag differs, so comparing the routes
    // alone would not be enough to notice the change.
    matrix->setRoutes (routes, true);
    EXPECT_EQ (matrix->getActiveRouteCount(), 0);
    EXPECT_EQ (matrix->getRoutes()[5].fxTarget, 0);
}

TEST_F (MatrixFixture, ASignedZeroForAnotherIsTheSameRoute)
{
    // A route whose amount turns from +0 to -0 (or its range ends) is the same
    // route: what was derived from the first stays.
    Routes routes {};
    routes[0] = route (ModSource::Macro1, ModDestination::Osc1WtPos, 0.0f);
    routes[0].macroRangeEnabled = true;
    routes[0].macroRangeMin = 0.0f;
    routes[0].macroRangeMax = 0.5f;
    matrix.setRoutes (routes);
    // The two zeros compare equal but differ in their sign bit, so a bytewise comparison would see
    // an edit here.
    routes[0].amount = -0.0f;
    routes[0].macroRangeMin = -0.0f;
    matrix.setRoutes (routes);
    // An equality check could not tell which zero was kept. The sign bit can: clear means the
    // stored value is still the first +0.
    EXPECT_FALSE (std::signbit (matrix.getRoutes()[0].amount));
    EXPECT_FALSE (std::signbit (matrix.getRoutes()[0].macroRangeMin));
}
