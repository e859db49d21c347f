// Hardware XY controller: MIDI hardware moving the HOME XY position, its learn
// and range capture, the push of derived positions into the scene parameters,
// and the per-user mapping file "MidiXY.xml".

#include "processor/KorvaneAudioProcessor.h"
#include "processor/ParameterPointers.h"

#include "platform/AppDataPaths.h"
#include "platform/AtomicXmlFile.h"
#include "processor/HardwareXyWords.h"
#include "services/diagnostics/DiagnosticService.h"

#include <cmath>
#include <cstring>

using kvane::HardwareXyAxis;
using kvane::HardwareXyMapping;
using kvane::HardwareXyController;

using namespace kvane::hardwarexy;

namespace
{
// A mapping file is a few hundred bytes; anything far larger is not one.
constexpr juce::int64 maxMidiXyFileBytes = 64 * 1024;


// Each property falls back on its own, so one damaged entry does not lose the rest of the axis.
// Ranges are not enforced here: an odd controller or channel number passes through and is brought
// into range when the mapping is stored.
HardwareXyAxis readAxis (const juce::ValueTree& child, int axis)
{
    HardwareXyAxis a;
    a.controller = 16; // an axis without a usable child reads as the initial one
    if (! child.hasType ("Axis"))
        return a;

    // A stored NaN or infinity is replaced by the fallback as well, so the conversions below only
    // meet finite numbers.
    const auto number = [&child] (const char* key, double fallback) {
        const auto v = static_cast<double> (child.getProperty (key, fallback));
        return std::isfinite (v) ? v : fallback;
    };
    // The clamp comes before the cast because converting a double that does not fit an int is
    // undefined. A stored 1e12 reads as 1000000.
    const auto integer = [&number] (const char* key, int fallback) {
        return static_cast<int> (juce::jlimit (-1.0e6, 1.0e6, number (key, fallback)));
    };

    a.source = integer ("source", 0);
    // The fallback differs per axis, 16 for X and 17 for Y, so that an entry without a number does
    // not put both axes on one controller.
    a.controller = integer ("controller", axis == 0 ? 16 : 17);
    a.channel = integer ("channel", 0);
    a.inverted = static_cast<bool> (child.getProperty ("inverted", false));
    a.minimum = static_cast<float> (number ("minimum", 0.0));
    a.maximum = static_cast<float> (number ("maximum", 1.0));
    return a;
}
} // namespace

//==============================================================================
void KorvaneAudioProcessor::initialiseHardwareXy()
{
    loadMidiXyFile();
}

// Returns 0-2 for the banks chosen by parameter and 3 for the custom scene, which takes precedence
// over that choice.
int KorvaneAudioProcessor::getActiveSceneBank() const noexcept
{
    if (kvane::readPlain (parameterPointers.sceneCustomEnabled) >= 0.5f)
        return 3;
    const float bank = kvane::readPlain (parameterPointers.homeSceneBank);
    // The inner clamp keeps the cast defined for any finite value and the outer one gives the
    // final range. The cast truncates, so 1.9 gives bank 1, while 7.0 becomes 3 and then 2. A
    // value that is not finite gives bank 0.
    return std::isfinite (bank) ? juce::jlimit (0, 2, static_cast<int> (juce::jlimit (-1.0f, 3.0f, bank))) : 0;
}

