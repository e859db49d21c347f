// Building HOME: the ZUZAR IRU card, the performance card (macros and FX
// rows) and the bar under the Vector view.
#include "editor/home/KorvaneDashboard.h"

#include "processor/KorvaneAudioProcessor.h"
#include "ui/ComponentProperties.h"
#include "ui/Translate.h"

namespace
{
using kvane::ui::translatable;

void setQuietRole (juce::Button& button)
{
    auto& properties = button.getProperties();
    properties.set (kvane::ui::props::quiet, true);
    properties.set (kvane::ui::props::primaryAction, false);
    properties.set (kvane::ui::props::destructiveAction, false);
    properties.set (kvane::ui::props::chromeControl, false);
}

struct DnaDial
{
    const char* id;
    const char* caption;
    const char* help;
};

constexpr DnaDial dnaDials[3] {
    { "soundDnaMass", translatable ("MASS"),
      translatable ("Adds a sub foundation with gentle oscillator level compensation. Zero preserves the original patch.") },
    { "soundDnaGrain", translatable ("GRAIN"),
      translatable ("Adds smoothed OSC B to A phase modulation and ring texture. Zero preserves existing FM / ring settings.") },
    { "soundDnaMotion", translatable ("MOTION"),
      translatable ("Slow, independent wavetable scanning for A-D. This movement is part of the audio engine, even with the editor closed.") },
};
} // namespace

void KorvaneDashboard::setupPerformance()
{
    auto& tree = processor.getParameterTree();
    auto& p = performance;

    // The two panels that open over ZUZAR IRU.
    p.subNoisePanel = std::make_unique<KorvaneSubNoisePanel> (tree);
    p.nebulaPanel = std::make_unique<KorvaneNebulaPanel> (tree);
    addChildComponent (*p.nebulaPanel);
    p.nebula.setComponentID ("home.nebula.toggle");
    p.nebula.setButtonText ("NEBULA");
    p.nebula.setTooltip ("Granular wavetable cloud. Open controls without changing the sound.");
    kvane::ui::setButtonRole (p.nebula, 1);
    p.nebula.onClick = [this] {
        showNebulaPanel (true);
        performance.nebulaPanel->grabKeyboardFocus();
    };
    p.nebulaPanel->onClose = [this] {
        showNebulaPanel (false);
        performance.nebula.grabKeyboardFocus();
    };
    addAndMakeVisible (p.nebula);

    addChildComponent (*p.subNoisePanel);
    p.subNoise.setComponentID ("home.subNoise.toggle");
    p.subNoise.setButtonText ("SUB / NOISE");
    p.subNoise.setTooltip ("Show Sub / Noise controls in ZUZAR IRU. OSC A stays available.");
    kvane::ui::setButtonRole (p.subNoise, 1);
    p.subNoise.onClick = [this] {
        auto& panel = *performance.subNoisePanel;
        showSubNoisePanel (! panel.isVisible());
        if (panel.isVisible())
        {
            panel.toFront (false);
            panel.grabKeyboardFocus();
        }
    };
    p.subNoisePanel->onClose = [this] {
        showSubNoisePanel (false);
        performance.subNoise.grabKeyboardFocus();
    };
    p.subNoisePanel->onOpenSynthPage = [this] {
        performance.subNoisePanel->onClose();
        if (onOpenPage)
            onOpenPage (1);
    };
    addAndMakeVisible (p.subNoise);

    for (int k = 0; k < 3; ++k)
    {
        auto& dial = p.dna[(size_t) k];
        dial.bind (tree, dnaDials[k].id, dnaDials[k].caption, "%", 0); // catalogue: marked in the table
        dial.maxKnobDiameter = 52;
        dial.setHelpText (dnaDials[k].help);
        addAndMakeVisible (dial);
    }
    p.evolve.setComponentID ("home.dna.evolve");
    p.evolve.setButtonText ("EVOLVE");
    p.evolve.setTooltip ("Make a new DNA variation. KEEP LOW preserves MASS; envelope attack, tuning, routing and effect types remain intact.");
    p.evolve.onClick = [this] { evolve(); };
    addAndMakeVisible (p.evolve);
    p.keepLow.setComponentID ("home.dna.keepLow");
    p.keepLow.setButtonText ("KEEP LOW");
    p.keepLow.setTooltip ("EVOLVE keeps the current MASS setting. Attack, sub waveform/octave and oscillator tuning are always preserved.");
    addAndMakeVisible (p.keepLow);
    p.keepLowAttachment = kvane::ui::attachButton (tree, "soundDnaKeepLow", p.keepLow);

    for (int i = 0; i < 8; ++i)
    {
        auto& dial = p.macros[(size_t) i];
        const int accent = (i % 4) < 2 ? 0 : 1;
        static constexpr const char* captions[8] { translatable ("MACRO 1"), translatable ("MACRO 2"), translatable ("MACRO 3"),
                                                   translatable ("MACRO 4"), translatable ("MACRO 5"), translatable ("MACRO 6"),
                                                   translatable ("MACRO 7"), translatable ("MACRO 8") };
        dial.bind (tree, "macro" + juce::String (i + 1), captions[i], "%", accent); // catalogue: marked above
        dial.ordinal = i + 1;
        dial.maxKnobDiameter = 62;
        dial.setHelpText (translatable ("Routing is defined by this preset's modulation matrix; the number does not imply a fixed destination."));
        addAndMakeVisible (dial);
    }

    static constexpr const char* tabNames[2] { translatable ("MACROS"), translatable ("FX") };
    for (int i = 0; i < 2; ++i)
    {
        auto& tab = p.tabs[(size_t) i];
        tab.setButtonText (tabNames[i]); // catalogue: marked above
        tab.setComponentID (i == 0 ? "home.performance.macros" : "home.performance.fx");
        setQuietRole (tab);
        tab.onClick = [this, i] { setFxTabShown (i == 1); };
        addAndMakeVisible (tab);
    }

    // The bar under the Vector view.
    auto& v = vector;
    v.bank.setComponentID ("home.scenes.bank");
    v.bank.addItem ("OSC MIX", 1);
    v.bank.addItem ("TONE", 2);
    v.bank.addItem ("FX", 3);
    v.bank.addItem ("CUSTOM", 4);
    v.bank.setTooltip ("OSC MIX: oscillator crossfade. TONE: wavetable, filter and Sculpt. FX: active effects. CUSTOM: eight freely assigned parameter lanes. Each mode can remember its own XY and A-D points.");
    v.bank.onChange = [this] { chooseSceneBank (vector.bank.getSelectedItemIndex()); };
    addChildComponent (v.bank);

    v.powerXy.setComponentID ("home.vector.power");
    for (const auto* item : { "DARK TO BRIGHT", "ORBIT PITCH", "CLEAN TO DESTROY", "FILTER JOURNEY", "NEBULA SPACE", "TIGHT TO SPACE" })
        v.powerXy.addItem (item, v.powerXy.getNumItems() + 1); // catalogue: the literals above
    v.powerXy.setTextWhenNothingSelected ("POWER XY");
    v.powerXy.setTooltip ("Replace all eight Custom assignments and their four corner values as one undoable edit. FX bypass states stay unchanged.");
    v.powerXy.onChange = [this] { choosePowerXy (vector.powerXy.getSelectedItemIndex()); };
    addAndMakeVisible (v.powerXy);

    v.scenes.setComponentID ("home.vector.scenes");
    v.scenes.setButtonText ("SCENES");
    v.scenes.setTooltip ("Show the scene editor in place of modulation. ENV/LFO selection and settings are preserved.");
    v.scenes.onClick = [this] { setScenesOpen (! scenesOpen); };
    kvane::ui::setButtonRole (v.scenes, 1);
    addAndMakeVisible (v.scenes);

    v.midiXy.setComponentID ("home.vector.midiXY");
    v.midiXy.setButtonText ("MIDI XY");
    v.midiXy.setTooltip ("Connect a hardware XY pad: learn X and Y, calibrate range or invert an axis.");
    v.midiXy.onClick = [this] {
        if (onToggleMidiXy)
            onToggleMidiXy();
    };
    kvane::ui::setButtonRole (v.midiXy, 1);
    addAndMakeVisible (v.midiXy);

    v.details.setComponentID ("home.vector.details");
    v.details.setButtonText ("DETAILS");
    v.details.setTooltip ("Show or hide Sculpt and optional visual effects.");
    v.details.onClick = [this] {
        detailsOpen = ! detailsOpen;
        updatePanelVisibility();
        repaint (layout.vectorCore());
    };
    kvane::ui::setButtonRole (v.details, 1);
    addAndMakeVisible (v.details);
}

