// Performance and UI settings: root properties of the parameter tree that are
// neither automated nor undone, their audio-side mirrors, panic and the hold
// release, and the reads of a route's destination.

#include "processor/KorvaneAudioProcessor.h"

#include "processor/PerformanceRules.h"

#include <algorithm>
#include <cmath>

namespace
{
// The names setLockFlag accepts. The last one also has an atomic mirror, the others live in the
// tree alone.
const char* const lockFlagNames[] = { "lockMaster", "lockQuality", "lockPolyphony", "lockMidi", "lockFx",
                                      "preserveFxTails" };

// A stored integer property; anything that is not a finite number reads as
// the default.
int intProperty (const juce::ValueTree& root, const char* key, int fallback)
{
    // The limit comes before the cast because converting a double outside the int range is
    // undefined. A stored 2.9 reads as 2, and NaN or infinity as the fallback.
    const auto v = static_cast<double> (root.getProperty (key, fallback));
    return std::isfinite (v) ? static_cast<int> (juce::jlimit (-1.0e6, 1.0e6, v)) : fallback;
}

float rawValue (const juce::AudioProcessorValueTreeState& parameters, const juce::String& id)
{
    // An ID the tree does not know reads as 0 rather than dereferencing null.
    const auto* p = parameters.getRawParameterValue (id);
    return p != nullptr ? p->load() : 0.0f;
}

// Only the fact that non-parameter state changed, so the host marks the
// project modified.
const juce::AudioProcessorListener::ChangeDetails nonParameterChange =
    juce::AudioProcessorListener::ChangeDetails().withNonParameterStateChanged (true);
} // namespace

//==============================================================================
int KorvaneAudioProcessor::getUiSkin() const
{
    // Clamped on reading as well as on writing, since a loaded state can hold any number: a stored
    // 20 reads as 12.
    return juce::jlimit (0, 12, intProperty (parameters.state, "uiSkin", 0));
}

void KorvaneAudioProcessor::setUiSkin (int skin)
{
    parameters.state.setProperty ("uiSkin", juce::jlimit (0, 12, skin), nullptr);
}

int KorvaneAudioProcessor::getUiVisualQuality() const
{
    return juce::jlimit (0, 4, intProperty (parameters.state, "uiVisualQuality", 2));
}

void KorvaneAudioProcessor::setUiVisualQuality (int quality)
{
    parameters.state.setProperty ("uiVisualQuality", juce::jlimit (0, 4, quality), nullptr);
}

int KorvaneAudioProcessor::getUiVectorAtmosphere() const
{
    // Three independent bits, all on by default. Masking drops higher bits instead of clamping, so
    // 9 reads as 1, not 7.
    return intProperty (parameters.state, "uiVectorAtmosphere", 7) & 7;
}

void KorvaneAudioProcessor::setUiVectorAtmosphere (int bits)
{
    parameters.state.setProperty ("uiVectorAtmosphere", bits & 7, nullptr);
}

int KorvaneAudioProcessor::getUiVectorSurfaceStyle() const
{
    return juce::jlimit (0, 1, intProperty (parameters.state, "uiVectorSurfaceStyle", 0));
}

void KorvaneAudioProcessor::setUiVectorSurfaceStyle (int style)
{
    parameters.state.setProperty ("uiVectorSurfaceStyle", juce::jlimit (0, 1, style), nullptr);
}

//==============================================================================
int KorvaneAudioProcessor::getEngineQualityOverride() const noexcept
{
    return engineQualityOverride.load();
}

void KorvaneAudioProcessor::setEngineQualityOverride (int quality)
{
    const int v = kvane::performance::sanitiseQualityOverride (quality);
    // Compared after sanitising, so an invalid value such as 5 counts as -1. An unchanged override
    // neither writes the tree nor tells the host that the project changed.
    if (v == engineQualityOverride.load())
        return;
    // The property is the copy kept with the state; the atomic is the one the getters read without
    // touching the tree. Both have to be written or they disagree.
    parameters.state.setProperty ("engineQualityOverride", v, nullptr);
    engineQualityOverride.store (v);
    updateHostDisplay (nonParameterChange);
}

