/*
 * Runs filter blocks of the ladder, OTA and clean state-variable models side by side, one block
 * per lane. A caller gets a mask of suitable blocks from blocksOf, has describe turn it into Block
 * entries and hands those to run. There each group of like blocks is copied from its VoiceFilter
 * objects into a LadderBlocks, filtered by voicegroupfilter::runLadder and has its state copied
 * back, so a later run or process call carries on from it. run does not test the models itself:
 * its blocks must already have passed takes or takesSections.
 */
#include "engine/voice/VoiceFilterLadder.h"

#include "engine/voice/VoiceFilters.h"
#include "engine/voice/VoiceGroupLadder.h"

#include <algorithm>
#include <cmath>

namespace kvane
{
namespace
{
using voicegroupfilter::LadderBlocks;

// One switch for the whole program. blocksOf and the gliding runBlocks consult it; run does not.
bool lanesOn = true;

// All bits set or none, so that a lane's flag can serve as a bitwise select mask.
constexpr std::uint32_t lanesOf (bool on) noexcept { return on ? 0xffffffffu : 0u; }

// The style the kernels build for: 0..3, or 4 for no drive.
int kernelStyle (int driveStyle) noexcept { return driveStyle >= 0 && driveStyle <= 3 ? driveStyle : 4; }

// Lanes at rest: no state, no drive, a pole that keeps +0 at +0.
void setAtRest (LadderBlocks& b) noexcept
{
    // Covers every lane, since run fills only as many as its group has blocks.
    for (int lane = 0; lane < LadderBlocks::maxLanes; ++lane)
    {
        for (auto& row : b.state)
            row[lane] = 0.0f;
        b.dry[lane] = b.dryTarget[lane] = b.dryCoefficient[lane] = 0.0f;
        b.g[lane] = b.feedback[lane] = 0.0f;
        // A gain and root of 1, not 0: a drive that divides by the root, as driveLanes does, would
        // otherwise make 0 / 0.
        b.gain[lane] = b.root[lane] = 1.0f;
        b.lastPole[lane] = b.middlePole[lane] = b.highPass[lane] = b.bandPass[lane] = 0u;
        for (int row = 0; row < 2; ++row)
            b.a1[row][lane] = b.a2[row][lane] = b.a3[row][lane] = b.k[row][lane] = 0.0f;
        b.sectionLow[lane] = b.sectionHigh[lane] = b.sectionBand[lane] = b.sectionNotch[lane] = b.sectionPeak[lane] = 0u;
    }
}

// The sections a clean state-variable block runs: two in a row for a two-stage
// low- or high-pass, as VoiceFilter::processModel takes them; 0 for the
// other models.
int sectionsOf (int model, int response, bool twoStages) noexcept
{
    if (model != VoiceFilter::cleanSvf)
        return 0;
    // A two-stage band-pass, for example, still counts as one section.
    return twoStages && (response == VoiceFilter::lp || response == VoiceFilter::hp) ? 2 : 1;
}
} // namespace

bool VoiceLadderLanes::takes (const VoiceFilter& filter) noexcept
{
    return filter.model == VoiceFilter::ladder24 || filter.model == VoiceFilter::ota12;
}

bool VoiceLadderLanes::takesSections (const VoiceFilter& filter) noexcept
{
    // The sections' response gives the output (the second section's is set
    // with the first's; one that differs, or passes its input, stays on
    // process).
    const auto section = filter.stage1.response;
    // The comparisons rely on the order of both enums. Each section response let through has a
    // mask in run, and stage 2 must agree even where only one section runs.
    return filter.model == VoiceFilter::cleanSvf && filter.response < VoiceFilter::vowelMorph
        && section != StateVariableFilter::passThrough && section >= StateVariableFilter::lowPass
        && section <= StateVariableFilter::peak && filter.stage2.response == section;
}

void VoiceLadderLanes::setLanesInUse (bool on) noexcept { lanesOn = on; }
bool VoiceLadderLanes::lanesInUse() noexcept { return lanesOn; }

// Bit b stands for block b: with blocks 0 and 1 taken and 2 and 3 not, the mask is 3. It is 0
// while the lanes are off.
int VoiceLadderLanes::blocksOf (const VoiceFilter* four) noexcept
{
    if (! lanesOn)
        return 0;
    int mask = 0;
    for (int b = 0; b < 4; ++b)
        if (takes (four[b]) || takesSections (four[b]))
            mask |= 1 << b;
    return mask;
}

int VoiceLadderLanes::describe (VoiceFilter* four, int mask, const float* in, int stride, float* out, const float* drives,
                                const int* styles, Block* into) noexcept
{
    int n = 0;
    // Blocks 0 and 1 take the first drive and style, 2 and 3 the second. A mask of 12 fills
    // into[0] with block 2 and into[1] with block 3, both with drives[1], and returns 2. Outputs
    // are interleaved four to a sample.
    for (int b = 0; b < 4; ++b)
        if ((mask & (1 << b)) != 0)
            into[n++] = { four + b, in + b, out + b, stride, 4, drives[b / 2], styles[b / 2] };
    return n;
}

void VoiceLadderLanes::run (const Block* blocks, int n, int count) noexcept
{
    // taken and filters hold maxBlocks entries, so blocks past that are not run.
    n = std::min (n, maxBlocks);
    if (count <= 0 || n <= 0)
        return;

    // Blocks of one model (and number of sections) and drive style go
    // through one call, in the order given.
    const auto sectionsFor = [] (const VoiceFilter& f) noexcept { return sectionsOf (f.model, f.response, f.twoStages); };
    // Marks blocks already run in an earlier group. For ladder, OTA, ladder in one style, the
    // first pass takes blocks 0 and 2 and the second takes block 1.
    bool taken[maxBlocks] {};
    for (int first = 0; first < n; ++first)
    {
        if (taken[first])
            continue;
        const bool ota = blocks[first].filter->model == VoiceFilter::ota12;
        const int sections = sectionsFor (*blocks[first].filter);
        const int style = kernelStyle (blocks[first].driveStyle);

        LadderBlocks lanes;
        setAtRest (lanes);
        lanes.ota = ota ? 1 : 0;
        lanes.sections = sections;
        lanes.style = style;
        VoiceFilter* filters[maxBlocks];
        int used = 0;
        for (int i = first; i < n; ++i)
        {
            const Block& block = blocks[i];
            VoiceFilter& f = *block.filter;
            if (taken[i] || (f.model == VoiceFilter::ota12) != ota || sectionsFor (f) != sections
                || kernelStyle (block.driveStyle) != style)
                continue;
            taken[i] = true;
            filters[used] = &f;
            const int lane = used++;

            // The drive's gain and root as process takes them on its first sample.
            const float b = std::isfinite (block.drive) ? std::clamp (block.drive, 1.0f, 32.0f) : 1.0f;
            // The root is kept with the gain it belongs to, so a steady drive costs no square
            // root.
            if (b != f.lastDrive)
            {
                f.lastDrive = b;
                f.lastDriveRoot = std::sqrt (b);
            }
            lanes.gain[lane] = b;
            lanes.root[lane] = f.lastDriveRoot;

            lanes.dry[lane] = f.dryAmount;
            lanes.dryTarget[lane] = f.dryTarget;
            lanes.dryCoefficient[lane] = f.dryCoefficient;
            lanes.in[lane] = block.in;
            lanes.out[lane] = block.out;
            lanes.inStride[lane] = block.inStride;
            lanes.outStride[lane] = block.outStride;
            if (sections != 0)
            {
                const StateVariableFilter* stages[2] { &f.stage1, &f.stage2 };
                // Section 0 keeps its two states in rows 0 and 1, section 1 in rows 2 and 3; the
                // copy back uses the same rows.
                for (int row = 0; row < sections; ++row)
                {
                    const auto& stage = *stages[row];
                    lanes.state[2 * row][lane] = stage.s1;
                    lanes.state[2 * row + 1][lane] = stage.s2;
                    lanes.a1[row][lane] = stage.a1;
                    lanes.a2[row][lane] = stage.a2;
                    lanes.a3[row][lane] = stage.a3;
                    lanes.k[row][lane] = stage.k;
                }
                // Stage 1's response serves both sections, which takesSections has checked to be
                // alike.
                const auto response = f.stage1.response;
                lanes.sectionLow[lane] = lanesOf (response == StateVariableFilter::lowPass);
                lanes.sectionHigh[lane] = lanesOf (response == StateVariableFilter::highPass);
                lanes.sectionBand[lane] = lanesOf (response == StateVariableFilter::bandPass);
                lanes.sectionNotch[lane] = lanesOf (response == StateVariableFilter::notch);
                lanes.sectionPeak[lane] = lanesOf (response == StateVariableFilter::peak);
                // The one-pole coefficient, feedback and pole masks below stay at rest for
                // sections.
                continue;
            }
            if (ota)
            {
                lanes.state[0][lane] = f.ota[0];
                lanes.state[1][lane] = f.ota[1];
            }
            else
            {
                for (std::size_t k = 0; k < 4; ++k)
                    lanes.state[k][lane] = f.ladder[k];
                // Rows 4 to 6 hold the ladder's three kept tanh values, which must travel with its
                // four states.
                for (std::size_t k = 0; k < 3; ++k)
                    lanes.state[4 + k][lane] = f.ladderTanh[k];
            }
            lanes.g[lane] = f.onePoleCoefficient;
            // A resonance of 0.5 gives a feedback of 1.925 for the ladder and 0.925 for the OTA.
            lanes.feedback[lane] = (ota ? 1.85f : 3.85f) * f.resonance;

            const bool lowPass = f.response == VoiceFilter::lp;
            // A low-pass reads the last pole for the OTA or a two-stage ladder, the middle one for
            // a single-stage ladder. The conditions exclude each other, so at most one of the four
            // masks is set.
            lanes.lastPole[lane] = lanesOf (lowPass && (ota || f.twoStages));
            lanes.middlePole[lane] = lanesOf (lowPass && ! ota && ! f.twoStages);
            lanes.highPass[lane] = lanesOf (f.response == VoiceFilter::hp);
            lanes.bandPass[lane] = lanesOf (f.response == VoiceFilter::bp);
        }
        lanes.lanes = used;

        voicegroupfilter::runLadder (lanes, count);

        for (int lane = 0; lane < used; ++lane)
        {
            VoiceFilter& f = *filters[lane];
            // The dry amount is written back with the state, while its target and coefficient are
            // only read.
            f.dryAmount = lanes.dry[lane];
            if (sections != 0)
            {
                StateVariableFilter* stages[2] { &f.stage1, &f.stage2 };
                for (int row = 0; row < sections; ++row)
                {
                    stages[row]->s1 = lanes.state[2 * row][lane];
                    stages[row]->s2 = lanes.state[2 * row + 1][lane];
                }
            }
            else if (ota)
            {
                f.ota[0] = lanes.state[0][lane];
                f.ota[1] = lanes.state[1][lane];
            }
            else
            {
                for (std::size_t k = 0; k < 4; ++k)
                    f.ladder[k] = lanes.state[k][lane];
                for (std::size_t k = 0; k < 3; ++k)
                    f.ladderTanh[k] = lanes.state[4 + k][lane];
            }
        }
    }
}
} // namespace kvane
