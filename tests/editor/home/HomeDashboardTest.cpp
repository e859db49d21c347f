/*
 * Drives a built HOME page through its own methods and controls, then reads back the parameters,
 * the undo history and what the controls show. Except for the oscillator shape test, which needs
 * no page, each test builds its own, with the processor, tree and history reached through its
 * member p. A choice goes from the dashboard to the parameters or the tree's state and from there
 * back to texts, names and visibility, in places only after a refresh call. Checks that nothing
 * was written look for an empty history, so steps made earlier in a test have to be cleared first.
 * The last test changes the interface language, which outlasts its page, and sets it back to
 * English.
 */
#include "editor/home/HomeOscillatorShape.h"
#include "editor/home/KorvaneDashboard.h"

#include "HomeTestSupport.h"
#include "ui/InterfaceLanguage.h"
#include "ui/LanguageCatalogue.h"
#include "ui/Translate.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using Home = kvane::test::ShownHome;
} // namespace

TEST (HomeDashboard, AddEffectSwitchesTheRackOnInsideItsStepAndAFullRackChangesNothing)
{
    Home home;
    home.p.setPlain ("fxRackMode", 0.0f);
    const int before = home.p.processor.getActiveFxSlotCount();
    home.dashboard.addEffectFromMenu (4); // Delay
    EXPECT_EQ (home.p.plain ("fxRackMode"), 1.0f);
    EXPECT_EQ (home.p.processor.getActiveFxSlotCount(), before + 1);
    EXPECT_EQ (kvane::test::homeStepNames (home.p.history), juce::StringArray { "Add FX effect" });
    home.p.history.undo();
    EXPECT_EQ (home.p.plain ("fxRackMode"), 0.0f) << "one undo takes the add and the rack switch back";
    EXPECT_EQ (home.p.processor.getActiveFxSlotCount(), before);

    // Adds until the processor returns a negative slot, which means the rack is full.
    while (home.p.processor.addFxEffect (5) >= 0)
    {
    }
    home.p.setPlain ("fxRackMode", 0.0f);
    // A real choice, one below a result the loop further down lists as none, so it is the full
    // rack that turns it away.
    home.dashboard.addEffectFromMenu (1000 + 32 * 22 + 1);
    EXPECT_EQ (home.p.plain ("fxRackMode"), 0.0f) << "a failed add leaves the rack as it was";
    EXPECT_FALSE (home.p.history.canUndo());

    // Menu results that are no choice.
    for (const int result : { 0, 14, 999, 1000 + 32 * 22 + 2, 1000 + 32 * 30 })
        home.dashboard.addEffectFromMenu (result);
    EXPECT_FALSE (home.p.history.canUndo());
}

TEST (HomeDashboard, PinsFollowAProjectRestoredWhileThePageIsOpen)
{
    Home home;
    // Rows count from 0 and pins are kept as properties of the tree's state, one for each row.
    // Pinning also selects the source, as checked below.
    home.dashboard.pinModulationSource (2, 6); // MSEG 2 to the third row
    EXPECT_EQ ((int) home.p.tree.state.getProperty ("uiHomeModSlot2"), 6);
    auto& row = home.dashboard.getModulationControls().quickSourceButtons[2];
    EXPECT_EQ (row.getButtonText(), "MSEG 2");
    EXPECT_EQ ((int) row.getProperties()["accentRole"], 2);
    EXPECT_EQ (home.dashboard.getSelectedModulationSource(), 6);
    EXPECT_FALSE (home.p.history.canUndo()) << "pins are no part of the sound";

    // A second processor supplies the saved project, so the pins it holds differ from those on the
    // open page.
    KorvaneAudioProcessor other;
    other.getParameterTree().state.setProperty ("uiHomeModSlot0", 9, nullptr);
    juce::MemoryBlock project;
    other.getStateInformation (project);
    home.p.processor.setStateInformation (project.getData(), (int) project.getSize());
    // Read without a refresh call: the page must follow the restored state by itself.
    EXPECT_EQ (home.dashboard.getQuickSourceSlots()[0], 9);
    EXPECT_EQ (home.dashboard.getModulationControls().quickSourceButtons[0].getButtonText(), "LFO 4");
    // A row the project says nothing about returns to its own default, source 2, and must not keep
    // the 6 pinned above.
    EXPECT_EQ (home.dashboard.getQuickSourceSlots()[2], 2) << "the restored project has no pin there";
}

