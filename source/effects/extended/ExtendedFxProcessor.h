#pragma once

#include "effects/ExtendedFxDescriptors.h"
#include "effects/FxRackSettings.h"
#include "dsp/LinearSmoother.h"
#include "effects/AntiAliasFilter.h"
#include "effects/FxDelay.h"
#include "effects/FxDsp.h"
#include "effects/extended/ExtendedFxLanes.h"
#include "effects/extended/Fft1024.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdint>
#include <limits>
#include <vector>

namespace kvane
{
struct ExtendedFxHistoryLanes;

// One biquad section, transposed direct form II.
struct ExtendedFxBiquad
{
    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
    float z1 = 0.0f, z2 = 0.0f;
};

// One line of the Space tank. Its samples survive a reset; the fill count makes
// them unreadable until the line has recorded its own length again.
struct ExtendedFxDelayLine
{
    std::vector<float> samples;
    std::int32_t writeIndex = 0;
    std::int32_t filled = 0;
    float dampState = 0.0f;

    void reset() noexcept { writeIndex = 0; filled = 0; dampState = 0.0f; }
};

struct ExtendedFxGrain
{
    double delay = 0.0;
    std::int32_t age = 0;
    std::int32_t length = 1;
    float pan = 0.0f;
    bool active = false;
};

// One channel of the phase vocoder: rings, work spectrum and per-bin memory.
struct SpectralChannel
{
    static constexpr int size = 1024;
    static constexpr int bins = 513;

    std::array<float, size> input {};
    std::array<float, size> output {};
    std::array<std::complex<float>, size> spectrum {};
    std::array<float, bins> heldMagnitude {};
    // Phases are kept as unit phasors: a phase difference becomes a product with
    // a conjugate and its wrap to -pi..pi comes for free, so a frame needs no
    // arctangent, remainder or sine per bin. A cleared phase is angle 0, the
    // phasor 1: a zero phasor would make the first captured advance zero and
    // a hold from a cleared state would stop every bin's turn.
    std::array<std::complex<float>, bins> lastPhase {};      // phase of each bin in the previous frame
    std::array<std::complex<float>, bins> synthesisPhase {}; // phase used for resynthesis while frozen
    std::array<std::complex<float>, bins> phaseAdvance {};   // captured advance per frame
    bool captured = false;

    SpectralChannel() noexcept { clear(); }
    void clear() noexcept;
};

// The large buffers of the extended kinds, each made only for the kinds that
// read it: a slot that never runs a time-based kind holds no history, and only
// the Buffer kind holds the long history its loops need.
enum class ExtendedFxBuffer : unsigned
{
    history = 1u << 0,     // the 4.1 s input history of the time-based kinds
    longHistory = 1u << 1, // the Buffer kind's history: six of its longest loops
    spaceTank = 1u << 2,   // the Space kind's eight tank lines
    spectral = 1u << 3,    // the Spectral kind's two channel records
    crystal = 1u << 4,     // the reverb closing Pitch's crystal echo
};
inline constexpr int numExtendedFxBuffers = 5;

// Which buffers a kind reads (0 for a kind that needs none).
unsigned extendedFxBuffersFor (int kind) noexcept;
// The latency a kind adds at a rate, as the processor reports it (the rate is
// clamped as the processor's prepare clamps it).
std::int32_t extendedFxLatencySamples (int kind, double sampleRate) noexcept;
// The rate the processor runs at when prepared with this one.
double extendedFxClampedRate (double sampleRate) noexcept;

// Runs whichever extended kind (14-29) a slot holds, one stereo sample at a
// time. It carries the state of all sixteen kinds at once; the time-based kinds
// share one input history that also serves as their feedback delay line. It
// produces only the wet signal: gains, mix, bypass crossfade and dry-path
// latency alignment belong to the slot.
//
// Calls come one sample at a time, but the work need not: while no row ramps
// or modulates, the kinds whose reads lie far enough back (Space's pre-delay
// and reflections, Ensemble's voices, Echo's repeats) read the history for the coming samples
// together and hand them out one per call, with the same results; their
// per-sample recurrences (feedback, filters, the tank) still run per call.
//
// The large buffers come in groups (ExtendedFxBuffer). prepare makes them all
// and lets the processor use them. A rack slot instead calls
// prepareWithoutBuffers and hands groups over one by one: the message thread
// makes or frees a group (allocateBuffer, freeBuffer) only while the audio
// thread does not own it, and the audio thread says which groups it owns with
// setUsableBuffers; the processor reads and clears only usable groups.
class ExtendedFxProcessor
{
public:
    ExtendedFxProcessor() noexcept;

