#pragma once

#include "effects/FxRack.h"
#include "engine/performance/Arpeggiator.h"
#include "engine/performance/HeldInputKeys.h"
#include "engine/performance/NoteGate.h"
#include "engine/EngineEvent.h"
#include "engine/EngineEventList.h"
#include "engine/snapshot/EngineParameterSections.h"
#include "engine/snapshot/EngineParameters.h"
#include "engine/output/FinishStage.h"
#include "engine/live/LiveStatePublisher.h"
#include "engine/modulation/Lfo.h"
#include "engine/modulation/ModMatrix.h"
#include "engine/modulation/MsegGenerator.h"
#include "engine/output/OutputStage.h"
#include "engine/output/VoiceSumDeclick.h"
#include "engine/live/SceneEvaluationState.h"
#include "engine/voice/SynthVoice.h"
#include "engine/modulation/VectorMotion.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>

namespace kvane
{
class WavetableBank;

// The sound engine of one processor instance. It owns the 64 voices, the
// global modulators, the arpeggiator, the global modulation matrix, two FX
// racks, the finish stage, the output gain ramp, the declick and the live
// state for the editor. Everything it needs per block arrives in one
// EngineParameters snapshot, which it copies into its own member when the
// record changed (an unchanged one keeps everything derived from it).
//
// All storage is made by the constructor; nothing is allocated afterwards.
// Every operation runs on the audio thread (prepare and reset also on the
// host's thread while no block runs), except the few reads the editor makes:
// setUiSnapshotEnabled, readUiSnapshot, getFinishGainMatchDb and the current
// rack, which are atomics.
class SynthEngine
{
public:
    static constexpr int numVoices = 64;

    SynthEngine();
    ~SynthEngine();

    // The engine renders sample by sample; the block size needs no preparation.
    void prepare (double newSampleRate, int maxBlockSize = 0) noexcept;
    void reset() noexcept;
    void applyParameters (const EngineParameters& snapshot) noexcept;
    // The same, told whether the record differs from the one applied last.
    // An unchanged record is not copied again, and what follows from the
    // record alone (scene evaluation, modulator, arpeggiator and rack
    // settings) is kept; only what also depends on the block runs. A changed
    // one is compared section by section with the last, and only what follows
    // from the sections that moved is applied again (the whole record while
    // the scenes reach beyond their own fields, or when they moved). The
    // result is the same as applying the record whole.
    void applyParameters (const EngineParameters& snapshot, bool snapshotChanged) noexcept;
    // The same, told which pieces of the record (EngineParameterSections) may
    // differ from the record handed in last: the others are promised equal
    // and are not compared (0: the record is unchanged). A caller filling one
    // record in place knows which parts it wrote; a record at another address
    // than the last one is compared whole.
    void applyParameterPieces (const EngineParameters& snapshot, std::uint64_t piecesMayDiffer) noexcept;
    // Where the pieces of a record lie, to name them to applyParameterPieces.
    const EngineParameterSections& getRecordSections() const noexcept { return recordSections; }

    void setMasterGain (float linearGain) noexcept;
    void setTempo (double bpm) noexcept;
    void setTransport (double bpm, double positionInQuarterNotes, bool playing) noexcept;
    // The host gives no musical position: the arpeggiator leaves the transport
    // and keeps stepping free-running (it is not reset).
    void clearTransport() noexcept;
    void setOscillatorBanks (const WavetableBank* a, const WavetableBank* b, const WavetableBank* c,
                             const WavetableBank* d) noexcept;
    void beginFxRackChange (bool preserveTails) noexcept;
    // Not on the audio thread: makes the buffers of these slot kinds in both
    // racks (either may be the current one after the next sound change), so
    // the audio thread can run them from its next block.
    void prepareFxSlotKinds (const std::array<int, 16>& kinds);
    // Not on the audio thread, periodically: the current rack gets these
    // kinds' buffers; the other rack keeps only what it still runs, and both
    // free what the audio thread has given back.
    void updateFxSlotBuffers (const std::array<int, 16>& kinds);
    void resetFxTails() noexcept;
    // Another preset replaces the sound: what the old one still plays (its
    // voices, and its effect tails unless they are to ring on in the tail
    // rack) stops here, fading through the output declick, and the next
    // record applied starts the finish stage and the rack's levels at their
    // settings, as after a reset. Call it before the new sound's record. The
    // keys and sustain pedals still held are struck again at the first
    // sample of the next render, in the new sound (unless the new record
    // listens to other MIDI input, whose note-offs might never reach them).
    void switchSound (bool preserveTails) noexcept;
    void resetArpeggiator() noexcept;

