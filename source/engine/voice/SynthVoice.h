#pragma once

#include "effects/AntiAliasFilter.h"
#include "engine/modulation/Envelope.h"
#include "engine/modulation/Lfo.h"
#include "dsp/LinearSmoother.h"
#include "engine/modulation/ModMatrix.h"
#include "engine/modulation/MsegGenerator.h"
#include "engine/sources/NebulaCloud.h"
#include "engine/live/SceneEvaluationState.h"
#include "engine/voice/VoiceAmpAhead.h"
#include "engine/voice/VoiceCallRows.h"
#include "engine/voice/VoiceFilters.h"
#include "engine/voice/VoiceModulatorRuns.h"
#include "engine/voice/VoiceNoise.h"
#include "engine/voice/VoiceSettings.h"
#include "engine/voice/VoiceSmootherSteps.h"
#include "engine/sources/UnisonOscillatorBank.h"
#include "engine/sources/WavetableOscillator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <xmmintrin.h>

namespace kvane
{
struct EngineParameters;
class WavetableBank;

// What the engine hands every voice for one host sample: the vector motion
// offset and the values of the global LFO 1-4 and MSEG 1-2.
struct VoiceHostInputs
{
    float motionX = 0.0f, motionY = 0.0f;
    std::array<float, 6> global {};
    bool globalsRead = false; // the engine's matrix or the editor's capture reads this sample's values
};

// One note of the synthesizer: four wavetable oscillators with up to eight
// unison copies each, a sub oscillator, noise, granular clouds, osc2-to-osc1
// phase modulation, ring modulation, vector mixing and sculpting, two stereo
// filters, four envelopes, four LFOs, two MSEGs and a per-voice modulation
// matrix, rendered oversampled and decimated to the host rate.
//
// A plain record that owns every member by value: the engine preallocates 64
// of them in one aligned block and never allocates a voice afterwards. Every
// operation runs on the audio thread and never allocates, locks or fails.
class alignas (32) SynthVoice
{
public:
    static constexpr int maxUnison = 8;
    static constexpr int numSmoothers = 35;

    // The oversampling factor of a "qualityMode": ECO 1x, NORMAL 2x, HIGH 4x.
    static constexpr int oversamplingFor (int quality) noexcept { return quality == 0 ? 1 : (quality == 2 ? 4 : 2); }

    SynthVoice() noexcept;

    void prepare (double hostRate, const std::array<const WavetableBank*, 4>& newBanks) noexcept;
    void setOscillatorBanks (const std::array<const WavetableBank*, 4>& newBanks) noexcept;
    // Takes a record: taken is the record's voice part as VoiceSettings::takeFrom
    // gives it, which the engine takes once for all its voices.
    void applySettings (const EngineParameters& snapshot, const VoiceSettings& taken) noexcept;
    // The same for a voice that holds the settings changes was found from
    // (VoiceSettingsChanges::between those and taken): it skips the compares.
    void applySettings (const EngineParameters& snapshot, const VoiceSettings& taken,
                        const VoiceSettingsChanges& changes) noexcept;
    // What applySettings does at a block start beyond taking the settings,
    // for a voice that holds them already: the pitch and the filters follow
    // the modulation as of now.
    void refreshAtBlockStart() noexcept;
    // The same for a voice on its own: it takes the record's voice part itself.
    void applySettings (const EngineParameters& snapshot) noexcept;

    void noteOn (int note, float velocity, int channel, std::uint64_t startOrder) noexcept;
    void legatoNoteOn (int note, float velocity, int channel, std::uint64_t startOrder, float glideSeconds,
                       bool restartEnvelopes, bool restartModulators) noexcept;
    void noteOff() noexcept;
    // The key is up while the sustain pedal holds the note.
    void markKeyReleased() noexcept
    {
        keyHeld = false;
        polyPressure = 0.0f;
    }
    void kill() noexcept { reset(); }
    void reset() noexcept;

    // Adds the voice's next host-rate sample to the two accumulators.
    void renderSample (float& left, float& right, bool publishTelemetry) noexcept;
    // Adds the voice's next numSamples host-rate samples to the accumulators,
    // taking each sample's inputs first, as renderSample does sample by sample;
    // the telemetry is published on sample publishAt (-1: none). A voice that
    // falls idle stops there; idleRenders marks it as rendered while idle
    // (Mono and Legato's voice 0), which forgets its note.
    void renderBlock (float* left, float* right, int numSamples, const VoiceHostInputs* inputs, int publishAt,
                      bool idleRenders) noexcept;
    // renderBlock before its decimation: adds numSamples x getOversamplingFactor()
    // internal-rate samples to internalL and internalR, for a caller that
    // decimates the sum of several voices at once (with the voice's filter
    // design, voicedecimation::decimateAdd). The voice's own decimation
    // filters are left as they are.
    void renderInternalBlock (float* internalL, float* internalR, int numSamples, const VoiceHostInputs* inputs,
                              int publishAt, bool idleRenders) noexcept;
    // For a voice rendering alone through renderInternalBlock: the caller's
    // decimation of the voice's samples, which the voice's filter kernel
    // runs on each chunk it handed back as it filters the next (see
    // voicedecimation::Beside); nullptr for none.
    void setBesideDecimation (voicedecimation::Beside* job) noexcept { filterQuad.setBesideDecimation (job); }

    // renderInternalBlock (internal) or renderBlock for count voices (1..4)
    // side by side, which must share an oversampling factor: the voices run
    // host sample stretch by stretch in turn, and their filters' runs of a
    // stretch that allow it (see prepareGroupLane) go through one group loop
    // (voicegroupfilter) together. Each voice's samples are the same bit for
    // bit as rendered alone, and they are added in the order of voices on
    // every sample. A voice that ends drops out of the group at that stretch.
    static void renderGroup (SynthVoice* const* voices, int count, float* left, float* right, int numSamples,
                             const VoiceHostInputs* inputs, int publishAt, bool idleRenders, bool internal) noexcept;
    // How many voices renderGroup takes side by side: 1 while grouping is off
    // or the processor has no wide form of the group loop.
    static int groupWidth() noexcept;
    // How many voices like this one renderGroup takes side by side where
    // grouping is on: four where the filters run off the vector path with
    // blocks in the ladder lanes (a lane block's chain of dependent steps,
    // not its work, sets the lanes' pace, so more voices a call cost little
    // more than two), otherwise groupWidth().
    int groupWidthOfKind() const noexcept;
    // Tests and benchmarks only (not while audio runs): false renders every
    // voice on its own, the reference the group loop matches bit for bit.
    static void setRenderInGroups (bool on) noexcept;