    // Sizes and clears everything, every kind's buffers included, all usable.
    void prepare (double newSampleRate);
    // Prepares for the rate and frees every buffer group (not on the audio thread).
    void prepareWithoutBuffers (double newSampleRate);
    // Off the audio thread, on a group the audio thread does not own.
    void allocateBuffer (ExtendedFxBuffer group);
    void freeBuffer (ExtendedFxBuffer group) noexcept;
    // For a processor used on its own (tests, benchmarks): makes the groups a
    // kind needs and makes every existing group usable.
    void allocateBuffersFor (int kind);
    // Audio thread: the groups (ExtendedFxBuffer bits) it owns from now on.
    void setUsableBuffers (unsigned groups) noexcept;

    // Clears the running state; history and tank samples stay but become unreadable.
    void reset() noexcept;
    // Once per block, before the block's samples, for a slot holding kind 14-29.
    void applySettings (int newKind, const ExtendedFxSettings& newSettings) noexcept;
    // One stereo sample in place.
    void process (float& left, float& right) noexcept;
    // n samples in place, bit for bit as n calls of process, capturing the
    // gain reduction read after each into gainReductionPeak. A kind with a
    // block form of its own runs as many samples as it can take at once
    // (while its rows hold, say); the others, and whatever it leaves, go
    // through process.
    void processBlock (float* left, float* right, int n, float& gainReductionPeak) noexcept;

    // 1024 for Spectral, the look-ahead for LimitV2, 0 for the others.
    std::int32_t getLatencySamples() const noexcept;

    // Bytes held in buffers allocated by prepare (the object itself excluded).
    std::size_t getAllocatedBytes() const noexcept;

    int getKind() const noexcept { return kind; }
    const ExtendedFxSettings& getSettings() const noexcept { return settings; }
    float getEffective (int row) const noexcept { return effective[(std::size_t) row]; }
    double getSampleRate() const noexcept { return sampleRate; }
    // Length of the history the current kind runs on (0 for a kind without one).
    std::size_t getHistoryLength() const noexcept { return historyLength; }
    bool isHistoryFrozen() const noexcept { return historyFrozen; }
    float getTrackedNote() const noexcept { return trackedNote; }

    // Written by the slot before every sample: one modulation value per row.
    std::array<float, ExtendedFxDescriptor::maxParameters> modulation {};
    // Read by the slot after every sample (dynamics kinds; 0 for the others).
    float gainReductionDb = 0.0f;

    // Shared building blocks, public so that they can be checked on their own.
    inline float readHistory (int channel, double delay) const noexcept;
    // Four reads at once: lane k is readHistory (ck, delay in lane k of d01, d23), bit for bit.
    inline __m128 readHistory4 (int c0, int c1, int c2, int c3, __m128d d01, __m128d d23) const noexcept;
    // Two reads (lanes 0 and 1; lanes 2 and 3 repeat them).
    __m128 readHistory2 (int c0, int c1, __m128d d01) const noexcept { return readHistoryLanes<2> (c0, c1, c0, c1, d01, d01); }
    // readHistory (channel, delay) as it will be on each of the next `count`
    // samples (a multiple of 4, at most maxRunAhead, delay at least count + 2,
    // so every sample read is in the history already), bit for bit.
    void readHistoryAhead (int channel, double delay, int count, float* out) const noexcept;
    // The same with the delay of each coming sample in delays[k] (delays[k] >= k + 3),
    // for the samples `from` .. `from` + count - 1 from now (their history
    // having been written up to sample `from` - 1).
    void readHistoryAhead (int channel, const double* delays, int count, float* out, int from = 0) const noexcept;
    // The most samples a block form takes in one run (a slot's chunk).
    static constexpr int maxRunAhead = 64;
    // Where the history will stand `ahead` .. `ahead` + 3 samples from now: the
    // write positions and fill counts of those four samples, as pairs of doubles.
    void historyAhead (int ahead, __m128d& write01, __m128d& write23, __m128d& filled01, __m128d& filled23) const noexcept
    {
        const auto length = (std::int32_t) historyLength;
        const __m128i steps = _mm_add_epi32 (_mm_set1_epi32 (ahead), _mm_setr_epi32 (0, 1, 2, 3));
        __m128i w = _mm_add_epi32 (_mm_set1_epi32 (historyWrite), steps);
        w = _mm_sub_epi32 (w, _mm_and_si128 (_mm_cmpgt_epi32 (w, _mm_set1_epi32 (length - 1)), _mm_set1_epi32 (length)));
        __m128i f = _mm_add_epi32 (_mm_set1_epi32 (historyFilled), steps);
        const __m128i over = _mm_cmpgt_epi32 (f, _mm_set1_epi32 (length - 1));
        f = _mm_or_si128 (_mm_and_si128 (over, _mm_set1_epi32 (length - 1)), _mm_andnot_si128 (over, f));
        write01 = _mm_cvtepi32_pd (w);
        write23 = _mm_cvtepi32_pd (_mm_shuffle_epi32 (w, _MM_SHUFFLE (1, 0, 3, 2)));
        filled01 = _mm_cvtepi32_pd (f);
        filled23 = _mm_cvtepi32_pd (_mm_shuffle_epi32 (f, _MM_SHUFFLE (1, 0, 3, 2)));
    }
    // Four delays from both channels: lane k of left and right is readHistory (0 or 1, delay k).
    inline void readHistory4Both (__m128d d01, __m128d d23, __m128& left, __m128& right) const noexcept;
    float onePoleLowpass (float x, float cutoffHz, float& state) const noexcept;
    // The one-pole's feedback coefficient, for filters that share a cut-off.
    float onePoleCoefficient (float cutoffHz) const noexcept;
    static float onePoleStep (float x, float g, float& state) noexcept
    {
        const float y = sanitizeSample (state + (1.0f - g) * (x - state));
        state = y;
        return y;
    }
    static float lfoValue (double phase, int shape) noexcept;
    float readPitchVoice (int channel, int voice, float windowMs) const noexcept;
    void readPitchVoicePair (int voice, float windowMs, float& left, float& right) const noexcept;
    static float processBiquad (ExtendedFxBiquad& section, float x) noexcept;
    static float sanitizeSample (float x) noexcept
    {
        if (x >= -32.0f && x <= 32.0f) // NaN fails both
            return x;
        if (x > 32.0f && x <= 3.40282347e38f)
            return 32.0f;
        if (x < -32.0f && x >= -3.40282347e38f)
            return -32.0f;
        return 0.0f;
    }
    float nextNoise() noexcept;
    float diatonicInterval (int voice) const noexcept;
    void trackPitch (float x) noexcept;

