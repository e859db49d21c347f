// Building HOME's scene editor (in the MODULATION card) and keeping it up to
// date: the point buttons and dials, the CUSTOM lanes, names and commands.
#include "editor/home/KorvaneDashboard.h"

#include "engine/scene/SceneCustomTargets.h"
#include "engine/scene/SceneModel.h"
#include "processor/KorvaneAudioProcessor.h"
#include "ui/ComponentProperties.h"
#include "ui/LanguageTypography.h"
#include "ui/ParameterBinding.h"
#include "ui/Translate.h"

namespace
{
using kvane::ui::translatable;

// Writes all four role flags, not just the quiet one, so a role set earlier on the same button
// cannot remain beside it.
void setQuietRole (juce::Button& button)
{
    auto& properties = button.getProperties();
    properties.set (kvane::ui::props::quiet, true);
    properties.set (kvane::ui::props::primaryAction, false);
    properties.set (kvane::ui::props::destructiveAction, false);
    properties.set (kvane::ui::props::chromeControl, false);
}

// Turns a point index into its letter: 2 gives "C", and 7 is clamped to 3 and gives "D". The
// letter also goes into parameter IDs in refreshSceneControls, so a change here would change which
// parameters are bound, not just what is displayed.
juce::String letter (int corner) { return juce::String::charToString ((juce::juce_wchar) ('A' + juce::jlimit (0, 3, corner))); }

// The position in this list is the colour number. Amber is at 3, so the options menu gives it ID
// 13 and handleSceneOptionsResult passes 13 - 10 = 3 to the model. A sixth colour would collide
// with ID 15, which stands for the theme colour.
constexpr const char* pointColours[5] { "Cyan", "Blue", "Purple", "Amber", "Pink" };

// Holds bare pointers, so the strings must outlive the table, as literals do. The captions are
// only marked for translation here; the text stays in its source form until a dial uses it.
struct PointDial
{
    const char* caption;
    const char* unit;
};

// The point dials of OSC MIX (levels), TONE and FX.
constexpr PointDial toneDials[4] { { translatable ("WT POS"), "%" }, { translatable ("CUTOFF"), "Hz" },
                                   { translatable ("SCULPT"), "%" }, { translatable ("DRIVE"), "dB" } };
// The order is tied to the parameter IDs: entry d belongs to the parameter ending in d + 1. REVERB
// at index 2 is therefore "sceneFxB3" for point B, and swapping two rows would put the wrong
// captions on the dials.
constexpr PointDial fxDials[4] { { translatable ("DRIVE"), "dB" }, { translatable ("DELAY"), "%" },
                                 { translatable ("REVERB"), "%" }, { translatable ("CHORUS"), "%" } };
// These captions name oscillators rather than scene points. The OSC MIX dials bind to the four
// oscillator gains, whichever point is selected.
constexpr const char* levelCaptions[4] { translatable ("LEVEL A"), translatable ("LEVEL B"), translatable ("LEVEL C"),
                                         translatable ("LEVEL D") };
} // namespace

