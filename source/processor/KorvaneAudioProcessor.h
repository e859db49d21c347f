#pragma once

#include "content/KorvanePresetLibrary.h"
#include "content/KorvaneWavetableLibrary.h"
#include "engine/EngineEvent.h"
#include "engine/snapshot/EngineParameterCache.h"
#include "dsp/LinearSmoother.h"
#include "engine/SynthEngine.h"
#include "processor/FxRackTopology.h"
#include "processor/FxSlotClipboard.h"
#include "processor/HardwareXyController.h"
#include "processor/KeyboardEventQueue.h"
#include "processor/KorvaneKeyboardLatch.h"
#include "processor/MacroRouteRanges.h"
#include "processor/RetiredWavetableBanks.h"
#include "processor/MidiInput.h"
#include "processor/OutputAnalysisMeter.h"
#include "processor/ParameterChangeTracker.h"
#include "processor/EngineParametersFill.h"
#include "processor/ParameterPointers.h"
#include "processor/WavetableAuditionBuffer.h"
#include "platform/FaultSignals.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <bitset>
#include <functional>
#include <memory>

namespace kvane::services::diagnostics
{
class DiagnosticService;
enum class DiagnosticEventType : int;
}
namespace kvane::services::distribution
{
class UpdateService;
}

// The plug-in processor: one per plug-in instance. It owns every piece of
// per-instance state (parameters and undo, engine, content libraries, meters,
// keyboard, hardware XY) and is the hub every editor component reaches the
// rest of the system through. Nothing in it points back to an editor.
class KorvaneAudioProcessor : public juce::AudioProcessor, public juce::AsyncUpdater
{
public:
    // The processor's parts that live in kvane, by their short names in its members.
    using HardwareXyAxis = kvane::HardwareXyAxis;
    using HardwareXyMapping = kvane::HardwareXyMapping;
    using HardwareXyController = kvane::HardwareXyController;
    using KorvaneKeyboardLatch = kvane::KorvaneKeyboardLatch;
    using OutputAnalysisMeter = kvane::OutputAnalysisMeter;

    KorvaneAudioProcessor();
    ~KorvaneAudioProcessor() override;

    const juce::String getName() const override { return "Korvane"; }
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    // A host that bypasses by calling this instead of setting the bypass
    // parameter gets the same: a fade to silence, releases still played.
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlockBypassed;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    // The one program is named: hosts list it, and a nameless entry fails
    // the VST3 validator's program scan.
    const juce::String getProgramName (int index) override { return index == 0 ? "Init" : juce::String(); }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    // The host's bypass switch is the processor's own parameter (not part of
    // the layout: hosts see it after the 5,737 layout parameters). A bypassed
    // block is silent but still hands releases to the engine, so no note hangs;
    // switching fades the output out or in over a few milliseconds.
    juce::AudioProcessorParameter* getBypassParameter() const override { return bypassParameter.get(); }

    // The update service, taken on the first call (by the first editor).
    kvane::services::distribution::UpdateService* getUpdateService();
    // Gives this processor its own service in place of the process-wide one
    // (tests; a host shell with its own configuration). Before the first editor.
    void useUpdateService (std::shared_ptr<kvane::services::distribution::UpdateService> service);
    bool holdsUpdateService() const noexcept { return updateServiceHolder != nullptr; }

    // The effective effect kind 0-29 of rack slot 0-15 (clamped).
    int getFxSlotKind (int slot) const noexcept;

    // Makes, in both FX racks, the buffers of the kinds the slots now hold, so
    // the audio thread can run them from its next block (it passes a slot dry
    // until then). Never on the audio thread: a sound change runs it at once.
    void prepareSelectedFxKinds();
    // The part of prepareToPlay and of the message-thread poll (every 20 ms):
    // the current rack gets the selected kinds' buffers; buffers of kinds the
    // audio thread has given back are freed (the other rack keeps what it
    // still rings with).
    void updateFxSlotBuffers();

    // Writes a kind (clamped to 0-29) into the slot's three kind parameters,
    // and resets every kind's settings of the slot to their defaults. Neither
    // opens an undo transaction: the rack edits that call them do.
    void setFxSlotKindParameters (int slot, int kind);
    void applyFxSlotDefaults (int slot);
    // An extended kind's mode (0 to its mode count - 1) into the slot's mode
    // parameter; any other kind or mode writes nothing. No undo transaction.
    void writeFxSlotMode (int slot, int kind, int mode);

