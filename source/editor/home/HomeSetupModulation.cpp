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

// Writes all four role flags instead of quiet alone, so a flag left by an earlier role cannot stay
// set beside it.
void setQuietRole (juce::Button& button)
{
    auto& properties = button.getProperties();
    properties.set (kvane::ui::props::quiet, true);
    properties.set (kvane::ui::props::primaryAction, false);
    properties.set (kvane::ui::props::destructiveAction, false);
    properties.set (kvane::ui::props::chromeControl, false);
}

// Gives the three Vector readouts one look. It sets left alignment, so a label that needs another
// alignment must set it after this call.
void setupReadoutLabel (juce::Label& label, const juce::String& id)
{
    label.setComponentID (id);
    label.setFont (kvane::ui::fontForLanguage (11.0f, juce::Font::plain));
    label.setBorderSize ({});
    label.setJustificationType (juce::Justification::centredLeft);
}
} // namespace

// Builds the modulation strip once: each selector gets its items, then its callback, then its
// parent. Running it a second time would append the same items and ids again. Callbacks capture
// this and reach the controls through the modulation member, not through the local reference m,
// which is gone by the time they run.
void KorvaneDashboard::setupModulation()
{
    auto& m = modulation;
    m.modulationSourceSelector.setComponentID ("home.modulation.source");
    // JUCE keeps item id 0 for "nothing selected", so ids are the source index plus one: source 0
    // has id 1 and source 9 has id 10. The callback subtracts the one again.
    for (int s = 0; s < 10; ++s)
        m.modulationSourceSelector.addItem (kvane::home::modulationSourceNames[s], s + 1); // catalogue: source names, never translated
    m.modulationSourceSelector.setTooltip ("All four envelopes, four LFOs and two MSEGs. PIN assigns the selected source to a quick-access row.");
    m.modulationSourceSelector.onChange = [this] {
        // An id of 0 means there is no selection; passing it on would ask for source -1.
        if (const int id = modulation.modulationSourceSelector.getSelectedId(); id > 0)
            selectModulationSource (id - 1);
    };
    addAndMakeVisible (m.modulationSourceSelector);

    m.pinButton.setComponentID ("home.modulation.pin");
    m.pinButton.setButtonText ("PIN");
    m.pinButton.setTooltip ("Pin the selected source to one of the seven quick-access rows. Saved with this project; sound is unchanged.");
    m.pinButton.onClick = [this] {
        juce::PopupMenu menu;
        // Menu ids also start at 1, because a dismissed menu reports 0. Each line shows the source
        // now held by that row, so the user sees what a pin would replace.
        for (int r = 0; r < 7; ++r)
            // catalogue: a row number and a source name, which is never translated
            menu.addItem (r + 1, kvane::ui::translateWithArgs ("Row %1", { juce::String (r + 1) }) + " / " + kvane::home::modulationSourceNames[quickSourceSlots[(size_t) r]]);
        // Copied into the callback because the menu answers later, and the selected source may
        // have changed by then.
        const int source = selectedModulationSource; // the source as the menu opened
        // The menu is asynchronous and can outlive the dashboard. The SafePointer becomes null
        // when the component is deleted, and the callback then does nothing.
        juce::Component::SafePointer<KorvaneDashboard> safe (this);
        menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&modulation.pinButton), [safe, source] (int result) {
            if (safe != nullptr && result >= 1 && result <= 7)
                safe->pinModulationSource (result - 1, source);
        });
    };
    addAndMakeVisible (m.pinButton);

    // The component ids count rows from 1, while the saved properties read in readModulationPins
    // count them from 0: the first row is homeModSource1 but uiHomeModSlot0.
    for (int r = 0; r < 7; ++r)
    {
        auto& row = m.quickSourceButtons[(size_t) r];
        row.setComponentID ("homeModSource" + juce::String (r + 1));
        row.getProperties().set (kvane::ui::props::sourceRow, true);
        row.getProperties().set (kvane::ui::props::kvaneLiteralText, true);
        row.setTooltip ("Quick access. Choose any source in the header and PIN it here.");
        row.setToggleable (true); // the selected source's row is on
        // Captures the row, not its source. The slot is looked up at click time, so a row that has
        // been pinned again selects its new source without the callback being rebuilt.
        row.onClick = [this, r] { selectModulationSource (quickSourceSlots[(size_t) r]); };
        addAndMakeVisible (row);
    }

    for (auto& dial : m.modulationDials)
    {
        dial.maxKnobDiameter = 47;
        addAndMakeVisible (dial);
    }

    m.lfoWaveSelector.setComponentID ("home.modulation.wave");
    // Ids follow the item count and run from 1 to 6. The callback passes the zero-based position,
    // so the order of these names is the waveform number that chooseLfoWave receives: Square is 3.
    // Reordering the list would change what each name selects.
    for (const auto* item : { "Sine", "Triangle", "Saw Up", "Square", "Saw Down", "Sample & Hold" })
        m.lfoWaveSelector.addItem (item, m.lfoWaveSelector.getNumItems() + 1); // catalogue: the literals above
    m.lfoWaveSelector.setTooltip ("Effective LFO waveform, including extended Saw Down and Sample & Hold.");
    // getSelectedItemIndex gives -1 when nothing is selected, so this handler and the similar ones
    // below must accept that value.
    m.lfoWaveSelector.onChange = [this] { chooseLfoWave (modulation.lfoWaveSelector.getSelectedItemIndex()); };
    // Added without being made visible, as are the trigger, rate mode and tempo division selectors
    // below. They stay hidden until other code shows them, unlike the source selector and PIN
    // button.
    addChildComponent (m.lfoWaveSelector);

    m.lfoTriggerSelector.setComponentID ("home.modulation.retrigger");
    m.lfoTriggerSelector.addItem ("Off", 1);
    m.lfoTriggerSelector.addItem ("Note", 2);
    m.lfoTriggerSelector.addItem ("Transport", 3);
    m.lfoTriggerSelector.setTooltip ("Effective LFO trigger: Off, Note or Transport.");
    m.lfoTriggerSelector.onChange = [this] { chooseLfoTrigger (modulation.lfoTriggerSelector.getSelectedItemIndex()); };
    addChildComponent (m.lfoTriggerSelector);

    m.rateModeSelector.setComponentID ("home.modulation.rateMode");
    m.rateModeSelector.addItem ("Free", 1);
    m.rateModeSelector.addItem ("Sync", 2);
    m.rateModeSelector.setTooltip ("Free edits the active Hz rate. Sync edits the tempo division.");
    m.rateModeSelector.onChange = [this] { chooseRateMode (modulation.rateModeSelector.getSelectedItemIndex()); };
    addChildComponent (m.rateModeSelector);

    // No divisions are added here, so the list is empty at this point and has to be filled before
    // a choice can be made. The callback reports the position in whatever list is then present.
    m.syncRateSelector.setComponentID ("home.modulation.syncRate");
    m.syncRateSelector.setTooltip ("Active tempo division. Free rate is inactive while Sync is selected.");
    m.syncRateSelector.onChange = [this] { chooseTempoDivision (modulation.syncRateSelector.getSelectedItemIndex()); };
    addChildComponent (m.syncRateSelector);

    m.matrixButton.setButtonText ("MATRIX");
    kvane::ui::setButtonRole (m.matrixButton, 1);
    m.matrixButton.onClick = [this] {
        // The callback is optional. Calling an empty std::function throws, hence the test.
        if (onNavigate)
            onNavigate (2);
    };
    addAndMakeVisible (m.matrixButton);

    m.loopButton.setComponentID ("home.envelope.loop");
    m.loopButton.setButtonText ("LOOP");
    // This button flips its own state before onClick runs, so getToggleState() in the handler
    // already gives the new setting. The source rows above are only toggleable and do not flip
    // when clicked.
    m.loopButton.setClickingTogglesState (true);
    kvane::ui::setButtonRole (m.loopButton, 1);
    m.loopButton.setTooltip ("Repeat attack, hold and decay while the key is held. Note-off always starts release.");
    m.loopButton.onClick = [this] { toggleEnvelopeLoop (modulation.loopButton.getToggleState()); };
    addAndMakeVisible (m.loopButton);

    m.fixedVelocityControl.bind (processor.getParameterTree(), "home.fixedVelocity");
    addAndMakeVisible (m.fixedVelocityControl);
}