// Creates the scene controls hidden and connects their handlers. Visibility, current text and the
// corner dials' parameters come later from refreshSceneControls, so a control added here stays
// invisible until it is handled there too. The handlers pass edits to the model, and several then
// refresh or repaint to show the result.
void KorvaneDashboard::setupScenes()
{
    auto& s = scenes;
    const auto sceneButton = [this] (juce::TextButton& button, const char* id) {
        button.setComponentID (id);
        setQuietRole (button);
        addChildComponent (button);
    };
    sceneButton (s.scenesOpenButton, "home.scenes.open");
    s.scenesOpenButton.setButtonText ("SCENES");
    s.scenesOpenButton.setTooltip ("Show the scene editor in place of modulation. ENV/LFO selection and settings are preserved.");
    s.scenesOpenButton.onClick = [this] { setScenesOpen (true); };
    sceneButton (s.scenesCloseButton, "home.scenes.close");
    s.scenesCloseButton.setButtonText ("ENV / LFO");
    s.scenesCloseButton.onClick = [this] { setScenesOpen (false); };
    sceneButton (s.captureButton, "home.scenes.capture");
    s.captureButton.setButtonText ("CAPTURE");
    s.captureButton.setTooltip ("Copy the base patch controls into this corner. Momentary LFO and envelope movement is not recorded.");
    // Capturing changes stored scene values behind the controls, so the refresh must follow the
    // model call for readouts and lane results to show the new numbers.
    s.captureButton.onClick = [this] {
        model.captureScene();
        refreshSceneControls();
        repaint();
    };

    s.startingPointSelector.setComponentID ("home.scenes.starter");
    // IDs count from 1 because a JUCE combo box keeps 0 for "nothing selected". INIT / EMPTY gets
    // ID 1 but index 0, and the index is what reaches the model, so the order of these names
    // matters.
    for (const auto* item : { "INIT / EMPTY", "ORBIT PITCH", "FILTER JOURNEY", "NEBULA SPACE", "COSMIC CHAOS", "DARK TO BRIGHT",
                              "TIGHT TO SPACE", "CLEAN TO DESTROY" })
        s.startingPointSelector.addItem (item, s.startingPointSelector.getNumItems() + 1); // catalogue: the literals above
    // This caption returns after each choice, because chooseStartingPoint clears the selection
    // again.
    s.startingPointSelector.setTextWhenNothingSelected ("STARTING POINTS");
    s.startingPointSelector.setTooltip ("Replace all eight Custom assignments and their four corner values as one undoable edit. FX bypass states stay unchanged.");
    s.startingPointSelector.onChange = [this] { chooseStartingPoint (scenes.startingPointSelector.getSelectedItemIndex()); };
    addChildComponent (s.startingPointSelector);

    sceneButton (s.ownXyButton, "home.scenes.ownXY");
    s.ownXyButton.setButtonText ("OWN XY");
    // Allows an on state without making clicks flip it. The click asks the model to change the
    // setting, and refreshSceneControls then sets the button from the sceneOwnXY parameter, so the
    // two cannot drift apart through a local toggle.
    s.ownXyButton.setToggleable (true);
    s.ownXyButton.setTooltip ("Remember a separate base XY for OSC MIX, TONE, FX and CUSTOM. Switch off to use the shared Vector X/Y controls.");
    s.ownXyButton.onClick = [this] { model.toggleOwnSceneXY(); };
    sceneButton (s.resetPointsButton, "home.scenes.resetPoints");
    s.resetPointsButton.setButtonText ("RESET POINTS");
    s.resetPointsButton.setTooltip ("Restore A/B/C/D to the four corners in this mode.");
    s.resetPointsButton.onClick = [this] {
        model.resetScenePoints();
        repaint();
    };
    sceneButton (s.goToButton, "home.scenes.goTo");
    // The "A" only fills the button until the first refresh, which writes the letter of the
    // selected point.
    s.goToButton.setButtonText (kvane::ui::translateWithArgs ("GO TO %1", { "A" })); // catalogue: a point letter
    s.goToButton.setTooltip ("Move the current mode's base XY exactly to the selected A-D scene point.");
    s.goToButton.onClick = [this] { model.recallScenePoint(); };

    s.sceneNameLabel.setComponentID ("home.scenes.name");
    // Single click does nothing, double-click opens the editor, and losing focus keeps the typed
    // name. The lane readouts choose the opposite on all three.
    s.sceneNameLabel.setEditable (false, true, false);
    s.sceneNameLabel.getProperties().set (kvane::ui::props::kvaneLiteralText, true); // a name the musician typed
    s.sceneNameLabel.setTooltip ("Double-click to rename this scene. Names and colours are saved with the sound.");
    // Runs for names typed by the user. The refresh writes this label with dontSendNotification,
    // so displaying another point's name does not rename anything.
    s.sceneNameLabel.onTextChange = [this] { model.renameScene (scenes.sceneNameLabel.getText()); };
    addChildComponent (s.sceneNameLabel);

    sceneButton (s.sceneOptionsButton, "home.scenes.options");
    s.sceneOptionsButton.setButtonText ("SCENE OPTIONS");
    s.sceneOptionsButton.onClick = [this] { showSceneOptions(); };

    setupLanes();

    // Buttons and dials share an index but not a meaning. Button m selects scene point m, while
    // dial m edits one of the four values of whichever point is selected.
    for (int m = 0; m < 4; ++m)
    {
        auto& corner = s.cornerButtons[(size_t) m];
        corner.setComponentID ("home.scenes.corner" + juce::String (m));
        corner.getProperties().set (kvane::ui::props::kvaneLiteralText, true); // the point names are the musician's
        corner.setToggleable (true); // the selected point is on
        corner.onClick = [this, m] { selectSceneCorner (m); };
        addChildComponent (corner);
        // No parameter is bound yet, because the right one depends on the bank and, outside OSC
        // MIX, on the selected point.
        s.cornerDials[(size_t) m].maxKnobDiameter = 68;
        addChildComponent (s.cornerDials[(size_t) m]);
    }
    s.sceneHintLabel.setFont (kvane::ui::fontForLanguage (11.0f, juce::Font::plain));
    s.sceneHintLabel.setBorderSize ({});
    addChildComponent (s.sceneHintLabel);
}