    // One-pole coefficients keyed by their cut-off: the transcendental runs only
    // when a cut-off moves (results are exactly those of onePoleLowpass).
    struct CoefficientMemo
    {
        float cutoff = -1.0f;
        float g = 1.0f;
    };
    float memoCoefficient (CoefficientMemo& memo, float cutoffHz) const noexcept
    {
        if (cutoffHz != memo.cutoff)
        {
            memo.cutoff = cutoffHz;
            memo.g = onePoleCoefficient (cutoffHz);
        }
        return memo.g;
    }

    // Writes one sample into the history at the current position (tests feed
    // the history through this the same way the frame does).
    void addFeedback (int channel, float y, float amount) noexcept
    {
        auto& slot = historyData[(std::size_t) (channel & 1)][(std::size_t) historyWrite];
        slot = sanitizeSample (slot + y * amount);
    }

private:
    bool hasBuffer (ExtendedFxBuffer group) const noexcept { return (usableBuffers & static_cast<unsigned> (group)) != 0; }
    void selectHistory() noexcept;
    template <int lanes>
    inline __m128 readHistoryLanes (int c0, int c1, int c2, int c3, __m128d d01, __m128d d23) const noexcept;
    template <int lanes>
    inline ExtendedFxHistoryLanes historyLanes (__m128d d01, __m128d d23) const noexcept;
    template <int lanes>
    inline ExtendedFxHistoryLanes historyLanesAt (__m128d d01, __m128d d23, __m128d write01, __m128d write23, __m128d filled01,
                                                  __m128d filled23) const noexcept;
    inline __m128 historyRow (const float* h, int i) const noexcept;
    static inline __m128 interpolateLanes (const ExtendedFxHistoryLanes& lanes, __m128 row0, __m128 row1, __m128 row2, __m128 row3) noexcept;
    static inline __m128 interpolateColumns (const ExtendedFxHistoryLanes& lanes, __m128 a, __m128 b, __m128 c, __m128 d) noexcept;

    void applyTempoSync() noexcept;
    void updateEnvelopes (float peak) noexcept
    {
        const double p = peak;
        envelopeFast = (float) (envelopeFast + (p > envelopeFast ? envelopeFastAttack : envelopeFastRelease) * (p - envelopeFast));
        envelopeTransient = (float) (envelopeTransient
                                     + (p > envelopeTransient ? envelopeTransientAttack : envelopeTransientRelease) * (p - envelopeTransient));
    }
    void advanceHistory() noexcept;