TEST (HomeDashboard, ResponseChoicesFollowTheModelFamily)
{
    Home home;
    auto& d = home.dashboard;
    struct Case
    {
        const char* what;
        std::vector<std::pair<const char*, float>> setting;
        int filter, item;
        const char* id;
        float expected;
    };
    // The same item can mean another parameter and another value: item 2 writes 1 to filter2Mode
    // on a legacy filter but 2 to filter2ResponseV2 on a V2 one, where item 4 writes 9.
    const Case cases[] = {
        { "HP on legacy filter 2", { { "filter2ModelV2", 0 }, { "filter2Model", 0 } }, 1, 2, "filter2Mode", 1 },
        { "HP on a V2 filter 2", { { "filter2ModelV2", 1 } }, 1, 2, "filter2ResponseV2", 2 },
        { "Bypass on a V2 filter 2", { { "filter2ModelV2", 1 } }, 1, 4, "filter2ResponseV2", 9 },
    };
    for (const auto& c : cases)
    {
        // The model is set before the choice, because it decides which parameter the choice
        // writes.
        for (const auto& [id, value] : c.setting)
            home.p.setPlain (id, value);
        d.chooseFilterResponse (c.filter, c.item);
        EXPECT_EQ (home.p.plain (c.id), c.expected) << c.what;
    }

    // Vowel on Ladder: nothing is written and the menu shows the response again.
    home.p.setPlain ("filter1ModelV2", 2);
    home.p.setPlain ("filter1ResponseV2", 1);
    // Brings the menu in step with the values just set, so the later check shows that the refused
    // choice left it on the current response.
    d.updateFilterControls();
    home.p.history.clearUndoHistory();
    // Called directly, past the menu's disabled item, so the method itself has to refuse the
    // choice.
    d.chooseFilterResponse (0, 7);
    EXPECT_FALSE (home.p.history.canUndo());
    EXPECT_EQ (home.p.plain ("filter1ResponseV2"), 1.0f);
    // Item IDs are the response plus 1, since 0 is what a JUCE combo box reports for no selection.
    EXPECT_EQ (d.getFilterControls (0).response.getSelectedId(), d.getFilterType (0).response + 1);
    EXPECT_FALSE (d.getFilterControls (0).response.isItemEnabled (7));

    // Legacy items count from 1, so item 3 writes 2 to filter1Model, and filter1ModelV2 must drop
    // from 2 to 0 for the legacy model to apply. V2 items are offset by 100, so 104 writes 4.
    d.chooseFilterModel (0, 3); // Legacy: OTA 12
    EXPECT_EQ (home.p.plain ("filter1Model"), 2.0f);
    EXPECT_EQ (home.p.plain ("filter1ModelV2"), 0.0f);
    d.chooseFilterModel (0, 104); // Formant
    EXPECT_EQ (home.p.plain ("filter1ModelV2"), 4.0f);
    EXPECT_FALSE (d.getFilterControls (0).dials[0].getSlider().isEnabled()) << "a formant filter has no cutoff dial";
}