// Builds the eight CUSTOM lanes. A lane's target belongs to the lane as a whole and is bound here
// once. Its value exists separately for each of the four points, so refreshSceneControls binds the
// slider to the selected one. The curve menu has no binding, since one of its items is a command
// and not a curve.
void KorvaneDashboard::setupLanes()
{
    auto& tree = processor.getParameterTree();
    for (int l = 0; l < 8; ++l)
    {
        auto& lane = scenes.lanes[(size_t) l];
        // Lane numbers in IDs start at 1: index 0 is "sceneCustom1Target" and
        // "home.scenes.target1".
        const juce::String k (l + 1);
        lane.target.setComponentID ("home.scenes.target" + k);
        // Item ID is the table row plus 1, and row 0 is the one treated as off. The list must be
        // filled before the binding is attached below, or there would be no item to select for the
        // current parameter value.
        for (int row = 0; row < kvane::numSceneCustomTargets; ++row)
            lane.target.addItem (kvane::sceneCustomTargets[(size_t) row].displayName, row + 1); // catalogue: the target table's names
        lane.target.setTooltip ("Choose the parameter this lane controls. Off disables it. Repeated targets use the last lane; All OSC Pitch is a relative offset preserving oscillator intervals.");
        addChildComponent (lane.target);
        lane.targetBinding = kvane::ui::attachComboBox (tree, "sceneCustom" + k + "Target", lane.target);

        lane.value.setParameterTree (&tree);
        lane.value.setComponentID ("home.scenes.value" + k);
        lane.value.setSliderStyle (juce::Slider::LinearHorizontal);
        // The slider has no number box of its own because the separate readout label shows the
        // value and accepts typed entries.
        lane.value.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        lane.value.enableValuePopup (true, true, 2000);
        addChildComponent (lane.value);

        lane.readout.setComponentID ("home.scenes.readout" + k);
        lane.readout.setFont (kvane::ui::fontForLanguage (11.0f, juce::Font::plain));
        lane.readout.setBorderSize ({});
        // Single click opens the editor and losing focus throws the entry away, so a half-typed
        // number is not applied by clicking elsewhere.
        lane.readout.setEditable (true, false, true);
        lane.readout.getProperties().set (kvane::ui::props::kvaneLiteralText, true); // a value and its unit
        lane.readout.setTooltip ("Click to enter the selected scene value in Hz, ms, semitones, dB or percent.");
        // The label shows a point letter and a formatted value, which would be awkward to edit.
        // When the editor opens, its text is replaced by the model's editing form of the slider's
        // current value and selected, so typing overwrites it.
        lane.readout.onEditorShow = [this, l] {
            auto& readout = scenes.lanes[(size_t) l].readout;
            if (auto* editor = readout.getCurrentTextEditor())
            {
                editor->setInputRestrictions (kvane::home::laneEntryMaxLength, kvane::home::laneEntryCharacters);
                // catalogue: a number
                editor->setText (model.laneEditorText (l, (float) scenes.lanes[(size_t) l].value.getValue()), false);
                editor->selectAll();
            }
        };
        lane.readout.onTextChange = [this, l] { model.enterLaneValue (l, scenes.lanes[(size_t) l].readout.getText()); };
        addChildComponent (lane.readout);

        // IDs 1 to 5 are the curve parameter's value plus 1, matching the selection made in
        // refreshSceneControls. Renumbering them would make the menu show the wrong curve.
        lane.curve.setComponentID ("home.scenes.curve" + k);
        lane.curve.addItem ("LIN", 1);
        lane.curve.addItem ("IN", 2);
        lane.curve.addItem ("OUT {curve}", 3); // an ease-out curve, not an output
        lane.curve.addItem ("SMTH", 4);
        lane.curve.addItem ("STEP {curve}", 5); // a stepped curve, not a sequencer step
        lane.curve.addSeparator();
        // A command sharing the curve menu, with an ID well away from the curves. The next refresh
        // in CUSTOM selects the lane's real curve again, so this text does not stay as the
        // selection.
        lane.curve.addItem ("Reverse range", 10);
        lane.curve.setTooltip ("Morph curve: Linear, Ease In, Ease Out, Smooth or Stepped. Reverse range mirrors all four corner values within their existing minimum and maximum.");
        lane.curve.onChange = [this, l] {
            model.chooseLaneCurve (l, scenes.lanes[(size_t) l].curve.getSelectedId());
            repaint();
        };
        addChildComponent (lane.curve);

        lane.result.setComponentID ("home.scenes.result" + k);
        lane.result.setFont (kvane::ui::fontForLanguage (9.0f, juce::Font::plain));
        lane.result.setBorderSize ({});
        lane.result.getProperties().set (kvane::ui::props::kvaneLiteralText, true); // values and units
        addChildComponent (lane.result);
    }
}

