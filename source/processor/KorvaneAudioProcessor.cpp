/*
 * Builds the processor and answers the host's calls around playback: prepare, release, latency,
 * tail length and output layout. The constructor resolves the parameters first, because the later
 * methods read their values through pointers taken from them. Latency, tail length and effect
 * buffers all ask getFxSlotKind() for a slot's effect, so they agree on what is selected.
 * prepareToPlay() clears what an earlier run left behind and sets the prepared flag only once the
 * engine is ready; releaseResources() clears that flag before it resets the engine.
 */
#include "processor/KorvaneAudioProcessor.h"
#include "processor/ParameterPointers.h"

#include "effects/FxKinds.h"
#include "effects/FxRackLatency.h"
#include "platform/AppDataPaths.h"
#include "processor/BypassFade.h"
#include "processor/EditorFactory.h"
#include "processor/ParameterLayout.h"
#include "services/diagnostics/DiagnosticService.h"
#include "services/distribution/UpdateService.h"

#include <cmath>

using kvane::services::diagnostics::DiagnosticEventType;

namespace
{
const juce::String factoryCoreId ("factory:core");
// In slot order: entry i names the state property that holds slot i's wavetable ID.
const char* const oscillatorWavetableIdKeys[4] = { "oscAWavetableId", "oscBWavetableId", "oscCWavetableId",
                                                   "oscDWavetableId" };

// Being constexpr, it lets the enumerators serve as case labels against the plain int kinds.
constexpr int kind (kvane::FxKind k)
{
    return static_cast<int> (k);
}


} // namespace

// The instance ID is taken from the diagnostics service, so that member has to be declared before
// the ID: members are initialised in the order of their declaration.
KorvaneAudioProcessor::KorvaneAudioProcessor()
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      diagnostics (kvane::services::diagnostics::DiagnosticService::getShared()),
      instanceId (diagnostics->takeNextInstanceId()),
      auditionBuffer (std::make_unique<WavetableAuditionBuffer>()),
      parameters (*this, &undoManager, "KorvaneState", createParameterLayout (parameterValues)),
      bypassParameter (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "bypass", 1 }, "Bypass", false))
{
    logDiagnosticsEvent (DiagnosticEventType::instanceCreated);
    // The rate here only gives the smoothers a valid state; prepareToPlay() resets them with the
    // host's rate.
    monoFoldSmoother.reset (44100.0, 0.015f);
    bypassFade.reset (44100.0, kvane::bypassFadeSeconds);
    bypassFade.setCurrentAndTargetValue (1.0f);

    keyboardState.addListener (&keyboardLatch);
    // Has to come before takeParameterPointers(), which takes its pointers from the resolved
    // values.
    parameterValues.resolve (parameters);
    takeParameterPointers();

    juce::String error;
    // The bank is loaded once and shared by all slots. Each slot's bank, its ID and the state
    // property are set together so that they name the same wavetable.
    const auto factoryBank = wavetableLibrary.loadBank (factoryCoreId, error, true);
    for (size_t i = 0; i < oscillatorWavetableIds.size(); ++i)
    {
        oscillatorBanks.publish ((int) i, factoryBank);
        oscillatorWavetableIds[i] = factoryCoreId;
        parameters.state.setProperty (oscillatorWavetableIdKeys[i], factoryCoreId, nullptr);
    }

    syncMacroStateFromTree();
    syncFxRackStateFromTree();

    presetLibrary = std::make_unique<KorvanePresetLibrary> (*this, parameters, undoManager, soundStateAppliedCallback);

    initialiseHardwareXy(); // reads "MidiXY.xml"
    presetLibrary->wavetableRandomizer = wavetableRandomizerCallback;

    // Comes after the setup steps above, so that undo cannot step back into them.
    undoManager.clearUndoHistory();

    // The modulation pointers: LFOs, envelopes, MSEGs and modulation routes.
    parameterPointers.takeModulationPointers (parameterValues);
    parameterChanges.attach (parameters);

    // Started last, so that no tick finds the processor half built.
    requestPoller.startTimer (requestPollIntervalMs);
}

