// The matrix's incremental evaluations (processVoice, processGlobalChanges)
// against whole evaluations (processVoiceInFull, processGlobal) of the same
// routes on the same sources: the sums and FX fields must be the same bit for
// bit on every sample, whatever moved, settled, waited or was switched.

#include "engine/modulation/ModMatrix.h"
#include "engine/modulation/ModulationTargets.h"
#include "engine/modulation/MatrixTestRoutes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

namespace
{
using kvane::ModDestination;
using kvane::ModDestinationValues;
using kvane::ModMatrix;
using kvane::ModRoute;
using kvane::ModSource;
using kvane::ModSourceValues;
using Routes = std::array<ModRoute, kvane::numModRoutes>;

using kvane::test::route;

// A busy set: moving and steady sources, smoothing, curves of both modes,
// polarities, a macro range, vias that sit at 0, several routes into one sum
// (audio and control rate), and FX targets for the global form. The plain
// routes (no curve, range, via or smoothing) take every polarity from either
// kind of source, and one reads a source that is not finite for a while.
Routes busyRoutes()
{
    Routes r {};
    r[0] = route (ModSource::Lfo1, ModDestination::Osc1WtPos, 0.4f);
    r[1] = route (ModSource::Macro1, ModDestination::Osc1WtPos, 0.3f);
    r[1].smoothingSeconds = 0.018f;
    r[2] = route (ModSource::Env2, ModDestination::Filter1Cutoff, 0.5f);
    r[2].curve = 0.6f;
    r[3] = route (ModSource::Lfo3, ModDestination::AllOscPitch, 0.06f);
    r[3].via = static_cast<int> (ModSource::ModWheel); // at 0: held at 0
    r[3].smoothingSeconds = 0.018f;
    r[4] = route (ModSource::ModWheel, ModDestination::AmpLevel, -0.5f);
    r[4].smoothingSeconds = 0.018f;
    r[5] = route (ModSource::Velocity, ModDestination::Filter1Cutoff, 0.25f);
    r[5].polarity = 1;
    r[6] = route (ModSource::Mseg1, ModDestination::VectorX, 0.7f);
    r[6].curve = -0.4f;
    r[6].curveMode = 1;
    r[7] = route (ModSource::Macro3, ModDestination::Filter1Cutoff, 1.0f);
    r[7].macroRangeEnabled = true;
    r[7].macroRangeMin = -0.5f;
    r[7].macroRangeMax = 0.8f;
    r[8] = route (ModSource::Lfo2, ModDestination::Osc1Pitch, 0.9f);
    r[8].via = static_cast<int> (ModSource::Lfo4); // bipolar via: 0 only at -1
    r[9] = route (ModSource::KeyTrack, ModDestination::Osc1Pitch, 1.0f);
    r[9].polarity = 3;
    r[10] = route (ModSource::Lfo4, ModDestination::None, 0.6f);
    r[10].via = static_cast<int> (ModSource::Macro2);
    r[10].fxTarget = 3; // slot 1 mix
    r[10].smoothingSeconds = 0.018f;
    r[11] = route (ModSource::Macro5, ModDestination::None, 0.24f);
    r[11].fxTarget = 6;
    r[11].smoothingSeconds = 0.018f;
    r[12] = route (ModSource::VectorMotionX, ModDestination::FmAmount, 0.8f);
    r[12].fxTarget = 260; // a generic parameter: unclamped
    r[13] = route (ModSource::Lfo1, ModDestination::Osc1Pitch, 1.0f);
    r[13].fxTarget = 50;
    r[13].curve = 1.0f;
    r[14] = route (ModSource::Env3, ModDestination::Filter1Cutoff, -1.0f);
    r[14].via = static_cast<int> (ModSource::Velocity);
    r[14].smoothingSeconds = 0.002f;
    r[15] = route (ModSource::Env2, ModDestination::Osc2Level, 0.35f);
    r[15].polarity = 3;
    r[16] = route (ModSource::Lfo2, ModDestination::Osc2Pan, -0.45f);
    r[16].polarity = 2;
    r[17] = route (ModSource::Aftertouch, ModDestination::Osc3Pan, 0.5f);
    r[18] = route (ModSource::Gate, ModDestination::Osc2Pan, 0.2f);
    r[18].polarity = 1;
    r[19] = route (ModSource::Lfo3, ModDestination::Osc4Warp, 0.7f);
    r[19].polarity = 2;
    r[19].fxTarget = 7;
    r[63] = route (ModSource::Gate, ModDestination::Osc1WtPos, -0.2f);
    return r;
}

// Sample t's sources: LFOs and MSEG moving, envelopes that rise and hold,
// steady sources that change only at "block" starts (every 64 samples),
// and the mod wheel (a via at 0) coming up in the middle. From sample
// stillFrom on every source holds.
constexpr int blockLength = 64, editedBlocks = 18, stillFrom = blockLength * editedBlocks;

ModSourceValues sourcesAt (int t)
{
    ModSourceValues s;
    t = std::min (t, stillFrom);
    const int block = t / blockLength;
    s.set (ModSource::Lfo1, std::sin (0.01f * (float) t));
    s.set (ModSource::Lfo2, std::cos (0.023f * (float) t));
    s.set (ModSource::Lfo3, std::sin (0.05f * (float) t));
    // Held at -1 (the bipolar via's 0) for a stretch, then moving.
    s.set (ModSource::Lfo4, t >= 300 && t < 500 ? -1.0f : std::sin (0.007f * (float) t));
    s.set (ModSource::Env2, std::min (1.0f, 0.002f * (float) t));
    s.set (ModSource::Env3, t < 700 ? 0.5f : 0.25f);
    s.set (ModSource::Mseg1, (float) (t % 97) / 97.0f);
    s.set (ModSource::Velocity, 0.8f);
    s.set (ModSource::ModWheel, block < 8 ? 0.0f : 0.1f * (float) (block - 7));
    s.set (ModSource::Macro1, block % 3 == 0 ? 0.0f : 0.5f);
    s.set (ModSource::Macro2, block < 5 ? 0.0f : 0.6f);
    s.set (ModSource::Macro3, 0.25f * (float) (block % 5));
    s.set (ModSource::Macro5, block < 3 ? 0.0f : 1.0f);
    s.set (ModSource::KeyTrack, t < 400 ? 0.1f : 0.1f + 0.0001f * (float) (t - 400));
    s.set (ModSource::Gate, t < 900 ? 1.0f : 0.0f);
    s.set (ModSource::VectorMotionX, (t / 8) % 2 == 0 ? 0.3f : -0.3f);
    s.set (ModSource::Aftertouch, t >= 200 && t < 260 ? std::numeric_limits<float>::quiet_NaN()
                                                      : 0.5f + 0.4f * std::sin (0.004f * (float) t));
    return s;
}

std::string differingSums (const ModDestinationValues& a, const ModDestinationValues& b, bool controlRateToo)
{
    std::string out;
    for (int d = 1; d < kvane::numModDestinations; ++d)
    {
        const auto& info = kvane::getModDestinationInfo (d);
        if (! controlRateToo && info.rate == kvane::ModRate::control)
            continue;
        const auto at = (std::size_t) info.sumPosition;
        if (std::memcmp (&a.sums[at], &b.sums[at], sizeof (float)) != 0)
            out += std::string (info.name) + " (" + std::to_string (a.sums[at]) + " vs " + std::to_string (b.sums[at]) + ") ";
    }
    return out;
}

struct Pair
{
    Pair (bool voice)
    {
        whole->prepare (96000.0);
        changes->prepare (96000.0);
        whole->setRoutes (routes, voice);
        changes->setRoutes (routes, voice);
    }
    Routes routes = busyRoutes();
    std::unique_ptr<ModMatrix> whole = std::make_unique<ModMatrix>();
    std::unique_ptr<ModMatrix> changes = std::make_unique<ModMatrix>();
};

// Edits between blocks: an amount that glides, a route that starts to smooth
// (from the value it left waiting), a new source (a restart), a reset.
void editAt (int block, Pair& pair, bool voice)
{
    auto& r = pair.routes;
    if (block == 6)
        r[2].amount = -0.3f;
    else if (block == 9)
        r[5].smoothingSeconds = 0.01f;
    else if (block == 11)
        r[9].source = static_cast<int> (ModSource::Lfo2);
    else if (block == 13)
        r[20] = route (ModSource::Env2, ModDestination::Filter2Cutoff, 0.5f);
    else if (block == 15)
    {
        pair.whole->reset();
        pair.changes->reset();
        return;
    }
    else
        return;
    pair.whole->setRoutes (r, voice);
    pair.changes->setRoutes (r, voice);
}

// The source indices whose values differ between two sets of sources.
std::uint64_t movedBetween (const ModSourceValues& a, const ModSourceValues& b)
{
    std::uint64_t moved = 0;
    for (std::size_t i = 0; i < a.values.size(); ++i)
        if (std::memcmp (&a.values[i], &b.values[i], sizeof (float)) != 0)
            moved |= std::uint64_t { 1 } << i;
    return moved;
}

TEST (ModMatrixIncremental, AVoiceEvaluationGivesTheSumsOfAWholeOne)
{
    // The control-rate sums are read on every 16th sample, as a voice's
    // control updates read them; in between only the audio-rate sums count.
    // An owner may tell which sources may have moved since its last call (all
    // of them on a block's first sample, as a voice writes its steady sources
    // then, and only those that did on the others) and keep the result the
    // last call left, which then gets only the sums that changed.
    for (const bool owner : { false, true })
    {
        SCOPED_TRACE (owner ? "owner's hints" : "no hints");
        Pair pair (true);
        ModDestinationValues kept;
        ModSourceValues last;
        for (int t = 0; t < stillFrom; ++t)
        {
            if (t % blockLength == 0)
                editAt (t / blockLength, pair, true);
            const auto sources = sourcesAt (t);
            const bool controlRead = t % 16 == 15;
            ModDestinationValues whole, fresh;
            auto& changes = owner ? kept : fresh;
            pair.whole->processVoiceInFull (sources, whole);
            if (owner)
            {
                const auto moved = t % blockLength == 0 ? ~std::uint64_t { 0 } : movedBetween (sources, last);
                pair.changes->processVoice (sources, changes, controlRead, moved, true);
            }
            else
            {
                pair.changes->processVoice (sources, changes, controlRead);
            }
            last = sources;
            ASSERT_EQ (differingSums (whole, changes, controlRead), "") << "sample " << t;

            // Between blocks every sum stands as the last sample left it.
            if (t % blockLength == blockLength - 1)
            {
                pair.changes->bringControlRateUpToDate (changes);
                ASSERT_EQ (differingSums (whole, changes, true), "") << "end of block at sample " << t;
                for (int i = 0; i < kvane::numModRoutes; ++i)
                    ASSERT_EQ (pair.whole->getSmoothedValue (i), pair.changes->getSmoothedValue (i)) << "route " << i;
            }
        }
    }
}

TEST (ModMatrixIncremental, AGlobalEvaluationChangesTheResultAsAWholeOneGivesIt)
{
    Pair pair (false);
    auto whole = std::make_unique<kvane::GlobalModulationResult>();
    auto changes = std::make_unique<kvane::GlobalModulationResult>();
    // Once every source holds, the smoothing settles within a second and
    // the result stops changing.
    int unchanged = 0;
    for (int t = 0; t < stillFrom + 96000; ++t)
    {
        if (t % blockLength == 0)
            editAt (t / blockLength, pair, false);
        const auto sources = sourcesAt (t);
        const auto before = *changes;
        pair.whole->processGlobal (sources, *whole);
        const bool changed = pair.changes->processGlobalChanges (sources, *changes);
        ASSERT_EQ (differingSums (whole->destinations, changes->destinations, true), "") << "sample " << t;
        ASSERT_EQ (std::memcmp (&whole->fx, &changes->fx, sizeof whole->fx), 0) << "sample " << t;
        // Unchanged is said only of a result that did not change.
        if (! changed)
        {
            ++unchanged;
            ASSERT_EQ (std::memcmp (&before, changes.get(), sizeof before), 0) << "sample " << t;
        }
    }
    EXPECT_GT (unchanged, 48000);
}

TEST (ModMatrixIncremental, SteadySourcesLeaveTheGlobalResultUnchangedOnceSettled)
{
    // Macros to FX targets, smoothed, and an LFO through a via at 0: once the
    // smoothing has settled nothing changes, until a macro moves.
    Routes routes {};
    routes[0] = route (ModSource::Macro1, ModDestination::None, 0.5f);
    routes[0].fxTarget = 3;
    routes[0].smoothingSeconds = 0.018f;
    routes[1] = route (ModSource::Lfo4, ModDestination::None, 0.5f);
    routes[1].fxTarget = 3;
    routes[1].via = static_cast<int> (ModSource::Macro2);
    routes[1].smoothingSeconds = 0.018f;
    auto matrix = std::make_unique<ModMatrix>();
    matrix->prepare (48000.0);
    matrix->setRoutes (routes);
    auto result = std::make_unique<kvane::GlobalModulationResult>();
    ModSourceValues sources;
    sources.set (ModSource::Macro1, 1.0f);
    int lastChange = -1;
    for (int t = 0; t < 48000; ++t)
    {
        sources.set (ModSource::Lfo4, std::sin (0.01f * (float) t));
        if (t == 40000)
            sources.set (ModSource::Macro1, 0.5f);
        if (matrix->processGlobalChanges (sources, *result))
            lastChange = t;
        if (t == 39999)
        {
            EXPECT_LT (lastChange, 30000);
            EXPECT_NEAR (result->fx.mix[0], 0.5f, 1.0e-6f);
        }
    }
    EXPECT_GT (lastChange, 40000);
}
} // namespace