// Discards unfinished entries in all lanes. A readout hands the model just its lane number and
// text, with no record of the point it was opened for, so an editor left open across a change of
// point could apply its number to the new point.
void KorvaneDashboard::closeLaneEditors()
{
    for (auto& lane : scenes.lanes)
        lane.readout.hideEditor (true);
}

// Brings the scene controls in line with the current bank, selected point and parameters. Text,
// toggles and selections are set with dontSendNotification, which keeps their change handlers from
// calling the model as if the user had made an edit. Repeated calls are cheap for the bindings,
// which are replaced just when their parameter changes.
void KorvaneDashboard::refreshSceneControls()
{
    auto& tree = processor.getParameterTree();
    auto& s = scenes;
    const int bank = getActiveSceneBank();
    const int corner = model.selectedCorner;
    const auto l = letter (corner);

    // One dial serves all four banks, and just its wording changes. Bank 0 is OSC MIX, where it
    // crossfades the mixer; in the others it sets how far the scene blend replaces the base patch.
    vector.morphDial.setCaption (bank == 0 ? translatable ("MORPH") : translatable ("DEPTH"));
    vector.morphDial.setHelpText (bank == 0 ? translatable ("0% preserves the independent A-D mixer. 100% uses the equal-power Vector crossfade.")
                                        : translatable ("0% preserves the base patch. 100% applies the current blend of A-D scene values; oscillator levels remain independent."));
    vector.sceneBankSelector.setSelectedItemIndex (bank, juce::dontSendNotification);
    vector.sceneBankSelector.setVisible (true);
    // POWER XY keeps no selection (the same preset can be applied again); in
    // CUSTOM it names the preset the lanes started from.
    const auto metadata = tree.state.getChildWithName ("SceneMetadata");
    // The result is -1 both when the metadata node is missing and when it has no powerScene entry.
    // The index is checked against the item count before use, so an unknown preset number falls
    // back to the "POWER XY" caption.
    const int power = metadata.isValid() ? (int) metadata.getProperty ("powerScene", -1) : -1;
    auto& powerXy = vector.powerXySelector;
    // catalogue: a preset name, the selector's own item
    powerXy.setTextWhenNothingSelected (bank == 3 && power >= 0 && power < powerXy.getNumItems() ? powerXy.getItemText (power) : juce::String ("POWER XY"));

    s.ownXyButton.setToggleState (getParameterValue ("sceneOwnXY") >= 0.5f, juce::dontSendNotification);
    // The controls are of different classes, so the casts give the list a single element type to
    // loop over.
    for (juce::Component* c : { (juce::Component*) &s.ownXyButton, (juce::Component*) &s.resetPointsButton, (juce::Component*) &s.goToButton,
                                (juce::Component*) &s.sceneNameLabel, (juce::Component*) &s.sceneOptionsButton, (juce::Component*) &s.scenesCloseButton,
                                (juce::Component*) &s.sceneHintLabel })
        c->setVisible (scenesOpen);
    s.goToButton.setButtonText (kvane::ui::translateWithArgs ("GO TO %1", { l })); // catalogue: a point letter
    // Starting points rewrite the CUSTOM lanes, so the menu is offered in that bank alone.
    s.startingPointSelector.setVisible (scenesOpen && bank == 3);
    // OSC MIX has no CAPTURE because its dials already edit the oscillator gains directly and hold
    // no values per point.
    s.captureButton.setVisible (scenesOpen && bank > 0);
    // Without this check a refresh during typing would overwrite the unfinished name.
    if (! s.sceneNameLabel.isBeingEdited())
        s.sceneNameLabel.setText (model.getSceneName (corner), juce::dontSendNotification); // catalogue: the musician's name

    // Identifies what the corner dials show: "2:1" is the FX bank at point B. Rebinding happens
    // when this changes. Entering CUSTOM changes the key too, although it binds no dials, so
    // returning to another bank rebinds them.
    const auto key = juce::String (bank) + ":" + juce::String (corner);
    if (key != s.sceneControlsKey)
    {
        s.sceneControlsKey = key;
        for (int d = 0; d < 4 && bank < 3; ++d)
        {
            const int accent = d < 2 ? 0 : 1;
            auto& dial = s.cornerDials[(size_t) d];
            // OSC MIX gives "oscillatorGain" for the first dial and "osc2Gain" to "osc4Gain" for
            // the rest, with no point letter. TONE and FX include it: dial index 2 at point B in
            // TONE is "sceneToneB3".
            if (bank == 0)
                dial.bind (tree, d == 0 ? juce::String ("oscillatorGain") : "osc" + juce::String (d + 1) + "Gain", levelCaptions[d], "dB", accent); // catalogue: marked above
            else if (bank == 1)
                dial.bind (tree, "sceneTone" + l + juce::String (d + 1), toneDials[d].caption, toneDials[d].unit, accent); // catalogue: marked above
            else
                dial.bind (tree, "sceneFx" + l + juce::String (d + 1), fxDials[d].caption, fxDials[d].unit, accent); // catalogue: marked above
        }
    }

    const bool lanesShown = scenesOpen && bank == 3;
    // Lanes are updated whenever CUSTOM is the bank, even with the editor closed. Showing them is
    // a separate decision, made further down from lanesShown.
    if (bank == 3)
    {
        const auto points = getScenePoints();
        // The XY parameters are percentages, so 25 becomes 0.25. The clamp keeps values outside 0
        // to 100 from leaving the unit square in which the weights are computed.
        const float x = juce::jlimit (0.0f, 1.0f, (float) kvane::ui::getFrameParameterValue (*this, "vectorX", getParameterValue ("vectorX"), false) / 100.0f);
        const float y = juce::jlimit (0.0f, 1.0f, (float) kvane::ui::getFrameParameterValue (*this, "vectorY", getParameterValue ("vectorY"), false) / 100.0f);
        // The weights from the XY position are the same for all lanes, so they are computed once.
        // Each lane then applies its own curve to them.
        const auto plain = kvane::computeSceneWeights (x, y, points);
        for (int i = 0; i < 8; ++i)
        {
            auto& lane = s.lanes[(size_t) i];
            const juce::String k (i + 1);
            // Clamped because the number is used as a row of the target table by the formatting
            // calls below.
            const int t = juce::jlimit (0, kvane::numSceneCustomTargets - 1, (int) getParameterValue ("sceneCustom" + k + "Target"));
            const auto valueId = "sceneCustom" + k + l;
            // Lane 3 at point B is "sceneCustom3B". An unchanged ID keeps its attachment, so a
            // refresh does not interrupt a drag on the slider.
            if (lane.valueParameterId != valueId)
            {
                // Plain assignment would construct the new attachment first and destroy the old
                // one afterwards, leaving both connected to the slider for a moment.
                lane.valueBinding.reset(); // unregisters before the new attachment
                lane.valueParameterId = valueId;
                lane.value.setName (valueId);
                lane.valueBinding = kvane::ui::attachParameterSlider (tree, valueId, lane.value);
            }
            // The lambda holds a copy of t, so it has to be replaced when the target changes even
            // if the value parameter stays the same. It also comes after the binding because
            // JUCE's own slider attachments install a text function.
            lane.value.textFromValueFunction = [this, t] (double v) { return formatSceneTargetPosition (t, (float) v / 100.0f); };
            lane.value.setEnabled (t > 0);
            const int curve = (int) getParameterValue ("sceneCustom" + k + "Curve");
            lane.curve.setSelectedId (curve + 1, juce::dontSendNotification);
            const auto weights = kvane::curvedSceneWeights (plain, curve);
            // The blend is the weighted sum of the four point values as fractions. Values 0, 100,
            // 50 and 50 with equal weights of 0.25 give 0.5, with lo 0 and hi 100. The two limits
            // start at opposite ends so that the first value replaces them.
            float blend = 0.0f, lo = 100.0f, hi = 0.0f;
            for (int c = 0; c < 4; ++c)
            {
                const float v = getParameterValue ("sceneCustom" + k + letter (c));
                blend += v / 100.0f * weights[(size_t) c];
                lo = std::min (lo, v);
                hi = std::max (hi, v);
            }
            const float stored = (float) lane.value.getValue() / 100.0f;
            lane.readout.setEnabled (t > 0);
            // A readout being edited is left alone, or the refresh would replace the number being
            // typed.
            if (! lane.readout.isBeingEdited())
                // catalogue: a letter and a value; "OFF" is in the catalogue
                lane.readout.setText (t > 0 ? l + " " + formatSceneTargetPosition (t, stored) : juce::String ("OFF"), juce::dontSendNotification);
            if (t == 0)
                lane.result.setText ({}, juce::dontSendNotification);
            else
            {
                // catalogue: two values in the row's unit
                lane.result.setText (laneResultText (t, blend), juce::dontSendNotification);
                // catalogue: values in the row's unit
                lane.result.setTooltip (kvane::ui::translateWithArgs ("Base -> effective value. All OSC groups show OSC 1. Corner range: %1 to %2. Set A/B/C/D values to edit this range; use the curve menu to reverse it.",
                                                                      { formatSceneTargetPosition (t, lo / 100.0f), formatSceneTargetPosition (t, hi / 100.0f) }));
            }
        }
    }
    // Stands outside the CUSTOM block so that the lanes are also hidden after switching to another
    // bank.
    for (auto& lane : s.lanes)
        for (juce::Component* c : { (juce::Component*) &lane.target, (juce::Component*) &lane.value, (juce::Component*) &lane.readout,
                                    (juce::Component*) &lane.curve, (juce::Component*) &lane.result })
            c->setVisible (lanesShown);

    // Indexed by bank number, so the order must stay OSC MIX, TONE, FX, CUSTOM.
    static constexpr const char* hints[4] {
        translatable ("MORPH 0% preserves all four oscillator levels; 100% uses the Vector crossfade."),
        translatable ("DEPTH blends A-D: WT position / logarithmic cutoff / Sculpt / drive."),
        translatable ("DEPTH blends active FX: distortion / delay / reverb / chorus. Add effects in FX."),
        translatable ("8 CUSTOM lanes | Edit the selected A-D scene. Drag points to shape the field; drag empty space to play."),
    };
    s.sceneHintLabel.setText (kvane::ui::translate (hints[bank]), juce::dontSendNotification); // catalogue: marked above
    s.sceneHintLabel.setVisible (scenesOpen && bank < 3);

    // Sets all four toggles together, leaving just the selected point on and clearing the previous
    // one.
    for (int i = 0; i < 4; ++i)
    {
        auto& button = s.cornerButtons[(size_t) i];
        button.setButtonText (letter (i) + " / " + model.getSceneName (i)); // catalogue: a letter and the musician's name
        button.setColour (juce::TextButton::textColourOnId, getSceneColour (i, palette.accent0));
        button.setToggleState (i == corner, juce::dontSendNotification);
        button.setVisible (scenesOpen);
        s.cornerDials[(size_t) i].setVisible (scenesOpen && bank < 3);
    }
}

