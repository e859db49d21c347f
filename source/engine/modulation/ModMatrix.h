#pragma once

#include "effects/FxModulationBlock.h"
#include "engine/modulation/ModMatrixRunAhead.h"
#include "engine/modulation/ModulationTargets.h"

#include <array>
#include <cstdint>

namespace kvane
{
// Settings of one modulation route; the snapshot's modRoutes have this form.
struct ModRoute
{
    bool enabled = true;
    std::int32_t source = 0;      // kvane::ModSource
    std::int32_t destination = 0; // kvane::ModDestination, 0 none
    float amount = 0.0f;
    std::int32_t via = 0;         // kvane::ModSource scaling the route, 0 none
    std::int32_t fxTarget = 0;    // kvane::FxModDestination, 0 none
    std::int32_t polarity = 0;    // 0 Native, 1 Bipolar, 2 Unipolar, 3 Invert
    float curve = 0.0f;
    std::int32_t curveMode = 0;   // 0 Power, 1 S-Curve
    float smoothingSeconds = 0.0f;
    bool macroRangeEnabled = false;
    float macroRangeMin = 0.0f;
    float macroRangeMax = 0.0f;
};

inline constexpr int numModRoutes = 64;
inline constexpr int numModSourceValues = 33;   // sources 1-33
inline constexpr int numModDestinationSums = 47; // synth destinations 1-47

// Current value of every modulation source 1-33 (element s - 1 for source s).
struct ModSourceValues
{
    std::array<float, numModSourceValues> values {};

    float get (int source) const noexcept
    {
        return source >= 1 && source <= numModSourceValues ? values[(std::size_t) source - 1] : 0.0f;
    }
    void set (int source, float value) noexcept
    {
        if (source >= 1 && source <= numModSourceValues)
            values[(std::size_t) source - 1] = value;
    }
    void set (ModSource source, float value) noexcept { set (static_cast<int> (source), value); }

    // Where a source's value sits in values (sources start at 1; None has no slot).
    static constexpr std::size_t indexOf (ModSource source) noexcept
    {
        return static_cast<std::size_t> (source) - 1;
    }
};

// The summed modulation of the 47 synth destinations, in the order of the sum
// positions below (not in destination-number order): the voice reads them by name.
struct ModDestinationValues
{
    enum Sum : int
    {
        osc1WtPos = 0, osc2WtPos, osc3WtPos, osc4WtPos,
        filter1Cutoff, filter1Resonance,
        osc1Pitch, osc2Pitch, osc3Pitch, osc4Pitch,
        osc1Pan, osc2Pan, osc3Pan, osc4Pan,
        osc1Level, osc2Level, osc3Level, osc4Level,
        filter2Cutoff, filter2Resonance,
        fmAmount, ringAmount,
        osc1Warp, osc2Warp, osc3Warp, osc4Warp,
        vectorX, vectorY, vectorMorph,
        allOscWtPos, allOscPitch, allOscWarp,
        ampLevel, subLevel, noiseLevel,
        bothFilterCutoff, bothFilterResonance,
        filter1Drive, filter1Mix, filter1KeyTrack,
        filter2Drive, filter2Mix, filter2KeyTrack,
        filterBalance, filterStereoSpread,
        filter1CutoffSpread, filter2CutoffSpread
    };

    std::array<float, numModDestinationSums> sums {};

    float operator[] (Sum s) const noexcept { return sums[(std::size_t) s]; }
};

// What one global evaluation produces: the destination sums, then the FX block.
struct GlobalModulationResult
{
    ModDestinationValues destinations;
    FxModulationBlock fx;
};

// The modulation matrix: up to 64 routes, each reading one source value,
// shaped by polarity and curve, scaled by an amount (or mapped into a macro
// range), multiplied by an optional via source, smoothed, and added to a synth
// destination and/or an FX target. The engine owns one global matrix, whose
// FX block drives the FX rack; every voice owns one for the synth destinations.
//
// setRoutes runs every block but redoes its derived work only for routes that
// changed, and keeps the list of active routes so an evaluation touches only
// those. Evaluations never allocate.
class ModMatrix
{
public:
    ModMatrix() noexcept;