    // process's frame around a kind, for block forms that run a stretch of
    // samples at once while the rows hold. beginHeldRun says whether they hold
    // now (no ramp, no modulation), as process finds it on each such sample,
    // and then does what process does to the rows (tempo sync included).
    // openHeldRun does the frame's work before the kind for samples 0 .. n - 1
    // (inputs made safe, followers, with envelopeFast after each sample in
    // fast[k] when asked) and records sample 0, as process does before the
    // kind runs it; it is for a kind whose history does not freeze on these
    // samples. openHeldRunEach is openHeldRun handing each sample, made safe
    // and followed, to each (k, left, right) in turn, so that a kind's first
    // per-sample stage shares the followers' loop. recordWithFeedback writes samples from .. from + count - 1 into
    // the history (input, then its feedback back * amount added, as process
    // and addFeedback do; the four arrays start at sample from). closeHeldRun makes the n outputs safe and moves
    // the history and the sample counter on by n samples.
    bool beginHeldRun() noexcept;
    void openHeldRun (float* left, float* right, int n, float* fast = nullptr) noexcept
    {
        openHeldRunEach (left, right, n,
                         [this, fast] (int k, float, float) noexcept
                         {
                             if (fast != nullptr)
                                 fast[k] = envelopeFast;
                         });
    }
    // sanitizeSample on n samples of both channels, four at a time.
    static void sanitizeRun (float* left, float* right, int n) noexcept
    {
        using namespace extendedlanes;
        int k = 0;
        for (; k + 4 <= n; k += 4)
        {
            _mm_storeu_ps (left + k, sanitize4 (_mm_loadu_ps (left + k)));
            _mm_storeu_ps (right + k, sanitize4 (_mm_loadu_ps (right + k)));
        }
        for (; k < n; ++k)
        {
            left[k] = sanitizeSample (left[k]);
            right[k] = sanitizeSample (right[k]);
        }
    }
    template <typename EachSample>
    void openHeldRunEach (float* left, float* right, int n, EachSample&& each) noexcept
    {
        sanitizeRun (left, right, n);
        for (int k = 0; k < n; ++k)
        {
            const float l = left[k], r = right[k];
            if (followsEnvelopes)
                updateEnvelopes (std::max (std::abs (l), std::abs (r)));
            each (k, l, r);
        }
        historyFrozen = false;
        if (historyLength > 0 && n > 0)
        {
            historyData[0][historyWrite] = left[0];
            historyData[1][historyWrite] = right[0];
            historyFilled = std::min (historyFilled + 1, (std::int32_t) historyLength - 1);
        }
    }
    void recordWithFeedback (int from, int count, const float* left, const float* right, const float* backLeft, const float* backRight,
                             float amount) noexcept;
    void closeHeldRun (float* left, float* right, int n) noexcept;
    // phase + step - floor (phase + step): an LFO's phase moved on by a sample.
    static double advancePhase (double phase, double step) noexcept
    {
        const double x = phase + step;
        if (x > 0.0 && x < 1.0) // floor (x) is +0, and x - 0 is x
            return x;
        return x - std::floor (x);
    }
    // Block forms: each runs as many of the n samples as it can take at once
    // and returns how many (0: none now, process takes the next one).
    int processEchoBlock (float* left, float* right, int n) noexcept;
    int processBufferBlock (float* left, float* right, int n) noexcept;
    int processEnsembleBlock (float* left, float* right, int n) noexcept;
    int processCombBlock (float* left, float* right, int n) noexcept;

    void processSpace (float& left, float& right) noexcept;
    void processEcho (float& left, float& right) noexcept;
    void processPitch (float& left, float& right) noexcept;
    void processStereo (float& left, float& right) noexcept;
    void processMotion (float& left, float& right) noexcept;
    void processFuzz (float& left, float& right) noexcept;
    // Fuzz over up to `n` samples of a block while its rows hold (nothing
    // ramps or modulates, no tempo sync): what as many calls of process give.
    // Returns how many samples it ran (0: the rows do not hold).
    int processFuzzBlock (float* left, float* right, int n) noexcept;
    void processLoFi (float& left, float& right) noexcept;
    void processBuffer (float& left, float& right) noexcept;
    void processCrystalReverb (float& left, float& right) noexcept;
    void processSpectral (float& left, float& right) noexcept;
    void processSpectralFrame (SpectralChannel& channel) noexcept;
    void processEnsemble (float& left, float& right) noexcept;
    bool computeEnsembleAhead() noexcept;
    // Each voice's LFO value on `count` (a multiple of 4) samples of LFO phases: values[channel][voice][sample].
    void ensembleModulation (const double* phases, int count, float (*values)[6][maxRunAhead]) const noexcept;
    // The voices' sums (before feedback) of the coming `count` samples (a
    // multiple of 4, of 8 with AVX2) from their LFO values, each read at
    // least k + 3 samples back on sample k.
    void ensembleSums (const float (*values)[6][maxRunAhead], int count, float* const* sums) const noexcept;
    // Comb's reads of samples from .. from + count - 1 on both channels, each at least k + 3 back on its sample k.
    void combReads (const double* delays0, const double* delays1, int from, int count, float* out0, float* out1) const noexcept;
    bool computeSpaceAhead() noexcept;
    bool computeEchoAhead() noexcept;
    void processSweep (float& left, float& right) noexcept;
    bool computeSweepAhead() noexcept;
    void sweepCoefficients (const double* phases, int count, int shape, float depth, float centre, float* out) const noexcept;
    void processComb (float& left, float& right) noexcept;
    bool computeCombAhead() noexcept;
    void processParamEq (float& left, float& right) noexcept;
    void processDynamics (float& left, float& right) noexcept;
    void processCompressor (float& left, float& right) noexcept;
    void processLimiter (float& left, float& right) noexcept;

    float fuzzShape (float lo, float hi, float drive, float bias) const noexcept;