    void setPitchBend (float semitones) noexcept;
    void setPolyPressure (float value) noexcept;
    void setReleaseVelocity (float value) noexcept;
    void setMpePressure (float value) noexcept;
    void setChannelExpression (float modWheel, float channelPressure, float timbre, float midiCc,
                               const std::array<float, 8>& macros) noexcept;
    void setGlobalModulatorValues (float lfo1, float lfo2, float lfo3, float lfo4, float mseg1, float mseg2) noexcept;
    void setVectorMotionOffset (float x, float y) noexcept;
    void setTempo (double bpm) noexcept;
    void restartTransportModulators() noexcept;
    // The engine hands the record this voice took last: the next
    // applySettings keeps the routes its matrix holds instead of comparing
    // every route with the record's.
    void keepRoutesAtNextSettings() noexcept { routesKept = true; }
    // Likewise for the LFO and MSEG settings, when the record's modulators
    // are those the voice took last.
    void keepModulatorsAtNextSettings() noexcept { modulatorsKept = true; }

    bool isActive() const noexcept { return envelopes[0].isActive(); }
    // The host samples the last renderBlock, renderInternalBlock or
    // renderGroup call rendered before the voice ended (all of them while it
    // sounds on): where within a stretch the voice fell silent.
    int getRenderedHostSamples() const noexcept { return renderedHostSamples; }
    bool isReleasing() const noexcept { return envelopes[0].isReleasing(); }
    float getLevel() const noexcept { return envelopes[0].getLevel(); }
    int getNote() const noexcept { return note; }
    int getChannel() const noexcept { return channel; }
    float getVelocity() const noexcept { return velocity; }
    std::uint64_t getStartOrder() const noexcept { return startOrder; }
    bool isKeyHeld() const noexcept { return keyHeld; }
    SceneEvaluationState getTelemetry() const noexcept;

    // Read-outs for tests and the editor.
    const VoiceSettings& getSettings() const noexcept { return settings; }
    int getOversamplingFactor() const noexcept { return oversampling; }
    int getControlInterval() const noexcept { return controlInterval; }
    double getInternalRate() const noexcept { return internalRate; }
    double getCurrentNote() const noexcept { return currentNote; }
    float getPitchBend() const noexcept { return pitchBend; }
    float getModWheel() const noexcept { return modWheel; }
    float getChannelPressure() const noexcept { return channelPressure; }
    float getPolyPressure() const noexcept { return polyPressure; }
    float getReleaseVelocity() const noexcept { return releaseVelocity; }
    float getMpePressure() const noexcept { return mpePressure; }
    float getMidiCc() const noexcept { return midiCc; }
    float getMacro (int index) const noexcept { return macros[(std::size_t) index]; }
    float getNoteRandom() const noexcept { return noteRandom; }
    float getDetuneRandom (int copy) const noexcept { return detuneRandoms[(std::size_t) copy]; }
    float getPanRandom (int copy) const noexcept { return panRandoms[(std::size_t) copy]; }
    float getUnisonNormaliser() const noexcept { return unisonNormaliser; }
    // Left (side 0) or right (side 1) gain of a unison copy of oscillator 0-3.
    float getUnisonPanGain (int oscillator, int side, int copy) const noexcept
    {
        return unisonPanGains[(std::size_t) ((oscillator * 2 + side) * maxUnison + copy)];
    }
    // A copy's settings and frequency; its running phase is getOscillatorPhase.
    const WavetableOscillator& getOscillator (int oscillator, int copy) const noexcept
    {
        return oscillators[(std::size_t) oscillator].getCopy (copy);
    }
    double getOscillatorPhase (int oscillator, int copy) const noexcept
    {
        return oscillators[(std::size_t) oscillator].getPhase (copy);
    }
    const WavetableOscillator& getSubOscillator() const noexcept { return subOscillator; }
    const VoiceFilter& getFilter (int index) const noexcept { return filters[(std::size_t) index]; }
    const std::array<float, 4>& getCornerGains() const noexcept { return cornerGains; }
    const NebulaCloud& getCloud (int oscillator) const noexcept { return clouds[(std::size_t) oscillator]; }
    // An envelope as it stands, with any steps it owes taken (ENV 2-4 that
    // nothing reads take their steps only when something does).
    Envelope getEnvelope (int index) const noexcept;
    // Between render calls the modulators nothing reads owe fewer steps than
    // this: a call that leaves that many owed takes them. Whatever reads one
    // (the telemetry steps a copy of ENV 2-4 through what they owe) or settles
    // them (a note, a setting) then pays for at most this many, however long
    // the note has been held with them unread.
    static constexpr int maxModulatorBacklog = 1024;
    // The steps the unread modulators owe now.
    int getModulatorBacklog() const noexcept { return modulatorBacklog; }
    const ModMatrix& getModMatrix() const noexcept { return matrix; }
    const ModDestinationValues& getModulation() const noexcept { return modulation; }
    std::uint32_t getRandomState() const noexcept { return randomState; }
    float getDeclickOffset (int side) const noexcept { return declickOffset[(std::size_t) side]; }

    // Tests only (not while audio runs): false renders every source whatever
    // its level, the reference that skipping silent sources matches bit for bit.
    static void setSkipSilentSources (bool skip) noexcept;
    // Tests only (not while audio runs): false steps every modulator and
    // writes every source value on every sample, the reference that the
    // deferred steps and the once-a-block source values match bit for bit.
    static void setModulationShortcuts (bool on) noexcept;
    // Tests only (not while audio runs): false renders every internal
    // sample's sources on their own, the reference that rendering them in
    // runs of samples matches bit for bit.
    static void setRenderSourcesInRuns (bool inRuns) noexcept;
    // Tests only (not while audio runs): true ends the oscillators' and the
    // filters' runs at every control update, the reference that runs going on
    // across updates that change nothing they read match bit for bit.
    static void setEndRunsAtControlUpdates (bool end) noexcept;
    // Tests only (not while audio runs): false mixes and routes a run's
    // copies four samples at a time, the reference that mixing and routing
    // the whole run in one pass matches bit for bit.
    static void setMixRunsWhole (bool whole) noexcept;
    // Tests only (not while audio runs): false ends the sources' run at every
    // sample whose wavetable positions, oscillator gains or ring amount
    // differ from the last one's, the reference that carrying them sample by
    // sample through one run (a ramp) matches bit for bit.
    static void setRenderSourcesInRamps (bool inRamps) noexcept;
    // Tests only (not while audio runs): false ends the filters' run at every
    // sample while their smoothers move, the reference that running the
    // run's filters at each sample's kept values (in one pass through
    // voicefilterglide::run, or sample by sample where it cannot take the
    // run: chainReplays) matches bit for bit.
    static void setReplayFilterGlides (bool replay) noexcept;
    // Tests only (not while audio runs): false stores and reloads the filters'
    // vector path at every coefficient update, the reference that retuning it
    // in place (retuneFilterQuad) matches bit for bit.
    static void setRetuneFilters (bool retune) noexcept;
    // Tests only (not while audio runs): false ends the filters' run at every
    // control update that moves what they read, the reference that carrying
    // it across such updates in cuts (ChainCut) matches bit for bit.
    static void setCutChainRuns (bool cut) noexcept;
    // Tests only (not while audio runs): false prepares every internal sample
    // on its own, the reference that preparing a stretch of samples in which
    // nothing moves in one pass matches bit for bit.
    static void setQuietStretches (bool on) noexcept;
    // Tests only (not while audio runs): false sets every render call up
    // afresh (the oscillators' state and the control update worked out again,
    // the pitch and filters refreshed at the block start), has the
    // modulators nobody reads take their steps at every call's end and the
    // drift phase step on every sample: the reference that carrying all this
    // from one call to the next while nothing outside the render moved (and
    // counting the steps of a drift phase nobody reads) matches bit for bit.
    static void setKeepSetUpBetweenCalls (bool keep) noexcept;
    // Tests only (not while audio runs): false starts the sources' run afresh
    // at every stretch of host samples (its plan worked out again), the
    // reference that carrying the last stretch's run on into the next while
    // nothing it was made from moved matches bit for bit.
    static void setCarrySourceRuns (bool carry) noexcept;
    // Tests only (not while audio runs): false builds the oscillators' state
    // whole on every sample on which it does not hold, the reference that
    // building only the wavetable positions, warp amounts and sculpt total
    // (and, under the default corners and no morph, the vector and its
    // sculpt amounts), where nothing else it reads moved, matches bit for bit.
    static void setBuildMovedStateOnly (bool movedOnly) noexcept;
    // Tests only (not while audio runs): true fills the rows every render
    // call holds for its runs with value before the voice takes them (false:
    // they are left as the call finds them), so that a row read before the
    // call wrote it shows in the output.
    static void setCallRowsFill (bool fill, float value = 0.0f) noexcept;