    // The rack's order and routing: the "FxRackState" child of the state tree
    // (created with its defaults, outside the undo history, when missing) and
    // the plain copy the audio thread reads. The sync repairs and upgrades
    // whatever tree arrived, writes the repaired values back and loads the copy.
    juce::ValueTree getFxRackState();
    void syncFxRackStateFromTree();

    // Rack queries (slots and positions 0-15, arguments clamped). A slot is
    // active when its kind is above 0.
    int getFxSlotAtPosition (int position) const noexcept;
    int getFxSlotPosition (int slot) const noexcept;
    int getFxRoutingTopology() const noexcept;
    int getFxSlotBranch (int slot) const noexcept;
    int getActiveFxSlotCount() const noexcept;
    int getActiveFxSlot (int n) const noexcept; // -1 when fewer are active

    // Rack edits: each is one named undo step (none when it would change
    // nothing). addFxEffect returns the slot it filled, -1 on a full rack.
    // changeFxSlotKind also sets an extended kind's mode (as addFxEffect
    // does) inside its step.
    void changeFxSlotKind (int slot, int kind, int mode = -1);
    void setFxRoutingTopology (int topology);
    void setFxSlotBranch (int slot, int branch);
    void moveFxSlot (int slot, int offset);
    void reorderFxChain (int slot, int index);
    int addFxEffect (int kind);
    // The same, switching the slot rack on ("fxRackMode") and setting an
    // extended kind's mode (0 to its mode count - 1; -1 or any other value
    // keeps the slot's) inside the same step, so that the effect menus' one
    // choice of a kind and its mode is one step. A full rack changes nothing.
    int addFxEffect (int kind, bool switchRackOn, int mode = -1);
    void resetFxSlotParameters (int slot);
    void removeFxSlot (int slot);
    void clearFxRack();

    // Slot clipboard and A/B snapshots, in memory only. Pasting and swapping
    // are one "Paste FX slot" undo step each; the rest write nothing.
    void copyFxSlot (int slot);
    bool pasteFxSlot (int slot); // false when nothing was copied
    void storeFxSlotSnapshot (int slot);
    void swapFxSlotSnapshot (int slot);
    bool hasFxSlotSnapshot (int slot) const noexcept;

    // FX preset documents (".kvfx"): one slot's effect or the whole rack as a
    // "KorvaneFxPreset" tree. Export changes nothing. Import checks the whole
    // document first and applies it as one named undo step; false when it
    // refused the document, which then changed nothing.
    juce::ValueTree exportFxPreset (int slot, bool wholeRack) const;
    bool importFxPreset (const juce::ValueTree& document, int slot);

    // Factory effects (extended kinds 14-29 in one of their modes, at their
    // defaults) and factory racks 0-2, made of the undoable rack edits.
    void loadFactoryFxEffect (int slot, int kind, int mode);
    void loadFactoryFxRack (int index);

    // The fixed chain of older sounds. The migration copies the global
    // settings into every slot and opens no step (the state sync runs it once
    // per old rack tree); the conversion turns the enabled legacy effects
    // into rack slots as one "Clear FX rack" step.
    void migrateLegacyFxToSlotParameters();
    void convertLegacyFxToRack();
    // The slot's classic reverb pre-delay in ms, tempo-synced when set so.
    float getFxSlotReverbPreDelayMs (int slot) const;
    void syncMacroStateFromTree();

    // Called after a preset or sound state was applied.
    void onSoundStateApplied();

    // State chunk helpers: the preset toolbar calls syncRuntimeFromStateTrees
    // after a preset load that wrote the tree directly.
    void syncRuntimeFromStateTrees();
    void writePendingVectorValues (juce::ValueTree& stateCopy) const;
    void markHardwareXyValuesPublished() noexcept;

    // Hardware XY mapping as a "HardwareXY" tree (also the "MidiXY.xml" file).
    juce::ValueTree createHardwareXyTree() const;
    void applyHardwareXyTree (const juce::ValueTree& tree);

    // Render overrides stored as root properties of the parameter tree.
    void loadRenderOverridesFromState();

    // Loads the wavetable named by the slot's state property when it differs
    // from the loaded one. Returns whether anything changed.
    bool reloadOscillatorWavetableIfChanged (int slot, bool& catalogueRescanned);