// Formats a lane's "base -> effective" text. The blend argument matters just for a row without a
// parameter ID; other rows take their effective value from the current frame, which already
// includes more than this lane's blend.
juce::String KorvaneDashboard::laneResultText (int row, float blend) const
{
    const auto& target = kvane::sceneCustomTargets[(size_t) juce::jlimit (0, kvane::numSceneCustomTargets - 1, row)];
    const juce::String id (target.parameterId);
    if (id.isEmpty())
    {
        // All OSC Pitch stands for no one parameter: its offset from the middle.
        const float current = getSceneTargetCurrentValue (row);
        // Moves from the current position towards the blend by the vectorAmount percentage. With
        // current 0.5, blend 0.75 and amount 40, the result is 0.5 + 0.4 * 0.25 = 0.6. At 0 the
        // current value stays, and at 100 the blend replaces it.
        const float effective = current + getParameterValue ("vectorAmount") / 100.0f * (blend - current);
        return formatSceneTargetPosition (row, current) + " -> " + formatSceneTargetPosition (row, effective);
    }
    // The stored value and the one the sound plays (scenes, relative mode and
    // live modulation applied); an All OSC row names oscillator 1's parameter.
    const juce::String unit (target.unit);
    // Percent and pan parameters are divided by 100 before formatting, so a stored 35 is passed as
    // 0.35. Other units, such as Hz, go through unchanged.
    const float scale = unit == "%" || unit == "pan" ? 100.0f : 1.0f;
    const float stored = getParameterValue (id);
    const float effective = (float) kvane::ui::getFrameParameterValue (*this, id, stored, false);
    return formatSceneTargetValue (row, stored / scale) + " -> " + formatSceneTargetValue (row, effective / scale);
}