    // Exchanges the whole state of two voices in place. A voice is far too
    // large to pass through a temporary on the audio thread's stack.
    static void swapStates (SynthVoice& a, SynthVoice& b) noexcept;

    // The polarity-preserving blend of filter 1's (c < 0) or filter 2's
    // (c > 0) stereo pair towards one side.
    static void stereoBlend (float& left, float& right, float c) noexcept;

private:
    // Below this smoothed gain oscillators 3 and 4 count as silent for the
    // output normaliser, and sleep.
    static constexpr float audibleOscillatorGain = 1.0e-6f;

    // What one internal sample has computed before the oscillators run.
    struct SampleState
    {
        std::array<float, 4> position {};
        std::array<float, 4> level {};      // L(k), 0..2
        std::array<float, 4> warp {};
        std::array<float, 4> sculpt {};     // a(k)
        float fm = 0.0f;
        float ring = 0.0f;
        float vectorX = 0.0f, vectorY = 0.0f, morph = 0.0f;
        float sculptTotal = 0.0f;           // s1 + s2 + s3 + s4
    };

    void setQuality (int quality) noexcept;
    void updateSmootherTargets() noexcept;
    void updateEnvelopeSettings() noexcept;
    void updateModulatorSettings (const EngineParameters& snapshot) noexcept;
    void updateOscillatorEngines() noexcept;

    void drawPerNoteRandoms() noexcept;
    void updateUnisonPan() noexcept;
    void updatePitch() noexcept;
    // The curved spread offsets of the copies for the unison count and curve
    // in force, worked out when either moved.
    const std::array<double, maxUnison>& unisonOffsets() noexcept;
    void resetUnisonPhases() noexcept;
    float oscillatorStartPhase (int oscillator, int copy) const noexcept;

    // Which sources one internal sample runs, decided from its state and the
    // oscillators' gains before any of them runs.
    struct SourcePlan
    {
        std::array<bool, 4> awake {};  // oscillators 3 and 4 sleep, phases held, below the audible floor
        std::array<bool, 4> render {}; // false: the copies only step their phases
        bool fmFeeds = false;          // osc2 phase-modulates osc1
        bool sync = false;             // osc1's wraps restart osc2
    };
    SourcePlan planSources (const SampleState& st, const std::array<float, 4>& oscillatorGain) const noexcept;
    bool isAwake (std::size_t oscillator) const noexcept;
    // One internal sample of every unison copy of the four oscillators (rows
    // of maxUnison, copies beyond the unison count hold 0), sculpted, in
    // osc1..osc4 order; returns the sub oscillator plus the noise.
    using CopySamples = std::array<std::array<float, maxUnison>, 4>;
    float renderSources (const SampleState& st, const SourcePlan& plan, CopySamples& copies) noexcept;
    float renderSubAndNoise (float subLevel, float noiseLevel) noexcept;
    // renderSubAndNoise over count samples at levels that hold for them all,
    // mono[t] getting sample t; a silent sub or white noise steps its state
    // over them all at once.
    void renderSubAndNoiseRun (float subLevel, float noiseLevel, int count, float* mono) noexcept;
    bool subHeard (float subLevel) const noexcept;
    bool noiseHeard (float noiseLevel) const noexcept;
    // One internal sample up to the filters: the inputs of filter 1, filter 2
    // and the direct path, and the amplifier's gain.
    struct ChainSample
    {
        enum State : std::int32_t
        {
            silent,      // the voice had ended: nothing ran
            filtersOnly, // the voice ended on this sample after its filters
            sounding
        };
        float aL, aR, bL, bR, dL, dR;
        float gain;
        State state;
    };
    // Host samples per pass of the voice: what every pass sets up (the
    // stretch's planning, the sources' mix, the filters' lanes, the hand-over)
    // is shared over this many, and at 2x a pass is one sources' run
    // (maxSourceRun), while a group's scratch still sits in the first-level
    // cache.
    static constexpr int maxBlockSamples = 64;
    static constexpr int maxOversampling = 4;
    // A host stretch's chain and internal-rate output.
    struct ChunkScratch
    {
        std::array<ChainSample, maxBlockSamples * maxOversampling> chain;
        alignas (16) std::array<float, maxBlockSamples * maxOversampling> internalL, internalR;
    };
    // With deferred, the stretch's buffers are the scratch's, and its last
    // chain run (and what follows it) is left pending for the group:
    // finishDeferredChunk runs it.
    bool renderHostSamples (float* left, float* right, int numSamples, const VoiceHostInputs* inputs, int publishAt,
                            bool idleRenders, ChunkScratch* deferred = nullptr) noexcept;
    // The pending run as a lane of the group loop: its filtered sample count,
    // or -1 where the run needs the voice's own path.
    int prepareGroupLane (voicegroupfilter::Lane& lane, voicegroupfilter::Kind& kind) noexcept;
    // Runs the pending run, whose first filteredAlready samples the group
    // loop has filtered, and hands the stretch back or decimates it.
    void finishDeferredChunk (int filteredAlready) noexcept;
    int deferredHostSamples = 0;
    // The host samples the last renderHostSamples call rendered, and the
    // last block call's total (getRenderedHostSamples).
    int chunkHostSamples = 0;
    int renderedHostSamples = 0;
    float* deferredLeft = nullptr;
    float* deferredRight = nullptr;
    void prepareInternalSample (ChainSample& out) noexcept;
    // How many internal samples from out on (at most limit) can be prepared
    // as one quiet stretch, and preparing them: see VoiceRender.cpp.
    int quietStretchLength (const ChainSample* out, int limit) const noexcept;
    int prepareQuietStretch (ChainSample* out, int count) noexcept;
    static std::array<float, 2> motionOffsetFor (float x, float y) noexcept
    {
        const auto half = [] (float v) { return std::isnan (v) ? 0.0f : std::clamp (v, -0.5f, 0.5f); };
        return { half (x), half (y) };
    }
    void updateDriftStep (float drift) noexcept;
    // The drift phase moves on every internal sample; while the amount is 0
    // nothing reads it, and its steps are only counted (driftStepsOwed),
    // to be taken at the step they were made at before anything reads the
    // phase or changes the step.
    void stepDriftPhase (int steps) noexcept;
    void oweDriftSteps (int steps) noexcept;
    void settleDriftPhase() noexcept;

