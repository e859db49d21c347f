#pragma once

// The voice's usual modulated sample, in line in the sample loop: the matrix
// took a run of the live modulators ahead, and the sample is one further
// sample of it.

#include "engine/modulation/ModMatrixSteps.h"
#include "engine/voice/SynthVoice.h"

namespace kvane
{
// A lean sample (the last one took the routes alone, and nothing since began
// a call, moved the plan or switched the shortcuts) of a run the matrix took
// ahead, without an FM index to move: what the routes alone would come to.
// The run's start found that only the run's modulators move on these samples
// (no global one copied, none of the followers read); the run holds the live
// modulators, and the sums that changed go to the modulation. Taken here
// rather than in evaluateRoutesAlone, whose frame and questions cost about as
// much as this does, on most samples of a modulated sound. False where the
// sample is not such a one, with nothing changed.
[[gnu::always_inline]] inline bool SynthVoice::takeRunAheadSample() noexcept
{
    auto& runs = modulatorRuns;
    const int j = runs.taken;
    if (! (j < runs.filled && matrix.runAheadTakes (j) && settings.fmModSource == 0 && fmIndexModulation == 0.0f
           && ! modulationIsZero && ! steadySourcesStale && ! modulationPlanStale && modulationShortcuts
           && unreadModulators == deferredModulators && matrix.hasActiveRoutes()))
        return false;
    if (unreadModulators != 0)
        ++modulatorBacklog;
    runs.taken = j + 1;
    ++runs.callSamples;
    // The run's values are not copied to the sources: nothing reads those of
    // the run's modulators before a sample not taken here, and every such
    // sample writes them all again (from the run, or stepped one by one; the
    // telemetry's from the modulators themselves), while the matrix keeps
    // the values it saw itself and settles them from the run.
    matrix.passRunAhead (j, modulation, controlCountdown <= 1);
    return true;
}
} // namespace kvane