    void prepare (double newSampleRate) noexcept;
    void reset() noexcept;

    // With ignoreFxTargets every route's FX target counts as 0: the voices'
    // matrices take the block's routes that way without a copy of their own.
    void setRoutes (const std::array<ModRoute, numModRoutes>& newRoutes, bool ignoreFxTargets = false) noexcept;

    // A route is active when it is on, reads a source and has a target and an
    // effect; without active routes every evaluation gives zero modulation.
    static bool isActive (const ModRoute& route) noexcept;
    bool hasActiveRoutes() const noexcept { return activeCount > 0; }
    int getActiveRouteCount() const noexcept { return activeCount; }
    // The sources the active routes read (as source or via), one bit per
    // ModSource number: an owner need not work out the others' values.
    std::uint64_t getSourcesRead() const noexcept { return sourcesRead; }

    void processGlobal (const ModSourceValues& sources, GlobalModulationResult& result) noexcept;
    // The same for a result the last call of this form filled and nobody
    // touched since (the first call after setRoutes, reset or prepare fills it
    // whole): only the routes whose sources moved, or whose smoothing still
    // glides, are evaluated again, and only the sums and FX fields they feed
    // are summed again. True when any value of the result changed.
    bool processGlobalChanges (const ModSourceValues& sources, GlobalModulationResult& result) noexcept;

    // The voice's evaluation. Within a block most routes read sources that
    // hold still (macros, velocity, controllers) and have settled, so a route
    // is evaluated again only when a source it reads changed its value or its
    // smoothing still glides, and a sum is summed again only when a route
    // feeding it changed: the sums come out as a whole evaluation gives them.
    // With controlRateRead false the caller promises not to read the sums of
    // control-rate destinations before the next call that reads them: their
    // unsmoothed routes, which carry no state from one sample to the next,
    // wait until then.
    void processVoice (const ModSourceValues& sources, ModDestinationValues& result, bool controlRateRead = true) noexcept
    {
        processVoice (sources, result, controlRateRead, ~std::uint64_t { 0 }, false);
    }
    // The same for an owner that knows which values of sources may have
    // changed since its last call (bits over source indices, as in
    // ModSourceValues::indexOf): only those are compared with the last call's.
    // Within a block most sources hold still, and an owner that writes them
    // once a block passes them all on that sample alone. With resultAsLeft
    // the owner promises that result holds what the last call of this form
    // (or bringControlRateUpToDate) left in it: only the sums that changed
    // are written.
    void processVoice (const ModSourceValues& sources, ModDestinationValues& result, bool controlRateRead,
                       std::uint64_t mayHaveMoved, bool resultAsLeft) noexcept;
    // The same, inline (ModMatrixSteps.h): for the voice's per-sample path,
    // where a call's entry and exit cost about what its one or two plain
    // steps do.
    inline void passVoice (const ModSourceValues& sources, ModDestinationValues& result, bool controlRateRead,
                           std::uint64_t mayHaveMoved, bool resultAsLeft) noexcept;
    // Every route evaluated and every sum summed afresh: the reference the
    // evaluation above matches bit for bit.
    void processVoiceInFull (const ModSourceValues& sources, ModDestinationValues& result) noexcept;
    // Whether a call of the incremental form for sources of which none moved
    // would evaluate nothing and leave every sum as it is: it has run, no
    // smoothing still glides and no route waits for a control-rate read.
    bool holdsStill() const noexcept { return heldValid && unsettledSteps == 0 && controlOwedSteps == 0; }
    // Evaluates the routes that processVoice left waiting, from the sources
    // of its last call, and writes every sum as it stands into result (which
    // is left as it is while none waits).
    void bringControlRateUpToDate (ModDestinationValues& result) noexcept;