    // Shared state.
    std::int32_t kind = 14;
    const ExtendedFxDescriptor* descriptor = &getExtendedFxDescriptor (14); // of kind, looked up once per change
    ExtendedFxSettings settings;
    double sampleRate = 48000.0;
    std::array<LinearSmoother, ExtendedFxDescriptor::maxParameters> smoothers {};
    std::array<float, ExtendedFxDescriptor::maxParameters> effective {};
    std::array<std::vector<float>, 2> inputHistory; // ExtendedFxBuffer::history
    std::array<std::vector<float>, 2> longHistory;  // ExtendedFxBuffer::longHistory
    unsigned allocatedBuffers = 0; // the groups that exist (their maker's record)
    unsigned usableBuffers = 0;    // the groups the audio thread owns
    bool prepared = false;
    // The history the current kind runs on: one of the two above, or none.
    std::array<float*, 2> historyData {};
    std::size_t historyLength = 0;
    std::int32_t historyReadLimit = 0; // largest delay + 2 the current kind may read
    std::int32_t historyReadLimitBase = 0;
    std::int32_t historyWrite = 0;
    std::int32_t historyFilled = 0;
    bool historyFrozen = false;
    std::uint64_t sampleCounter = 0;
    float envelopeFast = 0.0f;
    float envelopeTransient = 0.0f;
    double envelopeFastAttack = 0.0, envelopeFastRelease = 0.0;
    double envelopeTransientAttack = 0.0, envelopeTransientRelease = 0.0;
    bool followsEnvelopes = true; // the current kind reads envelopeFast or envelopeTransient
    // The rows' effective values hold: last sample no smoother moved, nothing
    // modulated and tempo sync did not write; cleared by applySettings and reset.
    bool effectiveSteady = false;
    bool rowsHeld = false; // this sample's rows are last sample's (the frame skipped them)
    bool modulationIsZero() const noexcept
    {
        const __m128 all = _mm_or_ps (_mm_or_ps (_mm_loadu_ps (modulation.data()), _mm_loadu_ps (modulation.data() + 4)),
                                      _mm_or_ps (_mm_loadu_ps (modulation.data() + 8), _mm_loadu_ps (modulation.data() + 12)));
        // -0 counts as modulation here; the rows loop takes it as none, which is only slower.
        return _mm_movemask_epi8 (_mm_cmpeq_epi32 (_mm_castps_si128 (all), _mm_setzero_si128())) == 0xFFFF;
    }
    double lfoPhase = 0.0;
    double carrierPhase = 0.0;
    std::array<double, 4> voicePhases {};
    std::uint32_t noiseState = 0x913724AFu;

    enum MemoSite { lowCutMemo, dampingMemo, crossoverMemo, dcMemo, toneMemo, lowSplitMemo, highSplitMemo, bandMemo, numMemos };
    std::array<CoefficientMemo, numMemos> coefficientMemos {};

    // Space.
    std::array<ExtendedFxDelayLine, 8> spaceLines;
    std::array<int, 8> spaceGainLength {};
    std::array<float, 8> spaceGainDecay {};
    std::array<float, 8> spaceGain {};
    // The line lengths of the last sample, kept while SIZE, the mode and the
    // line size hold (modulated modes work them out every sample).
    std::array<int, 8> spaceLengths {};
    float spaceLengthSize = -1.0f;
    int spaceLengthMode = -1;
    int spaceLengthLineSize = -1;
    // Space keeps its all-pass states with the channels side by side (section
    // k: left, right) and its lines' damping states in a row, as its lanes read them.
    alignas (16) std::array<float, 32> diffusionStates {};
    alignas (16) std::array<float, 8> spaceDamp {};
    std::array<float, 2> lowCutStates {};

    // Echo and Buffer.
    std::array<float, 2> echoToneStates {};
    std::array<float, 2> echoBandStates {};
    std::int32_t bufferLoopSize = 0;
    float bufferPitch = std::numeric_limits<float>::quiet_NaN(); // PITCH the ratio below was worked out for
    double bufferRatio = 1.0;
    std::int32_t bufferCounter = 0;
    double bufferPosition = 0.0;
    std::int32_t grainTimer = 0;
    std::array<ExtendedFxGrain, 8> grains {};

    // Pitch.
    std::array<float, 256> trackerRing {};
    std::int32_t trackerWrite = 0;
    std::int32_t trackerCount = 0;
    std::int32_t trackerDecimation = 8;
    float trackedNote = 57.0f;
    std::array<float, 2> crystalToneStates {};
    // 1 - 2^(interval / 12) of each voice, kept while its interval holds.
    struct VoiceStepMemo
    {
        float interval = std::numeric_limits<float>::quiet_NaN();
        double step = 0.0;
    };
    std::array<VoiceStepMemo, 4> voiceStepMemos {};
    FxReverb crystalReverb;

    // Spectral.
    std::int32_t spectralIndex = 0;
    std::vector<SpectralChannel> spectralChannels;

    // Stereo and Motion.
    std::array<float, 2> bandStates {};
    std::array<std::array<float, 2>, 2> wahStates {};
    std::array<std::array<float, 63>, 2> hilbertRings {};