int KorvaneAudioProcessor::getRenderQualityOverride() const noexcept
{
    return renderQualityOverride.load();
}

void KorvaneAudioProcessor::setRenderQualityOverride (int quality)
{
    const int v = kvane::performance::sanitiseQualityOverride (quality);
    parameters.state.setProperty ("renderQualityOverride", v, nullptr);
    renderQualityOverride.store (v);
    updateHostDisplay (nonParameterChange);
}

int KorvaneAudioProcessor::getEffectiveQualityMode() const
{
    // With a render override of 2 and an engine override of 0, this gives 2 while the host renders
    // offline and 0 in real time.
    return kvane::performance::effectiveQualityMode (isNonRealtime(), renderQualityOverride.load(),
                                                     engineQualityOverride.load(),
                                                     rawValue (parameters, "qualityMode"));
}

void KorvaneAudioProcessor::setQualityMode (int quality)
{
    const int q = juce::jlimit (0, 2, quality);
    // Writes to the engine override if one is set, because the parameter would have no effect
    // behind it. As q is limited to 0..2, this path cannot clear the override; only
    // setEngineQualityOverride with -1 or an invalid value does.
    if (engineQualityOverride.load() < 0)
        setParameterValue ("qualityMode", static_cast<float> (q));
    else
        setEngineQualityOverride (q);
}

int KorvaneAudioProcessor::getPolyphonyOverride() const noexcept
{
    return polyphonyOverride.load();
}

void KorvaneAudioProcessor::setPolyphonyOverride (int voices)
{
    const int v = kvane::performance::sanitisePolyphonyOverride (voices);
    parameters.state.setProperty ("polyphonyOverride", v, nullptr);
    polyphonyOverride.store (v);
    updateHostDisplay (nonParameterChange);
}

int KorvaneAudioProcessor::getEffectivePolyphony() const
{
    return kvane::performance::effectivePolyphony (
        polyphonyOverride.load(), rawValue (parameters, "voiceLimit"));
}

void KorvaneAudioProcessor::setVoiceLimit (int voices)
{
    // An active override hides the parameter, so the new count goes to the override. There a count
    // outside the list becomes -1 and ends the override, while below it is ignored.
    if (polyphonyOverride.load() > 0)
    {
        setPolyphonyOverride (voices);
        return;
    }
    // The parameter holds the choice index, not the count: 16 voices are stored as 2.
    if (const int choice = kvane::performance::voiceLimitChoiceOf (voices); choice >= 0)
        setParameterValue ("voiceLimit", static_cast<float> (choice));
}

bool KorvaneAudioProcessor::getLockFlag (const juce::String& name) const
{
    return static_cast<bool> (parameters.state.getProperty (name, false));
}

void KorvaneAudioProcessor::setLockFlag (const juce::String& name, bool on)
{
    // Unknown names are dropped before the write, so a caller cannot add or overwrite other root
    // properties through this method.
    if (std::find (std::begin (lockFlagNames), std::end (lockFlagNames), name) == std::end (lockFlagNames))
        return;

    parameters.state.setProperty (name, on, nullptr);
    if (name == "preserveFxTails")
        preserveFxTails.store (on);
    updateHostDisplay (nonParameterChange);
}

bool KorvaneAudioProcessor::isPreservingFxTails() const noexcept
{
    return preserveFxTails.load();
}

void KorvaneAudioProcessor::loadRenderOverridesFromState()
{
    const auto& root = parameters.state;
    // Refreshes the mirrors from the tree, so it has to run after the state is replaced. It stores
    // to the atomics directly instead of using the setters, which would write the properties back
    // and report a change to the host. A missing property reads as no override.
    renderQualityOverride.store (kvane::performance::sanitiseQualityOverride (intProperty (root, "renderQualityOverride", -1)));
    polyphonyOverride.store (kvane::performance::sanitisePolyphonyOverride (intProperty (root, "polyphonyOverride", -1)));
    preserveFxTails.store (static_cast<bool> (root.getProperty ("preserveFxTails", false)));
}