// Brings the seven quick rows in line with the saved state: slot, caption, accent colour and lit
// state. Call it after the state or the selected source has changed, since the rows do not follow
// either by themselves.
void KorvaneDashboard::readModulationPins()
{
    const auto& state = processor.getParameterTree().state;
    for (int r = 0; r < 7; ++r)
    {
        // A missing property falls back to the row's own index, so a project with no pins shows
        // sources 0 to 6 in order. The clamp keeps the name and accent tables in range: a stored
        // 12 becomes 9.
        const int source = juce::jlimit (0, 9, (int) state.getProperty ("uiHomeModSlot" + juce::String (r), r));
        quickSourceSlots[(size_t) r] = source;
        auto& row = modulation.quickSourceButtons[(size_t) r];
        row.setButtonText (kvane::home::modulationSourceNames[source]); // catalogue: source names, never translated
        row.getProperties().set (kvane::ui::props::accentRole, kvane::home::modulationSourceAccents[source]);
        // Two rows may hold the same source, and then both light up. No notification is sent, so
        // updating the light does not run click handlers.
        row.setToggleState (source == selectedModulationSource, juce::dontSendNotification);
    }
}

// Builds the VECTOR CORE card from top to bottom: motion and surface buttons, sculpt, atmosphere,
// view tabs, readouts and the morph dial. Starting states come from the processor and are set
// without notification, so building the card does not trigger the actions behind the buttons.
void KorvaneDashboard::setupVector()
{
    auto& v = vector;
    v.motionButton.setComponentID ("home.vector.motion");
    v.motionButton.setButtonText ("MOTION");
    v.motionButton.setTitle ("Vector Motion controls");
    kvane::ui::setButtonRole (v.motionButton, 1);
    v.motionButton.setTooltip ("Open Vector Motion controls: enable, shape, rate, depth, phase and retrigger.");
    v.motionButton.onClick = [this] {
        if (onOpenVectorMotion)
            onOpenVectorMotion();
    };
    addAndMakeVisible (v.motionButton);

    v.surfaceCycleButton.setComponentID ("home.vector.liveTest");
    v.surfaceCycleButton.setButtonText ("1 / SURFACE");
    kvane::ui::setButtonRole (v.surfaceCycleButton, 1);
    v.surfaceCycleButton.setTooltip ("Cycle Surface views: 1 wavetable mesh, 2 live source waves, 3 live output after filters and FX.");
    v.surfaceCycleButton.onClick = [this] { cycleSurfaceMode(); };
    // Matches the caption "1 / SURFACE" set above: the stored mode counts from 0 and the caption
    // from 1. Keep the two starting values in step.
    getProperties().set ("surfaceMode", 0);
    addAndMakeVisible (v.surfaceCycleButton);

    // Must be created before the next lines dereference it. It joins the card hidden, as does the
    // break panel.
    v.surfaceLiveTest = kvane::ui::createSurfaceLiveTest (processor);
    v.surfaceLiveTest->setComponentID ("home.vector.liveSurface");
    addChildComponent (*v.surfaceLiveTest);
    addChildComponent (v.vectorBreakPanel);
    // The card's area is asked for when the panel closes, not now, so the repaint uses the layout
    // of that moment.
    v.vectorBreakPanel.onClose = [this] { repaint (layout.vectorCoreCard()); };

    v.dreamWaveButton.setComponentID ("home.vector.dreamWave");
    v.dreamWaveButton.setButtonText ("DUROV UVER");
    v.dreamWaveButton.setTooltip ("Durov Uver: flowing reference-inspired terrain shaped by the selected wavetables. Click again for the original Surface.");
    kvane::ui::setButtonRole (v.dreamWaveButton, 1);
    // The style is kept by the processor, so a newly built dashboard starts in the style already
    // chosen. Only the value 1 counts as on.
    dreamWave = processor.getUiVectorSurfaceStyle() == 1;
    v.dreamWaveButton.setToggleable (true);
    v.dreamWaveButton.setToggleState (dreamWave, juce::dontSendNotification);
    // The button does not flip itself, so its light changes only when code sets the toggle state.
    v.dreamWaveButton.onClick = [this] { switchDurovUver(); };
    addAndMakeVisible (v.dreamWaveButton);

    v.sculptLabel.setText ("SCULPT", juce::dontSendNotification);
    v.sculptLabel.setFont (kvane::ui::fontForLanguage (11.0f, juce::Font::plain));
    v.sculptLabel.setBorderSize ({});
    addAndMakeVisible (v.sculptLabel);

    v.sculptModeSelector.setComponentID ("home.vector.sculpt.mode");
    // The items go in before the attachment is made, because the attachment needs them in place to
    // show the parameter's current value. Their order matters too, as the choice is tied to
    // position in the list.
    for (const auto* item : { "Off", "Sharpen", "Round", "Flatten", "Invert" })
        v.sculptModeSelector.addItem (item, v.sculptModeSelector.getNumItems() + 1); // catalogue: the literals above
    v.sculptModeSelector.setTooltip ("Shape the actual A-D oscillator samples. Moving toward a corner increases that source's shaping. Invert reverses polarity.");
    addAndMakeVisible (v.sculptModeSelector);
    v.sculptModeAttachment = kvane::ui::attachComboBox (processor.getParameterTree(), "vectorSculptMode", v.sculptModeSelector);

    v.sculptAmountSlider.setComponentID ("home.vector.sculpt.amount");
    v.sculptAmountSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    v.sculptAmountSlider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 44, 22);
    v.sculptAmountSlider.setTextValueSuffix (" %");
    v.sculptAmountSlider.setTooltip ("Sculpt strength; nearest corner receives the most shaping. Audio changes are smoothed.");
    v.sculptAmountSlider.setName ("Sculpt amount");
    addAndMakeVisible (v.sculptAmountSlider);
    v.sculptAmountAttachment = kvane::ui::attachParameterSlider (processor.getParameterTree(), "vectorSculptAmount", v.sculptAmountSlider);

    // One bit for each effect, with bit 0 for MIST, bit 1 for HALOS and bit 2 for PLASMA. A mask
    // of 5 is binary 101, so MIST and PLASMA start lit and HALOS dark.
    atmosphereMask = processor.getUiVectorAtmosphere();
    static constexpr const char* atmosphereTips[3] { translatable ("Soft coloured mist around wave crests"),
                                                     translatable ("Slow moving light around A-D"),
                                                     translatable ("Electric tendrils while the Vector cursor moves") };
    // Names and tips are parallel tables whose index is also the bit number. Adding or moving an
    // entry means changing both tables and the meaning of the saved mask.
    static constexpr const char* atmosphereNames[3] { translatable ("MIST"), translatable ("HALOS"), translatable ("PLASMA") };
    for (int b = 0; b < 3; ++b)
    {
        auto& button = v.atmosphereButtons[(size_t) b];
        button.setButtonText (atmosphereNames[b]);  // catalogue: marked above
        button.setComponentID ("home.vector.atmosphere." + juce::String (b));
        button.setTooltip (atmosphereTips[b]); // catalogue: marked above
        button.setToggleable (true);
        button.setToggleState ((atmosphereMask >> b) & 1, juce::dontSendNotification);
        setQuietRole (button);
        // The index is captured by value, since the loop variable no longer exists when the click
        // comes.
        button.onClick = [this, b] { toggleAtmosphere (b); };
        addAndMakeVisible (button);
    }

    // The position in this table is the view number passed to selectView, and the tips below use
    // the same index. Both must keep the same order.
    static constexpr const char* viewNames[6] { translatable ("SURFACE"), translatable ("ORBIT"), translatable ("WAVE"),
                                                translatable ("SHAPE"), translatable ("SCOPE {view}"), translatable ("VIZER") };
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
        auto& button = v.viewButtons[(size_t) j];
        button.setButtonText (viewNames[j]); // catalogue: marked above
        // The id is made from the caption with its context note removed and the rest in lower
        // case, so SURFACE gives home.vector.view.surface. Changing a caption therefore also
        // changes the component's id.
        button.setComponentID ("home.vector.view." + kvane::ui::withoutContext (viewNames[j]).toLowerCase());
        button.setTooltip (viewTips[j]); // catalogue: marked above
        button.setToggleable (true); // the view shown is on
        setQuietRole (button);
        button.onClick = [this, j] { selectView (j); };
        addAndMakeVisible (button);
    }
    // The first view starts lit to match the initial display. Leaving out the notification means
    // that selectView is not run from here.
    v.viewButtons[0].setToggleState (true, juce::dontSendNotification);

    // The same sentence is written again as a marked literal for the coordinates label. An edit
    // has to go into both, or the status label's text will no longer match the catalogue entry.
    const auto readoutTip = "Base is the stored X/Y position. Base + Motion adds global Vector Motion from the latest audio block. This preview excludes per-voice modulation and smoothing; it is not an audio meter.";
    setupReadoutLabel (v.coordinatesLabel, "home.vector.coordinates");
    v.coordinatesLabel.setTitle ("Vector base and motion position");
    v.coordinatesLabel.setTooltip (translatable ("Base is the stored X/Y position. Base + Motion adds global Vector Motion from the latest audio block. This preview excludes per-voice modulation and smoothing; it is not an audio meter."));
    setupReadoutLabel (v.weightsLabel, "home.vector.weights");
    v.weightsLabel.setTitle ("Vector source gain preview");
    v.weightsLabel.setTooltip ("Gain multipliers for the displayed position and Morph, before each oscillator's own level. Morph 0% keeps all gains at 1.00; full Morph uses equal-power gains, not percentages that sum to 100. The preview excludes per-voice modulation and smoothing.");
    setupReadoutLabel (v.statusLabel, "home.vector.status");
    v.statusLabel.setTitle ("Global Vector Motion preview");
    // Has to follow setupReadoutLabel, which would otherwise put the alignment back to left.
    v.statusLabel.setJustificationType (juce::Justification::centredRight);
    v.statusLabel.setTooltip (readoutTip); // catalogue: the coordinates label's text, marked above
    for (auto* label : { &v.coordinatesLabel, &v.weightsLabel, &v.statusLabel })
    {
        // The Vector painter sets their texts already in the language; their
        // titles say what they show, so no language pass takes them from the texts.
        label->getProperties().set (kvane::ui::props::kvaneLiteralText, true);
        addAndMakeVisible (label);
    }

    v.morphDial.bind (processor.getParameterTree(), "vectorAmount", "MORPH", "%", 1);
    v.morphDial.maxKnobDiameter = 38;
    v.morphDial.setHelpText (translatable ("0% keeps the legacy independent A/B/C/D mixer. 100% enables the full equal-power Rizovi Dire crossfade."));
    addAndMakeVisible (v.morphDial);
}
