// Voices side by side: a group of voices renders host stretch by host
// stretch in turn, and the filters of their stretches run in one group loop
// (voicegroupfilter), each voice in its own four lanes; or, off the vector
// path, their ladder and OTA blocks in lanes of their own (VoiceLadderLanes).

#include "engine/voice/SynthVoice.h"

#include "engine/sources/UnisonLanes.h"
#include "engine/voice/VoiceFilterLadder.h"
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

int SynthVoice::groupWidthOfKind() const noexcept
{
    const int width = groupWidth();
    const int routing = settings.filterRouting;
    if (width < 2 || filterQuadActive || ! (routing == 0 || routing == 3) || VoiceLadderLanes::blocksOf (filters.data()) == 0)
        return width;
    return voicegroupfilter::maxVoices;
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
    // The voices whose runs the group loop left, off the vector path with
    // ladder or OTA blocks, run those blocks side by side over the samples
    // they all filter; each then mixes that stretch of its run as
    // processFilterRun does, and the rest runs on its own path.
    using LadderLaneOutputs = std::array<std::array<float, 4 * maxBlockSamples * maxOversampling>, maxGroup>;
    LadderLaneOutputs laneOutputs;
    const auto runLadderLanes = [voices, count, &laneOutputs] (const std::array<bool, maxGroup>& rendered,
                                                               std::array<int, maxGroup>& already) noexcept
    {
        std::array<VoiceLadderLanes::Block, VoiceLadderLanes::maxBlocks> blocks;
        std::array<int, 4> members {};
        int memberCount = 0, blockCount = 0, common = 0;
        for (int v = 0; v < count; ++v)
        {
            auto& voice = *voices[v];
            const auto& pending = voice.pendingChain;
            const int routing = voice.settings.filterRouting;
            if (! rendered[(std::size_t) v] || already[(std::size_t) v] > 0 || pending.end == pending.start
                || voice.filterQuadActive || ! (routing == 0 || routing == 3))
                continue;
            const int mask = VoiceLadderLanes::blocksOf (voice.filters.data());
            const ChainSample* samples = pending.samples + pending.start;
            int filtered = pending.end - pending.start;
            while (filtered > 0 && samples[filtered - 1].state == ChainSample::silent)
                --filtered;
            if (mask == 0 || filtered == 0)
                continue;
            // The drive gains as processFilterRun takes them.
            voice.takeFilterRunShares();
            const float drives[2] { voice.driveGains[0], voice.driveGains[1] };
            const int styles[2] { voice.settings.filters[0].driveStyle, voice.settings.filters[1].driveStyle };
            blockCount += VoiceLadderLanes::describe (voice.filters.data(), mask, &samples[0].aL,
                                                      static_cast<int> (sizeof (ChainSample) / sizeof (float)),
                                                      laneOutputs[(std::size_t) v].data(), drives, styles, blocks.data() + blockCount);
            common = memberCount == 0 ? filtered : std::min (common, filtered);
            members[(std::size_t) memberCount++] = v;
        }
        if (memberCount < 2 || common < VoiceLadderLanes::minRun)
            return;

        VoiceLadderLanes::run (blocks.data(), blockCount, common);
        for (int m = 0; m < memberCount; ++m)
        {
            const int v = members[(std::size_t) m];
            auto& voice = *voices[v];
            const auto& pending = voice.pendingChain;
            voice.processFilterRun (pending.samples + pending.start, common, pending.outL + pending.start,
                                    pending.outR + pending.start, laneOutputs[(std::size_t) v].data());
            already[(std::size_t) v] = common;
        }
    };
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
            // The group loop takes at most its width (a group may be wider,
            // see groupWidthOfKind).
            if (memberCount == voicegroupfilter::width()
                || (memberCount > 0 && ! (kinds[i] == kinds[(std::size_t) memberOf[0]])))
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
        runLadderLanes (rendered, already);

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
