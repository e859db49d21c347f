// Building HOME: the ZUZAR IRU card, the performance card (macros and FX
// rows) and the bar under the Vector view.
#include "editor/home/KorvaneDashboard.h"

#include "processor/KorvaneAudioProcessor.h"
#include "ui/ComponentProperties.h"
#include "ui/LiteralTexts.h"
#include "ui/Translate.h"

namespace
{
using kvane::ui::translatable;

// A file-local copy of the helper in HomeSetupModulation.cpp. The unnamed namespaces keep the two
// apart, so a change to the role flags must be made in both places.
void setQuietRole (juce::Button& button)
{
    auto& properties = button.getProperties();
    properties.set (kvane::ui::props::quiet, true);
    properties.set (kvane::ui::props::primaryAction, false);
    properties.set (kvane::ui::props::destructiveAction, false);
    properties.set (kvane::ui::props::chromeControl, false);
}

// One row of the dial table: the parameter id is used as it stands, while caption and help are
// texts for the catalogue. All three point at string literals, so nothing has to be freed.
struct DnaDial
{
    const char* id;
    const char* caption;
    const char* help;
};

// The order decides which dial gets which parameter, as the setup loop pairs row k with
// dnaDials[k].
constexpr DnaDial dnaDials[3] {
    { "soundDnaMass", translatable ("MASS"),
      translatable ("Adds a sub foundation with gentle oscillator level compensation. Zero preserves the original patch.") },
    { "soundDnaGrain", translatable ("GRAIN"),
      translatable ("Adds smoothed OSC B to A phase modulation and ring texture. Zero preserves existing FM / ring settings.") },
    { "soundDnaMotion", translatable ("MOTION"),
      translatable ("Slow, independent wavetable scanning for A-D. This movement is part of the audio engine, even with the editor closed.") },
};
} // namespace

