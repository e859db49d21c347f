// The filters' pending run carried across control updates that move only
// what the filters take once a run (drive, mix, balance, spread) and the
// vector path's coefficients: the sources' run need not end at every such
// update to hand the filters their inputs, while each stretch of samples
// still runs at the values it would have run at had the run ended there.

#include "engine/voice/SynthVoice.h"

namespace kvane
{
namespace
{
bool cutChainRuns = true;
} // namespace

void SynthVoice::setCutChainRuns (bool cut) noexcept { cutChainRuns = cut; }

bool SynthVoice::cutChainRun() noexcept
{
    const auto& pending = pendingChain;
    if (pending.end == pending.start)
        return true; // nothing pending runs at the values the update replaces
    if (! cutChainRuns || chainCutCount == maxChainCuts)
        return false;
    auto& cut = chainCuts[(std::size_t) chainCutCount++];
    cut.end = pending.end;
    for (std::size_t i = 0; i < chainShareSums.size(); ++i)
        cut.sums[i] = controlModulation[chainShareSums[i]];
    // Off the vector path only the sums may move across a cut (any other
    // change of the coefficients reloads and ends the run), so the blocks'
    // own coefficients stay the cut's.
    cut.holdsCoefficients = filterQuadActive;
    if (filterQuadActive)
        cut.coefficients = filterQuad.coefficients();
    return true;
}

void SynthVoice::runChainCuts (bool replays) noexcept
{
    auto& pending = pendingChain;
    flushSourceRun();
    const int end = pending.end;
    const auto setSums = [this] (const std::array<float, chainShareCount>& sums)
    {
        for (std::size_t i = 0; i < chainShareSums.size(); ++i)
            controlModulation.sums[(std::size_t) chainShareSums[i]] = sums[i];
    };
    std::array<float, chainShareCount> liveSums;
    for (std::size_t i = 0; i < chainShareSums.size(); ++i)
        liveSums[i] = controlModulation[chainShareSums[i]];
    // Whether the vector path is loaded changes only where the filters run
    // or reload, and either ends the cuts: every cut holds coefficients or
    // none does.
    const bool coefficients = chainCuts[0].holdsCoefficients;
    VoiceFilterQuad::SectionCoefficients live {};
    if (coefficients)
        live = filterQuad.coefficients();
    for (int c = 0; c < chainCutCount; ++c)
    {
        const auto& cut = chainCuts[(std::size_t) c];
        pending.end = cut.end;
        setSums (cut.sums);
        if (cut.holdsCoefficients)
            filterQuad.setCoefficients (cut.coefficients);
        runPendingChain (replays);
    }
    setSums (liveSums);
    if (coefficients)
        filterQuad.setCoefficients (live);
    pending.end = end;
    chainCutCount = 0;
}
} // namespace kvane