//==============================================================================
void KorvaneAudioProcessor::handleHardwareXyMidi (const juce::MidiMessage& message) noexcept
{
    // Learn and range capture also need the messages while the mapping itself is disabled, so all
    // three must be off before a message can be skipped.
    if (! hardwareXy.isEnabled() && hardwareXy.getLearnAxis() < 0 && ! hardwareXy.isCaptureActive())
        return;

    // The number stays 0 for the pitch wheel and channel pressure, which have none. The raw value
    // is 0-16383 for the wheel and 0-127 for the other two.
    int kind, number = 0, value;
    if (message.isController())
    {
        kind = HardwareXyController::controllerInput;
        number = message.getControllerNumber();
        value = message.getControllerValue();
    }
    else if (message.isPitchWheel())
    {
        kind = HardwareXyController::pitchWheelInput;
        value = message.getPitchWheelValue();
    }
    else if (message.isChannelPressure())
    {
        kind = HardwareXyController::channelPressureInput;
        value = message.getChannelPressureValue();
    }
    else
    {
        return;
    }

    const auto result = hardwareXy.processMidi (kind, message.getChannel(), number, value);
    if (result.learned)
    {
        // Writing the file is no work for the audio thread, so it only leaves a request and wakes
        // the message thread.
        hardwareXySaveRequested.store (true);
        requestMessageThreadWork();
    }
    if (result.changedAxes == 0)
        return;

    // While the HOME page edits scenes, its edit owns the positions.
    auto& sceneEditSequence = engineParameterCache.changeCounter;
    // beginSceneEdit() makes this counter odd and endSceneEdit() makes it even again. A move that
    // arrives in between is dropped, not delayed.
    const auto sequence = sceneEditSequence.load (std::memory_order_acquire);
    if ((sequence & 1) != 0)
        return;

    const int bank = getActiveSceneBank();
    // With own positions per scene the move goes to the active bank's group, otherwise to group 4,
    // the plain vector.
    const int group = kvane::readPlain (parameterPointers.sceneOwnXY) >= 0.5f ? bank : 4;
    // A changed counter means an edit began while the bank and group were being read, so the two
    // may not belong together and the move is dropped.
    if (sceneEditSequence.load (std::memory_order_acquire) != sequence)
        return;

    // The counter makes each new word differ from the published one even when the position is the
    // same. Zero is skipped on wrap-around, so no word stored here is all zero bits.
    if (++hardwareXyChangeCounter == 0)
        hardwareXyChangeCounter = 1;
    const auto counter = hardwareXyChangeCounter;

    // Three words per group: the plain vector's X is at 4 * 3 = 12 and its Y at 13, and the depth
    // of bank 2 is at 2 * 3 + 2 = 8.
    if ((result.changedAxes & 1) != 0)
        hardwareXyPending[(size_t) group * 3].store (makeWord (counter, result.x));
    if ((result.changedAxes & 2) != 0)
        hardwareXyPending[(size_t) group * 3 + 1].store (makeWord (counter, result.y));

    // A position has no audible effect at zero depth, so a move raises a depth of 0 to full and
    // leaves any other depth alone. The depth belongs to the active bank even when the position
    // went to group 4.
    if (hardwareXy.isAutoDepth())
    {
        auto& depth = hardwareXyPending[(size_t) bank * 3 + 2];
        const auto pendingDepth = depth.load();
        // A depth still waiting for the message thread is newer than the parameter, so it is the
        // one to test. The parameter is a percentage, hence the division.
        const float current = pendingDepth != hardwareXyPublished[(size_t) bank * 3 + 2].load()
                                  ? wordValue (pendingDepth)
                                  : kvane::readPlain (parameterPointers.vectorAmount) / 100.0f;
        if (current <= 0.0f)
            depth.store (makeWord (counter, 1.0f));
    }

    requestMessageThreadWork();
}

void KorvaneAudioProcessor::flushHardwareXyToParameters()
{
    // The active bank is read now, not when the move came in. A depth stored for bank 1 therefore
    // lands in "sceneLayerDepth1" if another bank has become active since.
    forEachUnpublished (hardwareXyPending, hardwareXyPublished, getActiveSceneBank(),
                        [this] (std::size_t index, const juce::String& id, std::uint64_t word) {
                            // The parameter is set before the word is marked as published. In the
                            // other order getEffectiveVectorValue() could briefly return the old
                            // parameter value. Parameters are percentages, so 0.25 is written as
                            // 25.
                            setParameterValue (id, wordValue (word) * 100.0f);
                            // A newer value the audio thread stored meanwhile stays pending.
                            hardwareXyPublished[index].store (word);
                        });
}