// Source numbers are not grouped by kind: envelopes are 0, 1 and 7, LFOs 3, 4, 8 and 9, MSEGs 5
// and 6. A range check on the number would therefore take one kind for another.
TEST (HomeDashboard, ModulationRowWritesOnlyForTheRightKindOfSource)
{
    Home home;
    auto& d = home.dashboard;
    d.selectModulationSource (8); // LFO 3
    // A wave is held in two parameters: choice 5 is stored as extension 2, while choice 3 goes to
    // lfo3Wave and must reset the extension to 0.
    d.chooseLfoWave (5);
    EXPECT_EQ (home.p.plain ("lfo3WaveExtension"), 2.0f);
    // Kept to show below that lfo3Wave was not 3 already, or the check on choice 3 would prove
    // nothing.
    const float wave = home.p.plain ("lfo3Wave");
    d.chooseLfoWave (3);
    EXPECT_EQ (home.p.plain ("lfo3Wave"), 3.0f);
    EXPECT_EQ (home.p.plain ("lfo3WaveExtension"), 0.0f);
    EXPECT_NE (wave, 3.0f);

    d.selectModulationSource (4); // LFO 2
    const float retrigger = home.p.plain ("lfo2Retrigger");
    // Transport retrigger is a parameter of its own: choice 2 sets it and leaves lfo2Retrigger
    // alone, choice 0 clears both.
    d.chooseLfoTrigger (2);
    EXPECT_EQ (home.p.plain ("lfo2TransportRetrigger"), 1.0f);
    EXPECT_EQ (home.p.plain ("lfo2Retrigger"), retrigger);
    d.chooseLfoTrigger (0);
    EXPECT_EQ (home.p.plain ("lfo2TransportRetrigger"), 0.0f);
    EXPECT_EQ (home.p.plain ("lfo2Retrigger"), 0.0f);

    d.selectModulationSource (5); // MSEG 1
    // Here too an extension parameter takes the later entries: division 12 is stored as
    // mseg1SyncExtension 4.
    d.chooseTempoDivision (12);
    EXPECT_EQ (home.p.plain ("mseg1SyncExtension"), 4.0f);

    // The choices above made steps of their own, so the history has to be empty before the calls
    // that must write nothing.
    home.p.history.clearUndoHistory();
    d.selectModulationSource (1); // ENV 2: no LFO writes
    for (int i = 0; i < 3; ++i)
    {
        d.chooseLfoWave (i);
        d.chooseLfoTrigger (i);
        d.chooseRateMode (i % 2);
        d.chooseTempoDivision (i);
    }
    EXPECT_FALSE (home.p.history.canUndo());
    d.selectModulationSource (3);
    d.toggleEnvelopeLoop (true); // LFO 1: no loop
    EXPECT_FALSE (home.p.history.canUndo());
    d.selectModulationSource (0);
    d.toggleEnvelopeLoop (true);
    EXPECT_EQ (home.p.plain ("ampEnvLoop"), 1.0f);
    EXPECT_EQ (home.p.history.getUndoDescription(), "Envelope loop");
    // The dials are shared by the sources and bound anew at each selection. Their names are the
    // IDs of the parameters they currently show.
    EXPECT_EQ (d.getModulationControls().modulationDials[0].getName(), "attackMs");
    d.selectModulationSource (7);
    EXPECT_EQ (d.getModulationControls().modulationDials[4].getName(), "env4ReleaseMs");
}

TEST (HomeDashboard, VectorViewButtonsAndTheSurfaceCycle)
{
    Home home;
    auto& d = home.dashboard;
    auto& v = d.getVectorControls();
    // Three sub-views: the third click is back on the mesh (the cycle is mod 3).
    const char* texts[] { "2 / SOURCE", "3 / OUTPUT", "1 / SURFACE" };
    for (const auto* text : texts)
    {
        d.cycleSurfaceMode();
        EXPECT_EQ (v.surfaceCycleButton.getButtonText(), text);
    }
    EXPECT_EQ (d.getSurfaceMode(), 0);

    // The cycle button goes away outside the surface view, and the dream wave button stays for
    // ORBIT but not for WAVE.
    d.selectView (1); // ORBIT
    EXPECT_EQ (d.getViewMode(), KorvaneDashboard::VectorView::orbit);
    EXPECT_FALSE (v.surfaceCycleButton.isVisible());
    EXPECT_TRUE (v.dreamWaveButton.isVisible());
    d.selectView (2); // WAVE
    EXPECT_FALSE (v.dreamWaveButton.isVisible());
    d.selectView (0);

    home.p.processor.setUiVectorSurfaceStyle (0);
    d.switchDurovUver();
    EXPECT_EQ (home.p.processor.getUiVectorSurfaceStyle(), 1);
    // Leaves the first sub-view, so the next switch only returns to it, and it takes one more to
    // change the style back to 0.
    d.cycleSurfaceMode();
    d.switchDurovUver(); // from a live sub-view: back to the Durov Uver surface, style kept
    EXPECT_EQ (home.p.processor.getUiVectorSurfaceStyle(), 1);
    EXPECT_EQ (d.getSurfaceMode(), 0);
    d.switchDurovUver();
    EXPECT_EQ (home.p.processor.getUiVectorSurfaceStyle(), 0);

    // The starting bits are read instead of assumed: two toggles must cancel out whatever was set.
    const int bits = home.p.processor.getUiVectorAtmosphere();
    d.toggleAtmosphere (2);
    d.toggleAtmosphere (2);
    EXPECT_EQ (home.p.processor.getUiVectorAtmosphere(), bits);
    EXPECT_FALSE (home.p.history.canUndo()) << "the atmosphere is no part of the undo history";
}

