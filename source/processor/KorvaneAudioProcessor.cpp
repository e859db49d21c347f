#include "processor/KorvaneAudioProcessor.h"

#include "editor/KorvaneAudioProcessorEditor.h"
#include "effects/FxKinds.h"
#include "platform/AppDataPaths.h"
#include "processor/ParameterLayout.h"
#include "services/diagnostics/DiagnosticService.h"
#include "services/distribution/UpdateService.h"

#include <cmath>

using kvane::services::diagnostics::DiagnosticEventType;

namespace
{
const juce::String factoryCoreId ("factory:core");
const char* const oscillatorWavetableIdKeys[4] = { "oscAWavetableId", "oscBWavetableId", "oscCWavetableId",
                                                   "oscDWavetableId" };

constexpr int kind (kvane::FxKind k)
{
    return static_cast<int> (k);
}

int code (DiagnosticEventType t)
{
    return static_cast<int> (t);
}

float readParameter (const std::atomic<float>* p, float fallback = 0.0f) noexcept
{
    return p != nullptr ? p->load (std::memory_order_relaxed) : fallback;
}
} // namespace

KorvaneAudioProcessor::KorvaneAudioProcessor()
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      diagnostics (kvane::services::diagnostics::DiagnosticService::getShared()),
      instanceId (diagnostics->takeNextInstanceId()),
      auditionBuffer (std::make_unique<WavetableAuditionBuffer>()),
      parameters (*this, &undoManager, "KorvaneState", createParameterLayout())
{
    logDiagnosticsEvent (code (DiagnosticEventType::instanceCreated));
    monoFoldSmoother.reset (44100.0, 0.015f);

    for (size_t i = 0; i < fxSlotOrder.size(); ++i)
        fxSlotOrder[i] = static_cast<std::int32_t> (i);

    keyboardState.addListener (&keyboardLatch);
    takeParameterPointers();

    juce::String error;
    const auto factoryBank = wavetableLibrary.loadBank (factoryCoreId, error, true);
    for (size_t i = 0; i < oscillatorBanks.size(); ++i)
    {
        oscillatorBanks[i].store (factoryBank);
        oscillatorWavetableIds[i] = factoryCoreId;
        parameters.state.setProperty (oscillatorWavetableIdKeys[i], factoryCoreId, nullptr);
    }

    syncMacroStateFromTree();
    syncFxRackStateFromTree();

    presetLibrary = std::make_unique<KorvanePresetLibrary> (*this, parameters, undoManager,
                                                            [this] { onSoundStateApplied(); });

    undoManager.clearUndoHistory();
}

KorvaneAudioProcessor::~KorvaneAudioProcessor()
{
    logDiagnosticsEvent (code (DiagnosticEventType::instanceClosed));
    cancelPendingUpdate();
}

void KorvaneAudioProcessor::takeParameterPointers()
{
    const auto raw = [this] (const juce::String& id) { return parameters.getRawParameterValue (id); };

    masterGainParam = raw ("masterGain");
    fxRackModeParam = raw ("fxRackMode");
    for (int n = 1; n <= 16; ++n)
    {
        const auto slot = "fxSlot" + juce::String (n);
        fxSlotTypeParams[(size_t) n - 1] = raw (slot + "Type");
        fxSlotTypeV2Params[(size_t) n - 1] = raw (slot + "TypeV2");
        fxSlotTypeCodeParams[(size_t) n - 1] = raw (slot + "TypeCode");
    }
    for (int n = 1; n <= 8; ++n)
    {
        macroParams[(size_t) n - 1] = raw ("macro" + juce::String (n));
        macroValues[(size_t) n - 1].store (juce::jlimit (0.0f, 1.0f, readParameter (macroParams[(size_t) n - 1]) / 100.0f));
    }
}

void KorvaneAudioProcessor::logDiagnosticsEvent (int eventCode, double a, double b)
{
    diagnostics->logEvent (eventCode, instanceId, a, b);
}

//==============================================================================
void KorvaneAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    logDiagnosticsEvent (code (DiagnosticEventType::prepared), sampleRate, samplesPerBlock);

    for (size_t i = 0; i < fxHoldTogglePending.size(); ++i)
    {
        fxHoldTogglePending[i].store (false);
        fxHoldToggleValues[i] = 0;
    }

    fxRackChangePending.store (false);
    audioCommands.store (0);
    dspStatsResetRequested.store (true);
    outputPeaks[0].store (0.0f);
    outputPeaks[1].store (0.0f);

    outputMeter.reset (sampleRate);

    monoFoldSmoother.reset (sampleRate, 0.025f);
    monoFoldSmoother.setCurrentAndTargetValue (0.0f);

    engine.prepare (sampleRate, samplesPerBlock);
    prepared.store (true);

    auditionBuffer->setHostRate (sampleRate);
    auditionBuffer->acquireLatest();
    auditionBuffer->silence();

    const int latency = computeLatencySamples (sampleRate);
    latencySamples.store (latency);
    pendingLatencyReport.store (-1);
    setLatencySamples (latency);
}

