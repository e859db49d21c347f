#pragma once

#include "dsp/SampleSanitise.h"
#include "engine/voice/VoiceGroupFilter.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace kvane::voicedecimation
{
struct Beside;
} // namespace kvane::voicedecimation

namespace kvane
{
// A topology-preserving state-variable section: one sample in, the response's
// sample out. Coefficients are recomputed only when cutoff or resonance change.
class StateVariableFilter
{
    friend struct VoiceFilterQuad;
    friend struct VoiceLadderLanes;

public:
    enum Response : std::int32_t
    {
        lowPass = 0,
        highPass = 1,
        bandPass = 2,
        passThrough = 3,
        notch = 4,
        peak = 5
    };

    void prepare (double newRate) noexcept;
    void reset() noexcept { s1 = s2 = 0.0f; }
    void setResponse (int newResponse) noexcept { response = newResponse; }
    // Cutoff clamped to 10..0.45 x rate, resonance to 0..1 (Q 0.5..20).
    void setCutoffResonance (float newCutoff, float newResonance) noexcept;
    // The coefficients other holds, as setCutoffResonance with its cutoff
    // and resonance would work them out at the same rate, without the work.
    void takeCoefficients (const StateVariableFilter& other) noexcept;

    float process (float x) noexcept;

    float getCutoff() const noexcept { return cutoff; }
    float getResonance() const noexcept { return resonance; }
    float getK() const noexcept { return k; }

private:
    float cutoff = 1000.0f;
    float resonance = 0.0f;
    bool coefficientsValid = false;
    double rate = 44100.0;
    std::int32_t response = lowPass;
    float a1 = 0.0f, a2 = 0.0f, a3 = 0.0f, k = 2.0f;
    float s1 = 0.0f, s2 = 0.0f;
};

// One mono filter block of a voice: a drive stage, one of six models with up
// to nine responses, and a click-free crossfade to the clean input for Bypass.
// Every state is flushed to 0 when it turns subnormal or not finite, so a bad
// sample cannot poison the block and the CPU never works on denormals.
class VoiceFilter
{
    friend struct VoiceFilterQuad;
    friend struct VoiceLadderLanes;
    friend struct VoiceFilterBlocksGlide;

public:
    enum Model : std::int32_t
    {
        cleanSvf = 0,
        ladder24 = 1,
        ota12 = 2,
        comb = 3,
        stateVariable = 4,
        formant = 5
    };

    enum ResponseCode : std::int32_t
    {
        lp = 0,
        hp = 1,
        bp = 2,
        bypass = 3,
        notch = 4,
        peak = 5,
        vowelMorph = 6,
        combPlus = 7,
        combMinus = 8
    };

    static constexpr int combLength = 8192;

    void prepare (double newRate) noexcept;
    void reset() noexcept;
    void setModel (int newModel) noexcept;
    void setResponse (int newResponse) noexcept;
    void setTwoStage (bool shouldUseTwoStages) noexcept { twoStages = shouldUseTwoStages; }
    void setFormant (int newVowelA, int newVowelB, float newMorph, float newShift) noexcept;
    void setCutoffResonance (float newCutoff, float newResonance) noexcept;

    // One sample: x driven by the gain (1..32) in the drive style (0 Clean,
    // 1 Soft Clip, 2 Tanh, 3 Asymmetric, other values no drive), filtered,
    // and blended with the undriven input by the bypass crossfade.
    float process (float x, float drive, int driveStyle) noexcept;
    // process's drive stage alone: the flushed input x at a gain held to
    // 1..32 and its square root, in a drive style as process takes it.
    static float driven (float x, float gain, float root, int driveStyle) noexcept;

    int getModel() const noexcept { return model; }
    int getResponse() const noexcept { return response; }
    int getRequestedResponse() const noexcept { return requestedResponse; }
    float getCutoff() const noexcept { return cutoff; }
    float getResonance() const noexcept { return resonance; }
    float getDryAmount() const noexcept { return dryAmount; }
    float getOnePoleCoefficient() const noexcept { return onePoleCoefficient; }
    float getFormantBandCutoff (int band) const noexcept { return formantBands[(std::size_t) band].getCutoff(); }
    float getFormantGain (int band) const noexcept { return formantGains[(std::size_t) band]; }
    bool hasTwoStages() const noexcept { return twoStages; }

private:
    float processModel (float d) noexcept;
    float processLadder (float d) noexcept;
    float processOta (float d) noexcept;
    float processComb (float d) noexcept;
    void updateFormantBands() noexcept;
    void updateOnePole() noexcept;
    void clearState() noexcept;