    // Accessors; ownership stays with the processor.
    juce::AudioProcessorValueTreeState& getParameterTree() noexcept { return parameters; }
    const juce::AudioProcessorValueTreeState& getParameterTree() const noexcept { return parameters; }
    juce::UndoManager& getUndoManager() noexcept { return undoManager; }
    kvane::SynthEngine& getEngine() noexcept { return engine; }
    KorvaneWavetableLibrary& getWavetableLibrary() noexcept { return wavetableLibrary; }
    KorvanePresetLibrary& getPresetLibrary() noexcept { return *presetLibrary; }
    WavetableAuditionBuffer& getAuditionBuffer() noexcept { return *auditionBuffer; }
    juce::MidiKeyboardState& getKeyboardState() noexcept { return keyboardState; }
    KorvaneKeyboardLatch& getKeyboardLatch() noexcept { return keyboardLatch; }
    OutputAnalysisMeter& getOutputMeter() noexcept { return outputMeter; }
    HardwareXyController& getHardwareXy() noexcept { return hardwareXy; }
    kvane::MidiInputMailboxes& getMidiMailboxes() noexcept { return midiMailboxes; }
    kvane::services::diagnostics::DiagnosticService& getDiagnosticService() noexcept { return *diagnostics; }
    std::int32_t getInstanceId() const noexcept { return instanceId; }
    std::shared_ptr<const kvane::WavetableBank> getOscillatorWavetableBank (int slot) const;
    juce::String getOscillatorWavetableId (int slot) const;
    // The id a slot's state names but the catalogue cannot play (the slot
    // plays "factory:core" meanwhile), or empty when the slot plays its id.
    juce::String getMissingOscillatorWavetableId (int slot) const;
    int getLatencySamplesInForce() const noexcept { return latencySamples.load(); }

    // Audio-thread results the editor reads: the block tempo limited to
    // 20-400 BPM (120 when not finite), the vector position (0 effective X,
    // 1 effective Y, 2-3 motion offsets, 4 motion phase), the DSP statistics
    // and the last block's snapshot (for inspection while no block runs).
    double getDisplayTempo() const noexcept { return displayTempo.load (std::memory_order_relaxed); }
    float getLiveVector (int index) const noexcept { return liveVector[(size_t) juce::jlimit (0, 4, index)].load (std::memory_order_relaxed); }
    float getDspLoadAverage() const noexcept { return dspLoadAverage.load (std::memory_order_relaxed); }
    float getDspLoadPeak() const noexcept { return dspLoadPeak.load (std::memory_order_relaxed); }
    int getDspActiveVoices() const noexcept { return activeVoiceCount.load (std::memory_order_relaxed); }
    int getDspVoiceLimit() const noexcept { return voiceLimitInForce.load (std::memory_order_relaxed); }
    std::uint64_t getLateBlockCount() const noexcept { return lateBlockCount.load (std::memory_order_relaxed); }
    // Prepared for playback and the host's transport playing or recording.
    bool isHostTransportRunning() const noexcept { return prepared.load() && hostPlaying.load (std::memory_order_relaxed); }
    void requestDspStatisticsReset() noexcept { dspStatsResetRequested.store (true); }
    const kvane::EngineParameters& getBlockParameters() const noexcept { return *blockParameters; }
    const kvane::ParameterPointers& getParameterPointers() const noexcept { return parameterPointers; }

    // The next block reads every parameter again. Any thread. Needed only by
    // code that stores into a parameter's plain value directly, which no
    // parameter listener hears; every other change is noticed on its own.
    void markParametersChanged() noexcept { parameterChanges.markAllChanged(); }
    // Moves whenever a parameter or a macro route range changes: an editor
    // whose last refresh saw the same revision has nothing new to show. Any thread.
    std::uint64_t getEditorInputRevision() const noexcept
    {
        return parameterChanges.getRevision() + macroRouteRanges.getChangeCount();
    }

    // "MidiXY.xml", beside the presets folder of the user data.
    static juce::File getMidiXyFile();

    // Sets a parameter from code as if the user moved it once: one host
    // gesture, skipped when the normalised value would change by under 1e-6.
    void setParameterValue (const juce::String& parameterId, float plainValue);

    // Sends one diagnostics event of this instance.
    void logDiagnosticsEvent (kvane::services::diagnostics::DiagnosticEventType type, double a = 0.0, double b = 0.0);