//==============================================================================
void KorvaneAudioProcessor::panic()
{
    {
        // One lock spans both calls, so another thread that takes it cannot act between them. The
        // inner scope lets it go before the keyboard state and the parameters are touched.
        const juce::ScopedLock guard (keyboardLatch.getLock());
        keyboardLatch.setLatchMode (false);
        keyboardLatch.releaseAll();
    }
    // Channel 0 means all sixteen channels to JUCE's keyboard state.
    keyboardState.allNotesOff (0);
    releaseFxHolds();
    // Or-ing the bit in keeps commands still pending, such as the tail reset that releaseFxHolds
    // has just requested.
    audioCommands.fetch_or (audioCommandResetEngine);
}

void KorvaneAudioProcessor::endLatchedNotesForSoundChange()
{
    const juce::ScopedLock guard (keyboardLatch.getLock());
    keyboardLatch.endAllAtOnce();
    keyboardLatch.setLatchMode (false); // nothing left to release
}

void KorvaneAudioProcessor::beginPresetSwitch()
{
    // The undo or redo of a switch comes here without a transaction of the
    // library's: its latched notes end as a load's do.
    endLatchedNotesForSoundChange();
    // Each call needs a matching endPresetSwitch, which clears this flag and releases the banks
    // held here.
    presetSwitchWriting.store (true);
    oscillatorBanks.hold();
}

void KorvaneAudioProcessor::endPresetSwitch()
{
    // The switch is owed before the record is let go, so the block that
    // first reads the new sound also stops the old one; its banks come with it.
    oscillatorBanks.release();
    // These stores use the default sequentially consistent order, so a thread that sees the flag
    // below cleared by this call cannot miss that the switch was made pending.
    presetSwitchPending.store (true);
    presetSwitchWriting.store (false);
}

void KorvaneAudioProcessor::releaseFxHolds()
{
    // IDs count slots from 1 and the mailbox arrays from 0: n = 1 writes fxSlot1SpaceP7 and clears
    // element 0. All three hold parameters are cleared in each slot, whatever effect its type
    // selects.
    for (int n = 1; n <= 16; ++n)
    {
        const auto slot = "fxSlot" + juce::String (n);
        for (const auto* hold : { "SpaceP7", "BufferP6", "SpectralP1" })
            setParameterValue (slot + hold, 0.0f);

        // The pedal state and toggles are reset along with the parameters, so none recorded
        // earlier outlasts the release.
        midiMailboxes.fxHoldPedalDown[(size_t) n - 1].store (false);
        midiMailboxes.fxHoldToggles[(size_t) n - 1].store (0);
    }
    audioCommands.fetch_or (audioCommandResetFxTails);
}

std::uint32_t KorvaneAudioProcessor::getPendingAudioCommands() const noexcept
{
    // Reads the bits without clearing them, so asking does not consume a command.
    return audioCommands.load();
}

int KorvaneAudioProcessor::getModRouteDestination (int route) const
{
    // An index outside 0..63 gives destination 0, whereas getModRouteFxTarget clamps the index to
    // the nearest route.
    if (route < 0 || route > 63)
        return 0;
    const auto& tree = parameters;
    const auto stem = "mod" + juce::String (route + 1);
    // A target code of 2 gives 46 whatever the legacy choice is; with code 0, a legacy choice of
    // 12 gives 12.
    return kvane::performance::modRouteDestination (rawValue (tree, stem + "SynthTargetCode"),
                                                    rawValue (tree, stem + "Destination"));
}

int KorvaneAudioProcessor::getModRouteFxTarget (int route) const
{
    const auto& tree = parameters;
    const auto stem = "mod" + juce::String (juce::jlimit (0, 63, route) + 1);
    // The wide and code fields are stored one higher, so that 0 can mean unset: wide 5 gives
    // target 4, and wide 0 with code 3 gives 2. The legacy field has no such offset and counts
    // only when both others are unset.
    return kvane::performance::modRouteFxTarget (rawValue (tree, stem + "FxTargetWide"),
                                                 rawValue (tree, stem + "FxTargetCode"),
                                                 rawValue (tree, stem + "FxTarget"));
}