    // Renders numSamples into left (and right when not null), overwriting them.
    void render (float* left, float* right, int numSamples, const EngineEvent* events, int numEvents) noexcept;

    // One event of the sample on its way to the voices (note dispatch).
    void handleEvent (const EngineEvent& event) noexcept;

    int getActiveVoiceCount() const noexcept;

    // Tests only (not while audio runs): true has every voice decimate its own
    // output, the reference the engine's one decimation of the voices' sum
    // matches up to float summation order.
    void setDecimateVoicesSeparately (bool separately) noexcept { decimateVoicesSeparately = separately; }

    void setUiSnapshotEnabled (bool shouldPublish) noexcept { uiSnapshotEnabled.store (shouldPublish, std::memory_order_relaxed); }
    bool isUiSnapshotEnabled() const noexcept { return uiSnapshotEnabled.load (std::memory_order_relaxed); }
    SceneEvaluationState readUiSnapshot() const noexcept;

    // Read-outs.
    const EngineParameters& getParameters() const noexcept { return parameters; }
    FxRack& getCurrentFxRack() noexcept { return *fxRack.load (std::memory_order_acquire); }
    const FxRack& getCurrentFxRack() const noexcept { return *fxRack.load (std::memory_order_acquire); }
    const FxRack& getTailFxRack() const noexcept { return *tailFxRack; }
    int getLatencySamples() const noexcept { return getCurrentFxRack().getLatencySamples(); }
    float getFinishGainMatchDb() const noexcept { return finishGainMatchDb.load (std::memory_order_relaxed); }
    const VectorMotion::Output& getVectorMotionOutput() const noexcept { return vectorMotionOutput; }
    double getSampleRate() const noexcept { return sampleRate; }
    bool isPrepared() const noexcept { return prepared; }
    int getTailSamplesRemaining() const noexcept { return tailSamplesRemaining; }
    const OutputStage& getOutputStage() const noexcept { return outputStage; }
    bool isTransportPlaying() const noexcept { return transportPlaying; }
    const Arpeggiator& getArpeggiator() const noexcept { return arpeggiator; }
    const NoteGate& getNoteGate() const noexcept { return noteGate; }
    const SynthVoice& getVoice (int index) const noexcept { return voices[index]; }
    // Whether Mono and Legato's key table holds the note as pressed on the
    // channel (down or sustained; the voice plays the last of them).
    bool isMonoKeyHeld (int note, int channel) const noexcept
    {
        const auto k = (std::size_t) (note & 127);
        return heldKeys[k] && keyChannel[k] == channel;
    }
    const Lfo& getGlobalLfo (int index) const noexcept { return globalLfos[(std::size_t) index]; }
    const MsegGenerator& getGlobalMseg (int index) const noexcept { return globalMsegs[(std::size_t) index]; }
    const std::array<const WavetableBank*, 4>& getOscillatorBanks() const noexcept { return oscillatorBanks; }

private:
    struct VoiceStorageDeleter
    {
        void operator() (SynthVoice* block) const noexcept;
    };