    //==============================================================================
    // Edit operations of the editor pages. Message thread unless said.

    // Oscillator wavetable slots (slot 0-3 = A-D, clamped).
    bool setOscillatorWavetable (int slot, const juce::String& id, juce::String& error, bool undoable);
    juce::String getOscillatorWavetableName (int slot) const;
    void reloadOscillatorWavetableFromState (int slot, const juce::String& property);
    // After a sound change: reloads the slots whose state id differs from the
    // loaded one, rescanning the catalogue once only for an id it lacks.
    void rescanAndReloadOscillatorWavetables();
    int randomizeOscillatorWavetables (unsigned int seed, float probability);
    // Replaced banks waiting until the audio thread has let go of them.
    size_t getNumRetiredWavetableBanks();
    void releaseRetiredWavetableBanks();

    // Wavetable audition of the wavetable browser.
    bool isWavetableAuditionEnabled() const;
    void setWavetableAuditionEnabled (bool shouldAudition);
    void auditionWavetable (std::shared_ptr<const kvane::WavetableBank> bank);
    void stopWavetableAudition() noexcept;

    // Performance and UI settings: root properties, never automated or undone.
    int getUiSkin() const;
    void setUiSkin (int skin);
    int getUiVisualQuality() const;
    void setUiVisualQuality (int quality);
    int getUiVectorAtmosphere() const;
    void setUiVectorAtmosphere (int bits);
    int getUiVectorSurfaceStyle() const;
    void setUiVectorSurfaceStyle (int style);
    int getEngineQualityOverride() const noexcept;
    void setEngineQualityOverride (int quality);
    int getRenderQualityOverride() const noexcept;
    void setRenderQualityOverride (int quality);
    int getEffectiveQualityMode() const;
    void setQualityMode (int quality);
    int getPolyphonyOverride() const noexcept;
    void setPolyphonyOverride (int voices);
    int getEffectivePolyphony() const;
    void setVoiceLimit (int voices);
    bool getLockFlag (const juce::String& name) const;
    void setLockFlag (const juce::String& name, bool on);
    bool isPreservingFxTails() const noexcept;
    void panic();
    void releaseFxHolds();
    // Bits of getPendingAudioCommands(): what the message thread asks of the
    // next block, each served once.
    static constexpr std::uint32_t audioCommandResetEngine = 1u; // clears the FX tails too
    static constexpr std::uint32_t audioCommandResetFxTails = 2u;
    std::uint32_t getPendingAudioCommands() const noexcept;
    int getModRouteDestination (int route) const;
    int getModRouteFxTarget (int route) const;

    // Macros (macro 0-7, route 0-63, clamped).
    juce::ValueTree getMacro2State();
    void loadMacroRouteRangesFromTree();
    // Modulation controller learn: the next moving controller becomes
    // "modMidiCcNumber". Arming withdraws a pending hardware XY learn. Each
    // returns whether the learn was armed before.
    bool armModulationCcLearn() noexcept;
    bool cancelModulationCcLearn() noexcept;
    bool isModulationCcLearnArmed() const noexcept { return midiMailboxes.modulationCcLearnArmed.load(); }
    int getModulationCcNumber() const noexcept;

    void armMacroMidiLearn (int macro);
    int cancelMacroMidiLearn() noexcept;
    int getMacroMidiLearnTarget() const noexcept;
    int getMacroMidiCc (int macro) const;
    void clearMacroMidiCc (int macro);
    juce::String getMacroName (int macro) const;
    void setMacroName (int macro, const juce::String& name);
    int getMacroColour (int macro) const;
    void setMacroColour (int macro, int colour);
    kvane::MacroRouteRange getMacroRouteRange (int route) const noexcept; // any thread
    void setMacroRouteRange (int route, float minimum, float maximum, bool enabled);
    void clearMacroRouteRange (int route);

    // Sequencer patterns (bank 0-7, clamped).
    juce::ValueTree createPatternSnapshot() const;
    void applyPatternSnapshot (const juce::ValueTree& snapshot, const juce::String& undoName);
    juce::ValueTree getPatternBanks();
    void copySequencerPattern();
    bool pasteSequencerPattern();
    void clearSequencerPattern();
    void randomizeSequencerPattern();
    void rotateSequencerPattern (int direction);
    void storeSequencerBank (int bank);
    bool loadSequencerBank (int bank);
    bool hasSequencerBank (int bank) const;