    // Fuzz and LoFi.
    std::array<std::array<float, 4>, 2> fuzzFilterStates {};
    std::array<std::array<float, 2>, 2> fuzzPrevious {};
    std::array<AntiAliasFilter, 2> antiAliasFilters;
    float fuzzDriveDb = -1.0f;  // DRIVE the gain below was computed for (the range starts at 0)
    float fuzzDriveGain = 0.0f; // 10^(DRIVE / 20)
    std::array<float, 2> lofiHold {};
    std::array<float, 2> lofiToneStates {};
    float crackle = 0.0f;

    // Ensemble: the voices' sums (before feedback) of the coming samples,
    // worked out together while the rows hold (see computeEnsembleAhead).
    static constexpr int maxEnsembleAhead = 32;
    alignas (16) std::array<std::array<float, maxEnsembleAhead>, 2> ensembleAhead {};
    std::uint64_t ensembleAheadStart = 0;
    int ensembleAheadCount = 0; // 0: nothing worked out ahead

    // Space: its fixed-delay history reads of the coming samples (pre-delay,
    // then the four reflections of each channel), read together while the rows hold.
    static constexpr int maxSpaceAhead = 32;
    alignas (16) std::array<std::array<float, maxSpaceAhead>, 10> spaceAhead {};
    std::uint64_t spaceAheadStart = 0;
    int spaceAheadCount = 0;
    bool spaceAheadInput = false; // the pre-delay reads are among them

    // Echo: each channel's read of the coming samples, worked out together while the rows hold.
    static constexpr int maxEchoAhead = 32;
    alignas (16) std::array<std::array<float, maxEchoAhead>, 2> echoAhead {};
    std::uint64_t echoAheadStart = 0;
    int echoAheadCount = 0;

    // Sweep: the all-pass states with the channels side by side (stage j:
    // left, right), the feedback pair, and the output gain of its OUTPUT row.
    alignas (16) std::array<float, 32> sweepStages {};
    alignas (16) std::array<float, 2> sweepFeedback {};
    float sweepOutputDb = 0.0f;
    float sweepOutputGain = 1.0f;
    // The coefficients of the coming samples (sample k: left, right), worked
    // out together while the rows hold (see computeSweepAhead).
    static constexpr int maxSweepAhead = 32;
    alignas (16) std::array<float, 2 * maxSweepAhead> sweepAhead {};
    std::uint64_t sweepAheadStart = 0;
    int sweepAheadCount = 0;

    // Comb: each channel's read of the coming samples, worked out together while the rows hold.
    static constexpr int maxCombAhead = 32;
    alignas (16) std::array<std::array<float, maxCombAhead>, 2> combAhead {};
    std::uint64_t combAheadStart = 0;
    int combAheadCount = 0;
    std::uint64_t combAheadRetry = 0; // the sample before which no read ahead is tried