TEST (HomeDashboard, PanelsTabsAndSceneEditorSwitches)
{
    Home home;
    auto& d = home.dashboard;
    auto& perf = d.getPerformanceControls();
    d.showSubNoisePanel (true);
    EXPECT_TRUE (perf.subNoisePanel->isVisible());
    // The panel takes the place of the DNA dials, so they hide while it is open and return when it
    // closes.
    EXPECT_FALSE (perf.dnaDials[0].isVisible());
    d.showNebulaPanel (true);
    EXPECT_FALSE (perf.subNoisePanel->isVisible()) << "one panel at a time";
    EXPECT_TRUE (perf.nebulaPanel->isVisible());
    d.showNebulaPanel (false);
    d.showSubNoisePanel (true);
    d.setVisible (false); // leaving HOME closes Sub / Noise
    EXPECT_FALSE (perf.subNoisePanel->isVisible());
    EXPECT_TRUE (perf.dnaDials[0].isVisible());
    d.setVisible (true);

    int requested = -1;
    d.onNavigate = [&] (int code) { requested = code; };
    // The panel only asks to leave HOME. The dashboard turns that into a page code for onNavigate,
    // here 1.
    perf.subNoisePanel->onOpenSynthPage();
    EXPECT_EQ (requested, 1);

    d.setFxTabShown (true);
    EXPECT_FALSE (perf.macroDials[0].isVisible());
    EXPECT_TRUE (perf.addEffectButton.isVisible());
    d.openFxRow (15); // an empty row goes to the FX page
    EXPECT_EQ (requested, 5);
    // On an empty row the power switch has nothing to act on and must not leave a step.
    d.toggleFxRowPower (15);
    EXPECT_FALSE (home.p.history.canUndo());
    d.setFxTabShown (false);
    EXPECT_TRUE (perf.macroDials[0].isVisible());

    auto& scenes = d.getSceneControls();
    d.setScenesOpen (true);
    EXPECT_TRUE (scenes.scenesCloseButton.isVisible());
    EXPECT_FALSE (d.getModulationControls().modulationSourceSelector.isVisible());
    // The bank is written as a parameter, not chosen through the page, so the controls have to be
    // refreshed before they are read.
    home.p.setPlain ("homeSceneBank", 1);
    d.refreshSceneControls();
    EXPECT_EQ (d.getVectorControls().morphDial.getCaption(), "DEPTH");
    // One set of dials serves all corners. The name ends in the corner's letter and the dial
    // number from 1, so index 1 is A2, and C2 once corner 2 is selected.
    EXPECT_EQ (scenes.cornerDials[1].getName(), "sceneToneA2");
    d.selectSceneCorner (2);
    EXPECT_EQ (scenes.cornerDials[1].getName(), "sceneToneC2");
    EXPECT_EQ (scenes.goToButton.getButtonText(), "GO TO C");
    EXPECT_FALSE (scenes.lanes[0].target.isVisible());
    // The custom lanes stay hidden until this switch is on. They open on the corner already
    // selected, C.
    home.p.setPlain ("sceneCustomEnabled", 1);
    d.refreshSceneControls();
    EXPECT_TRUE (scenes.lanes[0].target.isVisible());
    EXPECT_EQ (scenes.lanes[0].value.getName(), "sceneCustom1C");

    // A POWER XY choice applies its preset and clears the box's selection,
    // so the same preset can be chosen once more; while CUSTOM plays, the
    // box names the preset its lanes started from, elsewhere "POWER XY".
    auto& power = d.getVectorControls().powerXySelector;
    EXPECT_EQ (power.getTextWhenNothingSelected(), "POWER XY");
    power.setSelectedItemIndex (4, juce::sendNotificationSync);
    // A JUCE combo box sends no change for an item that is already selected, so clearing the
    // selection is what lets the same preset be chosen again.
    EXPECT_EQ (power.getSelectedId(), 0);
    EXPECT_EQ (d.getActiveSceneBank(), 3);
    EXPECT_EQ (power.getTextWhenNothingSelected(), "NEBULA SPACE");
    EXPECT_EQ (home.p.tree.state.getChildWithName ("SceneMetadata").getProperty ("powerScene"), juce::var (4));
    // Moved away from the preset's 100 so that a second application can be seen.
    home.p.setPlain ("vectorAmount", 30.0f);
    power.setSelectedItemIndex (4, juce::sendNotificationSync);
    EXPECT_EQ (home.p.plain ("vectorAmount"), 100.0f) << "the same preset applied again";
    EXPECT_EQ (power.getSelectedId(), 0);
    power.setSelectedItemIndex (5, juce::sendNotificationSync);
    EXPECT_EQ (power.getTextWhenNothingSelected(), "TIGHT TO SPACE");
    // The preset's name stays with CUSTOM: another bank shows "POWER XY", and
    // undoing the preset takes its name back with the lanes.
    d.chooseSceneBank (1);
    EXPECT_EQ (power.getTextWhenNothingSelected(), "POWER XY");
    d.chooseSceneBank (3);
    EXPECT_EQ (power.getTextWhenNothingSelected(), "TIGHT TO SPACE");
    for (int step = 0; step < 3; ++step) // back to CUSTOM, TONE, then the preset before TIGHT TO SPACE
        home.p.history.undo();
    EXPECT_EQ (d.getActiveSceneBank(), 3);
    // The undo changes the parameters and the metadata. The box's text is checked after the page
    // has read them again.
    d.refreshSceneControls();
    EXPECT_EQ (power.getTextWhenNothingSelected(), "NEBULA SPACE");
}