    // Hardware XY controller.
    bool setHardwareXyMapping (const HardwareXyMapping& mapping, bool save);
    void armHardwareXyLearn (int axis);
    void cancelHardwareXyLearn() noexcept;
    int getHardwareXyLearnAxis() const noexcept;
    void beginHardwareXyRangeCapture();
    void cancelHardwareXyRangeCapture() noexcept;
    bool isHardwareXyRangeCaptureActive() const noexcept;
    bool isHardwareXyRangeCaptureReady() const noexcept;
    bool finishHardwareXyRangeCapture();
    // Audio thread: every incoming MIDI message, before any input filtering.
    void handleHardwareXyMidi (const juce::MidiMessage& message) noexcept;
    void flushHardwareXyToParameters();
    // The hardware position of group 0-4 (value 0 X, 1 Y, 2 depth, as 0..1)
    // while it is not yet in its parameter, else parameterValue. Any thread.
    float getEffectiveVectorValue (int group, int value, float parameterValue) const noexcept;
    bool saveMidiXyFile();
    void loadMidiXyFile();
    void beginSceneEdit();
    void endSceneEdit();

    // Shared between the audio thread and the editor.
    std::atomic<bool> peakMeteringEnabled { false };
    std::array<std::atomic<float>, 2> outputPeaks {};
    std::atomic<bool> monoCheckEnabled { false };

    // Message thread: applies what the audio thread left in the mailboxes.
    void handleAsyncUpdate() override;

    // Audio thread: asks the message thread to empty the mailboxes. A flag
    // that a message-thread timer of the processor polls, in place of
    // triggerAsyncUpdate, which posts a message (on Linux under a lock, and
    // it can allocate).
    void requestMessageThreadWork() noexcept { messageThreadWorkRequested.store (true, std::memory_order_release); }
    // How often that timer looks, in milliseconds.
    static constexpr int requestPollIntervalMs = 20;
    // Message thread: what that timer does each time (tests call it in its
    // place): the message-thread side of requestMessageThreadWork; it also
    // plays host notes into the on-screen keyboard, lets latched notes the
    // host ended go, and frees retired wavetable banks.
    void pollAudioThreadRequests();

    // Message thread: a sound replaces the one playing (a preset load, a
    // restored state): latch mode goes off and the latched notes stop before
    // the audio thread plays a sample of it. Called before its first
    // parameter moves.
    void endLatchedNotesForSoundChange();

    // Message thread: a change of the whole sound (a load, the init, a
    // variation, a compare switch, the undo or redo of one) writes its sound
    // between these two calls. Meanwhile the audio thread keeps playing the
    // record and the wavetables of the sound before (it never plays a sound
    // half written); at its first block after the end the old sound stops
    // and the new one starts as after a reset, the keys and pedals still held
    // struck again in it. Notes latched on the old sound end at the begin.
    void beginPresetSwitch();
    void endPresetSwitch();

private:
    // Turns the block's MIDI into engineEvents (at most 1,024) and serves the
    // learn mailboxes, hold pedals and MIDI-moved macros. Audio thread.
    // Messages carried from blocks of no samples come first; the on-screen
    // keyboard's keyboardEventCount events of keyboardBlockEvents are merged
    // in by sample position (host first at equal positions).
    int convertMidiToEvents (const juce::MidiBuffer& midi, int numSamples, bool bypassed, int keyboardEventCount) noexcept;
    // After the engine started afresh (a feature of the arpeggiator switched
    // on or off, a new voice mode or MIDI input: everything is silenced and
    // the held keys forgotten): the on-screen latch's notes, converted as the
    // keyboard's own, go in front of the block's eventCount events, so they
    // play on in the new set-up; with onlyOwed, only those latched during a
    // bypass. Returns the new count. Audio thread, in a block that plays (not
    // bypassed).
    int replayLatchedNotes (int eventCount, int numSamples, bool onlyOwed) noexcept;

    // State restore: parameters the chunk lacks get "PARAM" children at their
    // defaults, and stored values are brought into their ranges.
    void completeMissingParameters (juce::ValueTree& restored, juce::HashMap<juce::String, bool>& present) const;
    void sanitiseStoredParameterValues (juce::ValueTree& restored) const;

