// Building HOME: the modulation strip and the VECTOR CORE card's controls.
#include "editor/home/KorvaneDashboard.h"

#include "processor/KorvaneAudioProcessor.h"
#include "ui/ComponentProperties.h"
#include "ui/LanguageTypography.h"
#include "ui/ParameterBinding.h"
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

void setupReadoutLabel (juce::Label& label, const juce::String& id)
{
    label.setComponentID (id);
    label.setFont (kvane::ui::fontForLanguage (11.0f, juce::Font::plain));
    label.setBorderSize ({});
    label.setJustificationType (juce::Justification::centredLeft);
}
} // namespace

void KorvaneDashboard::setupModulation()
{
    auto& m = modulation;
    m.source.setComponentID ("home.modulation.source");
    for (int s = 0; s < 10; ++s)
        m.source.addItem (kvane::home::modulationSourceNames[s], s + 1); // catalogue: source names, never translated
    m.source.setTooltip ("All four envelopes, four LFOs and two MSEGs. PIN assigns the selected source to a quick-access row.");
    m.source.onChange = [this] {
        if (const int id = modulation.source.getSelectedId(); id > 0)
            selectModulationSource (id - 1);
    };
    addAndMakeVisible (m.source);

    m.pin.setComponentID ("home.modulation.pin");
    m.pin.setButtonText ("PIN");
    m.pin.setTooltip ("Pin the selected source to one of the seven quick-access rows. Saved with this project; sound is unchanged.");
    m.pin.onClick = [this] {
        juce::PopupMenu menu;
        for (int r = 0; r < 7; ++r)
            // catalogue: a row number and a source name, which is never translated
            menu.addItem (r + 1, kvane::ui::translateWithArgs ("Row %1", { juce::String (r + 1) }) + " / " + kvane::home::modulationSourceNames[quickSourceSlots[(size_t) r]]);
        const int source = selectedModulationSource; // the source as the menu opened
        juce::Component::SafePointer<KorvaneDashboard> safe (this);
        menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&modulation.pin), [safe, source] (int result) {
            if (safe != nullptr && result >= 1 && result <= 7)
                safe->pinModulationSource (result - 1, source);
        });
    };
    addAndMakeVisible (m.pin);

    for (int r = 0; r < 7; ++r)
    {
        auto& row = m.quick[(size_t) r];
        row.setComponentID ("homeModSource" + juce::String (r + 1));
        row.getProperties().set (kvane::ui::props::sourceRow, true);
        row.getProperties().set (kvane::ui::props::kvaneLiteralText, true);
        row.setTooltip ("Quick access. Choose any source in the header and PIN it here.");
        row.onClick = [this, r] { selectModulationSource (quickSourceSlots[(size_t) r]); };
        addAndMakeVisible (row);
    }

    for (auto& dial : m.dials)
    {
        dial.maxKnobDiameter = 47;
        addAndMakeVisible (dial);
    }

    m.wave.setComponentID ("home.modulation.wave");
    for (const auto* item : { "Sine", "Triangle", "Saw Up", "Square", "Saw Down", "Sample & Hold" })
        m.wave.addItem (item, m.wave.getNumItems() + 1); // catalogue: the literals above
    m.wave.setTooltip ("Effective LFO waveform, including extended Saw Down and Sample & Hold.");
    m.wave.onChange = [this] { chooseLfoWave (modulation.wave.getSelectedItemIndex()); };
    addChildComponent (m.wave);

    m.trigger.setComponentID ("home.modulation.retrigger");
    m.trigger.addItem ("Off", 1);
    m.trigger.addItem ("Note", 2);
    m.trigger.addItem ("Transport", 3);
    m.trigger.setTooltip ("Effective LFO trigger: Off, Note or Transport.");
    m.trigger.onChange = [this] { chooseLfoTrigger (modulation.trigger.getSelectedItemIndex()); };
    addChildComponent (m.trigger);

    m.rateMode.setComponentID ("home.modulation.rateMode");
    m.rateMode.addItem ("Free", 1);
    m.rateMode.addItem ("Sync", 2);
    m.rateMode.setTooltip ("Free edits the active Hz rate. Sync edits the tempo division.");
    m.rateMode.onChange = [this] { chooseRateMode (modulation.rateMode.getSelectedItemIndex()); };
    addChildComponent (m.rateMode);

    m.syncRate.setComponentID ("home.modulation.syncRate");
    m.syncRate.setTooltip ("Active tempo division. Free rate is inactive while Sync is selected.");
    m.syncRate.onChange = [this] { chooseTempoDivision (modulation.syncRate.getSelectedItemIndex()); };
    addChildComponent (m.syncRate);

    m.matrix.setButtonText ("MATRIX");
    kvane::ui::setButtonRole (m.matrix, 1);
    m.matrix.onClick = [this] {
        if (onOpenPage)
            onOpenPage (2);
    };
    addAndMakeVisible (m.matrix);

    m.loop.setComponentID ("home.envelope.loop");
    m.loop.setButtonText ("LOOP");
    m.loop.setClickingTogglesState (true);
    kvane::ui::setButtonRole (m.loop, 1);
    m.loop.setTooltip ("Repeat attack, hold and decay while the key is held. Note-off always starts release.");
    m.loop.onClick = [this] { toggleEnvelopeLoop (modulation.loop.getToggleState()); };
    addAndMakeVisible (m.loop);

    m.fixedVelocity.bind (processor.getParameterTree(), "home.fixedVelocity");
    addAndMakeVisible (m.fixedVelocity);
}