// Builds the card's controls and the bar under the Vector view. The two panels are created first,
// because the buttons' callbacks dereference them without a null test. Run it once only, as a
// second run would replace the panels and add the selector items again.
void KorvaneDashboard::setupHomePerformance()
{
    auto& tree = processor.getParameterTree();
    auto& p = performance;

    // The two panels that open over ZUZAR IRU.
    p.subNoisePanel = std::make_unique<KorvaneSubNoisePanel> (tree);
    p.nebulaPanel = std::make_unique<KorvaneNebulaPanel> (tree);
    addChildComponent (*p.nebulaPanel);
    p.nebulaButton.setComponentID ("home.nebula.toggle");
    p.nebulaButton.setButtonText ("NEBULA");
    p.nebulaButton.setTooltip ("Granular wavetable cloud. Open controls without changing the sound.");
    kvane::ui::setButtonRole (p.nebulaButton, 1);
    p.nebulaButton.setToggleable (true); // on while the cloud plays
    // Opening moves keyboard focus into the panel, and onClose below hands it back to the button,
    // so keyboard users are not left on a hidden control. This button only ever opens; closing
    // goes through the panel.
    p.nebulaButton.onClick = [this] {
        showNebulaPanel (true);
        performance.nebulaPanel->grabKeyboardFocus();
    };
    p.nebulaPanel->onClose = [this] {
        showNebulaPanel (false);
        performance.nebulaButton.grabKeyboardFocus();
    };
    addAndMakeVisible (p.nebulaButton);

    addChildComponent (*p.subNoisePanel);
    p.subNoiseButton.setComponentID ("home.subNoise.toggle");
    p.subNoiseButton.setButtonText ("SUB / NOISE");
    p.subNoiseButton.setTooltip ("Show Sub / Noise controls in ZUZAR IRU. OSC A stays available.");
    kvane::ui::setButtonRole (p.subNoiseButton, 1);
    p.subNoiseButton.setToggleable (true); // on while its panel shows
    // Unlike NEBULA, this button opens and closes. Visibility is read again after the call, so
    // focus moves only when the panel has really been shown.
    p.subNoiseButton.onClick = [this] {
        auto& panel = *performance.subNoisePanel;
        showSubNoisePanel (! panel.isVisible());
        if (panel.isVisible())
        {
            // The panel was added before later siblings and would sit beneath them, so it is
            // raised first. The false leaves focus alone, and the next line then takes it
            // explicitly.
            panel.toFront (false);
            panel.grabKeyboardFocus();
        }
    };
    p.subNoisePanel->onClose = [this] {
        showSubNoisePanel (false);
        performance.subNoiseButton.grabKeyboardFocus();
    };
    p.subNoisePanel->onOpenSynthPage = [this] {
        // Goes through onClose so that the panel is hidden and focus restored before the page
        // changes, just as with an ordinary close.
        performance.subNoisePanel->onClose();
        if (onNavigate)
            onNavigate (1);
    };
    addAndMakeVisible (p.subNoiseButton);

    for (int k = 0; k < 3; ++k)
    {
        auto& dial = p.dnaDials[(size_t) k];
        dial.bind (tree, dnaDials[k].id, dnaDials[k].caption, "%", 0); // catalogue: marked in the table
        dial.maxKnobDiameter = 52;
        dial.setHelpText (dnaDials[k].help);
        addAndMakeVisible (dial);
    }
    p.evolveButton.setComponentID ("home.dna.evolve");
    p.evolveButton.setButtonText ("EVOLVE");
    p.evolveButton.setTooltip ("Make a new DNA variation. KEEP LOW preserves MASS; envelope attack, tuning, routing and effect types remain intact.");
    p.evolveButton.onClick = [this] { evolve(); };
    addAndMakeVisible (p.evolveButton);
    p.keepLowToggle.setComponentID ("home.dna.keepLow");
    p.keepLowToggle.setButtonText ("KEEP LOW");
    p.keepLowToggle.setTooltip ("EVOLVE keeps the current MASS setting. Attack, sub waveform/octave and oscillator tuning are always preserved.");
    addAndMakeVisible (p.keepLowToggle);
    // The attachment ties the toggle to its parameter, so KEEP LOW lives in the parameter tree and
    // needs no click handler here.
    p.keepLowAttachment = kvane::ui::attachButton (tree, "soundDnaKeepLow", p.keepLowToggle);

    for (int i = 0; i < 8; ++i)
    {
        auto& dial = p.macroDials[(size_t) i];
        // Colours the dials in pairs within each group of four: macros 1, 2, 5 and 6 get accent 0,
        // and macros 3, 4, 7 and 8 get accent 1.
        const int accent = (i % 4) < 2 ? 0 : 1;
        static constexpr const char* captions[8] { translatable ("MACRO 1"), translatable ("MACRO 2"), translatable ("MACRO 3"),
                                                   translatable ("MACRO 4"), translatable ("MACRO 5"), translatable ("MACRO 6"),
                                                   translatable ("MACRO 7"), translatable ("MACRO 8") };
        // Parameter ids count from 1, so the first dial binds to macro1 and the last to macro8.
        dial.bind (tree, "macro" + juce::String (i + 1), captions[i], "%", accent); // catalogue: marked above
        dial.ordinal = i + 1;
        // The caption becomes the macro's name, as the PERFORMANCE page shows
        // it: the musician's as typed, the default one translated there.
        kvane::ui::showTextAsTyped (dial);
        dial.maxKnobDiameter = 62;
        dial.setHelpText (translatable ("Routing is defined by this preset's modulation matrix; the number does not imply a fixed destination."));
        addAndMakeVisible (dial);
    }

    static constexpr const char* tabNames[2] { translatable ("MACROS"), translatable ("FX") };
    for (int i = 0; i < 2; ++i)
    {
        auto& tab = p.performanceTabButtons[(size_t) i];
        tab.setButtonText (tabNames[i]); // catalogue: marked above
        tab.setComponentID (i == 0 ? "home.performance.macros" : "home.performance.fx");
        setQuietRole (tab);
        tab.setToggleable (true); // the tab shown is on
        // Index 1 is the FX tab, so MACROS passes false and FX passes true. The tabs do not flip
        // on a click; their light must be set to follow the page shown.
        tab.onClick = [this, i] { setFxTabShown (i == 1); };
        addAndMakeVisible (tab);
    }

    // The bar under the Vector view.
    auto& v = vector;
    v.sceneBankSelector.setComponentID ("home.scenes.bank");
    v.sceneBankSelector.addItem ("OSC MIX", 1);
    v.sceneBankSelector.addItem ("TONE", 2);
    v.sceneBankSelector.addItem ("FX", 3);
    v.sceneBankSelector.addItem ("CUSTOM", 4);
    v.sceneBankSelector.setTooltip ("OSC MIX: oscillator crossfade. TONE: wavetable, filter and Sculpt. FX: active effects. CUSTOM: eight freely assigned parameter lanes. Each mode can remember its own XY and A-D points.");
    // Passes the zero-based position, not the item id: CUSTOM has id 4 but arrives as 3, the same
    // mode number that applySceneStartingPoint sets. New banks must not shift the existing order.
    v.sceneBankSelector.onChange = [this] { chooseSceneBank (vector.sceneBankSelector.getSelectedItemIndex()); };
    addChildComponent (v.sceneBankSelector);

    v.powerXySelector.setComponentID ("home.vector.power");
    // Ids run from 1 to 6, but the callback hands choosePowerXy the position from 0 to 5, or -1
    // when nothing is selected. In that last state the box shows POWER XY instead of a name.
    for (const auto* item : { "DARK TO BRIGHT", "ORBIT PITCH", "CLEAN TO DESTROY", "FILTER JOURNEY", "NEBULA SPACE", "TIGHT TO SPACE" })
        v.powerXySelector.addItem (item, v.powerXySelector.getNumItems() + 1); // catalogue: the literals above
    v.powerXySelector.setTextWhenNothingSelected ("POWER XY");
    v.powerXySelector.setTooltip ("Replace all eight Custom assignments and their four corner values as one undoable edit. FX bypass states stay unchanged.");
    v.powerXySelector.onChange = [this] { choosePowerXy (vector.powerXySelector.getSelectedItemIndex()); };
    addAndMakeVisible (v.powerXySelector);

    v.vectorScenesButton.setComponentID ("home.vector.scenes");
    v.vectorScenesButton.setButtonText ("SCENES");
    v.vectorScenesButton.setTooltip ("Show the scene editor in place of modulation. ENV/LFO selection and settings are preserved.");
    // The open state is read when the button is clicked, so the same button both opens and closes
    // the editor.
    v.vectorScenesButton.onClick = [this] { setScenesOpen (! scenesOpen); };
    kvane::ui::setButtonRole (v.vectorScenesButton, 1);
    addAndMakeVisible (v.vectorScenesButton);

    v.midiXyButton.setComponentID ("home.vector.midiXY");
    v.midiXyButton.setButtonText ("MIDI XY");
    v.midiXyButton.setTooltip ("Connect a hardware XY pad: learn X and Y, calibrate range or invert an axis.");
    v.midiXyButton.onClick = [this] {
        if (onToggleMidiXY)
            onToggleMidiXY();
    };
    kvane::ui::setButtonRole (v.midiXyButton, 1);
    addAndMakeVisible (v.midiXyButton);

    v.detailsButton.setComponentID ("home.vector.details");
    v.detailsButton.setButtonText ("DETAILS");
    v.detailsButton.setTooltip ("Show or hide Sculpt and optional visual effects.");
    // The flag is flipped first because updatePanelVisibility takes no argument and has to find
    // the new state in the members. The repaint then redraws the card around the controls that
    // appeared or went away.
    v.detailsButton.onClick = [this] {
        detailsOpen = ! detailsOpen;
        updatePanelVisibility();
        repaint (layout.vectorCoreCard());
    };
    kvane::ui::setButtonRole (v.detailsButton, 1);
    v.detailsButton.setToggleable (true); // on while the details show
    addAndMakeVisible (v.detailsButton);
}