    void applyModulatorSettings() noexcept;
    void applyGlobalModRoutes() noexcept;
    void limitVoices (int oldLimit, int newLimit) noexcept;
    void killAllVoices() noexcept;
    // Stops a voice at once; what it sounded fades out in the voices' sum.
    void stopVoice (SynthVoice& voice) noexcept;
    void clearKeyTables() noexcept;
    void stopMonoVoice() noexcept;
    void applyVoiceExpression (SynthVoice& voice) noexcept;
    float bendSemitonesFor (int channel) const noexcept;
    // Reads the voice count, the quality and the effects alone; of the slots,
    // only those in slotsMayDiffer (fxrackpart bits; the others are equal).
    bool requestsDeclick (const EngineParameters& incoming, std::uint32_t slotsMayDiffer) const noexcept;
    // Applies the record's sections in changed (recordsection bits; all of
    // them for the whole record). The others must equal those applied last.
    void applySections (const EngineParameters& snapshot, const EngineParameterSections::Changes& changes) noexcept;
    // What a record that did not change still applies: the parts that depend
    // on the block too.
    void applyKeptRecord() noexcept;
    // changed: the record's sections that differ from those every playing
    // voice took last (0: the record is the one they took). heldGeneration:
    // the generation whose settings voiceSettingsChanges is measured from.
    void applyToVoices (std::uint32_t changed, std::uint32_t heldGeneration) noexcept;
    void setVoiceTempo (double bpm) noexcept;
    void publishLiveState (int numSamples, float blockPeak) noexcept;
    void prepareDecimation() noexcept;
    void resetDecimation() noexcept;
    // The voices found active among those that may be; the others lose their bit.
    std::uint64_t findActiveVoices() noexcept;
    void buildLiveState (SceneEvaluationState& state) const noexcept;

    // Note dispatch.
    void handlePolyNoteEvent (const EngineEvent& event) noexcept;
    void handleMonoNoteEvent (const EngineEvent& event) noexcept;
    void changeMonoNote (int key, float velocity, int channel) noexcept;
    int findLastHeldKey() const noexcept;
    void releaseSustainedNotes (int channel) noexcept;
    void pushChannelExpression (int channel) noexcept;
    void startVoice (SynthVoice& voice, int note, float velocity, int channel) noexcept;

    // The voices run in stretches of at most this many samples between events
    // (a whole block at the usual sizes: every stretch costs each voice its
    // set-up and settling); the stages after them take pieces of at most
    // stagePiece samples, the length their block calls have always had.
    static constexpr int maxStretch = 128;
    static constexpr int stagePiece = 32;
    static constexpr int maxOversampling = 4;

    std::unique_ptr<SynthVoice[], VoiceStorageDeleter> voiceStorage;
    SynthVoice* voices = nullptr;
    std::array<const WavetableBank*, 4> oscillatorBanks {};
    EngineParameters parameters;
    // The record as it was handed in last, before the engine's evaluation and
    // clamps: a moved record is compared with it section by section.
    EngineParameters incomingRecord;
    EngineParameterSections recordSections { incomingRecord };
    // The record incomingRecord was copied from (compared only, never read).
    const EngineParameters* incomingAddress = nullptr;
    // The voices' part of parameters, clamped once each time parameters change;
    // every voice copies it instead of clamping the record again.
    VoiceSettings voiceSettings;
    // Of the groups taken last, what they held before, and what differs from
    // them to voiceSettings as a voice holding them finds it.
    VoiceSettings heldVoiceSettings;
    VoiceSettingsChanges voiceSettingsChanges;
    Arpeggiator arpeggiator;
    VectorMotion vectorMotion;
    VectorMotion::Output vectorMotionOutput;
    std::array<Lfo, 4> globalLfos;
    std::array<MsegGenerator, 2> globalMsegs;
    ModMatrix modMatrix;
    std::array<ModRoute, numModRoutes> globalRoutes {};
    GlobalModulationResult globalModulation;
    bool rackModulationIsZero = false; // the current rack holds an all-zero record
    std::array<std::unique_ptr<FxRack>, 2> racks;
    std::atomic<FxRack*> fxRack { nullptr };
    FxRack* tailFxRack = nullptr;
    FxRackSettings tailSettings; // the copy with holds released for the tail rack
    FinishStage finishStage;
    std::atomic<float> finishGainMatchDb { 0.0f };
    // The gain whose dB finishGainMatchDb holds, once a render has stored one.
    std::uint32_t finishGainMatchGainBits = 0;
    bool finishGainMatchShown = false;
    std::int32_t tailSamplesRemaining = 0;
    OutputStage outputStage; // gain ramp and declick
    VoiceSumDeclick voiceSumDeclick; // fades what voices stopped at once sounded
    bool hasRendered = false;
    // Whether everything the last applied record sets is still in force: false
    // until a record is applied, and again after a rack swap or reset.
    bool appliedRecordInForce = false;
    // A sound switch owes the next applied record a fresh finish stage and
    // rack levels that start at their settings.
    bool soundSwitchOwed = false;
    // Counts the records applied whole; a voice that took the settings of the
    // latest one is not given the same settings again while it is kept.
    std::uint32_t recordGeneration = 1;
    std::array<std::uint32_t, 64> voiceRecordGeneration {};
    // An event, a record applied or a reset may have moved what the voices
    // are handed at a block start besides the settings (the channel's
    // controllers, the macros, the bend): until one does, they hold it.
    bool voiceExpressionMoved = true;
    bool prepared = false;
    double sampleRate = 44100.0;
    bool transportPlaying = false;
    double voiceTempo = std::numeric_limits<double>::quiet_NaN(); // the last tempo every voice took
    std::uint64_t noteStartCounter = 0;