    // The sources' part of an internal sample: the oscillators, sub and noise,
    // the panned sums and the routing into the filters' inputs of out. A
    // sample whose oscillators are given exactly what the previous one was
    // given joins that sample's run; a run's oscillators render all its
    // samples in one call each when the run ends (flushSourceRun), which must
    // happen before anything changes their state (pitch, phases) or reads the
    // run's filter inputs.
    // alongRamp: the state differs from the last sample's in its positions,
    // warp amounts, sculpt weights or (with the vector) sculpt amounts alone
    // (see prepareInternalSample).
    // In line where it is taken (VoiceSourceRamp.h).
    void takeSources (const SampleState& st, bool stateHolds, bool alongRamp, float cloudBlend,
                      const std::array<float, 4>& oscillatorGain, ChainSample& out) noexcept;
    // takeSources for a sample that neither holds nor follows the ramp of the
    // run it goes on, or that goes on no run.
    void takeSourcesFurther (const SampleState& st, bool stateHolds, float cloudBlend,
                             const std::array<float, 4>& oscillatorGain, ChainSample& out) noexcept;
    // Whether the sample out goes on the sources' run: it follows the run's
    // last sample, the run has room, and the clouds and the FM index are the
    // run's.
    bool goesOnSourceRun (float cloudBlend, const ChainSample& out) const noexcept;
    // takeSources for a sample that starts a run or renders on its own.
    void startSources (const SampleState& st, float cloudBlend, const std::array<float, 4>& oscillatorGain,
                       ChainSample& out) noexcept;
    void flushSourceRun() noexcept;
    // flushSourceRun at the end of a stretch of host samples: the run's set-up
    // (its state, gains and plan) stays with the voice, and the next
    // stretch's first sample whose sources are given the same (the state
    // held, no cloud blend, the same FM index) takes it on as its own run
    // (resumeSourceRun), as it would have joined the run without the end.
    // A run flushed before its stretch ends, a run started afresh or a move of
    // the set-up drops it.
    void endStretchSources() noexcept;
    void resumeSourceRun (ChainSample& first) noexcept;
    bool sourceRunCarried = false;
    struct SourceSums
    {
        std::array<float, 4> left, right;
        float ringLeft, ringRight;
    };
    // The panned sums of each oscillator's copies and of the ring product, at
    // the oscillators' gains; fresh tells that the rows were just written.
    SourceSums sumCopies (const std::array<const float*, 4>& rows, bool fresh, float ring,
                          const std::array<float, 4>& oscillatorGain) const noexcept;
    void routeSources (const SourceSums& sums, float mono, ChainSample& out) const noexcept;
    // sumCopies and routeSources over four samples of a run at once: each
    // sample's copies are summed in their own lanes exactly as sumCopies sums
    // them, and the pairwise sums of the four samples fold into one sample per
    // lane. Sample t of copy c of oscillator k is rows[k][t * maxUnison + c].
    // What mixFourSamples needs of a run, worked out once when the run ends:
    // the ring's pan gains, the gains, and what is known to sum to exactly +0.
    struct RunMix
    {
        alignas (16) float ringPan[2][maxUnison]; // side, copy
        float gain[4], ringGain;
        std::size_t groups; // copy groups in use
        std::size_t columns; // 1 or 2: only so many copies can hold more than +0; 0: any
        bool silent[4], ringSilent;
    };
    void prepareRunMix (const std::array<bool, 4>& zeroFilled, float ring, const std::array<float, 4>& oscillatorGain,
                        RunMix& mix) const noexcept;
    void mixFourSamples (const std::array<const float*, 4>& rows, const float* mono, const RunMix& mix,
                         ChainSample* out) const noexcept;
    // The sums of mixFourSamples, before their routing.
    void sumFourSamples (const std::array<const float*, 4>& rows, const RunMix& mix, __m128 (&left)[4],
                         __m128 (&right)[4], __m128& ringLeft, __m128& ringRight) const noexcept;
    // mixFourSamples over quads * 4 samples of a run whose copies beyond the
    // first one or two add nothing (RunMix::columns), with what holds for
    // the run (pans, gains, routes, the oscillators that add nothing) taken
    // once.
    void mixColumnsRun (const std::array<const float*, 4>& rows, const float* mono, const RunMix& mix, int quads,
                        ChainSample* out) const noexcept;
    // The routing of mixFourSamples: the four samples' sums (sample t in lane
    // t) into the filters' and the direct path's inputs.
    void routeFourSamples (const __m128 (&left)[4], const __m128 (&right)[4], __m128 ringLeft, __m128 ringRight,
                           const float* mono, ChainSample* out) const noexcept;
    static constexpr int maxSourceRun = 2 * maxBlockSamples;
    struct SourceRun
    {
        ChainSample* first = nullptr; // count consecutive samples of the block's chain
        int count = 0;
        SampleState state;
        SourcePlan plan;
        std::array<float, 4> oscillatorGain {};
        std::array<float, 4> sculptWeights {};
        float fmIndex = 0.0f;
        float subLevel = 1.0f, noiseLevel = 1.0f;
        // A ramp: a run whose wavetable positions, oscillator gains or ring
        // amount move from sample to sample while everything else the
        // sources read holds. state, oscillatorGain then hold the latest
        // sample's; the arrays hold each sample's values up to recorded, and
        // the samples from there on repeat the latest. moves has a bit for
        // each value that moved (rampLanes), which rampMovesOf sums up by kind.
        unsigned moves = 0;
        int recorded = 0;
        // Which of state's gains, FM amount and ring are 0 and whether it
        // sculpts, as a ramp holds them (rampZerosOf).
        unsigned zeros = 0;
        // The rows live in the render call's frame (RowsOfCall): a run ends
        // within its call, and only its set-up carries to the next.
        // Each sample's positions and warp amounts as a ramp records them, the
        // four oscillators' side by side (one store a sample); the run's end
        // lays them out as the rows positions and warps, which the renders
        // read.
        CallRows<std::array<float, 4>, maxSourceRun> positionsAt, warpsAt;
        CallRows<std::array<float, maxSourceRun>, 4> positions;
        CallRows<std::array<float, 4>, maxSourceRun> gains;
        CallRows<float, maxSourceRun> rings;
        // A ramp's sculpt amounts a(k) of each sample (rampSculptMoves), and
        // its sculpt weights (rampWeightsMove: the sculpt smoothers gliding).
        CallRows<std::array<float, 4>, maxSourceRun> sculpts;
        CallRows<std::array<float, 4>, maxSourceRun> weights;
        // A ramp's phase modulation amount of each sample (rampFmMoves: the
        // FM amount's smoother or its modulation gliding).
        CallRows<float, maxSourceRun> fms;
        // A ramp's warp amounts of each sample (rampWarpsMove: a warp's
        // smoother or its modulation gliding).
        CallRows<std::array<float, maxSourceRun>, 4> warps;
        // A run with the clouds blending in: the clouds render when the run
        // ends, each over the whole run (they keep their own state and read
        // nothing the oscillators give), then blend into the sums. Bit k of
        // cloudPlan: oscillator k's cloud is heard (its gain above the floor)
        // on every sample of the run. cloudLeft[k][t] holds sample t's pan of
        // cloud k until then, and then its gain times its sculpted cloud.
        bool clouds = false;
        unsigned cloudPlan = 0;
        CallRows<std::array<float, maxSourceRun>, 4> cloudLeft, cloudRight;
        // The clouds' pans move only with their smoothers: those of the samples
        // from pansFrom on are cloudPans, written into cloudLeft when they move
        // and at the run's end (samples whose clouds wait write their own).
        std::array<float, 4> cloudPans {};
        int pansFrom = 0;
        CallRows<float, maxSourceRun> cloudBlends;
        // Samples whose oscillators rendered one by one (an awake oscillator
        // at gain 0 whose copies cannot skip their reads) while
        // their clouds wait for the run's end as a run's do (clouds is set as
        // well): each sample's sums and sub-and-noise are kept until the
        // clouds blend in and the sums are routed. The arrays above hold each
        // sample's positions, gains, sculpt amounts and weights (recorded up
        // to count); cloudsSculpted: some sample sculpts.
        bool cloudsOnly = false;
        bool cloudsSculpted = false;
        CallRows<SourceSums, maxSourceRun> sums;
        CallRows<float, maxSourceRun> monos;
    };
    static constexpr unsigned rampGainsMove = 1u << 4;
    static constexpr unsigned rampSculptMoves = 1u << 5;
    static constexpr unsigned rampWeightsMove = 1u << 6;
    static constexpr unsigned rampFmMoves = 1u << 7;
    static constexpr unsigned rampWarpsMove = 1u << 8;
    // SourceRun::moves: bit k for oscillator k's position, 4 + k its warp
    // amount, 8 + k its sculpt amount, 12 + k its sculpt weight, 16 + k its
    // gain, then the ring and the FM amount; rampMovesOf gives bit k for
    // oscillator k's position and one of the flags above for each other kind.
    static constexpr unsigned rampLaneRing = 1u << 20;
    static constexpr unsigned rampLaneFm = 1u << 21;
    static constexpr unsigned rampMovesOf (unsigned lanes) noexcept
    {
        return (lanes & 0xfu) | ((lanes & 0xf0u) != 0 ? rampWarpsMove : 0u) | ((lanes & 0xf00u) != 0 ? rampSculptMoves : 0u)
             | ((lanes & 0xf000u) != 0 ? rampWeightsMove : 0u) | ((lanes & (0xf0000u | rampLaneRing)) != 0 ? rampGainsMove : 0u)
             | ((lanes & rampLaneFm) != 0 ? rampFmMoves : 0u);
    }
    // Lays out the recorded positions (and warp amounts) of samples [0, count) as rows.
    void layOutRamp (int count, bool warps) noexcept;
    // The clouds an oscillator gain lets through, one bit per oscillator.
    static unsigned cloudPlanOf (const std::array<float, 4>& oscillatorGain) noexcept;
    // Renders the heard clouds of one sample and sculpts them: left[k] and
    // right[k] get oscillator k's gain times its sculpted cloud.
    void renderClouds (const SampleState& st, unsigned plan, const std::array<float, 4>& oscillatorGain, float* left,
                       float* right) noexcept;
    // A run's sample t takes what its clouds read that no ramp carries.
    void takeClouds (const SampleState& st, const std::array<float, 4>& oscillatorGain, float cloudBlend, int t) noexcept;
    // Gives the run's samples from pansFrom up to end their clouds' pans.
    void layOutCloudPans (int end) noexcept;
    // A sample rendered on its own joins the run whose clouds wait (see
    // SourceRun::cloudsOnly) with its sums and sub-and-noise.
    void deferClouds (const SampleState& st, const std::array<float, 4>& oscillatorGain, float cloudBlend,
                      const SourceSums& sums, float mono) noexcept;
    // Renders a run's waiting clouds, blends them into each sample's sums and
    // routes them.
    void flushCloudsOnlyRun() noexcept;
    SourceRun sourceRun;
    // Takes a sample that differs from the run's last only in what a ramp
    // carries; false when it differs in more.
    bool joinRamp (const SampleState& st, const std::array<float, 4>& oscillatorGain) noexcept;
    // joinRamp for a sample whose state differs from the run's last sample's
    // in its positions, warp amounts, sculpt amounts or weights alone (and the
    // vector, which only the gains read), everything else it would compare
    // known to hold.
    void followRamp (const SampleState& st) noexcept;
    void recordRampUpTo (int end) noexcept;
    // The filters and the amplifier over a run of internal samples.
    // The first filteredAlready samples' filters have run (their outputs
    // before the amplifier are in outL and outR).
    void runChain (const ChainSample* samples, int count, float* outL, float* outR, int filteredAlready = 0) noexcept;
    // The block's samples whose filters and amplifier have not run yet, from
    // start up to the sample being prepared (end); set only while
    // renderHostSamples runs. endChainRun runs them (their sources first).
    struct PendingChain
    {
        ChainSample* samples = nullptr;
        float* outL = nullptr;
        float* outR = nullptr;
        int start = 0, end = 0;
    };
    PendingChain pendingChain;
    // While the filters' own smoothers move (a drive, a mix, the balance or
    // the spread gliding), each pending sample keeps their values as its
    // filters read them, and endChainRun runs those samples' filters at
    // their values (chainReplays: in one pass where voicefilterglide::run
    // takes the run, else one by one), as it would have run each at the
    // next sample: the sources' run goes on across them.
    static constexpr int chainShareCount = 6;
    CallRows<std::array<float, chainShareCount>, maxBlockSamples * maxOversampling> chainShares; // see RowsOfCall
    bool chainReplays = false;
    // The control-rate sums the filters' runs read, one value a run.
    static constexpr std::array<ModDestinationValues::Sum, chainShareCount> chainShareSums {
        ModDestinationValues::filter1Drive, ModDestinationValues::filter2Drive, ModDestinationValues::filter1Mix,
        ModDestinationValues::filter2Mix,   ModDestinationValues::filterBalance, ModDestinationValues::filterStereoSpread
    };
    // The pending run goes on across a control update that moves only what
    // the filters take per run and, on the vector path, its coefficients
    // (FilterChange::runShares, retune): each such update closes a cut, the
    // samples before it with the sums and coefficients in force on them,
    // and endChainRun runs the cuts in order, each at its own, before the
    // samples after the last (VoiceChainCuts.cpp). The sources' run then
    // goes on across those updates. A full set of cuts ends the run.
    struct ChainCut
    {
        VoiceFilterQuad::SectionCoefficients coefficients;
        std::array<float, chainShareCount> sums;
        int end;                // the cut's samples end here (pending.samples' index)
        bool holdsCoefficients; // the vector path was loaded: coefficients are its own
    };
    static constexpr int maxChainCuts = 8;
    CallRows<ChainCut, maxChainCuts> chainCuts; // see RowsOfCall
    int chainCutCount = 0;
    // Closes a cut at the sample being prepared, before its control update
    // takes the new modulation; false where the run must end instead.
    bool cutChainRun() noexcept;
    // Runs the cuts (their sources rendered), leaving the samples after the
    // last one pending at the values in force.
    void runChainCuts (bool replays) noexcept;
    // endChainRun's work over the pending samples from start to end, all at
    // the values in force.
    void runPendingChain (bool replays) noexcept;
    // The rows of one render call's runs: the source run's rows and the
    // filters' shares of the pending chain (chainShares). A call holds them in
    // its frame, left as they come (every row is written before it is read),
    // and hands them to the voice for its length.
    struct RowsOfCall
    {
        alignas (64) std::array<std::array<float, 4>, maxSourceRun> positionsAt, warpsAt;
        alignas (64) std::array<std::array<float, maxSourceRun>, 4> positions;
        alignas (64) std::array<std::array<float, 4>, maxSourceRun> gains;
        alignas (64) std::array<float, maxSourceRun> rings;
        alignas (64) std::array<std::array<float, 4>, maxSourceRun> sculpts;
        alignas (64) std::array<std::array<float, 4>, maxSourceRun> weights;
        alignas (64) std::array<float, maxSourceRun> fms;
        alignas (64) std::array<std::array<float, maxSourceRun>, 4> warps;
        alignas (64) std::array<std::array<float, maxSourceRun>, 4> cloudLeft, cloudRight;
        alignas (64) std::array<float, maxSourceRun> cloudBlends;
        alignas (64) std::array<SourceSums, maxSourceRun> sums;
        alignas (64) std::array<float, maxSourceRun> monos;
        alignas (64) std::array<std::array<float, chainShareCount>, maxBlockSamples * maxOversampling> chainShares;
        alignas (64) std::array<ChainCut, maxChainCuts> chainCuts;
    };
    // Points the voice's rows at those of a call for as long as it lives.
    class CallRowsInUse
    {
    public:
        CallRowsInUse (SynthVoice& voice, RowsOfCall& rows) noexcept;
        ~CallRowsInUse();
        CallRowsInUse (const CallRowsInUse&) = delete;
        CallRowsInUse& operator= (const CallRowsInUse&) = delete;