// Creates a fixed set of sixteen row pairs, each with a power button and a name button, and wires
// them once. Handlers receive the row number, not a chain slot; fxRowSlots holds the link between
// the two.
void KorvaneDashboard::setupFxRows()
{
    auto& p = performance;
    // -1 cannot be a slot index, so each row starts out linked to no effect.
    p.fxRowSlots.fill (-1);
    p.fxViewport.setComponentID ("home.fx.viewport");
    // The false tells the viewport not to delete the content, which is a member of the dashboard
    // and would otherwise be destroyed twice.
    p.fxViewport.setViewedComponent (&p.fxRowsContent, false);
    // Only the vertical bar may appear. The last two arguments also rule out scrolling in a
    // direction that has no bar.
    p.fxViewport.setScrollBarsShown (true, false, false, false);
    p.fxViewport.setScrollBarThickness (10);
    addAndMakeVisible (p.fxViewport);
    for (int j = 0; j < 16; ++j)
    {
        // Accents follow the row's position: rows 0 to 2 get 0, rows 3 to 5 get 1, and rows 6 to
        // 15 get 2. Both buttons of a row share the value.
        const int accent = j < 3 ? 0 : j < 6 ? 1 : 2;
        auto& power = p.fxPowerButtons[(size_t) j];
        power.setButtonText ("I/O");
        power.getProperties().set (kvane::ui::props::power, true);
        power.getProperties().set (kvane::ui::props::accentRole, accent);
        power.setToggleable (true); // on while the effect runs
        power.onClick = [this, j] { toggleFxRowPower (j); };
        // Both buttons are children of the scrolled content rather than the dashboard; otherwise
        // they would stay put while the list moves.
        p.fxRowsContent.addAndMakeVisible (power);
        auto& row = p.fxRowButtons[(size_t) j];
        row.getProperties().set (kvane::ui::props::fxRow, true);
        row.getProperties().set (kvane::ui::props::accentRole, accent);
        row.getProperties().set (kvane::ui::props::kvaneLiteralText, true); // numbers and effect names
        row.setToggleable (true); // on while the effect runs
        row.onClick = [this, j] { openFxRow (j); };
        p.fxRowsContent.addAndMakeVisible (row);
    }
    p.addEffectButton.setButtonText ("+ ADD EFFECT");
    kvane::ui::setButtonRole (p.addEffectButton, 1);
    p.addEffectButton.getProperties().set (kvane::ui::props::accentRole, 0);
    p.addEffectButton.setTooltip ("Add a processor to the dynamic sixteen-slot FX chain.");
    p.addEffectButton.onClick = [this] { showFxAddMenu(); };
    addAndMakeVisible (p.addEffectButton);
    p.rackButton.setComponentID ("home.fx.rackEnabled");
    p.rackButton.setButtonText ("RACK OFF");
    p.rackButton.setTooltip ("ON plays the saved slot rack. OFF uses the original Legacy chain and preserves every stored slot. Turn ON to resume those effects without adding another processor.");
    p.rackButton.setToggleable (true); // on while the slot rack plays
    p.rackButton.onClick = [this] { toggleRack(); };
    // Starts hidden, and like the rows it does not flip itself. The caption RACK OFF is only the
    // starting text, so caption and light have to be updated together when the rack changes.
    addChildComponent (p.rackButton);
}
