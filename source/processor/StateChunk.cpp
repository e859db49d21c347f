// The state chunk: the whole sound of one instance as the host stores it.
// Restoring treats the chunk as untrusted input: anything that is not a
// well-formed chunk is refused without touching the current sound, and values
// that are out of range or not numbers fall back to limits or defaults.

#include "processor/KorvaneAudioProcessor.h"

#include "effects/ExtendedFxDescriptors.h"
#include "effects/FxKinds.h"
#include "platform/AtomicXmlFile.h"
#include "processor/HardwareXyWords.h"
#include "services/diagnostics/DiagnosticService.h"

#include <cmath>
#include <cstring>

using kvane::services::diagnostics::DiagnosticEventType;

namespace
{
// A real state is a few hundred kilobytes; anything near this is not one.
constexpr int maxStateChunkBytes = 64 * 1024 * 1024;
// Root attribute of a saved chunk while the host bypasses the processor.
const char* const hostBypassAttribute = "hostBypass";

// A state nests a few levels; far deeper is not one, and each level is one
// level of the XML parser's recursion.
constexpr int maxStateNesting = 64;

// The chunk's document, read as JUCE's getXmlFromBinary reads it, but only
// when its text is a plain document: a state from a shared project is as
// untrusted as any file, and a document type's entities expand without end.
std::unique_ptr<juce::XmlElement> parseChunkXml (const void* data, int sizeInBytes)
{
    const auto* bytes = static_cast<const char*> (data);
    const auto length = static_cast<int> (juce::ByteOrder::littleEndianInt (bytes + 4));
    auto text = juce::String::fromUTF8 (bytes + 8, juce::jmin (sizeInBytes - 8, length));
    if (! kvane::platform::makePlainXmlText (text, maxStateNesting))
        return {};
    return juce::parseXML (text);
}

bool isWellFormedChunk (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8 || sizeInBytes > maxStateChunkBytes)
        return false;

    const auto* bytes = static_cast<const juce::uint8*> (data);
    if (juce::ByteOrder::littleEndianInt (bytes) != 0x21324356)
        return false;

    // The declared text length must fit in what was handed over.
    const auto length = static_cast<juce::int64> (juce::ByteOrder::littleEndianInt (bytes + 4));
    return length > 0 && length <= static_cast<juce::int64> (sizeInBytes) - 8;
}

bool matchesCompletionRule (const juce::String& id)
{
    const auto startsWithAny = [&id] (std::initializer_list<const char*> prefixes) {
        for (auto* p : prefixes)
            if (id.startsWith (p))
                return true;
        return false;
    };
    const auto endsWithAny = [&id] (std::initializer_list<const char*> suffixes) {
        for (auto* s : suffixes)
            if (id.endsWith (s))
                return true;
        return false;
    };
    const auto equalsAny = [&id] (std::initializer_list<const char*> names) {
        for (auto* n : names)
            if (id == n)
                return true;
        return false;
    };

    if (id.startsWith ("fxSlot") && (id.contains ("Reactor") || id.contains ("Ferrix") || id.contains ("Thermion")))
        return true;
    if (startsWithAny ({ "finish", "fm4", "sceneCustom", "sceneAnchor", "scenePosition", "soundDna", "nebula",
                         "sceneTone", "sceneFx" }))
        return true;
    if (equalsAny ({ "filterStereoSpread", "filter1CutoffSpread", "filter2CutoffSpread", "fxLevelMatch", "fxSendDb",
                     "fxReturnDb", "fxDryDb", "sceneOwnXY", "homeSceneBank" }))
        return true;
    if (endsWithAny ({ "SynthTargetCode", "HoldCc", "HoldLatch", "FxTargetWide", "FxTargetCode" }))
        return true;
    if (id.startsWith ("osc") && endsWithAny ({ "Engine", "SourceShape", "Character", "Drift" }))
        return true;
    return id.startsWith ("fxSlot") && id.endsWith ("Quality");
}