KorvaneAudioProcessor::~KorvaneAudioProcessor()
{
    logDiagnosticsEvent (DiagnosticEventType::instanceClosed);
    // The timer and any pending update are stopped before the members go, as a later callback
    // would use a destroyed object.
    requestPoller.stopTimer();
    cancelPendingUpdate();
}

// The sound and performance parameter pointers (oscillators through
// sequencer); the macro values start from their parameters.
void KorvaneAudioProcessor::takeParameterPointers()
{
    parameterPointers.takeSoundAndPerformancePointers (parameterValues);
    // Macro parameters are percentages and the mailbox values 0-1, so 25 is stored as 0.25.
    for (size_t k = 0; k < parameterPointers.macros.size(); ++k)
        midiMailboxes.macroValues[k].store (juce::jlimit (0.0f, 1.0f, kvane::readPlain (parameterPointers.macros[k]) / 100.0f));
    blockParameters = std::make_unique<kvane::EngineParameters>();
}

void KorvaneAudioProcessor::logDiagnosticsEvent (DiagnosticEventType type, double a, double b)
{
    diagnostics->logEvent (static_cast<int> (type), instanceId, a, b);
}

//==============================================================================
void KorvaneAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    logDiagnosticsEvent (DiagnosticEventType::prepared, sampleRate, samplesPerBlock);

    markHardwareXyValuesPublished(); // positions not yet pushed are dropped
    midiMailboxes.clearHoldPedals();

    // Requests and commands left from before belong to the earlier run and are discarded.
    fxRackChangePending.store (false);
    audioCommands.store (0);
    parameterChanges.markAllChanged();
    dspStatsResetRequested.store (true);
    outputPeaks[0].store (0.0f);
    outputPeaks[1].store (0.0f);

    outputMeter.reset (sampleRate);

    monoFoldSmoother.reset (sampleRate, 0.025f);
    monoFoldSmoother.setCurrentAndTargetValue (0.0f);
    // No fade runs on from before: the output starts as the bypass stands.
    bypassFade.reset (sampleRate, kvane::bypassFadeSeconds);
    // Sets the current and target values together, so the gain stands at 0 when bypassed and at 1
    // otherwise, without a ramp.
    bypassFade.setCurrentAndTargetValue (bypassParameter->get() ? 0.0f : 1.0f);

    engine.prepare (sampleRate, samplesPerBlock);
    latchedNotesOwed.store (true);
    updateFxSlotBuffers(); // the selected kinds, in the rack that plays next
    // Set only after the engine and the slot buffers are ready.
    prepared.store (true);

    auditionBuffer->setHostRate (sampleRate);
    auditionBuffer->acquireLatest();
    auditionBuffer->silence();

    const int latency = computeLatencySamples (sampleRate);
    latencySamples.store (latency);
    // Discards a report still waiting from before, so that it cannot replace the figure given to
    // the host on the next line.
    pendingLatencyReport.store (-1);
    setLatencySamples (latency);
}

int KorvaneAudioProcessor::computeLatencySamples (double sampleRate) const noexcept
{
    // The figure the slots' effects will report, at the rate they run at (a
    // rate of 0 runs the look-ahead at the effect's lowest rate), so the
    // first block does not report a different latency.
    std::array<int, 16> branches {}, slotLatency {};
    for (int slot = 0; slot < 16; ++slot)
    {
        const int slotKind = getFxSlotKind (slot);
        // Kinds outside the extended set count as 0 samples.
        slotLatency[(size_t) slot] = kvane::isExtendedFxKind (slotKind) ? kvane::extendedFxLatencySamples (slotKind, sampleRate) : 0;
        branches[(size_t) slot] = getFxSlotBranch (slot);
    }
    return kvane::fxRackLatency (kvane::readPlain (parameterPointers.fxRackMode) >= 0.5f, getFxRoutingTopology(), branches, slotLatency)
        .total;
}