    // A run of the voice's modulators taken ahead: from the run's values of
    // the sources at sourceIndices (count of them, each an array of
    // ModMatrixRunAhead::length samples), samples [first, end) of it. Taken
    // when no step glides or waits, the steps those sources move are plain
    // and none of them is a via: then a sample of the run whose pass would
    // see only those sources move (and a result as left) takes passRunAhead
    // instead, with the same sums. Asked once a run (endRunAhead begins the
    // next).
    bool startRunAhead (const std::int32_t* sourceIndices, const float* const* runValues, int count, int first,
                        int end) noexcept;
    bool runAheadTried() const noexcept { return runAhead.tried; }
    bool runAheadTakes (int sample) const noexcept
    {
        return runAhead.active && sample == runAhead.last + 1 && sample < runAhead.end;
    }
    inline void passRunAhead (int sample, ModDestinationValues& result, bool controlRateRead) noexcept;
    // The run's end: the states brought to its last sample taken.
    void endRunAhead() noexcept
    {
        settleRunAhead();
        runAhead.tried = false;
    }

    // The shaping steps of one route, exposed for the editor's read-outs.
    static float applyPolarity (float x, bool nativeUnipolar, int polarity) noexcept;
    static float applyCurve (float x, bool effectiveUnipolar, float curve, int curveMode) noexcept;

    const std::array<ModRoute, numModRoutes>& getRoutes() const noexcept { return routes; }
    double getSampleRate() const noexcept { return sampleRate; }
    float getSmoothingCoefficient (int route) const noexcept { return coefficients[(std::size_t) route]; }
    float getSmoothedValue (int route) const noexcept { return smoothed[(std::size_t) route]; }

private:
    struct PreparedRoute
    {
        bool sourceUnipolar = false;
        bool effectiveUnipolar = false;
        bool viaUnipolar = false;
        float curve = 0.0f;
        float exponent = 1.0f;
        bool flatCurve = true;
        float amount = 0.0f;
        float macroMin = 0.0f;
        float macroMax = 0.0f;
        bool macroRange = false;
        bool smoothing = false;
        std::int32_t sumPosition = -1; // where the destination's sum lives, -1 none
        float destinationScale = 0.0f;
        float destinationRange = 0.0f;
    };

    // What one evaluation of an active route reads, gathered in the order of
    // the active routes whenever the routes change, so an evaluation walks
    // one short array instead of four tables indexed by route.
    struct RouteStep
    {
        std::int32_t route = 0;       // the route's number: its smoothed value and priming
        std::int32_t source = -1;     // index into ModSourceValues, -1 for a number outside it
        std::int32_t via = -2;        // the same, -2 for no via source
        std::int32_t polarity = 0;
        std::int32_t curveMode = 0;
        std::int32_t sumPosition = -1;
        float amount = 0.0f;
        float exponent = 1.0f;
        float curve = 0.0f;
        float macroMin = 0.0f;
        float macroMax = 0.0f;
        float coefficient = 0.0f;
        float destinationScale = 0.0f;
        bool sourceUnipolar = false;
        bool effectiveUnipolar = false;
        bool viaUnipolar = false;
        bool flatCurve = true;
        bool macroRange = false;
        bool smoothing = false;
    };

    float evaluateRoute (const RouteStep& step, const ModSourceValues& sources) noexcept;
    void gatherRouteSteps() noexcept;