    private:
        SynthVoice& voice;
    };
    void useCallRows (RowsOfCall* rows) noexcept;
    void endChainRun() noexcept;
    void evaluateModulation() noexcept;
    void evaluateModulationInFull() noexcept;
    // A sample after one that took the routes alone (modulationLean) skips
    // the questions the call's start and the plan answered; lean picks that
    // form of the one evaluation (VoiceModulation.cpp).
    void evaluateRoutesAlone() noexcept;
    // In line where it is taken (VoiceRunAheadSample.h).
    bool takeRunAheadSample() noexcept;
    template <bool lean>
    void evaluateModulationAs() noexcept;
    // The live modulators' values a run ahead (modulatorRuns, last among the
    // members): filled when the routes alone read them, dropped (the
    // modulators put back where the samples taken left them) before anything
    // else reads or steps them. Near a call's end (as far as the last call's
    // length tells) the live modulators step one sample at a time instead,
    // so a call of a sample or a few fills no run it would then take back.
    void fillModulatorRuns (std::uint32_t live, int length) noexcept;
    void dropModulatorRuns() noexcept;
    void stepLiveModulators (std::uint32_t live) noexcept;
    // The per-voice modulators nothing but the telemetry reads, as long as
    // the plan holds.
    std::uint32_t findUnreadModulators() const noexcept;
    // Takes the modulator steps evaluateModulation only counted. The steps
    // are owed across render calls too, while the same modulators go unread:
    // everything that touches a modulator from outside the render (a note,
    // a setting, the tempo, the transport, the quality, a reset) settles
    // them first, and the read-outs show them settled.
    void settleModulators() noexcept;
    // Envelope e (0-3) as it stands once its owed steps are taken.
    Envelope settledEnvelope (std::size_t e) const noexcept;
    // Called when a call's internal samples are done: the next call writes
    // its steady sources afresh.
    void finishModulationBlock() noexcept;
    // Called as a call begins: the plan of which modulators go unread is
    // worked out afresh after a move of the set-up.
    void beginModulationBlock (bool setUpMovedSinceLastCall) noexcept;
    std::uint32_t planSwitches = 0; // the shortcut switches the plan was made under
    static inline bool modulationShortcuts = true; // see setModulationShortcuts
    static inline bool sourcesInRamps = true;      // see setRenderSourcesInRamps
    void computeSculpt (SampleState& s) const noexcept;
    void updateCornerGains (const SampleState& s) noexcept;
    void writeTelemetry (const SampleState& s) noexcept;
    std::array<float, 4> sculptWeights() const noexcept;
    float nextNoiseSample() noexcept;