void KorvaneDashboard::setupFxRows()
{
    auto& p = performance;
    p.fxRowSlots.fill (-1);
    p.fxViewport.setComponentID ("home.fx.viewport");
    p.fxViewport.setViewedComponent (&p.fxRows, false);
    p.fxViewport.setScrollBarsShown (true, false, false, false);
    p.fxViewport.setScrollBarThickness (10);
    addAndMakeVisible (p.fxViewport);
    for (int j = 0; j < 16; ++j)
    {
        const int accent = j < 3 ? 0 : j < 6 ? 1 : 2;
        auto& power = p.fxPower[(size_t) j];
        power.setButtonText ("I/O");
        power.getProperties().set (kvane::ui::props::power, true);
        power.getProperties().set (kvane::ui::props::accentRole, accent);
        power.onClick = [this, j] { toggleFxRowPower (j); };
        p.fxRows.addAndMakeVisible (power);
        auto& row = p.fxRow[(size_t) j];
        row.getProperties().set (kvane::ui::props::fxRow, true);
        row.getProperties().set (kvane::ui::props::accentRole, accent);
        row.getProperties().set (kvane::ui::props::kvaneLiteralText, true); // numbers and effect names
        row.onClick = [this, j] { openFxRow (j); };
        p.fxRows.addAndMakeVisible (row);
    }
    p.addEffect.setButtonText ("+ ADD EFFECT");
    kvane::ui::setButtonRole (p.addEffect, 1);
    p.addEffect.getProperties().set (kvane::ui::props::accentRole, 0);
    p.addEffect.setTooltip ("Add a processor to the dynamic sixteen-slot FX chain.");
    p.addEffect.onClick = [this] { showFxAddMenu(); };
    addAndMakeVisible (p.addEffect);
    p.rack.setComponentID ("home.fx.rackEnabled");
    p.rack.setButtonText ("RACK OFF");
    p.rack.setTooltip ("ON plays the saved slot rack. OFF uses the original Legacy chain and preserves every stored slot. Turn ON to resume those effects without adding another processor.");
    p.rack.onClick = [this] { toggleRack(); };
    addChildComponent (p.rack);
}