    double rate = 44100.0;
    std::int32_t model = cleanSvf;
    std::int32_t requestedResponse = lp;
    std::int32_t response = lp;
    bool twoStages = false;
    float dryAmount = 0.0f, dryTarget = 0.0f, dryCoefficient = 0.0f;
    bool dryInitialised = false;
    float cutoff = 1000.0f;
    float resonance = 0.0f;
    StateVariableFilter stage1, stage2;
    std::array<StateVariableFilter, 3> formantBands;
    std::int32_t vowelA = 0, vowelB = 3;
    float morph = 0.0f;
    float formantShift = 0.0f;
    std::array<float, 3> formantGains { 1.0f, 0.0f, 0.0f };
    std::array<float, 4> ladder {};      // s1..s4
    std::array<float, 3> ladderTanh {};  // tanh of s1..s3
    std::array<float, 2> ota {};
    std::int32_t combWriteIndex = 0;
    // Samples written to the comb line since the last reset, up to its
    // length: a delay longer than this reads a place not written since, 0.
    std::int32_t combWritten = 0;
    // The formant bands were computed for these; NaN forces the first computation.
    std::array<float, 5> formantKey { NAN, NAN, NAN, NAN, NAN };
    double onePoleCutoff = -1.0, onePoleRate = -1.0;
    bool onePoleValid = false;
    float onePoleCoefficient = 0.5f;
    // The drive divisor sqrt(b) for the last drive gain b.
    float lastDrive = 1.0f, lastDriveRoot = 1.0f;
    std::array<float, combLength> combLine {};
};

// The voice's four blocks (filter 1 left and right, filter 2 left and right)
// run side by side in one vector when each is a state-variable model (Clean
// SVF or State Variable) in the parallel arrangement: the same arithmetic as
// VoiceFilter::process, lane by lane. The lanes hold the blocks' running state
// between load and store; the voice loads after every coefficient update and
// stores before anything else touches the blocks.
struct VoiceFilterQuad
{
    static bool canRun (const std::array<VoiceFilter, 4>& blocks) noexcept;
    void load (const std::array<VoiceFilter, 4>& blocks) noexcept;
    void store (std::array<VoiceFilter, 4>& blocks) const noexcept;
    // The blocks' section coefficients alone, where nothing else of theirs
    // changed since load (the same models, responses and stages): the lanes'
    // running state, drive and Bypass amounts stay as they run.
    void takeCoefficients (const std::array<VoiceFilter, 4>& blocks) noexcept;
    // The section coefficients takeCoefficients sets, lane by lane, and
    // nothing of the running state: a run of samples that spans a retune in
    // place runs its earlier samples at the coefficients they had.
    struct Coefficients
    {
        std::array<float, 4> a1, a2, a3, k;
    };
    using SectionCoefficients = std::array<Coefficients, 2>; // first and second section
    SectionCoefficients coefficients() const noexcept;
    void setCoefficients (const SectionCoefficients& c) noexcept;

    // Inputs and outputs in block order; drive gains and styles per filter.
    void process (const float* in, float* out, float drive1, int style1, float drive2, int style2) noexcept;
    // numSamples samples: the four inputs of sample i at in + i * inStride,
    // the four outputs at out + 4 * i; the same results as sample by sample.
    // The outputs must not overlap the inputs: a stretch of samples may be
    // run twice (see runPlain).
    void processBlock (const float* in, int inStride, float* out, int numSamples, float drive1, int style1, float drive2,
                       int style2) noexcept;

    // The voice's parallel arrangement over a run: processBlock's outputs
    // each mixed with its input (filter 1 by mix1, filter 2 by mix2), weighted
    // by gain1 and gain2 and summed per side onto the direct signal, the two
    // floats at direct + i * inStride, into left[i] and right[i] (which, as
    // processBlock's outputs, overlap no input). False, with nothing done,
    // where the settings need processBlock's general loop.
    struct Mixdown
    {
        const float* direct;
        float* left;
        float* right;
        float mix1, mix2, gain1, gain2;
    };
    bool processMixdown (const float* in, int inStride, int numSamples, float drive1, int style1, float drive2, int style2,
                         const Mixdown& mixdown) noexcept;