// Gives readers the newest hardware value before it has reached its parameter. Pending values are
// 0-1, so parameterValue must be passed on the same scale.
float KorvaneAudioProcessor::getEffectiveVectorValue (int group, int value, float parameterValue) const noexcept
{
    const auto index = (size_t) (juce::jlimit (0, 4, group) * 3 + juce::jlimit (0, 2, value));
    const auto pending = hardwareXyPending[index].load();
    return pending != hardwareXyPublished[index].load() ? wordValue (pending) : parameterValue;
}

// Edits nest, and only the outermost one changes the counter. It turns odd before the flush, so
// messages arriving from then on are turned away and the moves already waiting land in the
// parameters before the edit goes on.
void KorvaneAudioProcessor::beginSceneEdit()
{
    if (sceneEditDepth++ == 0)
    {
        engineParameterCache.changeCounter.fetch_add (1, std::memory_order_acq_rel); // odd: editing
        flushHardwareXyToParameters();
    }
}

void KorvaneAudioProcessor::endSceneEdit()
{
    // An unmatched call is ignored, as an extra increment would swap the meaning of odd and even.
    if (sceneEditDepth <= 0)
        return;
    if (--sceneEditDepth == 0)
        engineParameterCache.changeCounter.fetch_add (1, std::memory_order_acq_rel); // even again
}

//==============================================================================
bool KorvaneAudioProcessor::setHardwareXyMapping (const HardwareXyMapping& mapping, bool save)
{
    // Learn, capture and waiting moves all belong to the old mapping, so they are ended before the
    // new one is stored. False means only that the file was not written; the new mapping is in
    // force either way.
    hardwareXy.cancelLearn();
    hardwareXy.setCaptureActive (false);
    markHardwareXyValuesPublished();
    hardwareXy.store (mapping);
    return save ? saveMidiXyFile() : true;
}

void KorvaneAudioProcessor::armHardwareXyLearn (int axis)
{
    // One control can only be learned for one purpose at a time.
    midiMailboxes.macroLearnTarget.store (-1);
    midiMailboxes.modulationCcLearnArmed.store (false);
    // Learn and range capture exclude each other: arming one ends the other.
    hardwareXy.setCaptureActive (false);
    hardwareXy.armLearn (juce::jlimit (0, 1, axis));
}

void KorvaneAudioProcessor::cancelHardwareXyLearn() noexcept
{
    hardwareXy.cancelLearn();
}

// Returns -1 when no learn is armed, as the request's low two bits are then 0.
int KorvaneAudioProcessor::getHardwareXyLearnAxis() const noexcept
{
    return hardwareXy.getLearnAxis();
}

void KorvaneAudioProcessor::beginHardwareXyRangeCapture()
{
    const auto mapping = hardwareXy.load();
    // Without this check a capture with no mapped axis would count as ready at once, since
    // readiness skips axes without a source.
    if (mapping.x.source == HardwareXyAxis::none && mapping.y.source == HardwareXyAxis::none)
        return;

    hardwareXy.cancelLearn();
    hardwareXy.setCaptureActive (false);
    hardwareXy.beginCapture();
}

void KorvaneAudioProcessor::cancelHardwareXyRangeCapture() noexcept
{
    hardwareXy.setCaptureActive (false);
}

bool KorvaneAudioProcessor::isHardwareXyRangeCaptureActive() const noexcept
{
    return hardwareXy.isCaptureActive();
}

bool KorvaneAudioProcessor::isHardwareXyRangeCaptureReady() const noexcept
{
    if (! hardwareXy.isCaptureActive())
        return false;

    // Each mapped axis must have travelled at least 0.04. A control moved only from 0.30 to 0.33
    // keeps the capture from being ready.
    const auto mapping = hardwareXy.load();
    for (int a = 0; a < 2; ++a)
        if (mapping.axis (a).source != HardwareXyAxis::none
            && hardwareXy.getCapturedMaximum (a) - hardwareXy.getCapturedMinimum (a) < HardwareXyController::minimumLearnSpan)
            return false;
    return true;
}