    // Slot order, routing topology and branches from an "FxRackState" tree,
    // repaired and clamped as the sync does but without writing the tree.
    void loadFxRackLayout (const juce::ValueTree& rack);
    // The rack order with every entry clamped to 0-15.
    std::array<int, 16> getFxRackOrder() const noexcept;
    // Stores each position in the copy, then writes it into the tree as part
    // of the current undo step.
    void writeFxRackOrder (const std::array<int, 16>& order);
    void writeFxSlotBranch (int slot, int branch);
    // Enabled 1, InputDb 0, OutputDb 0, Mix 100.
    void writeFxSlotNeutralLevels (int slot);
    kvane::FxSlotClipboard captureFxSlot (int slot) const;
    void restoreFxSlot (int slot, const kvane::FxSlotClipboard& record);
    kvane::FxSlotClipboard fxSlotClipboard;
    // Runs the legacy migration found due by the sync and marks the tree
    // migrated; off the message thread it only asks the request poller to
    // sync again there, as host-notified writes belong on that thread.
    void runDueLegacyFxMigration (juce::ValueTree& rack);
    // The writes of clearFxRack, into the step in force: every slot empty at
    // its neutral levels and defaults, at its own position on branch A.
    void clearFxRackContents();
    // A factory effect's writes (kind, levels, mode, defaults), into the
    // step in force.
    void writeFactoryFxEffect (int slot, int kind, int mode);
    std::atomic<bool> legacyFxMigrationPending { false };
    std::array<kvane::FxSlotClipboard, 16> fxSlotSnapshots {};
    void takeParameterPointers();
    void processHostBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, bool bypassed);
    int computeLatencySamples (double sampleRate) const noexcept;

    std::shared_ptr<kvane::services::diagnostics::DiagnosticService> diagnostics;
    // Handed to the host's audio thread in its first block, so that a stack
    // overflow there can still be reported; mapped here, never in a block.
    kvane::platform::PreparedSignalStack audioThreadSignalStack;
    std::int32_t instanceId = 0;
    OutputAnalysisMeter outputMeter;
    kvane::LinearSmoother monoFoldSmoother;
    kvane::LinearSmoother bypassFade; // output gain: 1 playing, 0 bypassed
    kvane::SynthEngine engine;
    std::unique_ptr<WavetableAuditionBuffer> auditionBuffer;
    std::atomic<bool> hostPlaying { false };
    std::atomic<bool> prepared { false };
    std::unique_ptr<std::shared_ptr<kvane::services::distribution::UpdateService>> updateServiceHolder;
    juce::UndoManager undoManager { 30000, 30 };
    kvane::ParameterValueIndex parameterValues; // filled while the layout is built, before parameters
    juce::AudioProcessorValueTreeState parameters;
    KorvaneWavetableLibrary wavetableLibrary;
    // Lock-free for the audio thread (std::atomic<std::shared_ptr> is not).
    kvane::OscillatorBankSlots oscillatorBanks;
    std::array<juce::String, 4> oscillatorWavetableIds;
    std::array<juce::String, 4> missingOscillatorWavetableIds;
    void playStoredOscillatorWavetable (size_t slot, const juce::String& storedId);
    // What the preset library calls back into: after it applied a sound
    // state, and for its controlled random and mutate (the flag is unused).
    std::function<void()> soundStateAppliedCallback = [this] { onSoundStateApplied(); };
    KorvanePresetLibrary::WavetableRandomizer wavetableRandomizerCallback = [this] (unsigned int seed, float probability,
                                                                                    bool) {
        return randomizeOscillatorWavetables (seed, probability);
    };
    std::unique_ptr<KorvanePresetLibrary> presetLibrary;
    std::atomic<std::int32_t> engineQualityOverride { -1 }, renderQualityOverride { -1 }, polyphonyOverride { -1 };
    std::atomic<bool> preserveFxTails { false };
    std::atomic<bool> fxRackChangePending { false };
    std::atomic<bool> presetSwitchWriting { false }, presetSwitchPending { false };
    std::atomic<std::uint32_t> audioCommands { 0 };
    std::atomic<float> dspLoadAverage { 0.0f }, dspLoadPeak { 0.0f };
    std::atomic<std::int32_t> activeVoiceCount { 0 }, voiceLimitInForce { 16 };
    std::atomic<std::uint64_t> lateBlockCount { 0 };
    std::atomic<bool> dspStatsResetRequested { false };
    // Audio thread: what the block's fixed inputs gave last time, kept while
    // they stay (each is a pow or exp a block otherwise).
    struct BlockConstants
    {
        bool valid = false;
        std::uint32_t masterDbBits = 0;
        float engineGain = 1.0f, auditionGain = 1.0f;
        double blockSeconds = -1.0, loadDecay = 0.0;
    } blockConstants;
    HardwareXyController hardwareXy;
    // Positions the audio thread derived from the hardware controller, per
    // group (0-3 scene banks, 4 plain vector) and value (X, Y, depth): the
    // upper half of a word is a change number, the lower the value as float.
    std::array<std::atomic<std::uint64_t>, 15> hardwareXyPending {}, hardwareXyPublished {};
    kvane::EngineParameterCache engineParameterCache;
    std::array<std::atomic<float>, 5> liveVector { 0.5f, 0.5f, 0.0f, 0.0f, 0.0f };
    std::atomic<std::int32_t> pendingLatencyReport { -1 };
    std::atomic<std::int32_t> latencySamples { 0 };

    // Parameters the audio thread (and getFxSlotKind) read, by cached pointer,
    // and the block's snapshot, made once so no block builds one.
    kvane::ParameterPointers parameterPointers;
    std::unique_ptr<kvane::EngineParameters> blockParameters;
    // Which blocks must fill the snapshot again: a parameter moved, or one of
    // the other inputs of the fill differs from the last fill's.
    kvane::ParameterChangeTracker parameterChanges;
    kvane::EngineParametersInputKey lastFillInputs; // audio thread

    // The rack's order and routing. Written by the message thread, copied by
    // the audio thread every block.
    kvane::FxRackTopology fxRackTopology;

    // MIDI learn captures, macro moves and FX hold pedals (audio thread to
    // message thread).
    kvane::MidiInputMailboxes midiMailboxes;

    std::atomic<double> displayTempo { 120.0 };
    juce::MidiKeyboardState keyboardState;
    KorvaneKeyboardLatch keyboardLatch { keyboardState };
    kvane::KeyboardEventQueue keyboardQueue { keyboardState };
    std::array<kvane::KeyboardEventQueue::BlockEvent, kvane::KeyboardEventQueue::capacity> keyboardBlockEvents {};
    kvane::CarriedMidi carriedMidi; // audio thread
    std::uint32_t arpeggiatorFreshStartsSeen = 0; // audio thread
    // Set by prepareToPlay, whose engine starts with no voice: the audio
    // thread owes the on-screen latch's notes to its next block that plays.
    std::atomic<bool> latchedNotesOwed { false };
    // On-screen notes whose note-on came while bypassed. Audio thread.
    std::bitset<128> keyboardNotesOwed;
    std::unique_ptr<juce::AudioParameterBool> bypassParameter;
    std::array<kvane::EngineEvent, kvane::maxEngineEventsPerBlock> engineEvents {};
    juce::ValueTree patternClipboard { "PatternClipboard" };

    // Edit operations' own helpers and state.
    void publishOscillatorBank (int slot, std::shared_ptr<const kvane::WavetableBank> bank);
    // A named undo step of edits that write parameters: the parameter tree
    // records parameter values into the undo history only when it flushes
    // them, so the step flushes before it starts and again before it ends.
    void beginNamedUndoStep (const juce::String& name);
    void endNamedUndoStep();
    void initialiseHardwareXy();
    int getActiveSceneBank() const noexcept;

    kvane::MacroRouteRangeCache macroRouteRanges;
    kvane::MacroRouteRangeFollower macroRouteRangeFollower { parameters.state, macroRouteRanges };
    std::atomic<bool> hardwareXySaveRequested { false };
    std::uint32_t hardwareXyChangeCounter = 0; // audio thread
    int sceneEditDepth = 0;                    // message thread

    struct AudioThreadRequestPoller : public juce::Timer
    {
        explicit AudioThreadRequestPoller (KorvaneAudioProcessor& p) : owner (p) {}
        void timerCallback() override { owner.pollAudioThreadRequests(); }
        KorvaneAudioProcessor& owner;
    };
    std::atomic<bool> messageThreadWorkRequested { false };
    AudioThreadRequestPoller requestPoller { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KorvaneAudioProcessor)
};