int KorvaneAudioProcessor::computeLatencySamples (double sampleRate) const noexcept
{
    if (readParameter (fxRackModeParam) < 0.5f)
        return 0;

    int total = 0;
    std::array<int, 3> perBranch {};
    for (int slot = 0; slot < 16; ++slot)
    {
        int contribution = 0;
        switch (getFxSlotKind (slot))
        {
            case kind (kvane::FxKind::Spectral): contribution = 1024; break;
            case kind (kvane::FxKind::LimitV2):
                contribution = static_cast<int> (std::ceil (sampleRate * 0.005));
                break;
            default: break;
        }
        total += contribution;
        perBranch[(size_t) juce::jlimit (0, 2, fxSlotBranch[(size_t) slot])] += contribution;
    }

    if (fxRoutingTopology == 1)
        return perBranch[2] + std::max (perBranch[0], perBranch[1]);
    return total;
}

void KorvaneAudioProcessor::releaseResources()
{
    logDiagnosticsEvent (code (DiagnosticEventType::released));
    prepared.store (false);
    hostPlaying.store (false);
    engine.reset();
    auditionBuffer->acquireLatest();
    auditionBuffer->silence();
}

double KorvaneAudioProcessor::getTailLengthSeconds() const
{
    if (readParameter (fxRackModeParam) < 0.5f)
        return 30.0;

    double tail = 30.0;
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

int KorvaneAudioProcessor::getFxSlotKind (int slot) const noexcept
{
    const auto s = (size_t) juce::jlimit (0, 15, slot);
    return kind (kvane::resolveFxSlotKind (readParameter (fxSlotTypeCodeParams[s]),
                                           readParameter (fxSlotTypeV2Params[s]), readParameter (fxSlotTypeParams[s])));
}

//==============================================================================
void KorvaneAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    logDiagnosticsEvent (code (DiagnosticEventType::stateSaved));
    if (auto xml = parameters.copyState().createXml())
        copyXmlToBinary (*xml, destData);
}

void KorvaneAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    auto xml = getXmlFromBinary (data, sizeInBytes);
    if (xml == nullptr)
    {
        logDiagnosticsEvent (code (DiagnosticEventType::stateRejected));
        return;
    }
    if (! xml->hasTagName (parameters.state.getType()))
        return;

    parameters.replaceState (juce::ValueTree::fromXml (*xml));
    syncMacroStateFromTree();
    syncFxRackStateFromTree();
    logDiagnosticsEvent (code (DiagnosticEventType::stateLoaded), sizeInBytes);
}

//==============================================================================
juce::AudioProcessorEditor* KorvaneAudioProcessor::createEditor()
{
    return new KorvaneAudioProcessorEditor (*this);
}

kvane::services::distribution::UpdateService* KorvaneAudioProcessor::getUpdateService()
{
    if (updateServiceHolder == nullptr)
        updateServiceHolder = std::make_unique<std::shared_ptr<kvane::services::distribution::UpdateService>> (
            kvane::services::distribution::UpdateService::getShared());
    return updateServiceHolder->get();
}

std::shared_ptr<const kvane::WavetableBank> KorvaneAudioProcessor::getOscillatorBank (int slot) const
{
    return oscillatorBanks[(size_t) juce::jlimit (0, 3, slot)].load();
}

juce::String KorvaneAudioProcessor::getOscillatorWavetableId (int slot) const
{
    return oscillatorWavetableIds[(size_t) juce::jlimit (0, 3, slot)];
}

juce::File KorvaneAudioProcessor::getMidiXyFile()
{
    return KorvanePresetLibrary::getUserPresetsFolder().getParentDirectory().getParentDirectory().getChildFile (
        "MidiXY.xml");
}

void KorvaneAudioProcessor::syncMacroStateFromTree()
{
    if (! parameters.state.getChildWithName ("Macro2State").isValid())
        parameters.state.appendChild (juce::ValueTree ("Macro2State"), nullptr);
}

void KorvaneAudioProcessor::syncFxRackStateFromTree()
{
    auto rack = parameters.state.getChildWithName ("FxRackState");
    if (! rack.isValid())
    {
        rack = juce::ValueTree ("FxRackState");
        parameters.state.appendChild (rack, nullptr);
    }

    // Positions must stay a permutation of the 16 slots.
    std::array<bool, 16> used {};
    bool valid = true;
    for (int p = 0; p < 16; ++p)
    {
        const int slot = static_cast<int> (rack.getProperty ("position" + juce::String (p + 1), p));
        if (slot < 0 || slot > 15 || used[(size_t) slot])
        {
            valid = false;
            break;
        }
        used[(size_t) slot] = true;
        fxSlotOrder[(size_t) p] = slot;
    }
    if (! valid)
        for (int p = 0; p < 16; ++p)
            fxSlotOrder[(size_t) p] = p;

    fxRoutingTopology = juce::jlimit (0, 2, static_cast<int> (rack.getProperty ("routingMode", 0)));
    for (int s = 0; s < 16; ++s)
        fxSlotBranch[(size_t) s] =
            juce::jlimit (0, 2, static_cast<int> (rack.getProperty ("slot" + juce::String (s + 1) + "Branch", 0)));
}

void KorvaneAudioProcessor::onSoundStateApplied()
{
    logDiagnosticsEvent (code (DiagnosticEventType::soundStateApplied));
    syncFxRackStateFromTree();
    fxRackChangePending.store (true);
}

void KorvaneAudioProcessor::handleAsyncUpdate() {}