void KorvaneAudioProcessor::releaseResources()
{
    logDiagnosticsEvent (DiagnosticEventType::released);
    prepared.store (false);
    hostPlaying.store (false);
    engine.reset();
    auditionBuffer->acquireLatest();
    auditionBuffer->silence();
}

double KorvaneAudioProcessor::getTailLengthSeconds() const
{
    // Without rack mode the slot kinds are not looked at and the tail is a fixed 30 seconds.
    if (kvane::readPlain (parameterPointers.fxRackMode) < 0.5f)
        return 30.0;

    double tail = 30.0;
    // The longest tail wins: Echo and Pitch together give 600 seconds. The first group returns at
    // once because no other case exceeds 3600.
    for (int slot = 0; slot < 16; ++slot)
    {
        switch (getFxSlotKind (slot))
        {
            case kind (kvane::FxKind::Space):
            case kind (kvane::FxKind::Buffer):
            case kind (kvane::FxKind::Spectral): return 3600.0;
            case kind (kvane::FxKind::Echo): tail = std::max (tail, 600.0); break;
            case kind (kvane::FxKind::Pitch): tail = std::max (tail, 120.0); break;
            default: break;
        }
    }
    return tail;
}

bool KorvaneAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto out = layouts.getMainOutputChannelSet();
    return out == juce::AudioChannelSet::mono() || out == juce::AudioChannelSet::stereo();
}

// Three parameters together decide the kind. The slot number is clamped, so 20 reads slot 15.
int KorvaneAudioProcessor::getFxSlotKind (int slot) const noexcept
{
    const auto s = (size_t) juce::jlimit (0, 15, slot);
    const auto& p = parameterPointers.fxSlots[s];
    return kind (kvane::resolveFxSlotKind (kvane::readPlain (p.typeCode), kvane::readPlain (p.typeV2), kvane::readPlain (p.type)));
}

void KorvaneAudioProcessor::prepareSelectedFxKinds()
{
    std::array<int, 16> kinds {};
    for (int slot = 0; slot < 16; ++slot)
        kinds[(size_t) slot] = getFxSlotKind (slot);
    engine.prepareFxSlotKinds (kinds);
}

// Passes on the kinds as they stand at the time of the call, so it has to run again after a slot's
// kind changes.
void KorvaneAudioProcessor::updateFxSlotBuffers()
{
    std::array<int, 16> kinds {};
    for (int slot = 0; slot < 16; ++slot)
        kinds[(size_t) slot] = getFxSlotKind (slot);
    engine.updateFxSlotBuffers (kinds);
}

//==============================================================================
juce::AudioProcessorEditor* KorvaneAudioProcessor::createEditor()
{
    return kvane::createProcessorEditor (*this);
}

// Fetches the shared service on first use. The outer pointer tells "not asked yet" from "set to
// none": a null service given to useUpdateService() stays null and is not replaced by the shared
// one. The holder keeps ownership, so the returned pointer should not be kept across a call to
// useUpdateService().
kvane::services::distribution::UpdateService* KorvaneAudioProcessor::getUpdateService()
{
    if (updateServiceHolder == nullptr)
        updateServiceHolder = std::make_unique<std::shared_ptr<kvane::services::distribution::UpdateService>> (
            kvane::services::distribution::UpdateService::getShared());
    return updateServiceHolder->get();
}

void KorvaneAudioProcessor::useUpdateService (std::shared_ptr<kvane::services::distribution::UpdateService> service)
{
    updateServiceHolder = std::make_unique<std::shared_ptr<kvane::services::distribution::UpdateService>> (std::move (service));
}

// The caller shares ownership, so the bank it gets stays alive even if the slot changes to another
// one.
std::shared_ptr<const kvane::WavetableBank> KorvaneAudioProcessor::getOscillatorWavetableBank (int slot) const
{
    return oscillatorBanks.get (slot);
}

juce::String KorvaneAudioProcessor::getOscillatorWavetableId (int slot) const
{
    return oscillatorWavetableIds[(size_t) juce::jlimit (0, 3, slot)];
}
