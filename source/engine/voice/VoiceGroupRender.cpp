// Voices side by side: a group of voices renders host stretch by host
// stretch in turn, and the filters of their stretches run in one group loop
// (voicegroupfilter), each voice in its own four lanes.

#include "engine/voice/SynthVoice.h"

#include "engine/sources/UnisonLanes.h"
#include "engine/voice/VoiceGroupFilter.h"

#include <algorithm>
#include <array>

namespace kvane
{
namespace
{
bool renderInGroups = true;
} // namespace

void SynthVoice::setRenderInGroups (bool on) noexcept { renderInGroups = on; }

int SynthVoice::groupWidth() noexcept
{
    // The group loop is built for the wide instruction sets only, and runs
    // where the unison kernels run theirs (tests make those the baseline).
    const int width = voicegroupfilter::width();
    return renderInGroups && width >= 2 && unisonlanes::activeKernelKind() == unisonlanes::KernelKind::avx2 ? width : 1;
}

void SynthVoice::renderGroup (SynthVoice* const* voices, int count, float* left, float* right, int numSamples,
                              const VoiceHostInputs* inputs, int publishAt, bool idleRenders, bool internal) noexcept
{
    constexpr int maxGroup = voicegroupfilter::maxVoices;
    count = std::min (count, maxGroup);
    if (count == 1 || groupWidth() < 2)
    {
        for (int v = 0; v < count; ++v)
            if (internal)
                voices[v]->renderInternalBlock (left, right, numSamples, inputs, publishAt, idleRenders);
            else
                voices[v]->renderBlock (left, right, numSamples, inputs, publishAt, idleRenders);
        return;
    }

    // What renderBlock and renderInternalBlock do, for every voice at once.
    std::array<ChunkScratch, maxGroup> scratch;
    std::array<bool, maxGroup> live {};
    for (int v = 0; v < count; ++v)
    {
        voices[v]->handsBackInternalRun = internal;
        voices[v]->beginVoiceBlock();
        voices[v]->renderedHostSamples = 0;
        live[(std::size_t) v] = true;
    }
    const int step = internal ? voices[0]->oversampling : 1;

    for (int done = 0; done < numSamples;)
    {
        const int n = std::min (numSamples - done, maxBlockSamples);
        std::array<bool, maxGroup> rendered {};
        std::array<bool, maxGroup> whole {};
        for (int v = 0; v < count; ++v)
            if (live[(std::size_t) v])
            {
                auto& voice = *voices[v];
                whole[(std::size_t) v] = voice.renderHostSamples (left + done * step, right + done * step, n,
                                                                  inputs != nullptr ? inputs + done : nullptr,
                                                                  publishAt - done, idleRenders, &scratch[(std::size_t) v]);
                rendered[(std::size_t) v] = true;
            }

        // The voices whose runs take the group loop of the first such
        // voice's kind go through it together, over the samples they all
        // filter; the rest, and what is left, run on each voice's own path.
        std::array<voicegroupfilter::Lane, maxGroup> lanes;
        std::array<voicegroupfilter::Kind, maxGroup> kinds;
        std::array<int, maxGroup> filtered {};
        std::array<const voicegroupfilter::Lane*, maxGroup> members {};
        std::array<int, maxGroup> memberOf {};
        int memberCount = 0, common = 0;
        for (int v = 0; v < count; ++v)
        {
            const auto i = (std::size_t) v;
            filtered[i] = rendered[i] ? voices[v]->prepareGroupLane (lanes[i], kinds[i]) : -1;
            if (filtered[i] <= 0)
                continue;
            if (memberCount > 0 && ! (kinds[i] == kinds[(std::size_t) memberOf[0]]))
                continue;
            common = memberCount == 0 ? filtered[i] : std::min (common, filtered[i]);
            memberOf[(std::size_t) memberCount] = v;
            members[(std::size_t) memberCount++] = &lanes[i];
        }
        std::array<int, maxGroup> already {};
        if (memberCount >= 2)
        {
            voicegroupfilter::run (kinds[(std::size_t) memberOf[0]], members.data(), memberCount, common);
            for (int m = 0; m < memberCount; ++m)
                already[(std::size_t) memberOf[(std::size_t) m]] = common;
        }

        for (int v = 0; v < count; ++v)
            if (rendered[(std::size_t) v])
            {
                voices[v]->finishDeferredChunk (already[(std::size_t) v]);
                voices[v]->renderedHostSamples += voices[v]->chunkHostSamples;
                if (! whole[(std::size_t) v])
                    live[(std::size_t) v] = false;
            }
        done += n;
    }

    for (int v = 0; v < count; ++v)
    {
        voices[v]->finishModulationBlock();
        voices[v]->handsBackInternalRun = false;
    }
}
} // namespace kvane