// The editors must close before the selection moves. The refresh skips a readout that is being
// edited, so an open one would keep the old point's text while its slider is already bound to the
// new point.
void KorvaneDashboard::selectSceneCorner (int corner)
{
    closeLaneEditors();
    model.selectedCorner = juce::jlimit (0, 3, corner);
    refreshSceneControls();
    repaint();
}

// A combo box reports -1 when nothing is selected, and that is ignored. The model changes first
// because the refresh asks for the active bank again.
void KorvaneDashboard::chooseSceneBank (int index)
{
    if (index < 0)
        return;
    model.chooseSceneBank (index);
    refreshSceneControls();
}

// A negative index applies nothing, but the selector is still cleared.
void KorvaneDashboard::choosePowerXy (int index)
{
    if (index >= 0)
        model.applySceneStartingPoint (index);
    // Back to its "POWER XY" caption, so the same preset can be chosen again.
    vector.powerXySelector.setSelectedId (0, juce::dontSendNotification);
}

// Applies the chosen item, then clears the menu so that picking the same one again counts as a
// change. A notifying reset would come back through onChange with index -1.
void KorvaneDashboard::chooseStartingPoint (int index)
{
    if (index >= 0)
        model.applyStartingPointMenuItem (index);
    scenes.startingPointSelector.setSelectedId (0, juce::dontSendNotification);
}