// False has two meanings: the capture is not ready and goes on running, or the new range is in
// force but could not be saved.
bool KorvaneAudioProcessor::finishHardwareXyRangeCapture()
{
    if (! isHardwareXyRangeCaptureReady())
        return false;

    hardwareXy.setCaptureActive (false);
    auto mapping = hardwareXy.load();
    for (int a = 0; a < 2; ++a)
    {
        auto& axis = mapping.axis (a);
        if (axis.source == HardwareXyAxis::none)
            continue;
        // Only the range is replaced; source, controller, channel and inversion stay as they were.
        axis.minimum = hardwareXy.getCapturedMinimum (a);
        axis.maximum = hardwareXy.getCapturedMaximum (a);
    }
    hardwareXy.store (mapping);
    return saveMidiXyFile();
}

//==============================================================================
juce::ValueTree KorvaneAudioProcessor::createHardwareXyTree() const
{
    const auto mapping = hardwareXy.load();
    juce::ValueTree tree ("HardwareXY");
    tree.setProperty ("version", 1, nullptr);
    tree.setProperty ("enabled", mapping.enabled, nullptr);
    tree.setProperty ("autoDepth", mapping.autoDepth, nullptr);
    // Both children have the same type, so their order alone tells them apart: X first, then Y, as
    // applyHardwareXyTree() reads them.
    for (int a = 0; a < 2; ++a)
    {
        const auto& axis = mapping.axis (a);
        juce::ValueTree child ("Axis");
        child.setProperty ("source", axis.source, nullptr);
        child.setProperty ("controller", axis.controller, nullptr);
        child.setProperty ("channel", axis.channel, nullptr);
        child.setProperty ("inverted", axis.inverted, nullptr);
        child.setProperty ("minimum", static_cast<double> (axis.minimum), nullptr);
        child.setProperty ("maximum", static_cast<double> (axis.maximum), nullptr);
        tree.appendChild (child, nullptr);
    }
    return tree;
}

void KorvaneAudioProcessor::applyHardwareXyTree (const juce::ValueTree& tree)
{
    // A missing version reads as 0 and is refused like any unknown one, which leaves the current
    // mapping untouched.
    if (! tree.hasType ("HardwareXY") || static_cast<int> (tree.getProperty ("version", 0)) != 1)
        return;

    HardwareXyMapping mapping;
    mapping.enabled = static_cast<bool> (tree.getProperty ("enabled", false));
    mapping.autoDepth = static_cast<bool> (tree.getProperty ("autoDepth", true));
    // getChild() gives an invalid tree when the child is missing, and readAxis() turns that into
    // an axis without a source.
    mapping.x = readAxis (tree.getChild (0), 0);
    mapping.y = readAxis (tree.getChild (1), 1);
    // Not saved, because loadMidiXyFile() comes through here and would write back the file it has
    // just read.
    setHardwareXyMapping (mapping, false);
}

juce::File KorvaneAudioProcessor::getMidiXyFile()
{
    return kvane::platform::getKorvaneDataFolder().getChildFile ("MidiXY.xml");
}

bool KorvaneAudioProcessor::saveMidiXyFile()
{
    const auto file = getMidiXyFile();
    bool saved = false;
    if (file.getParentDirectory().createDirectory().wasOk())
        if (const auto xml = createHardwareXyTree().createXml())
            saved = kvane::platform::writeXmlAtomically (file, *xml);

    // The mapping stays in force in memory; the log keeps the failure.
    if (! saved)
        logDiagnosticsEvent (kvane::services::diagnostics::DiagnosticEventType::hardwareXySaveFailed);
    return saved;
}

void KorvaneAudioProcessor::loadMidiXyFile()
{
    // Without a readable file the mapping in memory stays as it is.
    if (const auto xml = kvane::platform::readXmlFileWithLimit (getMidiXyFile(), maxMidiXyFileBytes))
        applyHardwareXyTree (juce::ValueTree::fromXml (*xml));
}
