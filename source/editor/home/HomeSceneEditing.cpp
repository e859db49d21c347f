/*
 * Switches between the four scene banks and edits their points: capture, reset, recall, name, copy
 * and paste. Numbers go through parameters that are addressed by ids built from bank and corner,
 * while names and colours live in a metadata child of the state tree. Edits act on the active
 * bank, mostly at the selected corner, and are grouped into undo steps. A bank switch parks the
 * outgoing bank's depth in its own parameter before it loads the incoming one's.
 */
#include "editor/home/HomeModel.h"

#include "editor/UndoSteps.h"
#include "engine/scene/SceneCustomTargets.h"
#include "processor/KorvaneAudioProcessor.h"
#include "processor/SceneQueries.h"

namespace kvane::home
{
namespace
{
const juce::Identifier metadataType { "SceneMetadata" };
constexpr const char* defaultSceneNames[4] { "ROUND", "EDGE", "METAL", "AIR" };
constexpr int sceneNameLength = 18;

juce::String digit (int n) { return juce::String (n); }
juce::String letter (int corner) { return juce::String::charToString ((juce::juce_wchar) ('A' + juce::jlimit (0, 3, corner))); }
// Bank 1, corner 2, axis X gives "sceneAnchor12X"; unlike letter(), nothing here clamps the
// corner.
juce::String anchorId (int bank, int corner, const char* axis) { return "sceneAnchor" + digit (bank) + digit (corner) + axis; }

// The parameters one point of a bank stores: eight lane values for CUSTOM,
// four TONE or FX values, the point's oscillator level for OSC MIX.
juce::StringArray pointValueIds (int bank, int corner)
{
    // Copy and paste both walk this list by index, so its order must stay the same for every
    // corner of a bank. Bank 1 at corner 2 gives sceneToneC1 to sceneToneC4; OSC MIX gives one id,
    // oscillatorGain at corner 0 and osc3Gain at corner 2.
    juce::StringArray ids;
    const auto l = letter (corner);
    if (bank == 3)
        for (int k = 1; k <= 8; ++k)
            ids.add ("sceneCustom" + digit (k) + l);
    else if (bank == 1 || bank == 2)
        for (int n = 1; n <= 4; ++n)
            ids.add ((bank == 1 ? "sceneTone" : "sceneFx") + l + digit (n));
    else
        ids.add (corner == 0 ? juce::String ("oscillatorGain") : "osc" + digit (corner + 1) + "Gain");
    return ids;
}

void tellHostStateChanged (KorvaneAudioProcessor& processor)
{
    // Names and colours are not parameters, so the host is told explicitly that other state
    // changed.
    processor.updateHostDisplay (juce::AudioProcessorListener::ChangeDetails().withNonParameterStateChanged (true));
}
} // namespace

int HomeModel::activeBank() const { return getActiveSceneBank (treeRef); }

std::array<ScenePoint, 4> HomeModel::points() const { return getActiveScenePoints (treeRef); }

void HomeModel::setOwnSceneXY (bool on)
{
    // Returning here when the setting already holds matters: going on would overwrite every bank's
    // own position with the active one.
    if (on == (get ("sceneOwnXY") >= 0.5f))
        return;
    // Read through the redirect: while per-mode XY is on this is the active
    // bank's own position, which becomes the shared one when it goes off.
    const float x = get ("vectorX", 50.0f), y = get ("vectorY", 50.0f);
    // All four banks start from the position now in force, and the flag follows last, so turning
    // the memory on does not move the point.
    if (on)
        for (int bank = 0; bank < 4; ++bank)
        {
            set ("scenePosition" + digit (bank) + "X", x);
            set ("scenePosition" + digit (bank) + "Y", y);
        }
    else
    {
        set ("vectorX", x);
        set ("vectorY", y);
    }
    set ("sceneOwnXY", on ? 1.0f : 0.0f);
}

void HomeModel::toggleOwnSceneXY()
{
    // An XY gesture still open is ended first, so that it does not run on into this undo step.
    endXyGesture();
    editor::UndoStep step (treeRef, processor.getUndoManager(), "Scene XY memory");
    setOwnSceneXY (get ("sceneOwnXY") < 0.5f);
    step.close();
    refresh();
}

void HomeModel::setSceneMode (int mode, bool withUndo)
{
    // The mode is clamped before it is compared, so 7 counts as 3 and does nothing when CUSTOM is
    // already active.
    mode = juce::jlimit (0, 3, mode);
    const int old = activeBank();
    if (mode == old)
        return;
    HardwareXyPause batch (processor);
    endXyGesture();
    closeEditors();
    std::optional<editor::UndoStep> step;
    if (withUndo)
        step.emplace (treeRef, processor.getUndoManager(), "Select scene mode");
    else
        editor::flushParameterTree (treeRef);

    setOwnSceneXY (true); // every mode keeps its own position from here on
    // vectorAmount holds the depth of the active bank only. It is saved under the old bank here,
    // before the last parameter write below replaces it: leaving bank 0 at 60 stores 60 in
    // sceneLayerDepth0, which comes back on return.
    set ("sceneLayerDepth" + digit (old), get ("vectorAmount"));

    // The first visit of TONE or FX starts relative to the sound, at point A,
    // at full depth (none while vector motion already moves the position).
    if (mode == 1 || mode == 2)
    {
        const juce::String relative = mode == 1 ? "sceneRelativeTone" : "sceneRelativeFx";
        // Both conditions must hold for a first visit. The relative flag is set below, so a depth
        // the user later turns down to 0 is kept on the next visit as long as that flag stays on.
        if (get ("sceneLayerDepth" + digit (mode)) == 0.0f && get (relative) < 0.5f)
        {
            set (relative, 1.0f);
            set ("scenePosition" + digit (mode) + "X", get (anchorId (mode, 0, "X")));
            set ("scenePosition" + digit (mode) + "Y", get (anchorId (mode, 0, "Y")));
            set ("sceneLayerDepth" + digit (mode), get ("vectorMotionEnabled") >= 0.5f ? 0.0f : 100.0f);
        }
    }
    set ("sceneLayered", 1.0f);
    set ("sceneCustomEnabled", mode == 3 ? 1.0f : 0.0f);
    // CUSTOM is marked by its own flag alone, so homeSceneBank keeps the last of the other three
    // banks.
    if (mode < 3)
        set ("homeSceneBank", (float) mode);
    set ("vectorAmount", get ("sceneLayerDepth" + digit (mode)));
    if (step)
        step->close();
    else
        editor::flushParameterTree (treeRef);
    refresh();
}

void HomeModel::chooseSceneBank (int index)
{
    if (index < 0 || index > 3)
        return;
    // A lane counts as assigned once its target is above 0; one such lane is enough to open CUSTOM
    // as it stands.
    bool assigned = false;
    for (int k = 1; k <= 8; ++k)
        assigned = assigned || get ("sceneCustom" + digit (k) + "Target") > 0.0f;
    if (index == 3 && ! assigned)
        applySceneStartingPoint (0); // an empty CUSTOM would do nothing: start from DARK TO BRIGHT
    else
        setSceneMode (index, true);
}

void HomeModel::captureScene()
{
    const int bank = activeBank();
    const auto l = letter (selectedCorner);
    if (bank == 0)
        return; // OSC MIX points are the oscillator levels themselves
    if (bank == 3)
    {
        editor::UndoStep step (treeRef, processor.getUndoManager(), "Capture Custom scene");
        // Lanes without a target keep their stored value. The current value is scaled by 100 for
        // storage, so 0.35 is written as 35.
        for (int k = 1; k <= 8; ++k)
            if (const int t = (int) get ("sceneCustom" + digit (k) + "Target"); t > 0)
                set ("sceneCustom" + digit (k) + l, getSceneTargetCurrentValue (treeRef, t) * 100.0f);
        return;
    }
    std::array<float, 4> values {};
    // The order matches sceneTone 1 to 4. With sculpting off its amount is captured as 0, whatever
    // its slider says.
    if (bank == 1)
        values = { get ("wavetablePosition"), get ("filterCutoffHz"),
                   get ("vectorSculptMode") > 0.5f ? get ("vectorSculptAmount") : 0.0f, get ("filterDriveDb") };
    else
    {
        // These fixed-chain values also stay in place for a kind that has no enabled slot in the
        // rack.
        values = { get ("fxDistDriveDb"), get ("fxDelayMix"), get ("fxReverbMix"), get ("fxChorusMix") };
        if (get ("fxRackMode") >= 0.5f)
        {
            // The rack plays instead of the fixed chain: the first enabled slot
            // of each kind, in rack order, gives that value.
            std::array<bool, 4> taken {};
            for (int position = 0; position < 16; ++position)
            {
                const int slot = processor.getFxSlotAtPosition (position);
                if (slot < 0 || get ("fxSlot" + digit (slot + 1) + "Enabled") < 0.5f)
                    continue;
                const auto prefix = "fxSlot" + digit (slot + 1);
                const int kind = processor.getFxSlotKind (slot);
                // Maps a slot kind to its place in values: drive, delay, reverb, chorus. Kinds
                // outside these four give -1 and are passed over.
                const int index = kind == 1 ? 0 : kind == 4 ? 1 : kind == 5 ? 2 : kind == 2 ? 3 : -1;
                if (index < 0 || taken[(size_t) index])
                    continue;
                taken[(size_t) index] = true;
                values[(size_t) index] = get (prefix + (index == 0 ? "DistDriveDb" : "Mix"));
            }
        }
    }
    editor::UndoStep step (treeRef, processor.getUndoManager(), "Capture HOME scene");
    for (int n = 1; n <= 4; ++n)
        set ((bank == 1 ? "sceneTone" : "sceneFx") + l + digit (n), values[(size_t) n - 1]);
}

void HomeModel::resetScenePoints()
{
    const int bank = activeBank();
    editor::UndoStep step (treeRef, processor.getUndoManager(), "Reset scene points");
    // Only the positions go back to their defaults; the values, names and colours of the points
    // stay.
    for (int corner = 0; corner < 4; ++corner)
    {
        set (anchorId (bank, corner, "X"), defaultSceneAnchors[(size_t) corner].x * 100.0f);
        set (anchorId (bank, corner, "Y"), defaultSceneAnchors[(size_t) corner].y * 100.0f);
    }
}

void HomeModel::recallScenePoint()
{
    endXyGesture();
    // The point is in 0-1 and the XY parameters in 0-100, so 0.25 is written as 25.
    const auto target = points()[(size_t) juce::jlimit (0, 3, selectedCorner)];
    beginXyGesture (XyTarget::base, "Recall scene point");
    setParameterIfChanged (xy.x, target.x * 100.0f);
    setParameterIfChanged (xy.y, target.y * 100.0f);
    endXyGesture();
    refresh();
}

juce::String HomeModel::getSceneName (int corner) const
{
    corner = juce::jlimit (0, 3, corner);
    const auto metadata = treeRef.state.getChildWithName (metadataType);
    const auto key = "bank" + digit (activeBank()) + "corner" + digit (corner) + "name";
    // The default name depends on the corner alone and applies only while the bank has no stored
    // name for it.
    return metadata.getProperty (key, defaultSceneNames[corner]).toString().substring (0, sceneNameLength);
}

int HomeModel::getSceneColourIndex (int corner) const
{
    const auto metadata = treeRef.state.getChildWithName (metadataType);
    const auto key = "bank" + digit (activeBank()) + "corner" + digit (juce::jlimit (0, 3, corner)) + "colour";
    const int index = (int) metadata.getProperty (key, -1);
    // -1 stands for no colour of its own; a stored index outside 0-4 reads the same way.
    return index >= 0 && index <= 4 ? index : -1;
}

void HomeModel::setSceneMetadata (const juce::String& suffix, const juce::var& value)
{
    auto& history = processor.getUndoManager();
    // A transaction is begun before and after the write, so that undo takes back this change
    // alone.
    history.beginNewTransaction ("Scene name / colour");
    auto metadata = treeRef.state.getOrCreateChildWithName (metadataType, &history);
    metadata.setProperty ("bank" + digit (activeBank()) + "corner" + digit (selectedCorner) + suffix, value, &history);
    history.beginNewTransaction();
    tellHostStateChanged (processor);
}

void HomeModel::renameScene (const juce::String& typed)
{
    // Trimming comes before the cut, so leading spaces do not use up the 18 characters.
    setSceneMetadata ("name", typed.trim().substring (0, sceneNameLength));
    refresh();
}

void HomeModel::copyScene()
{
    const int bank = activeBank();
    sceneClipboard.bank = bank;
    sceneClipboard.name = getSceneName (selectedCorner);
    const auto metadata = treeRef.state.getChildWithName (metadataType);
    sceneClipboard.colour = (int) metadata.getProperty ("bank" + digit (bank) + "corner" + digit (selectedCorner) + "colour", -1);
    sceneClipboard.point = points()[(size_t) selectedCorner];
    // Cleared first because OSC MIX fills only one of the eight values; the rest would otherwise
    // be left from an earlier copy.
    sceneClipboard.values = {};
    const auto ids = pointValueIds (bank, selectedCorner);
    for (int i = 0; i < ids.size(); ++i)
        sceneClipboard.values[(size_t) i] = get (ids[i]);
}

// A negative bank means nothing can be pasted. The corner is not compared: a point may be pasted
// onto another corner of its bank.
bool HomeModel::canPasteScene() const { return sceneClipboard.bank >= 0 && sceneClipboard.bank == activeBank(); }

bool HomeModel::pasteScene()
{
    if (! canPasteScene())
        return false; // a point of another bank means other parameters
    const int bank = activeBank();
    auto& history = processor.getUndoManager();
    {
        editor::UndoStep step (treeRef, history, "Paste scene");
        const auto ids = pointValueIds (bank, selectedCorner);
        for (int i = 0; i < ids.size(); ++i)
            set (ids[i], sceneClipboard.values[(size_t) i]);
        set (anchorId (bank, selectedCorner, "X"), sceneClipboard.point.x * 100.0f);
        set (anchorId (bank, selectedCorner, "Y"), sceneClipboard.point.y * 100.0f);
        // Written directly instead of through setSceneMetadata(), which begins transactions of its
        // own and would split the paste into several undo steps.
        auto metadata = treeRef.state.getOrCreateChildWithName (metadataType, &history);
        const auto prefix = "bank" + digit (bank) + "corner" + digit (selectedCorner);
        metadata.setProperty (prefix + "name", sceneClipboard.name, &history);
        metadata.setProperty (prefix + "colour", sceneClipboard.colour, &history);
    }
    // Comes after the block, so the undo step has gone out of scope before the host hears of the
    // change.
    tellHostStateChanged (processor);
    refresh();
    return true;
}
} // namespace kvane::home