// Opens the menu and returns at once; the choice arrives later in handleSceneOptionsResult. IDs 1
// to 3 are commands, 10 to 14 are colours and 15 is the theme colour.
void KorvaneDashboard::showSceneOptions()
{
    juce::PopupMenu menu;
    menu.addItem (1, kvane::ui::translate ("Copy scene") + " " + letter (model.selectedCorner)); // catalogue: a point letter
    menu.addItem (2, "Paste values, point, name and colour", model.canPasteScene());
    menu.addItem (3, "Rename scene");
    menu.addSeparator();
    for (int c = 0; c < 5; ++c)
        menu.addItem (10 + c, pointColours[c]); // catalogue: colour names, in the catalogue as theme names
    menu.addItem (15, "Use theme colour");
    // The menu is asynchronous and the dashboard may be destroyed while it is open. The safe
    // pointer then becomes null and the callback does nothing.
    juce::Component::SafePointer<KorvaneDashboard> safe (this);
    // Recorded as the menu opens, so the handler can tell whether the selection has moved since.
    const int bank = getActiveSceneBank(), corner = model.selectedCorner;
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&scenes.sceneOptionsButton), [safe, bank, corner] (int result) {
        if (safe != nullptr)
            safe->handleSceneOptionsResult (result, bank, corner);
    });
}

// Carries out a menu choice. Dismissing the menu gives 0, which matches no command and leads just
// to a refresh.
void KorvaneDashboard::handleSceneOptionsResult (int result, int bank, int corner)
{
    // The model calls below take no bank or point, so they would otherwise act on whatever is
    // selected now.
    if (bank != getActiveSceneBank() || corner != model.selectedCorner)
        return; // the menu was for another point
    if (result == 1)
        model.copyScene();
    else if (result == 2)
        model.pasteScene();
    else if (result == 3)
        scenes.sceneNameLabel.showEditor();
    else if (result >= 10 && result <= 15)
        model.setSceneMetadata ("colour", result == 15 ? -1 : result - 10);
    // Safe to follow "Rename scene", since the refresh leaves a name label alone while its editor
    // is open.
    refreshSceneControls();
    repaint();
}