    void updateFilterCoefficients() noexcept;
    // What a control update that takes next as its modulation changes of
    // what the filters' runs read: nothing, only the drive, mix, balance and
    // spread they take once a run (chainShareSums), also coefficients the
    // vector path takes in place (retuneFilterQuad), or more (a reload):
    // see filterChangeAt.
    enum class FilterChange
    {
        none,
        runShares,
        retune,
        reload
    };
    void processFilters (float aL, float aR, float bL, float bR, float dL, float dR, float& outL, float& outR) noexcept;
    void updateDriveGains() noexcept;
    void takeFilterRouting() noexcept;
    // The routing crossfade and the memory of the last output, on one sample.
    void crossfadeFilterOutput (float& l, float& r) noexcept;
    // The filters over a run of samples in one go where the arrangement allows
    // (outputs before the amplifier); false leaves them to processFilters.
    // laneOutputs: the ladder and OTA blocks' outputs of the run, as a group
    // ran them (VoiceLadderLanes::describe's layout), or nullptr to run them.
    static constexpr int maxFilterRun = 32;
    bool processFilterRun (const ChainSample* samples, int count, float* outL, float* outR,
                           float* laneOutputs = nullptr) noexcept;
    // What a run shares: the two filters' mixes and balance gains and the
    // stereo spread, taken once (with the drive gains and routing) per run.
    struct FilterRunShares
    {
        float mix1, mix2, gain1, gain2, spread;
    };
    FilterRunShares takeFilterRunShares() noexcept;
    void runFilterPair (int filter, float inL, float inR, float& outL, float& outR) noexcept;
    float filterMix (int filter) const noexcept;
    // Hands the blocks' running state back from the vector path (or drops it
    // when the blocks are about to be reset anyway).
    void leaveFilterQuad (bool keepState) noexcept;

