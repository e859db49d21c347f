#pragma once

// A voice's ladder, OTA and clean state-variable blocks over a run of samples
// in vector lanes, one block a lane, or the blocks of several voices side by
// side (voicegroupfilter::runLadder): each block's outputs and the state it
// is left with are bit for bit those of VoiceFilter::process sample by
// sample.

namespace kvane
{
class VoiceFilter;

struct VoiceLadderLanes
{
    // One block over a run: sample i's input at in[i * inStride], its
    // output to out[i * outStride], at a drive gain and style as
    // VoiceFilter::process takes them.
    struct Block
    {
        VoiceFilter* filter;
        const float* in;
        float* out;
        int inStride, outStride;
        float drive;
        int driveStyle;
    };

    // At most this many blocks a call (a group's four voices' four blocks).
    static constexpr int maxBlocks = 16;
    // Shorter runs (a gliding filter's samples run one by one) are left to
    // process sample by sample: setting up the lanes costs more than a
    // sample or two of the blocks.
    static constexpr int minRun = 4;

    // One comb block over a run, as VoiceFilter::process runs it sample by
    // sample (the same results bit for bit), with the choices process makes
    // on every sample (drive style, delay, response) made once. False, with
    // nothing done, for a block of another model or one whose Bypass is
    // fading.
    static bool runComb (const Block& block, int count) noexcept;

    // Whether a block of this model runs here: Ladder 24 and OTA 12.
    static bool takes (const VoiceFilter& filter) noexcept;
    // Whether a block of the clean state-variable model runs here: one whose
    // sections filter (not a response that passes its input).
    static bool takesSections (const VoiceFilter& filter) noexcept;

    // Runs count samples of n blocks (n at most maxBlocks), each of which
    // takes() or takesSections() holds for: blocks of one model (and number
    // of sections) and drive style share registers.
    static void run (const Block* blocks, int n, int count) noexcept;

    // Of a voice's four blocks (filter 1 left and right, filter 2 left and
    // right), those that run here (takes() or takesSections()): bit b for
    // block b (none while the lanes are off).
    static int blocksOf (const VoiceFilter* four) noexcept;
    // Tests only (not while audio runs): false leaves every block to
    // VoiceFilter::process sample by sample, the reference the lanes match
    // bit for bit.
    static void setLanesInUse (bool on) noexcept;
    // False while tests keep the lanes off: the parallel arrangement's runs
    // off the vector path then leave every sample to the per-sample path.
    static bool lanesInUse() noexcept;
    // The blocks in mask of a voice's four as Blocks at into: block b's
    // inputs at in + b, its outputs at out + b, each sample stride and 4
    // floats on; filter f's drive gain and style from drives and styles.
    // Returns how many it wrote.
    static int describe (VoiceFilter* four, int mask, const float* in, int stride, float* out, const float* drives,
                         const int* styles, Block* into) noexcept;
};
} // namespace kvane
