// Building HOME: the page header, the four oscillator cards and the two filter
// cards (the sound controls), and the order in which setup builds the rest.
#include "editor/home/KorvaneDashboard.h"

#include "processor/KorvaneAudioProcessor.h"
#include "processor/SceneQueries.h"
#include "ui/ComponentProperties.h"
#include "ui/ParameterBinding.h"
#include "ui/Translate.h"

namespace
{
using kvane::ui::translatable;

// One row describes the same knob on all four oscillator cards. OSC A needs its own column because
// its parameter IDs carry no "osc" number.
struct DialRow
{
    const char* caption;
    const char* unit;
    const char* oscA;   // OSC A's parameter
    const char* others; // OSC B-D: "osc" + N + this, or the shared ID when it starts lower case
    int knob;
};

// Rows 3 and 4 are picked out by index in setupOscillators for the shared-parameter help text, so
// moving them means changing that test. Their two ID columns are equal, which makes all four cards
// edit one unison count and one detune.
constexpr DialRow oscillatorDials[6] {
    { translatable ("WT POS"), "%", "wavetablePosition", "WavetablePosition", 45 },
    { translatable ("TUNE"), "st", "coarseSemitones", "CoarseSemitones", 45 },
    { translatable ("LEVEL"), "dB", "oscillatorGain", "Gain", 45 },
    { translatable ("UNISON"), "", "unisonVoices", "unisonVoices", 36 },
    { translatable ("DETUNE"), "ct", "detuneCents", "detuneCents", 36 },
    { translatable ("PAN"), "%", "pan", "Pan", 36 },
};

// A suffix is enough here, because both filters use the same endings after their own prefix, as in
// "filterCutoffHz" and "filter2CutoffHz".
struct FilterDialRow
{
    const char* caption;
    const char* unit;
    const char* suffix;
    int knob;
};

// CUTOFF must remain the first row: the graph's exact-entry request opens the value editor of dial
// 0.
constexpr FilterDialRow filterDials[4] {
    { translatable ("CUTOFF"), "Hz", "CutoffHz", 60 },
    { translatable ("RESONANCE"), "%", "Resonance", 56 },
    { translatable ("DRIVE"), "dB", "DriveDb", 48 },
    { translatable ("KEYTRACK"), "%", "KeyTracking", 48 },
};

// What the quick-modulation overlays on the two L/R SPREAD dials are called.
const char* const spreadTargetNames[] { translatable ("FILTER 1 L/R SPREAD"), translatable ("FILTER 2 L/R SPREAD") };

// Builds the parameter ID for oscillator n, counted from 0. For n = 2, "Gain" becomes "osc3Gain",
// while "unisonVoices" starts in lower case and is returned unchanged as a shared ID. For n = 0
// the OSC A column is used as it stands.
juce::String oscillatorParameter (int n, const DialRow& row)
{
    if (n == 0)
        return row.oscA;
    const juce::String others (row.others);
    return juce::CharacterFunctions::isLowerCase (others[0]) ? others : "osc" + juce::String (n + 1) + others;
}
} // namespace