    // The incremental evaluations: what route step n last gave (its value
    // times its destination's scale), which steps a source moves, and which
    // steps feed each sum. A sum adds its steps' terms in step order from 0,
    // as a whole evaluation does, so it comes out the same whatever was
    // evaluated again.
    struct SumGroup
    {
        std::int32_t sumPosition = 0;
        float range = 0.0f;
        std::uint64_t steps = 0;
    };
    // Evaluates the steps of due (their terms and states), returning the
    // sum groups whose terms changed; the FX groups likewise in fxChanged.
    std::uint64_t evaluateSteps (std::uint64_t due, const ModSourceValues& sources, std::uint64_t& fxChanged) noexcept;
    // The steps whose value a change of the sources in changed (bits over
    // source indices) may change.
    std::uint64_t stepsMovedBy (std::uint64_t changed) const noexcept;
    // The sums of groups into into, and into alsoInto too when it is given.
    void sumGroups (std::uint64_t groups, ModDestinationValues& into, ModDestinationValues* alsoInto = nullptr) const noexcept;
    // The incremental state afresh before a first evaluation: no term, no sum.
    void startHeldResults (const ModSourceValues& sources) noexcept;
    // The steps due on an incremental evaluation of sources, of which only
    // the values in mayHaveMoved can differ from the last evaluation's.
    std::uint64_t dueSteps (const ModSourceValues& sources, std::uint64_t mayHaveMoved = ~std::uint64_t { 0 }) noexcept;
    void forgetHeldResults() noexcept;
    // Every entry that reads or moves the incremental states first brings
    // them to the last sample a run ahead took.
    void settleRunAhead() noexcept
    {
        if (runAhead.active)
            settleRunAheadNow();
    }
    void settleRunAheadNow() noexcept;

    ModSourceValues seenSources; // the sources of the last incremental evaluation
    std::array<float, numModRoutes> terms {};
    std::array<std::uint64_t, numModSourceValues> stepsBySource {};
    std::array<std::uint64_t, numModSourceValues> stepsByVia {};
    std::array<SumGroup, numModDestinationSums> sumGroupList {};
    std::array<std::int8_t, numModRoutes> stepGroup {}; // the sum group a step feeds, -1 none
    std::int32_t sumGroupCount = 0;
    std::uint64_t sourceIndicesRead = 0;  // bit s: source index s is read by a step
    std::uint64_t unsettledSteps = 0;     // a step whose next evaluation may differ with the same sources
    std::uint64_t viaGatedSteps = 0;      // a step held at 0 by its via source at 0 (and its smoothing at 0)
    std::uint64_t controlRateSteps = 0;   // unsmoothed steps to a control-rate destination
    std::uint64_t controlOwedSteps = 0;   // of those, the ones left waiting
    // Steps without a curve, macro range, via or smoothing: their value is
    // the shaped source times the amount, and they never glide or gate.
    std::uint64_t plainSteps = 0;
    ModDestinationValues heldSums;        // the sums as of the last incremental evaluation
    bool heldValid = false;               // the terms, sums and seen sources answer to the routes and states
    // The global form: FX fields fed by the steps, and the record it fills.
    struct FxGroup
    {
        std::int32_t offset = 0; // the float's index within FxModulationBlock
        float scale = 1.0f;
        float range = 0.0f;      // 0: not clamped
        std::uint64_t steps = 0;
    };
    std::array<FxGroup, numModRoutes> fxGroupList {};
    std::array<std::int8_t, numModRoutes> stepFxGroup {}; // -1 none
    std::array<float, numModRoutes> fxTerms {};
    std::int32_t fxGroupCount = 0;
    bool globalHeldValid = false;

    std::array<ModRoute, numModRoutes> routes {};
    std::array<float, numModRoutes> smoothed {};
    std::array<bool, numModRoutes> primed {};
    std::array<std::int32_t, numModRoutes> activeRoutes {};
    std::int32_t activeCount = 0;
    std::uint64_t sourcesRead = 0;
    std::array<RouteStep, numModRoutes> routeSteps {};
    std::array<float, numModRoutes> coefficients {};
    std::array<PreparedRoute, numModRoutes> prepared {};
    bool everPrepared = false;
    double preparedSampleRate = 0.0;
    double sampleRate = 44100.0;
    ModMatrixRunAhead runAhead;
};
} // namespace kvane