TEST (HomeDashboard, EvolveTakesOneRandomNumberAndIsOneStep)
{
    Home home;
    home.p.setPlain ("soundDnaKeepLow", 0.0f);
    // With the random source fixed at 77, the page's result can be compared with the model run on
    // a second processor with the same start values and the same number.
    home.dashboard.randomNumber = [] { return 77u; };
    home.dashboard.evolve();
    kvane::test::HomeProcessor reference;
    reference.setPlain ("soundDnaKeepLow", 0.0f);
    kvane::home::HomeModel (reference.processor).evolve (77u);
    EXPECT_EQ (home.p.plain ("soundDnaGrain"), reference.plain ("soundDnaGrain"));
    EXPECT_EQ (kvane::test::homeStepNames (home.p.history), juce::StringArray { "Evolve Zuzar IRU" });
}

TEST (HomeDashboard, RefreshCostsNothingHiddenAndFollowsTheVisualQuality)
{
    Home home;
    auto& d = home.dashboard;
    // A reference, so later reads show the counters after each tick. The two ints below are copies
    // from after the first tick.
    const auto& r = d.getRefreshState();
    d.refreshTick (1000.0);
    const int ticks = r.ticks, full = r.fullRepaints;
    EXPECT_EQ (ticks, 1);
    d.refreshTick (1010.0);
    EXPECT_EQ (r.fullRepaints, full) << "nothing changed: no full repaint";
    // One changed parameter must cost exactly one more full repaint at the next tick.
    kvane::test::setPlainValue (home.p.tree, "macro3", 40.0f);
    d.refreshTick (1020.0);
    EXPECT_EQ (r.fullRepaints, full + 1);

    // Visuals off: nothing live, no energies, no atmosphere published.
    home.p.processor.setUiVisualQuality (0);
    d.refreshTick (1025.0);
    EXPECT_FALSE (r.live);
    EXPECT_EQ (r.glow, 0.0f);
    EXPECT_EQ (r.plasma, 0.0f);
    EXPECT_EQ ((int) d.getProperties()["atmosphereActive"], 0);

    d.setVisible (false);
    d.refreshTick (1030.0);
    // The three ticks at 1010, 1020 and 1025 counted. The one at 1030 came while the page was
    // hidden.
    EXPECT_EQ (r.ticks, ticks + 3) << "a hidden page's tick does nothing";
    EXPECT_FALSE (d.isRefreshRunning());

    // Indexed by q + 1, as q starts at -1. Values outside 0 to 4 are held at the ends: -1 gives
    // 125 ms like 0, and 5 gives 8 ms like 4.
    const int intervals[] { 125, 125, 67, 33, 17, 8, 8 };
    for (int q = -1; q <= 5; ++q)
        EXPECT_EQ (kvane::home::refreshIntervalMs (q), intervals[q + 1]) << q;
    // Silence gives no band energy; a loud high tone lights the high band most.
    std::array<float, 128> scope {};
    EXPECT_EQ (kvane::home::scopeBandTargets (scope, 48000.0), (std::array<float, 3> {}));
    // The sign changes at every sample, which is the highest tone the buffer can hold.
    for (size_t i = 0; i < scope.size(); ++i)
        scope[i] = (i % 2 == 0) ? 0.5f : -0.5f;
    const auto bands = kvane::home::scopeBandTargets (scope, 48000.0);
    EXPECT_GT (bands[2], bands[0]);
}