    // EQ and dynamics.
    std::array<std::array<ExtendedFxBiquad, 4>, 2> eqSections {};
    std::array<std::array<float, 2>, 2> splitStates {};
    std::array<float, 3> dynamicsEnvelopes {};
    float compressorEnvelope = 0.0f;
    float limiterGain = 0.0f;
    std::array<std::array<float, 4>, 2> limiterHistory {};
    std::vector<float> limiterPeaks;
    std::vector<std::uint64_t> limiterTimes;
    std::uint64_t limiterHead = 0, limiterTail = 0;
    std::int32_t limiterHeadAt = 0, limiterTailAt = 0; // head and tail positions in the ring
    std::int32_t limiterLatency = 0;                   // the look-ahead, as getLatencySamples gives it
    // The limiter's values that move only with their rows (NaN keys: not yet worked out).
    struct LimiterGainMemo
    {
        float threshold = std::numeric_limits<float>::quiet_NaN();
        float ceilingDb = std::numeric_limits<float>::quiet_NaN();
        float ceiling = 1.0f, preGain = 1.0f;
    } limiterGainMemo;
    // The release step, worked out for this RELEASE at this rate (a re-prepare
    // at another rate keeps the row but not the step).
    float limiterReleaseMs = std::numeric_limits<float>::quiet_NaN();
    double limiterReleaseRate = 0.0;
    double limiterReleaseStep = 0.0;
    float limiterReductionGain = std::numeric_limits<float>::quiet_NaN();
    float limiterReductionDb = 0.0f;
};

// The history sample `delay` samples before the current one (0 = stored this
// sample), interpolated; 0 beyond what was recorded since the last reset.
inline float ExtendedFxProcessor::readHistory (int channel, double delay) const noexcept
{
    if (historyLength == 0 || ! std::isfinite (delay))
        return 0.0f;

    delay = std::clamp (delay, 0.0, (double) (historyReadLimit - 2));
    if (delay + 1.0 > (double) historyFilled)
        return 0.0f;

    const auto length = (std::int32_t) historyLength;
    double e = (double) historyWrite - delay;
    if (e < 0.0)
        e += length;
    int i = (int) e; // e >= 0, so this is floor (e)
    const float f = (float) (e - (double) i);
    if (i >= length)
        i -= length;
    const float* h = historyData[(std::size_t) (channel & 1)];
    const bool interior = i >= 1 && i + 2 < length;

    auto at = [h, length] (int index) noexcept
    {
        if (index < 0)
            index += length;
        else if (index >= length)
            index -= length;
        return h[index];
    };

    if (settings.highQuality && delay >= 2.0 && (double) historyFilled >= delay + 2.0)
    {
        const float ym1 = interior ? h[i - 1] : at (i - 1);
        const float y0 = h[i];
        const float y1 = interior ? h[i + 1] : at (i + 1);
        const float y2 = interior ? h[i + 2] : at (i + 2);
        return y0 + 0.5f * f * ((y1 - ym1) + f * ((2.0f * ym1 - 5.0f * y0 + 4.0f * y1 - y2) + f * (3.0f * (y0 - y1) + y2 - ym1)));
    }

    const float y0 = h[i];
    return y0 + f * ((interior ? h[i + 1] : at (i + 1)) - y0);
}

// readHistory in four lanes: the index work runs on pairs of doubles exactly as
// readHistory does it, each lane's four neighbours come in with one load, and
// both interpolations run in one register. Lane k reads channel ck at the
// delay in lane k of (d01, d23).
inline __m128 ExtendedFxProcessor::readHistory4 (int c0, int c1, int c2, int c3, __m128d d01, __m128d d23) const noexcept
{
    return readHistoryLanes<4> (c0, c1, c2, c3, d01, d23);
}

// The index work of four reads (lanes 2 and 3 repeat lanes 0 and 1 when
// lanes is 2): where each lane reads, its fraction, and whether it is valid
// and cubic, computed on pairs of doubles exactly as readHistory does it.
struct ExtendedFxHistoryLanes
{
    alignas (16) std::int32_t at[4];
    __m128 f, valid, cubic;
};

template <int lanes>
inline ExtendedFxHistoryLanes ExtendedFxProcessor::historyLanes (__m128d d01, __m128d d23) const noexcept
{
    const __m128d filled = _mm_set1_pd ((double) historyFilled);
    const __m128d write = _mm_set1_pd ((double) historyWrite);
    return historyLanesAt<lanes> (d01, d23, write, write, filled, filled);
}

// historyLanes with each lane's own write position and fill count (the
// values they will have some samples ahead).
template <int lanes>
inline ExtendedFxHistoryLanes ExtendedFxProcessor::historyLanesAt (__m128d d01, __m128d d23, __m128d write01, __m128d write23,
                                                                  __m128d filled01, __m128d filled23) const noexcept
{
    using namespace extendedlanes;
    const auto length = (std::int32_t) historyLength;
    const __m128d limit = _mm_set1_pd ((double) (historyReadLimit - 2));
    const __m128d lengthD = _mm_set1_pd ((double) length);
    const __m128d hq = _mm_castsi128_pd (_mm_set1_epi32 (settings.highQuality ? -1 : 0));

    struct Half
    {
        __m128d valid, cubic, e;
    };
    auto prepareHalf = [&] (__m128d d, __m128d write, __m128d filled) noexcept
    {
        Half r;
        const __m128d finite = _mm_cmple_pd (_mm_andnot_pd (_mm_set1_pd (-0.0), d), _mm_set1_pd (1.7976931348623157e308));
        d = _mm_min_pd (_mm_max_pd (d, _mm_setzero_pd()), limit); // a NaN becomes 0 here and is masked below
        r.valid = _mm_and_pd (finite, _mm_cmple_pd (_mm_add_pd (d, _mm_set1_pd (1.0)), filled));
        r.cubic = _mm_and_pd (hq, _mm_and_pd (_mm_cmpge_pd (d, _mm_set1_pd (2.0)), _mm_cmpge_pd (filled, _mm_add_pd (d, _mm_set1_pd (2.0)))));
        const __m128d e = _mm_sub_pd (write, d);
        r.e = _mm_add_pd (e, _mm_and_pd (_mm_cmplt_pd (e, _mm_setzero_pd()), lengthD));
        return r;
    };
    const Half lo = prepareHalf (d01, write01, filled01);
    const Half hi = lanes == 2 ? lo : prepareHalf (d23, write23, filled23);

    // e >= 0, so truncation is floor.
    const __m128i i01 = _mm_cvttpd_epi32 (lo.e), i23 = _mm_cvttpd_epi32 (hi.e);
    ExtendedFxHistoryLanes r;
    r.f = _mm_movelh_ps (_mm_cvtpd_ps (_mm_sub_pd (lo.e, _mm_cvtepi32_pd (i01))),
                         _mm_cvtpd_ps (_mm_sub_pd (hi.e, _mm_cvtepi32_pd (i23))));
    __m128i index = _mm_unpacklo_epi64 (i01, i23);
    index = _mm_sub_epi32 (index, _mm_and_si128 (_mm_cmpgt_epi32 (index, _mm_set1_epi32 (length - 1)), _mm_set1_epi32 (length)));
    auto narrow = [] (__m128d a, __m128d b) noexcept
    { return _mm_shuffle_ps (_mm_castpd_ps (a), _mm_castpd_ps (b), _MM_SHUFFLE (2, 0, 2, 0)); };
    r.valid = narrow (lo.valid, hi.valid);
    r.cubic = narrow (lo.cubic, hi.cubic);
    _mm_store_si128 (reinterpret_cast<__m128i*> (r.at), index);
    return r;
}

// The four neighbours (i - 1 .. i + 2, wrapped) of a read position.
inline __m128 ExtendedFxProcessor::historyRow (const float* h, int i) const noexcept
{
    const auto length = (std::int32_t) historyLength;
    if (i >= 1 && i + 2 < length)
        return _mm_loadu_ps (h + i - 1);
    auto wrapped = [h, length] (int j) noexcept { return h[j < 0 ? j + length : (j >= length ? j - length : j)]; };
    return _mm_setr_ps (wrapped (i - 1), h[i], wrapped (i + 1), wrapped (i + 2));
}

// Four lanes' rows of neighbours (one row per lane) interpolated as readHistory does.
inline __m128 ExtendedFxProcessor::interpolateLanes (const ExtendedFxHistoryLanes& lanes, __m128 row0, __m128 row1, __m128 row2, __m128 row3) noexcept
{
    _MM_TRANSPOSE4_PS (row0, row1, row2, row3);
    return interpolateColumns (lanes, row0, row1, row2, row3);
}

// The same from the neighbours in columns: a holds every lane's y-1, b its y0,
// c its y1 and d its y2.
inline __m128 ExtendedFxProcessor::interpolateColumns (const ExtendedFxHistoryLanes& lanes, __m128 a, __m128 b, __m128 c, __m128 d) noexcept
{
    using namespace extendedlanes;
    const __m128 f = lanes.f;

    // y0 + 0.5 f ((y1 - y-1) + f ((2 y-1 - 5 y0 + 4 y1 - y2) + f (3 (y0 - y1) + y2 - y-1))), in readHistory's order.
    const __m128 inner = _mm_sub_ps (_mm_add_ps (_mm_mul_ps (_mm_set1_ps (3.0f), _mm_sub_ps (b, c)), d), a);
    const __m128 mid = _mm_sub_ps (_mm_add_ps (_mm_sub_ps (_mm_mul_ps (_mm_set1_ps (2.0f), a), _mm_mul_ps (_mm_set1_ps (5.0f), b)),
                                               _mm_mul_ps (_mm_set1_ps (4.0f), c)),
                                   d);
    const __m128 curve = _mm_add_ps (b, _mm_mul_ps (_mm_mul_ps (_mm_set1_ps (0.5f), f),
                                                    _mm_add_ps (_mm_sub_ps (c, a), _mm_mul_ps (f, _mm_add_ps (mid, _mm_mul_ps (f, inner))))));
    const __m128 line = _mm_add_ps (b, _mm_mul_ps (f, _mm_sub_ps (c, b)));
    return _mm_and_ps (lanes.valid, select (lanes.cubic, curve, line));
}

// With two lanes the upper half repeats the lower one without working it out again.
template <int lanes>
inline __m128 ExtendedFxProcessor::readHistoryLanes (int c0, int c1, int c2, int c3, __m128d d01, __m128d d23) const noexcept
{
    if (historyLength == 0)
        return _mm_setzero_ps();
    const auto where = historyLanes<lanes> (d01, d23);
    const int channels[4] = { c0, c1, c2, c3 };
    __m128 rows[4];
    for (int k = 0; k < lanes; ++k)
        rows[k] = historyRow (historyData[(std::size_t) (channels[k] & 1)], where.at[k]);
    if (lanes == 2)
    {
        rows[2] = rows[0];
        rows[3] = rows[1];
    }
    return interpolateLanes (where, rows[0], rows[1], rows[2], rows[3]);
}

// Four delays read from both channels: the index work once for the pair.
inline void ExtendedFxProcessor::readHistory4Both (__m128d d01, __m128d d23, __m128& left, __m128& right) const noexcept
{
    if (historyLength == 0)
    {
        left = right = _mm_setzero_ps();
        return;
    }
    const auto where = historyLanes<4> (d01, d23);
    const float* h0 = historyData[0];
    const float* h1 = historyData[1];
    left = interpolateLanes (where, historyRow (h0, where.at[0]), historyRow (h0, where.at[1]), historyRow (h0, where.at[2]),
                             historyRow (h0, where.at[3]));
    right = interpolateLanes (where, historyRow (h1, where.at[0]), historyRow (h1, where.at[1]), historyRow (h1, where.at[2]),
                              historyRow (h1, where.at[3]));
}
} // namespace kvane