    // The voice's part of a run side by side with other voices
    // (voicegroupfilter::run): the lane's drive, Bypass amounts, passing lanes
    // and sections, and the loop processMixdown would take. False, with
    // nothing done, where processMixdown would return false; otherwise the
    // drive gains are taken as processMixdown takes them. The caller fills in
    // the lane's samples, mixes and weights.
    bool prepareGroup (float drive1, int style1, float drive2, int style2, voicegroupfilter::Lane& lane,
                       voicegroupfilter::Kind& kind) noexcept;

    // Tests only (not while audio runs): false runs the sections of the
    // common settings with the flushes on their feedback path on every
    // sample, the reference that running chunks of samples watched for the
    // values those flushes would change matches bit for bit.
    static void setWatchedSections (bool on) noexcept;
    // Tests only (not while audio runs): false keeps the voice's runs off
    // its own AVX2 kernel (voicefilterdrive::runVoiceAvx2), on the loops that
    // kernel matches bit for bit.
    static void setVoiceKernel (bool on) noexcept;

    // A lone voice's decimation for processMixdown's runs on the voice's own
    // kernel to take beside their sections (see voicedecimation::Beside);
    // nullptr for none. The engine sets it around a stretch.
    void setBesideDecimation (voicedecimation::Beside* job) noexcept { beside = job; }
    voicedecimation::Beside* besideDecimation() const noexcept { return beside; }

private:
    using Lanes = std::array<float, 4>;
    using Masks = std::array<std::uint32_t, 4>; // all ones or all zeros per lane

    struct Stage
    {
        Lanes s1 {}, s2 {}, a1 {}, a2 {}, a3 {}, k {};
        Masks lowPass {}, highPass {}, bandPass {}, notch {}, peak {}; // the response's output
    };

    Stage stage1, stage2;
    voicedecimation::Beside* beside = nullptr;
    Lanes dryAmount {}, dryTarget {}, dryCoefficient {};
    Lanes lastDrive { 1.0f, 1.0f, 1.0f, 1.0f }, lastDriveRoot { 1.0f, 1.0f, 1.0f, 1.0f };
    Masks stateVariableModel {}; // model 4: tanh in, 0.98 out, one section
    Masks passes {};             // the response bypasses the sections
    Masks secondStage {};        // 24 dB: the second section follows
    bool anyStateVariable = false, anySecondStage = false;
    // Every lane that runs sections runs them plainly (no State Variable
    // shaping) through one section or all through two: the common settings,
    // which get loops with no per-lane choice in them. A lane whose response
    // passes runs no section, so its masks take no part in these.
    bool plainSections = false, allSecondStage = false, lowPassOnly = false, anyPassing = false;

    // What the plain loops do after the sections: nothing (every lane
    // filtered, no Bypass in force), the input in place of the filtered value
    // on the lanes a Bypass holds at the input (the usual filter 2), or the
    // general blend with the dry input, and the passing lanes.
    enum class PlainOutput
    {
        filtered,
        inputOrFiltered,
        blended
    };

    struct PlainRun;
    // predriven: the drive of each stretch of samples is evaluated ahead of
    // the sections, two samples at a time (see VoiceFilterDrive.h).
    template <int style, bool unitDrive, bool lowPassOnly, bool twoStages, bool mixdown, PlainOutput output, bool predriven>
    static void runPlain (const PlainRun& run, Stage& first, Stage& second) noexcept;
    bool canRunPlain (int style1, int style2) const noexcept;
    // prepareGroup's work once canRunPlain holds: the drive gains taken, the
    // lane's drive, Bypass amounts, passing lanes and sections, and its kind.
    void takeLane (float b1, int style1, float b2, voicegroupfilter::Lane& lane, voicegroupfilter::Kind& kind) noexcept;
    template <bool mixdown>
    void dispatchPlain (PlainRun& run, float b1, float b2, int style) noexcept;
    void processGeneral (const float* in, int inStride, float* out, int numSamples, float b1, int style1, float b2,
                         int style2) noexcept;
};

struct StereoCutoffs
{
    float left;
    float right;
};

// A cutoff split by a spread in semitones: half the spread down on the left,
// half up on the right, each held to 10..20,000 Hz. No spread leaves the cutoff
// as it is.
StereoCutoffs computeStereoCutoffs (float cutoff, float spreadSemitones) noexcept;
} // namespace kvane