// Builds the page in two stages. The setup calls create the controls; the calls from
// readModulationPins to nameAllSteps then run with those controls in place, so a new building step
// belongs before them. The parameter list for change detection comes last.
void KorvaneDashboard::setup()
{
    setupHeader();
    setupOscillators();
    setupFilters();
    setupModulation();
    setupVector();
    setupHomePerformance();
    setupFxRows();
    setupScenes();
    readModulationPins();
    updateFilterControls();
    selectModulationSource (0);
    updatePanelVisibility();
    nameAllSteps();

    // The refresh compares raw values; its list is built once.
    auto& tree = processor.getParameterTree();
    // Parameters without an ID or a raw value are skipped, so a position in this list need not
    // match the processor's parameter index. The stored pointers refer to values owned by the
    // tree. Entries are appended, so running setup twice would list them twice.
    for (auto* parameter : processor.getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
            if (auto* raw = tree.getRawParameterValue (withId->paramID))
                refresh.allParameterValues.push_back (raw);
    // Has one entry per raw value at the same index. The starting number lies far outside ordinary
    // settings, so a first comparison finds a difference and counts it as a change.
    refresh.lastParameterValues.assign (refresh.allParameterValues.size(), -99999.0f);
}

void KorvaneDashboard::setupHeader()
{
    pageHeader.setHeading ("HOME", "Oscillators, Rizovi Dire, filters and performance controls.");
    pageHeader.setComponentID ("home.pageHeader");
    // Both flags are off, so neither the header nor its children take clicks, which reach whatever
    // lies beneath.
    pageHeader.setInterceptsMouseClicks (false, false);
    pageHeader.setAccessible (false);
    addAndMakeVisible (pageHeader);
}

// Fills the four oscillator cards from the dial table. Index n runs from 0, while component IDs
// and parameter names count from 1 and the spoken titles use letters: n = 2 is "home.osc3.preview"
// and "OSC C".
void KorvaneDashboard::setupOscillators()
{
    auto& tree = processor.getParameterTree();
    for (int n = 0; n < 4; ++n)
    {
        auto& o = oscillators[(size_t) n];
        // The four cards get accents 0, 0, 1 and 2, so OSC A and OSC B share one.
        const int accent = n < 2 ? 0 : n - 1;
        for (int k = 0; k < 6; ++k)
        {
            auto& dial = o.dials[(size_t) k];
            dial.bind (tree, oscillatorParameter (n, oscillatorDials[k]), oscillatorDials[k].caption, // catalogue: marked in the table
                       oscillatorDials[k].unit, accent);
            dial.maxKnobDiameter = oscillatorDials[k].knob;
            if (k == 3 || k == 4)
                dial.setHelpText (translatable ("Unison voice count and detune are shared by OSC A-D."));
            addAndMakeVisible (dial);
        }
        o.browser.setButtonText ("...");
        kvane::ui::setButtonRole (o.browser, 1);
        o.browser.setTooltip ("Open the wavetable browser for this oscillator.");
        // Destinations 10 to 13 stand for the four oscillators. With no navigation callback set,
        // the click does nothing.
        o.browser.onClick = [this, n] {
            if (onNavigate)
                onNavigate (10 + n);
        };
        addAndMakeVisible (o.browser);

        const juce::String letter = juce::String::charToString ((juce::juce_wchar) ('A' + n));
        o.preview.setComponentID ("home.osc" + juce::String (n + 1) + ".preview");
        o.preview.setName ("Oscillator preview"); // what it is; it shows no text, its title names the oscillator
        o.preview.setTitle ("OSC " + letter + " animation");
        o.preview.setTooltip ("Click to pause the waveform animation. Click again to resume. WT POS remains editable.");
        o.preview.setMouseCursor (juce::MouseCursor::PointingHandCursor);
        o.preview.getProperties().set (kvane::ui::props::paused, false);
        o.preview.onClick = [this, n] { toggleOscillatorPreviewPause (n); };
        addAndMakeVisible (o.preview);
    }
}

// Builds both filter cards with the same code, f being 0 or 1. The graph gets its data through
// callbacks that read parameters when called, so it follows later changes of model, vowel or scene
// without being set up again.
void KorvaneDashboard::setupFilters()
{
    auto& tree = processor.getParameterTree();
    for (int f = 0; f < 2; ++f)
    {
        auto& ft = filters[(size_t) f];
        // Filter 1 has two prefixes. Its four main dials use p, giving "filterCutoffHz", while
        // mix, spread, stereo and vowels use q, giving "filter1Mix". For Filter 2 both are
        // "filter2", so mixing them up would show just on Filter 1.
        const juce::String n (f + 1), p = f == 0 ? "filter" : "filter2", q = "filter" + n;

        ft.character.setComponentID ("home.filter" + n + ".details");
        ft.character.setButtonText ("CHARACTER");
        // Two buttons read CHARACTER: a screen reader hears which filter each opens.
        const char* const characterTitle = f == 0 ? kvane::ui::translatable ("Filter 1 character") : kvane::ui::translatable ("Filter 2 character");
        ft.character.getProperties().set (kvane::ui::props::kvaneAccessibleTitle, characterTitle);
        ft.character.setTitle (kvane::ui::translate (characterTitle)); // catalogue: marked above
        kvane::ui::setButtonRole (ft.character, 1);
        ft.character.setTooltip (f == 0 ? "Open Filter 1 model, response, slope, drive and vowel controls on CHARACTER."
                                        : "Open Filter 2 model, response, slope, drive and vowel controls on CHARACTER.");
        ft.character.onClick = [this, f] {
            if (onOpenFilterCharacter)
                onOpenFilterCharacter (f);
        };
        addAndMakeVisible (ft.character);

        ft.graph.setComponentID ("home.filter" + n + ".preview");
        ft.graph.pauseButton.setComponentID ("home.filter" + n + ".pause");
        ft.graph.setTitle (f == 0 ? "Filter 1 cutoff / resonance" : "Filter 2 cutoff / resonance");
        ft.graph.setTooltip ("Drag horizontally for Cutoff and vertically for Resonance. Shift: fine adjustment. Escape: cancel drag. Arrows: adjust. Enter or double-click: exact Cutoff. Right-click or II: pause / resume the display.");
        ft.graph.getProperties().set (kvane::ui::props::paused, false);
        ft.graph.onClick = [this, f] { toggleFilterDisplayPause (f); };
        // The graph keeps plain pointers to the tree and its parameters and does not own them, so
        // they must outlive it.
        ft.graph.state = &tree;
        ft.graph.cutoffParameter = tree.getParameter (p + "CutoffHz");
        ft.graph.resonanceParameter = tree.getParameter (p + "Resonance");
        // Vowel numbers are rounded because parameters are floats but these are whole choices. The
        // morph goes from percent to a fraction, so 40 becomes 0.4.
        ft.graph.getInputs = [this, f, q] {
            kvane::ui::FilterResponseInputs inputs;
            inputs.filterType = getFilterType (f);
            inputs.vowelA = juce::roundToInt (getParameterValue (q + "VowelA", 0.0f));
            inputs.vowelB = juce::roundToInt (getParameterValue (q + "VowelB", 3.0f));
            inputs.vowelMorph = getParameterValue (q + "VowelMorph", 0.0f) / 100.0f;
            inputs.formantShift = getParameterValue (q + "FormantShift", 0.0f);
            return inputs;
        };
        // Starting an edit ends a pause, so the curve moves with the drag. The flag and the
        // component property both record the pause and must change together.
        ft.graph.onEditStarted = [this, f] {
            graphPaused[(size_t) f] = false;
            filters[(size_t) f].graph.getProperties().set (kvane::ui::props::paused, false);
            repaint (layout.filter (f));
        };
        // Exact entry borrows the cutoff dial's own editor. If that dial is unbound or not
        // showing, the request is ignored.
        ft.graph.onExactCutoffRequested = [this, f] {
            auto& cutoff = filters[(size_t) f].dials[0];
            if (cutoff.isBound() && cutoff.isShowing())
                cutoff.getValueEditor().showEditor();
        };
        // Editing is refused for filter family 5 and while a scene has the cutoff locked. Both are
        // checked at the time of the call.
        ft.graph.canEditCutoff = [this, f] {
            return getFilterType (f).family != 5 && ! kvane::isFilterCutoffSceneLocked (processor.getParameterTree(), f);
        };
        // While the filter follows a scene, the graph shows the cutoff evaluated from that scene,
        // since the stored parameter is not the one in use.
        ft.graph.getDisplayCutoffHz = [this, f, p] {
            auto& t = processor.getParameterTree();
            return kvane::isFilterFollowingScene (t, f) ? kvane::evaluateSceneFilterCutoff (t, f, 0.0f, 0.0f)
                                                        : getParameterValue (p + "CutoffHz", 18000.0f);
        };
        addAndMakeVisible (ft.graph);

        // Added hidden, unlike the rest of the card. A change of its scene mode updates the filter
        // controls, because other controls depend on that mode.
        ft.sceneCutoff.setComponentID ("home." + q + ".sceneCutoff");
        ft.sceneCutoff.getProperties().set (kvane::ui::props::accentRole, f);
        ft.sceneCutoff.bind (processor, f);
        ft.sceneCutoff.onSceneModeChanged = [this] {
            updateFilterControls();
            repaint();
        };
        addChildComponent (ft.sceneCutoff);

        ft.stereo.setComponentID ("home.filter" + n + ".stereo");
        ft.stereo.setClickingTogglesState (true);
        kvane::ui::setButtonRole (ft.stereo, 1);
        ft.stereo.setTooltip ("Stereo cutoff separation. OFF matches left/right cutoffs and retains the L/R Spread value and modulation assignments.");
        ft.stereo.getProperties().set (kvane::ui::props::accentRole, f);
        addAndMakeVisible (ft.stereo);
        ft.stereoAttachment = kvane::ui::attachButton (tree, q + "StereoEnabled", ft.stereo);
        // The binding handles the parameter itself; this handler just updates the controls and
        // drawing that depend on it.
        ft.stereo.onClick = [this] {
            updateFilterControls();
            repaint();
        };

        ft.spread.bind (tree, q + "CutoffSpread", translatable ("L/R SPREAD"), "st", f); // catalogue: marked
        ft.spread.getSlider().setComponentID ("home.filter" + n + ".spread");
        // Its quick-modulation target is named by its caption here; ROUTING's knob on the same parameter says CUTOFF SPREAD.
        ft.spread.getSlider().getProperties().set ("modTargetName", juce::String (spreadTargetNames[f]));
        ft.spread.maxKnobDiameter = 40;
        ft.spread.largeReadout = true;
        ft.spread.setHelpText (translatable ("Total left/right cutoff interval in semitones. Positive: higher cutoff on the right. Zero: equal cutoffs."));
        addAndMakeVisible (ft.spread);
        ft.mix.bind (tree, q + "Mix", translatable ("MIX"), "%", f); // catalogue: marked
        ft.mix.getSlider().setComponentID ("home.filter" + n + ".mix");
        ft.mix.maxKnobDiameter = 40;
        ft.mix.largeReadout = true;
        addAndMakeVisible (ft.mix);

        for (int i = 0; i < 4; ++i)
        {
            auto& dial = ft.dials[(size_t) i];
            dial.bind (tree, p + filterDials[i].suffix, filterDials[i].caption, filterDials[i].unit, f); // catalogue: marked in the table
            dial.maxKnobDiameter = filterDials[i].knob;
            addAndMakeVisible (dial);
        }

        // Two ID ranges keep the families apart: 1 to 4 are legacy models and 101 to 105 are V2.
        // Comb appears in both, as 4 and 105, so the ID and not the name tells chooseFilterModel
        // which is meant.
        ft.model.setComponentID ("home.filter" + n + ".model");
        ft.model.addSectionHeading ("Legacy");
        ft.model.addItem ("Legacy: Clean SVF", 1);
        ft.model.addItem ("Legacy: Ladder 24", 2);
        ft.model.addItem ("Legacy: OTA 12", 3);
        ft.model.addItem ("Legacy: Comb", 4);
        ft.model.addSectionHeading ("V2");
        ft.model.addItem ("Clean / Multi", 101);
        ft.model.addItem ("Ladder", 102);
        ft.model.addItem ("State Variable", 103);
        ft.model.addItem ("Formant", 104);
        ft.model.addItem ("Comb", 105);
        ft.model.setTooltip ("Active filter algorithm. Legacy retains the preset's original model and response.");
        ft.model.onChange = [this, f] { chooseFilterModel (f, filters[(size_t) f].model.getSelectedId()); };
        addAndMakeVisible (ft.model);

        // Both filters list all nine responses whatever the model. The selected ID goes straight
        // to chooseFilterResponse, so renumbering an item would change what that method receives.
        ft.response.setComponentID ("home.filter" + n + ".response");
        ft.response.addItem ("LP", 1);
        ft.response.addItem ("HP", 2);
        ft.response.addItem ("BP", 3);
        ft.response.addItem ("Bypass", 4);
        ft.response.addItem ("Notch", 5);
        ft.response.addItem ("Peak", 6);
        ft.response.addItem ("Vowel", 7);
        ft.response.addItem ("Comb +", 8);
        ft.response.addItem ("Comb -", 9);
        ft.response.setTooltip ("Effective response. Unsupported choices are disabled for the active model.");
        ft.response.onChange = [this, f] { chooseFilterResponse (f, filters[(size_t) f].response.getSelectedId()); };
        addAndMakeVisible (ft.response);
    }

    // One button serves both filters, so it is set up outside the loop.
    routingButton.setButtonText ("ROUTING");
    kvane::ui::setButtonRole (routingButton, 1);
    routingButton.setTooltip ("Open oscillator-to-filter routing, cross-modulation and Vector controls.");
    // Uses the same callback as the wavetable browsers, so 3 and their 10 to 13 share one set of
    // destination numbers.
    routingButton.onClick = [this] {
        if (onNavigate)
            onNavigate (3);
    };
    addAndMakeVisible (routingButton);
}