    EngineEventList sampleEvents; // render's list of one sample's events, kept to spare clearing it per block
    // Holds back the note-offs of notes shorter than the minimum gate; its
    // clock is the samples rendered since the last reset.
    NoteGate noteGate;
    std::int64_t renderedSamples = 0;
    // What the player holds, as it came in; a switch owes the next render
    // its striking again.
    HeldInputKeys heldInput;
    bool heldInputOwed = false;
    std::array<bool, 128> heldKeys {};
    std::array<float, 128> keyVelocity {};
    std::array<std::int32_t, 128> keyChannel {};
    std::array<std::uint64_t, 128> keyOrder {};
    std::uint64_t keyOrderCounter = 0;
    std::array<float, 16> modWheel {};
    float lastModWheel = 0.0f;
    std::array<float, 16> channelPressure {};
    std::array<float, 16> pitchBend {};
    std::array<float, 16> timbre {};
    float mpeMasterBend = 0.0f;
    std::array<bool, 16> sustain {};
    std::array<std::array<float, 128>, 16> controllers {};
    std::array<float, 8> liveMacroValues {};

    std::atomic<bool> uiSnapshotEnabled { false };
    LiveStatePublisher uiSnapshot;
    ModSourceValues lastGlobalSources;
    std::array<float, 128> scopeRing {};
    std::uint64_t scopeWritePosition = 0;
    std::int32_t scopeAccumulatedCount = 0;
    float scopeAccumulatedSum = 0.0f;
    float outputPeak = 0.0f;
    bool scopeWasEnabled = false;

    // The voices' internal-rate outputs are summed into one run per stretch
    // and decimated once: the filter is linear and the same for every voice
    // at one quality. Its state follows the quality, prepare and reset as a
    // voice's own decimation does.
    std::array<AntiAliasFilter, 2> voiceSumDecimation {};
    int decimationFactor = 1;
    int decimationQuality = -1;
    bool decimateVoicesSeparately = false;
    alignas (16) std::array<float, maxStretch * maxOversampling> internalL {}, internalR {};
    // The host-rate inputs of the render's current stretch. Their global
    // values are all zero unless an LFO or MSEG ran globally since they were
    // last cleared.
    std::array<VoiceHostInputs, maxStretch> stretchInputs {};
    bool stretchInputsHoldGlobals = false;
    // Voices that may be active: every active voice has its bit (a voice
    // starts only in startVoice and changeMonoNote, and moves only in
    // limitVoices, which set it); a voice found idle loses it. The render's
    // stretches and every per-block walk over the voices visit only these.
    std::uint64_t voicesMaybeActive = 0;
};
} // namespace kvane