int slotNumberOf (const juce::String& id)
{
    return id.startsWith ("fxSlot") ? id.substring (6).getIntValue() : 0;
}

// The parameter's plain value for a stored text: clamped into the range; not
// a number (or not finite) gives the default.
float sanitisedPlainValue (const juce::RangedAudioParameter& p, const juce::var& stored)
{
    const auto text = stored.toString().trim();
    const double v = text.getDoubleValue();
    const bool numeric = text.isNotEmpty() && text.containsAnyOf ("0123456789");
    if (! numeric || ! std::isfinite (v))
        return p.convertFrom0to1 (p.getDefaultValue());
    const auto& range = p.getNormalisableRange();
    return juce::jlimit (range.start, range.end, static_cast<float> (v));
}
} // namespace

//==============================================================================
void KorvaneAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    logDiagnosticsEvent (DiagnosticEventType::stateSaved);

    auto copy = parameters.copyState();
    writePendingVectorValues (copy);

    auto xml = copy.createXml();
    if (xml == nullptr)
        return;

    if (auto hardware = createHardwareXyTree().createXml())
        xml->addChildElement (hardware.release());

    // The host's bypass is the processor's own parameter, outside the tree;
    // it is kept with the sound only while on, so other chunks stay as they were.
    if (bypassParameter->get())
        xml->setAttribute (hostBypassAttribute, 1);

    copyXmlToBinary (*xml, destData);
}

void KorvaneAudioProcessor::writePendingVectorValues (juce::ValueTree& stateCopy) const
{
    // Saving does not consume the pending values: the next push still sets them.
    kvane::hardwarexy::forEachUnpublished (
        hardwareXyPending, hardwareXyPublished, getActiveSceneBank(),
        [&stateCopy] (std::size_t, const juce::String& id, std::uint64_t word) {
            auto child = stateCopy.getChildWithProperty ("id", id);
            if (child.isValid())
                child.setProperty ("value", kvane::hardwarexy::wordValue (word) * 100.0f, nullptr);
        });
}

void KorvaneAudioProcessor::markHardwareXyValuesPublished() noexcept
{
    for (size_t i = 0; i < hardwareXyPending.size(); ++i)
        hardwareXyPublished[i].store (hardwareXyPending[i].load());
}

//==============================================================================
void KorvaneAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    std::unique_ptr<juce::XmlElement> xml;
    if (isWellFormedChunk (data, sizeInBytes))
        xml = parseChunkXml (data, sizeInBytes);

    if (xml == nullptr)
    {
        logDiagnosticsEvent (DiagnosticEventType::stateRejected);
        return;
    }
    if (! xml->hasTagName (parameters.state.getType().toString()))
        return;

    const bool restoredBypass = xml->getBoolAttribute (hostBypassAttribute);
    xml->removeAttribute (hostBypassAttribute);
    auto restored = juce::ValueTree::fromXml (*xml);
    if (! restored.isValid())
    {
        logDiagnosticsEvent (DiagnosticEventType::stateRejected);
        return;
    }

    auditionBuffer->stop();
    monoCheckEnabled.store (false);
    endLatchedNotesForSoundChange(); // as the load began, unless it came another way
    for (size_t s = 0; s < 16; ++s)
    {
        midiMailboxes.fxHoldToggles[s].exchange (0);
        midiMailboxes.fxHoldPedalDown[s].exchange (false);
    }

    juce::HashMap<juce::String, bool> present (101);
    for (const auto& child : restored)
        if (child.hasProperty ("id"))
            present.set (child.getProperty ("id").toString(), true);

    markHardwareXyValuesPublished();

    const auto hardware = restored.getChildWithName ("HardwareXY");
    if (hardware.isValid())
    {
        applyHardwareXyTree (hardware);
        restored.removeChild (hardware, nullptr);
    }

    completeMissingParameters (restored, present);
    sanitiseStoredParameterValues (restored);

    parameters.replaceState (restored);
    parameterChanges.markAllChanged();
    if (bypassParameter->get() != restoredBypass)
        bypassParameter->setValueNotifyingHost (restoredBypass ? 1.0f : 0.0f);
    logDiagnosticsEvent (DiagnosticEventType::stateLoaded, sizeInBytes);

    loadRenderOverridesFromState();
    const int quality = static_cast<int> (parameters.state.getProperty ("engineQualityOverride", -1));
    engineQualityOverride.store (quality >= -1 && quality <= 2 ? quality : -1);

    undoManager.clearUndoHistory();

    if (presetLibrary != nullptr)
        presetLibrary->restoreProjectIdentity();
}