void KorvaneDashboard::readModulationPins()
{
    const auto& state = processor.getParameterTree().state;
    for (int r = 0; r < 7; ++r)
    {
        const int source = juce::jlimit (0, 9, (int) state.getProperty ("uiHomeModSlot" + juce::String (r), r));
        quickSourceSlots[(size_t) r] = source;
        auto& row = modulation.quick[(size_t) r];
        row.setButtonText (kvane::home::modulationSourceNames[source]); // catalogue: source names, never translated
        row.getProperties().set (kvane::ui::props::accentRole, kvane::home::modulationSourceAccents[source]);
        row.setToggleState (source == selectedModulationSource, juce::dontSendNotification);
    }
}

void KorvaneDashboard::setupVector()
{
    auto& v = vector;
    v.motion.setComponentID ("home.vector.motion");
    v.motion.setButtonText ("MOTION");
    v.motion.setTitle ("Vector Motion controls");
    kvane::ui::setButtonRole (v.motion, 1);
    v.motion.setTooltip ("Open Vector Motion controls: enable, shape, rate, depth, phase and retrigger.");
    v.motion.onClick = [this] {
        if (onOpenVectorMotion)
            onOpenVectorMotion();
    };
    addAndMakeVisible (v.motion);

    v.surfaceCycle.setComponentID ("home.vector.liveTest");
    v.surfaceCycle.setButtonText ("1 / SURFACE");
    kvane::ui::setButtonRole (v.surfaceCycle, 1);
    v.surfaceCycle.setTooltip ("Cycle Surface views: 1 wavetable mesh, 2 live source waves, 3 live output after filters and FX.");
    v.surfaceCycle.onClick = [this] { cycleSurfaceMode(); };
    getProperties().set ("surfaceMode", 0);
    addAndMakeVisible (v.surfaceCycle);

    v.liveSurface = kvane::ui::createSurfaceLiveTest (processor);
    v.liveSurface->setComponentID ("home.vector.liveSurface");
    addChildComponent (*v.liveSurface);
    addChildComponent (v.vectorBreak);
    v.vectorBreak.onClose = [this] { repaint (layout.vectorCore()); };

    v.dreamWave.setComponentID ("home.vector.dreamWave");
    v.dreamWave.setButtonText ("DUROV UVER");
    v.dreamWave.setTooltip ("Durov Uver: flowing reference-inspired terrain shaped by the selected wavetables. Click again for the original Surface.");
    kvane::ui::setButtonRole (v.dreamWave, 1);
    dreamWave = processor.getUiVectorSurfaceStyle() == 1;
    v.dreamWave.setToggleState (dreamWave, juce::dontSendNotification);
    v.dreamWave.onClick = [this] { switchDurovUver(); };
    addAndMakeVisible (v.dreamWave);

    v.sculptLabel.setText ("SCULPT", juce::dontSendNotification);
    v.sculptLabel.setFont (kvane::ui::fontForLanguage (11.0f, juce::Font::plain));
    v.sculptLabel.setBorderSize ({});
    addAndMakeVisible (v.sculptLabel);

    v.sculptMode.setComponentID ("home.vector.sculpt.mode");
    for (const auto* item : { "Off", "Sharpen", "Round", "Flatten", "Invert" })
        v.sculptMode.addItem (item, v.sculptMode.getNumItems() + 1); // catalogue: the literals above
    v.sculptMode.setTooltip ("Shape the actual A-D oscillator samples. Moving toward a corner increases that source's shaping. Invert reverses polarity.");
    addAndMakeVisible (v.sculptMode);
    v.sculptModeBinding = kvane::ui::attachComboBox (processor.getParameterTree(), "vectorSculptMode", v.sculptMode);

    v.sculptAmount.setComponentID ("home.vector.sculpt.amount");
    v.sculptAmount.setSliderStyle (juce::Slider::LinearHorizontal);
    v.sculptAmount.setTextBoxStyle (juce::Slider::TextBoxRight, false, 44, 22);
    v.sculptAmount.setTextValueSuffix (" %");
    v.sculptAmount.setTooltip ("Sculpt strength; nearest corner receives the most shaping. Audio changes are smoothed.");
    v.sculptAmount.setName ("Sculpt amount");
    addAndMakeVisible (v.sculptAmount);
    v.sculptAmountBinding = kvane::ui::attachParameterSlider (processor.getParameterTree(), "vectorSculptAmount", v.sculptAmount);

    atmosphereMask = processor.getUiVectorAtmosphere();
    static constexpr const char* atmosphereTips[3] { translatable ("Soft coloured mist around wave crests"),
                                                     translatable ("Slow moving light around A-D"),
                                                     translatable ("Electric tendrils while the Vector cursor moves") };
    static constexpr const char* atmosphereNames[3] { translatable ("MIST"), translatable ("HALOS"), translatable ("PLASMA") };
    for (int b = 0; b < 3; ++b)
    {
        auto& button = v.atmosphere[(size_t) b];
        button.setButtonText (atmosphereNames[b]);  // catalogue: marked above
        button.setComponentID ("home.vector.atmosphere." + juce::String (b));
        button.setTooltip (atmosphereTips[b]); // catalogue: marked above
        button.setToggleState ((atmosphereMask >> b) & 1, juce::dontSendNotification);
        setQuietRole (button);
        button.onClick = [this, b] { toggleAtmosphere (b); };
        addAndMakeVisible (button);
    }

    static constexpr const char* viewNames[6] { translatable ("SURFACE"), translatable ("ORBIT"), translatable ("WAVE"),
                                                translatable ("SHAPE"), translatable ("SCOPE"), translatable ("VIZER") };
    static constexpr const char* viewTips[6] {
        translatable ("Display mode. Drag the Rizovi Dire graph to edit the base Vector X/Y audio morph position."),
        translatable ("Orbit view: displays the Vector Motion path and position. Use MOTION above to edit it."),
        translatable ("Display mode. Drag the Rizovi Dire graph to edit the base Vector X/Y audio morph position."),
        translatable ("Combined wavetable shape at the current Vector position. Drag to edit the base X/Y position."),
        translatable ("Live output waveform after filters, effects and master gain. Visuals can be disabled in Tools."),
        translatable ("Colour organ driven by the output's low, mid and high frequency energy. Visuals can be disabled in Tools."),
    };
    for (int j = 0; j < 6; ++j)
    {
        auto& button = v.views[(size_t) j];
        button.setButtonText (viewNames[j]); // catalogue: marked above
        button.setComponentID ("home.vector.view." + juce::String (viewNames[j]).toLowerCase());
        button.setTooltip (viewTips[j]); // catalogue: marked above
        setQuietRole (button);
        button.onClick = [this, j] { selectView (j); };
        addAndMakeVisible (button);
    }
    v.views[0].setToggleState (true, juce::dontSendNotification);

    const auto readoutTip = "Base is the stored X/Y position. Base + Motion adds global Vector Motion from the latest audio block. This preview excludes per-voice modulation and smoothing; it is not an audio meter.";
    setupReadoutLabel (v.coordinates, "home.vector.coordinates");
    v.coordinates.setTitle ("Vector base and motion position");
    v.coordinates.setTooltip (translatable ("Base is the stored X/Y position. Base + Motion adds global Vector Motion from the latest audio block. This preview excludes per-voice modulation and smoothing; it is not an audio meter."));
    setupReadoutLabel (v.weights, "home.vector.weights");
    v.weights.setTitle ("Vector source gain preview");
    v.weights.setTooltip ("Gain multipliers for the displayed position and Morph, before each oscillator's own level. Morph 0% keeps all gains at 1.00; full Morph uses equal-power gains, not percentages that sum to 100. The preview excludes per-voice modulation and smoothing.");
    setupReadoutLabel (v.status, "home.vector.status");
    v.status.setTitle ("Global Vector Motion preview");
    v.status.setJustificationType (juce::Justification::centredRight);
    v.status.setTooltip (readoutTip); // catalogue: the coordinates label's text, marked above
    for (auto* label : { &v.coordinates, &v.weights, &v.status })
        addAndMakeVisible (label);

    v.morph.bind (processor.getParameterTree(), "vectorAmount", "MORPH", "%", 1);
    v.morph.maxKnobDiameter = 38;
    v.morph.setHelpText (translatable ("0% keeps the legacy independent A/B/C/D mixer. 100% enables the full equal-power Rizovi Dire crossfade."));
    addAndMakeVisible (v.morph);
}