    // The last internal sample's state, while nothing that feeds it moves.
    SampleState stateCache;
    // The sums the state cache was built from (stateSumGroups' groups, one
    // after the other), while everything else it reads stays as it was then
    // (stateSumsKept; a move of the set-up drops it, and a sample whose sums
    // moved more than a ramp carries keeps none).
    alignas (16) std::array<float, 24> stateCacheSums {};
    bool stateSumsKept = false;
    // Whether the kept sums agree with controlModulation on every lane the
    // state reads: 1 or 0 as last worked out, -1 while unknown (kept under
    // zero modulation, which needs no answer).
    std::int8_t keptSumsAlike = -1;
    // The group of the state's sums in which the last comparison with
    // controlModulation found them apart, looked at first the next time.
    std::uint8_t sumsApartGroup = 0;
    // A sample's sums moved more than a ramp carries: the samples up to the
    // next control update build the whole state without comparing them.
    bool stateSumsMoveMore = false;
    std::array<float, 2> stateCacheMotion {};
    bool stateCacheValid = false;
    // The last control update's pans, pitches, filter coefficients and drift
    // still answer to every input they read (no modulation, smoother, glide
    // or drift amount has moved since, within this block's call): a quiet
    // stretch may pass over the next updates, which would change nothing.
    bool controlSettled = false;
    // Whether a settled update may be passed over: the drift and the clouds
    // are off, and the runs are not to end at every update.
    bool controlUpdatesPass() const noexcept;
    // What every call that renders a block does before and after its passes.
    void beginVoiceBlock() noexcept;
    // Something outside the render calls moved what the oscillators' state
    // or a control update reads (a note, the bend, the settings, the
    // quality, the banks) since the last call: the next one starts its
    // state cache and the control update afresh. While nothing did, a call
    // carries them on from the last one, as one longer call would.
    bool setUpMoved = true;
    // Whether the pitch and filters may be left as they are at a block start:
    // nothing moved since the last call, and its last control update still
    // answered to every input.
    bool setUpHolds() const noexcept;
    static bool keepsSetUpBetweenCalls() noexcept;

    // Caches that skip unchanged pan, pitch, corner-gain and drive computations.
    std::array<float, 12> panCacheKey {};
    bool panCacheValid = false;
    std::array<double, 20> pitchCacheKey {};
    bool pitchCacheValid = false;
    std::array<double, maxUnison> unisonOffsetCache {};
    int unisonOffsetCount = 0; // 0: none worked out yet
    float unisonOffsetCurve = 0.0f;
    // What the amplifier and the sources are given while the state holds.
    std::array<float, 4> heldOscillatorGain {};
    float heldNormaliser = 0.0f;
    float blockVelocityGain = 0.0f; // the velocity's gain, fixed within a block
    std::array<float, 3> cornerCacheKey {};
    bool cornerCacheValid = false;
    std::array<float, 4> cornerGains { 1.0f, 1.0f, 1.0f, 1.0f };
    bool defaultCorners = true;
    struct DriveCache
    {
        float drive = 0.0f;
        float modulation = 0.0f;
        bool valid = false;
    };
    std::array<DriveCache, 2> driveCache {};
    std::array<float, 2> driveGains { 1.0f, 1.0f };

    // Declick of a stolen voice.
    std::array<float, 2> lastOutput {};
    std::array<float, 2> declickOffset {};
    bool retriggerPending = false;
    float declickCoefficient = 0.0f;

