#pragma once

#include "params/EngineDefaults.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

class KorvaneAudioProcessor;

// What HOME does to the sound, apart from how it looks: parameter access with
// the per-mode XY redirect, the scene edits, the ready-made scenes, the Custom
// lane entries, EVOLVE and the XY drags. Every edit a musician makes here is
// one named undo step. Message thread only; the dashboard owns one model and
// calls it from its controls, tests call it headless.
namespace kvane::home
{
using Tree = juce::AudioProcessorValueTreeState;

// The plain value of a parameter; "vectorX" / "vectorY" read the active
// bank's own position while "sceneOwnXY" is Per Mode. fallback when missing.
float readParameter (const Tree& tree, const juce::String& id, float fallback = 0.0f);
// Whether readParameter may read another parameter than id: the Vector
// position stands for the active scene's own while scenes own it.
bool mayStandForScene (const juce::String& id);

// One complete gesture to the plain value (clamped to the range), skipped when
// the parameter is missing or already there. Never redirected.
bool writeParameter (Tree& tree, const juce::String& id, float plainValue);

// Sets a plain value with host notification, no gesture (the caller holds
// one), unless it is within 1e-7 of the current normalised value.
void setParameterIfChanged (juce::RangedAudioParameter* parameter, float plainValue);

// "ENV 1" ... "LFO 4": source 0-9 in the order of the HOME source menu.
inline constexpr const char* modulationSourceNames[10] { "ENV 1", "ENV 2", "ENV 3", "LFO 1", "LFO 2",
                                                         "MSEG 1", "MSEG 2", "ENV 4", "LFO 3", "LFO 4" };
inline constexpr int modulationSourceAccents[10] { 0, 4, 5, 1, 3, 6, 2, 0, 7, 2 };

// The three ZUZAR IRU values of EVOLVE from one 32-bit random number (0-1
// each, before scaling): successive states of one linear congruential
// generator, so one number reproduces one variation.
std::array<float, 3> evolveUnitValues (std::uint32_t seed) noexcept;

// A typed lane value: at most 24 characters of "0123456789.,+-" after
// trimming, "," as decimal point, leading "+" removed, the whole text a finite
// number. Nothing for anything else.
inline constexpr int laneEntryMaxLength = 24;
inline constexpr const char* laneEntryCharacters = "0123456789.,+-";
std::optional<double> parseLaneEntry (const juce::String& text);

// Reverse range: every corner v becomes lo + hi - v, lo and hi the smallest
// and largest corner (with 100 and 0 as their starting bounds).
std::array<float, 4> reverseLaneRange (const std::array<float, 4>& corners) noexcept;

// Whether a response menu item (1 LP ... 9 Comb -) suits the filter: Bypass
// always; a legacy model LP / HP / BP; otherwise by the model's family.
bool acceptsFilterResponse (bool legacyModel, int family, int itemId) noexcept;
// The "ResponseV2" value of a response menu item.
int responseV2OfItem (int itemId) noexcept;

// The copied scene point: values, bank (-1 empty), name, colour, position.
struct SceneClipboard
{
    std::array<float, 8> values {};
    int bank = -1;
    juce::String name;
    int colour = -1;
    ScenePoint point;
};

// What an XY drag moves: the base position, or one of the active bank's
// scene points A-D (whose numbers are the points' digits in their parameter IDs).
enum class XyTarget : int
{
    base = -1,
    pointA = 0,
    pointB = 1,
    pointC = 2,
    pointD = 3
};

// The target of scene point 0-3, or the base position for any other number
// (the field's hit test gives -1 for a press on no point).
constexpr XyTarget xyTargetOfPoint (int point) noexcept
{
    return point >= 0 && point <= 3 ? static_cast<XyTarget> (point) : XyTarget::base;
}

// Drag state of the XY fields: which pair of parameters an open edit moves.
struct XyEdit
{
    bool fieldDragActive = false;
    XyTarget draggedPoint = XyTarget::base;
    juce::RangedAudioParameter* x = nullptr;
    juce::RangedAudioParameter* y = nullptr;
};

class HomeModel
{
public:
    explicit HomeModel (KorvaneAudioProcessor& processor);

    Tree& tree() noexcept;
    float get (const juce::String& id, float fallback = 0.0f) const { return readParameter (treeRef, id, fallback); }
    bool set (const juce::String& id, float plainValue);

    // Called around edits so the page can tidy up: end a running drag, close
    // the lane readout editors (discarding typed text), bring the controls up
    // to date. Empty hooks are skipped.
    std::function<void()> closeLaneEditors, refreshControls;

    // Scenes.
    int activeBank() const;
    std::array<ScenePoint, 4> points() const;
    int selectedCorner = 0;
    SceneClipboard sceneClipboard;

    void setSceneMode (int mode, bool withUndo);
    void setOwnSceneXY (bool on);
    void toggleOwnSceneXY();         // "Scene XY memory"
    void chooseSceneBank (int index); // the bank menu: an empty CUSTOM gets DARK TO BRIGHT
    void captureScene();
    void resetScenePoints();          // "Reset scene points", active bank only
    void recallScenePoint();          // GO TO: "Recall scene point"
    juce::String getSceneName (int corner) const;
    int getSceneColourIndex (int corner) const; // 0-4, or -1 for the theme colour
    void setSceneMetadata (const juce::String& suffix, const juce::var& value);
    void renameScene (const juce::String& typed);
    void copyScene();
    bool canPasteScene() const;
    bool pasteScene();

    void applySceneStartingPoint (int preset);
    void applyStartingPointMenuItem (int item);

    // Custom lanes, lane 0-7.
    bool enterLaneValue (int lane, const juce::String& text);
    void chooseLaneCurve (int lane, int itemId);
    juce::String laneEditorText (int lane, float sliderValue) const;

    // ZUZAR IRU.
    void evolve (std::uint32_t seed);

    // XY drags. The base pair is the active bank's own position while per-mode
    // XY is on, else "vectorX" / "vectorY".
    juce::RangedAudioParameter* baseParameter (bool yAxis) const;
    void beginXyGesture (XyTarget target, const juce::String& name);
    // Moves the open edit's pair (or, with none open, the base pair) to the
    // field position x, y (0-1, Y up).
    void dragXyTo (float x, float y);
    void endXyGesture();
    // A double-click: the base pair to its defaults, inside the running edit
    // when there is one, else as "Reset Vector base".
    void resetXyBase();
    const XyEdit& getXyEdit() const noexcept { return xy; }

private:
    void refresh() const;
    void closeEditors() const;
    void writeLanes (const std::array<int, 8>& targets, const std::array<int, 8>& curves,
                     const std::array<std::array<float, 4>, 8>& corners);

    KorvaneAudioProcessor& processor;
    Tree& treeRef;
    XyEdit xy;
};

// The scene-edit batch of the processor as a scope: hardware XY positions
// received so far are written first, and none arrive half-way through.
class HardwareXyPause
{
public:
    explicit HardwareXyPause (KorvaneAudioProcessor& processor);
    ~HardwareXyPause();

private:
    KorvaneAudioProcessor& processor;
    JUCE_DECLARE_NON_COPYABLE (HardwareXyPause)
};
} // namespace kvane::home
