#pragma once

#include "content/KorvanePresetLibrary.h"
#include "content/KorvaneWavetableLibrary.h"
#include "engine/EngineEvent.h"
#include "engine/EngineParameterCache.h"
#include "engine/LinearSmoother.h"
#include "engine/SynthEngine.h"
#include "processor/HardwareXyController.h"
#include "processor/KorvaneKeyboardLatch.h"
#include "processor/OutputAnalysisMeter.h"
#include "processor/WavetableAuditionBuffer.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <memory>

namespace kvane::services::diagnostics
{
class DiagnosticService;
}
namespace kvane::services::distribution
{
class UpdateService;
}

// The plug-in processor: one per plug-in instance. It owns every piece of
// per-instance state (parameters and undo, engine, content libraries, meters,
// keyboard, hardware XY) and is the hub every editor component reaches the
// rest of the system through. Nothing in it points back to an editor.
class KorvaneAudioProcessor : public juce::AudioProcessor, private juce::AsyncUpdater
{
public:
    KorvaneAudioProcessor();
    ~KorvaneAudioProcessor() override;

    const juce::String getName() const override { return "Korvane"; }
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    // The update service, taken on the first call (by the first editor).
    kvane::services::distribution::UpdateService* getUpdateService();
    bool holdsUpdateService() const noexcept { return updateServiceHolder != nullptr; }

    // The effective effect kind 0-29 of rack slot 0-15 (clamped).
    int getFxSlotKind (int slot) const noexcept;

    // FX rack bookkeeping, maintained by the rack's edit operations.
    int getFxRoutingTopology() const noexcept { return fxRoutingTopology; }
    int getFxSlotBranch (int slot) const noexcept { return fxSlotBranch[(size_t) juce::jlimit (0, 15, slot)]; }
    void syncFxRackStateFromTree();
    void syncMacroStateFromTree();

    // Called after a preset or sound state was applied.
    void onSoundStateApplied();

    // Accessors; ownership stays with the processor.
    juce::AudioProcessorValueTreeState& getParameters() noexcept { return parameters; }
    juce::UndoManager& getUndoManager() noexcept { return undoManager; }
    kvane::SynthEngine& getEngine() noexcept { return engine; }
    KorvaneWavetableLibrary& getWavetableLibrary() noexcept { return wavetableLibrary; }
    KorvanePresetLibrary& getPresetLibrary() noexcept { return *presetLibrary; }
    WavetableAuditionBuffer& getAuditionBuffer() noexcept { return *auditionBuffer; }
    juce::MidiKeyboardState& getKeyboardState() noexcept { return keyboardState; }
    KorvaneKeyboardLatch& getKeyboardLatch() noexcept { return keyboardLatch; }
    OutputAnalysisMeter& getOutputMeter() noexcept { return outputMeter; }
    HardwareXyController& getHardwareXy() noexcept { return hardwareXy; }
    kvane::services::diagnostics::DiagnosticService& getDiagnostics() noexcept { return *diagnostics; }
    std::int32_t getInstanceId() const noexcept { return instanceId; }
    std::shared_ptr<const kvane::WavetableBank> getOscillatorBank (int slot) const;
    juce::String getOscillatorWavetableId (int slot) const;
    int getLatencySamplesInForce() const noexcept { return latencySamples.load(); }

    // "MidiXY.xml", beside the presets folder of the user data.
    static juce::File getMidiXyFile();

    // Sends one diagnostics event of this instance.
    void logDiagnosticsEvent (int code, double a = 0.0, double b = 0.0);

    // Shared between the audio thread and the editor.
    std::atomic<bool> peakMeteringEnabled { false };
    std::array<std::atomic<float>, 2> outputPeaks {};
    std::atomic<bool> monoCheckEnabled { false };

private:
    // Turns the block's MIDI into engineEvents (at most 1,024) and serves the
    // learn mailboxes, hold pedals and MIDI-moved macros. Audio thread.
    int convertMidiToEvents (const juce::MidiBuffer& midi, int numSamples) noexcept;

    void handleAsyncUpdate() override;
    void takeParameterPointers();
    int computeLatencySamples (double sampleRate) const noexcept;

    std::shared_ptr<kvane::services::diagnostics::DiagnosticService> diagnostics;
    std::int32_t instanceId = 0;
    OutputAnalysisMeter outputMeter;
    kvane::LinearSmoother monoFoldSmoother;
    kvane::SynthEngine engine;
    std::unique_ptr<WavetableAuditionBuffer> auditionBuffer;
    std::atomic<bool> hostPlaying { false };
    std::atomic<bool> prepared { false };
    std::unique_ptr<std::shared_ptr<kvane::services::distribution::UpdateService>> updateServiceHolder;
    juce::UndoManager undoManager { 30000, 30 };
    juce::AudioProcessorValueTreeState parameters;
    KorvaneWavetableLibrary wavetableLibrary;
    std::array<std::atomic<std::shared_ptr<const kvane::WavetableBank>>, 4> oscillatorBanks;
    std::array<juce::String, 4> oscillatorWavetableIds;
    std::unique_ptr<KorvanePresetLibrary> presetLibrary;
    std::atomic<std::int32_t> engineQualityOverride { -1 }, renderQualityOverride { -1 }, polyphonyOverride { -1 };
    std::atomic<bool> preserveFxTails { false };
    std::atomic<bool> fxRackChangePending { false };
    std::atomic<std::uint32_t> audioCommands { 0 };
    std::atomic<float> dspLoadAverage { 0.0f }, dspLoadPeak { 0.0f };
    std::atomic<std::int32_t> activeVoiceCount { 0 }, voiceLimitInForce { 16 };
    std::atomic<std::uint64_t> lateBlockCount { 0 };
    std::atomic<bool> dspStatsResetRequested { false };
    HardwareXyController hardwareXy;
    kvane::EngineParameterCache engineParameterCache;
    std::array<std::atomic<float>, 5> liveVector {};
    std::atomic<std::int32_t> pendingLatencyReport { -1 };
    std::atomic<std::int32_t> latencySamples { 0 };

    // Parameters the audio thread (and getFxSlotKind) read, by cached pointer.
    std::atomic<float>* fxRackModeParam = nullptr;
    std::atomic<float>* masterGainParam = nullptr;
    std::array<std::atomic<float>*, 16> fxSlotTypeParams {}, fxSlotTypeV2Params {}, fxSlotTypeCodeParams {};
    std::array<std::atomic<float>*, 8> macroParams {};

    // FX rack bookkeeping.
    std::array<std::int32_t, 16> fxSlotOrder {};
    std::int32_t fxRoutingTopology = 0;
    std::array<std::int32_t, 16> fxSlotBranch {};

    std::array<std::int32_t, 16> fxHoldToggleValues {};
    std::array<std::atomic<bool>, 16> fxHoldTogglePending {};

    std::array<std::atomic<float>, 8> macroValues {};
    std::atomic<std::uint32_t> midiMacroMask { 0 };
    std::atomic<std::int32_t> macroLearnTarget { -1 }, learnedMacroIndex { -1 }, learnedMacroController { -1 };
    std::atomic<bool> modCcLearnArmed { false };
    std::atomic<std::int32_t> learnedModController { -1 };

    std::atomic<double> displayTempo { 120.0 };
    juce::MidiKeyboardState keyboardState;
    KorvaneKeyboardLatch keyboardLatch { keyboardState };
    std::array<kvane::EngineEvent, kvane::maxEngineEventsPerBlock> engineEvents {};
    juce::ValueTree patternClipboard { "PatternClipboard" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KorvaneAudioProcessor)
};