    std::array<UnisonOscillatorBank, 4> oscillators;
    static_assert (UnisonOscillatorBank::maxCopies == maxUnison);
    float fmIndexModulation = 0.0f;
    float fmIndexCoefficient = 0.0f;
    // Rows of eight copies: osc1 left, osc1 right, osc2 left, ... osc4 right.
    std::array<float, 8 * maxUnison> unisonPanGains {};
    WavetableOscillator subOscillator;
    std::array<NebulaCloud, 4> clouds {};
    // applySettings has run once: what follows from the scene and nebula
    // groups alone (the clouds' amount, size, spread and travel, the corners,
    // the drift's target) holds those groups' values, and settings in which
    // a group did not move leave it as it is.
    bool groupRefreshesMade = false;
    LinearSmoother nebulaAmount;
    std::array<double, 4> nebulaBaseFrequencies { 440.0, 440.0, 440.0, 440.0 };
    // nebulaBaseFrequencies were worked out from the pitch key as it stands.
    bool cloudFrequenciesHold = false;
    std::array<VoiceFilter, 4> filters; // filter 1 left, filter 1 right, filter 2 left, filter 2 right
    VoiceFilterQuad filterQuad;         // holds the blocks' running state while active
    bool filterQuadActive = false;
    // The inputs of the last filter coefficient update.
    // The key holds the arrangement first (both filters' models, responses,
    // stages, formants and key tracking, and the routing), then each
    // filter's own cutoff and resonance inputs, then the two sums both read.
    static constexpr std::size_t filterKeyArrangement = 2 * 9 + 1, filterKeyOwn = 8;
    static constexpr std::size_t filterKeySize = filterKeyArrangement + 2 * filterKeyOwn + 2;
    std::array<float, filterKeySize> filterKey {};
    double filterKeyNote = 0.0;
    bool filterKeyValid = false;
    // The inputs of a coefficient update that takes d as its modulation.
    std::array<float, filterKeySize> makeFilterKey (const ModDestinationValues& d) const noexcept;
    // key: makeFilterKey (next), which updateFilterCoefficients then takes
    // as it is.
    FilterChange filterChangeAt (const ModDestinationValues& next, const std::array<float, filterKeySize>& key) const noexcept;
    // With the key makeFilterKey gives for controlModulation as it stands.
    void updateFilterCoefficients (const std::array<float, filterKeySize>& key) noexcept;
    // Filter f's cutoff and resonance from the control modulation and the
    // smoothers, set on its two blocks.
    void setFilterCutoffResonance (std::size_t f) noexcept;
    // A new key under the same arrangement, with the vector path running:
    // only the filters whose own inputs moved work out their coefficients,
    // which the vector path then takes in place of a store and a reload.
    // False, with nothing done, where the arrangement or the note changed.
    bool retuneFilterQuad (const std::array<float, filterKeySize>& key) noexcept;
    // Whether retuneFilterQuad would take key.
    bool retunesInPlace (const std::array<float, filterKeySize>& key) const noexcept;
    std::array<AntiAliasFilter, 2> decimation {};
    bool handsBackInternalRun = false; // renderInternalBlock is running: no decimation
    std::array<LinearSmoother, numSmoothers> smoothers;
    std::uint64_t smoothersMoving = 0; // one bit per smoother still ramping
    SmootherSteps<numSmoothers> smootherSteps; // steps them within a render call
    AmpLevelsAhead ampAhead; // the amplifier's steps within a render call
    std::array<Envelope, 4> envelopes; // amplitude, ENV 2, ENV 3, ENV 4
    std::array<Lfo, 4> lfos;
    std::array<MsegGenerator, 2> msegs;
    ModMatrix matrix;
    ModSourceValues sourceValues;
    int modulatorBacklog = 0;             // steps the deferred modulators have not taken yet
    std::uint32_t deferredModulators = 0; // which modulators they are (bits: LFO 1-4, ENV 2-4, MSEG 1-2)
    std::uint32_t unreadModulators = 0;   // which ones nothing reads while the plan holds
    std::uint32_t perVoiceModulators = 0; // which ones the voice runs itself (the others are global), as the plan found
    std::uint32_t readGlobalModulators = ~0u; // of the global ones, those the routes or the FM index read, as the plan found
    bool modulationPlanStale = true;      // unreadModulators is to be worked out afresh (a move of the routes,
                                          // the FM index's source or the scopes)
    bool steadySourcesStale = true;       // the source values that change only between blocks
    // Until the plan goes stale nothing reads the modulators (no route, no FM
    // index source) and the modulation stays zero: a sample without the
    // telemetry only counts the deferred steps.
    bool modulationQuiet = false;
    // The last sample's modulators went to the routes alone (no telemetry,
    // the shortcuts on): the next one may take the lean form.
    bool modulationLean = false;
    // What the routes read held still on a lean sample (steady sources alone,
    // settled routes, the FM index at rest): until the call ends or the
    // telemetry looks, every further sample gives the same sums again.
    bool modulationHeld = false;
    bool routesKept = false; // see keepRoutesAtNextSettings
    bool modulatorsKept = false; // see keepModulatorsAtNextSettings
    double keyTrackNote = std::numeric_limits<double>::quiet_NaN(); // the note of the key track value
    ModDestinationValues modulation;           // D of this internal sample
    ModDestinationValues controlModulation;    // D as taken at the last control update
    bool modulationIsZero = true;
    SceneEvaluationState telemetry;
    bool publishTelemetry = false;
    VoiceSettings settings;
    std::array<const WavetableBank*, 4> banks {};
    double hostRate = 44100.0;
    double internalRate = 88200.0;
    int oversampling = 2;
    int controlInterval = 16;
    int qualityInForce = -1;
    bool smoothersInitialised = false;

    int note = -1;
    int channel = 1;
    float velocity = 0.0f;
    std::uint64_t startOrder = 0;
    bool keyHeld = false;
    float modWheel = 0.0f, channelPressure = 0.0f, polyPressure = 0.0f, timbre = 0.0f, midiCc = 0.0f;
    float releaseVelocity = 0.0f, mpePressure = 0.0f;
    float pitchBend = 0.0f;
    std::array<float, 8> macros {};
    std::array<float, 2> motionOffset {};
    std::array<float, 6> globalModulatorValues {};
    float unisonNormaliser = 1.0f;
    std::array<float, maxUnison> detuneRandoms {};
    std::array<float, maxUnison> panRandoms {};
    double currentNote = 69.0;
    double targetNote = 69.0;
    double glideStep = 0.0;
    int glideSamplesLeft = 0;
    float noteRandom = 0.0f;
    std::uint32_t randomState = 324508639u;
    VoiceNoise noise;
    int controlCountdown = 0;
    LinearSmoother driftAmount;
    double driftPhase = 0.0;
    int driftStepsOwed = 0;
    float driftValue = 0.0f;
    double driftStep = 0.0;                // the phase step for the amount and rate below
    float driftStepAmount = -1.0f;         // no amount yet
    double driftStepRate = 0.0;
    int routingInForce = 0;
    int crossfadeLeft = 0;
    int crossfadeLength = 1;
    std::array<float, 2> crossfadeHeld {};
    std::array<float, 2> lastFilterOutput {};

    // What the oscillator copies were last given, so an unchanged snapshot
    // costs them nothing.
    std::array<OscillatorEngineSettings, 4> enginesApplied {};
    FmSettings fmApplied;
    bool enginesAppliedValid = false;
    std::array<MsegShape, 2> msegShapesApplied {};
    // Last, so the state read on every sample keeps its place (VoiceModulatorRuns.h).
    VoiceModulatorRuns modulatorRuns;
};

// Inline: every internal sample of every voice evaluates its modulation, and
// most of them in a block where nothing reads it.
inline void SynthVoice::evaluateModulation() noexcept
{
    if ((modulationQuiet || modulationHeld) && ! publishTelemetry)
    {
        if (deferredModulators != 0)
            ++modulatorBacklog;
        return;
    }
    if (modulationLean && ! publishTelemetry)
    {
        if (! takeRunAheadSample())
            evaluateRoutesAlone();
        return;
    }
    evaluateModulationInFull();
}

// Inline: the voice takes both on every host sample of a block.
inline void SynthVoice::setGlobalModulatorValues (float lfo1, float lfo2, float lfo3, float lfo4, float mseg1,
                                                  float mseg2) noexcept
{
    globalModulatorValues = { lfo1, lfo2, lfo3, lfo4, mseg1, mseg2 };
}

inline void SynthVoice::setVectorMotionOffset (float x, float y) noexcept
{
    motionOffset = motionOffsetFor (x, y);
}
} // namespace kvane