void KorvaneAudioProcessor::completeMissingParameters (juce::ValueTree& restored,
                                                       juce::HashMap<juce::String, bool>& present) const
{
    const auto add = [&] (const juce::String& id) {
        if (present.contains (id))
            return;
        auto* p = parameters.getParameter (id);
        if (p == nullptr)
            return;
        juce::ValueTree child ("PARAM");
        child.setProperty ("id", id, nullptr);
        child.setProperty ("value", p->convertFrom0to1 (p->getDefaultValue()), nullptr);
        restored.appendChild (child, nullptr);
        present.set (id, true);
    };

    for (auto* id : { "fixedVelocityEnabled", "fixedVelocityLevel" })
        add (id);
    for (auto* id : { "ampEnvLoop", "env2Loop", "env3Loop", "env4Loop", "noiseType", "noiseExtension",
                      "vectorSculptMode", "vectorSculptAmount", "filter1StereoEnabled", "filter2StereoEnabled",
                      "filter1SceneCutoffEnabled", "filter2SceneCutoffEnabled", "sceneCustomRelativeControls",
                      "sceneGlobalSculpt", "sceneLayered", "sceneRelativeTone", "sceneRelativeFx", "sceneLayerDepth0",
                      "sceneLayerDepth1", "sceneLayerDepth2", "sceneLayerDepth3" })
        add (id);

    const auto& all = juce::AudioProcessor::getParameters();
    const auto idOf = [] (juce::AudioProcessorParameter* p) {
        auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (p);
        return withId != nullptr ? withId->paramID : juce::String();
    };

    for (auto* p : all)
        if (const auto id = idOf (p); matchesCompletionRule (id))
            add (id);

    for (int slot = 1; slot <= 16; ++slot)
    {
        for (int kind = kvane::firstExtendedFxKind; kind <= kvane::lastExtendedFxKind; ++kind)
        {
            const auto& d = kvane::getExtendedFxDescriptor (kind);
            const auto stem = "fxSlot" + juce::String (slot) + d.id;
            add (stem + "Mode");
            add (stem + "Sync");
            add (stem + "Division");
            for (int k = 1; k <= d.parameterCount; ++k)
                add (stem + "P" + juce::String (k));
        }
    }

    for (auto* p : all)
        if (const auto id = idOf (p); slotNumberOf (id) >= 9)
            add (id);

    add ("voiceLimit");

    // A parameter the chunk does not mention must not keep the previous
    // sound's value: everything still missing starts at its default.
    for (auto* p : all)
        add (idOf (p));
}

void KorvaneAudioProcessor::sanitiseStoredParameterValues (juce::ValueTree& restored) const
{
    for (auto child : restored)
    {
        if (! child.hasType ("PARAM"))
            continue;
        if (auto* p = parameters.getParameter (child.getProperty ("id").toString()))
            child.setProperty ("value", sanitisedPlainValue (*p, child.getProperty ("value")), nullptr);
    }
}

//==============================================================================
void KorvaneAudioProcessor::syncRuntimeFromStateTrees()
{
    parameterChanges.markAllChanged();
    markHardwareXyValuesPublished();
    loadFxRackLayout (parameters.state.getChildWithName ("FxRackState"));

    bool rescanned = false;
    for (int slot = 0; slot < 4; ++slot)
        reloadOscillatorWavetableIfChanged (slot, rescanned);
}
