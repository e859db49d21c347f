#pragma once

namespace kvane::voicegroupfilter
{
struct Kind;
struct Lane;
} // namespace kvane::voicegroupfilter

namespace kvane::voicedecimation
{
struct Beside;
} // namespace kvane::voicedecimation

namespace kvane::voicefilterdrive
{
// The drive stage of the voice's four filter blocks for a run, ahead of the
// sections: count samples, the four inputs of sample i at in + i * inStride,
// each flushed, driven in style 1 (Soft Clip), 2 (Tanh) or 3 (Asymmetric) by
// the gains and divided by the roots (neither with unitDrive), flushed again,
// into out + 4 * i. The drive does not depend on the sections' state, so two
// samples share one 8-lane evaluation (four where lanes 2 and 3 hold +0 all
// through the run, which drive to +0); each lane's arithmetic is the 4-lane
// loop's, operation for operation (no fused multiply-adds), so the results are
// the same bit for bit. Built for AVX2 in its own file; the caller uses it only
// where the CPU has AVX2 and the unison kernels run it.
void driveRunAvx2 (int style, bool unitDrive, const float* in, int inStride, int count, const float* gains,
                   const float* roots, float* out) noexcept;

// The drive stage of a gliding run (voicefilterglide::run) ahead of its
// sections, as driveRunAvx2 but each sample at its own gains: filter f's of
// sample i is shares[i * shareStride + f] times scales[2 f], held to
// 1..31.62 (30 dB), then to 1..32 (1 where it is not finite), lanes 0 and 1
// taking filter 1's and lanes 2 and 3 filter 2's, and the root its square
// root. Style 1, 2 or 3, each lane operation for operation the gliding
// loop's, two samples to an 8-lane register: the same results bit for bit.
void driveGlideAvx2 (int style, const float* in, int inStride, int count, const float* shares, int shareStride,
                     const float* scales, float* out) noexcept;

// Whether count rows of stride floats each, one after another from rows,
// are all the first one, bit for bit. Built for AVX2, as driveGlideAvx2.
bool rowsStandStillAvx2 (const float* rows, int stride, int count) noexcept;

// A gliding run of the parallel arrangement (voicefilterglide::run) whose
// drive style is 1, 2 or 3 and whose output is filtered or inputOrFiltered
// (not blended): the baseline gliding loop's arithmetic on every lane, the
// drive of each stretch evaluated ahead (driveGlideAvx2) and the mixdown of
// two samples in one 8-lane register. The same results bit for bit; false,
// with nothing done, for the kinds it does not take. Built for AVX2; the
// caller uses it only where the CPU has it and the unison kernels run it.
struct GlideRun
{
    const float* in;     // sample i's four block inputs at in + i * stride
    const float* direct; // its direct left and right at direct + i * stride
    int stride;          // in floats
    float* left;         // the arrangement's output, before the amplifier
    float* right;
    int count;
    const float* shares; // sample i's filter shares at shares + i * shareStride (see voicefilterglide::Shares)
    int shareStride;
    const float* scales;     // the drive modulation's scales: filter 1's twice, filter 2's twice
    float mixModulation[4];  // the mixes' modulation, likewise
    float balanceModulation; // the balance's
    // Every sample's shares are the first's, bit for bit: the lane's drive
    // gains and roots (the last sample's) are every sample's, and the mixes
    // and weights are worked out once.
    bool steady;
};
bool runGlideAvx2 (const voicegroupfilter::Kind& kind, const voicegroupfilter::Lane& lane, const GlideRun& run) noexcept;

// A voice's plain parallel run on its own: count samples of one lane (see
// voicegroupfilter::Lane) through the loop VoiceFilterQuad::processMixdown
// runs for its kind, whose output is filtered or inputOrFiltered (not
// blended). The drive of a later group of four samples is evaluated as the
// sections run each four, two or four samples to an 8-lane register as
// driveRunAvx2 packs them, so the sections' chain from sample to sample, which
// sets the pace, leaves the drive's arithmetic room to run beside it. Operation for
// operation the quad's loop on every lane: the same results bit for bit.
// Built for AVX2; used only where the CPU has it and the unison kernels run it.
// With a lone voice's decimation beside it (see voicedecimation::Beside) that
// has host samples ready at factor 2 or 4, the run decimates up to count
// internal samples of them as its sections run.
void runVoiceAvx2 (const voicegroupfilter::Kind& kind, const voicegroupfilter::Lane& lane, int count,
                   voicedecimation::Beside* beside = nullptr) noexcept;

namespace detail
{
// runVoiceAvx2 for one drive style, built in the voice run's files
// (VoiceRunAvx2Kernel.h): 0 and 4 (no drive) in VoiceRunAvx2Clean.cpp, 1 in
// VoiceRunAvx2SoftClip.cpp, 2 in VoiceRunAvx2Tanh.cpp, 3 in
// VoiceRunAvx2Asymmetric.cpp.
template <int style, bool unitDrive>
void runVoiceStyleAvx2 (const voicegroupfilter::Kind& kind, const voicegroupfilter::Lane& lane, int count,
                        voicedecimation::Beside* beside) noexcept;
} // namespace detail
} // namespace kvane::voicefilterdrive