TEST (HomeDashboard, OscillatorShapesReadTheWholeCycle)
{
    // Two cycles of a sine, 128 samples each, as the preview holds them.
    std::array<float, 256> preview {};
    for (size_t i = 0; i < preview.size(); ++i)
        preview[i] = (float) std::sin (2.0 * juce::MathConstants<double>::pi * (double) i / 128.0);
    struct Case
    {
        double phase;
        float expected;
    };
    // A phase of 1 is one cycle of 128 samples and wraps both ways: 1.25 reads like 0.25, and
    // -0.25 like 0.75.
    for (const auto& c : { Case { 0.0, 0.0f }, Case { 0.25, 1.0f }, Case { 0.5, 0.0f }, Case { 0.75, -1.0f }, Case { 1.25, 1.0f },
                           Case { -0.25, -1.0f } })
        EXPECT_NEAR (kvane::ui::sampleCycleOfPreview (preview, c.phase), c.expected, 1.0e-3f) << c.phase;
    // Just before the end of the cycle the read wraps towards its first sample.
    EXPECT_NEAR (kvane::ui::sampleCycleOfPreview (preview, 1.0 - 0.5 / 128.0), 0.5f * preview[127], 1.0e-4f);
}

TEST (HomeDashboard, EachDialGestureIsItsOwnNamedStep)
{
    Home home;
    auto& d = home.dashboard;
    // The scoped notification starts and ends a slider drag around the change, as a hand would, so
    // each call is one complete gesture.
    const auto drag = [] (juce::Slider& slider, double value) {
        const juce::Slider::ScopedDragNotification gesture (slider);
        slider.setValue (value, juce::sendNotificationSync);
    };
    drag (d.getFilterControls (0).dials[0].getSlider(), 900.0);
    drag (d.getPerformanceControls().macroDials[2].getSlider(), 70.0);
    const auto names = kvane::test::homeStepNames (home.p.history);
    ASSERT_EQ (names.size(), 2) << names.joinIntoString (" | ").toStdString();
    EXPECT_EQ (names[0], "FILTER 1 CUTOFF") << "the card's section and the dial's caption";
    EXPECT_NE (names[0], names[1]) << "two dials, two steps";
    // Steps are undone from the latest, so this takes back the macro and must leave the filter's
    // own step standing.
    home.p.history.undo();
    EXPECT_NEAR (home.p.plain ("filterCutoffHz"), 900.0f, 1.0f) << "undoing the macro leaves the cutoff";

    // Controls that follow the parameters (lanes bound by the scene editor)
    // add no steps of their own: one undo takes a ready-made scene back.
    home.p.history.clearUndoHistory();
    d.setScenesOpen (true);
    d.getModel().applySceneStartingPoint (0);
    // This refresh binds the lanes to the new values. If the binding wrote to the parameters, a
    // second step would show in the list below.
    d.refreshSceneControls();
    EXPECT_EQ (kvane::test::homeStepNames (home.p.history), juce::StringArray { "Custom scene starting point" });
    home.p.history.undo();
    d.refreshSceneControls();
    EXPECT_EQ (d.getActiveSceneBank(), 0);
}

// HOME's SCOPE view is the oscilloscope, another thing than an LFO's SCOPE
// (which voices it runs for): in every language the view's button reads as
// its own word.
TEST (HomeDashboard, TheScopeViewReadsAsTheOscilloscopeNotAsAnLfosScope)
{
    Home home;
    // Index 4 is the scope view, which the ID check confirms before its text is compared.
    const auto& button = home.dashboard.getVectorControls().viewButtons[4];
    EXPECT_EQ (button.getComponentID(), "home.vector.view.scope");
    // The button's text has to be a key of its own that merely reads SCOPE in English. With the
    // plain key SCOPE it would share the LFO's translation in every language.
    EXPECT_EQ (kvane::ui::translate (button.getButtonText()), "SCOPE");
    for (const auto& locale : kvane::ui::languageCatalogue().locales)
    {
        // Skipped because in English the two words are meant to look the same.
        if (locale.code == "en")
            continue;
        ASSERT_TRUE (kvane::ui::setInterfaceLanguage (locale.code, false));
        EXPECT_NE (kvane::ui::translate (button.getButtonText()), kvane::ui::translate ("SCOPE")) << locale.code;
    }
    kvane::ui::setInterfaceLanguage ("en", false);
}
