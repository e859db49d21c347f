// The MODULATION, ROUTING, CHARACTER, FX, PERFORMANCE and ARP / SEQ pages as
// far as the editor frame uses them: their backgrounds and headings, the
// controls the frame's callbacks reach (view switch, vector motion choice,
// filter model choices, rack mode and slot, the clear-assignments button).
// The rest of each page is built with that page.

#include "editor/KorvaneAudioProcessorEditor.h"

#include "processor/KorvaneAudioProcessor.h"
#include "ui/Translate.h"

namespace
{
// Indices into pageBackgrounds, one for each page with a backdrop there. The values count up from
// 0, so arpSeqBackground is 6. SynthPage.cpp keeps its own synthBackground constant, so moving
// that entry here means changing the constant there as well.
enum Background : int
{
    synthBackground = 0,
    modulationBackground,
    routingBackground,
    characterBackground,
    fxBackground,
    performanceBackground,
    arpSeqBackground
};

// Indexed by view number in the order of setupModPage's buttons: 0 LFO, 1 ENV, 2 MOD MATRIX. A
// further view needs a line here, a wider clamp in setModulationView and longer loops in the
// methods around it.
const char* const modulationSubtitles[] {
    kvane::ui::translatable ("Shape four LFOs. Draw custom shapes in MSEG."),
    kvane::ui::translatable ("ENV 1 / AMP is on Home and Synth. Edit ENV 2-4 below."),
    kvane::ui::translatable ("Assign modulation sources to sound parameters. 64 routes available."),
};
} // namespace

// Buttons and views are paired by index. The page gets its heading only through setModulationView,
// which also ends in resized(), so this setup already starts a layout pass.
void KorvaneAudioProcessorEditor::setupModPage()
{
    modulationPage.addAndMakeVisible (pageBackgrounds[modulationBackground]);
    const char* const ids[] { "mod.view.lfo", "mod.view.env", "mod.view.matrix" };
    const char* const texts[] { kvane::ui::translatable ("LFO"), kvane::ui::translatable ("ENV"),
                                kvane::ui::translatable ("MOD MATRIX") };
    for (int i = 0; i < 3; ++i)
    {
        auto& button = modulation.viewButtons[(size_t) i];
        button.setComponentID (ids[i]);
        button.setButtonText (texts[i]);
        // The index is captured by value, so each button keeps its own view number after the loop
        // has ended.
        button.onClick = [this, i] { setModulationView (i); };
        modulationPage.addAndMakeVisible (button);
        // Added without being made visible; setModulationView decides which one of the three
        // shows.
        modulationPage.addChildComponent (modulation.views[(size_t) i]);
    }
    setModulationView (0);
}

// The single place that switches views: heading, visible view and lit button all follow modView,
// so calling it from code or from a click gives the same result.
void KorvaneAudioProcessorEditor::setModulationView (int view)
{
    // Clamped before it is used as an array index: 5 becomes 2 and -1 becomes 0.
    modulation.modView = juce::jlimit (0, 2, view);
    pageBackgrounds[modulationBackground].setHeading ("MODULATION", modulationSubtitles[modulation.modView]);
    for (int i = 0; i < 3; ++i)
    {
        modulation.views[(size_t) i].setVisible (i == modulation.modView);
        // Set without notification, because a notified change would run the button's onClick and
        // enter this method again.
        modulation.viewButtons[(size_t) i].setToggleState (i == modulation.modView, juce::dontSendNotification);
    }
    resized();
}

void KorvaneAudioProcessorEditor::layoutModulationPage()
{
    pageBackgrounds[modulationBackground].setBounds (modulationPage.getLocalBounds());
    for (int i = 0; i < 3; ++i)
    {
        // The left edges are 1180, 1312 and 1444, which leaves 8 pixels between the buttons and
        // ends the row at 1568.
        modulation.viewButtons[(size_t) i].setBounds (1180 + 132 * i, 108, 124, 28);
        // The three views share one rectangle, since only one of them is visible at a time.
        modulation.views[(size_t) i].setBounds (0, 140, 1600, 775);
    }
}

void KorvaneAudioProcessorEditor::setupRoutingPage()
{
    pageBackgrounds[routingBackground].setHeading ("VECTOR / ROUTING", {});
    routingPage.addAndMakeVisible (pageBackgrounds[routingBackground]);
    routing.sceneCutoff.setComponentID ("detail.routing.sceneCutoff");
    routingPage.addChildComponent (routing.sceneCutoff);
    // Fixed to index 0, which is filter 1 in the numbering of selectedFilter. The SYNTH page's own
    // button is bound again when its filter choice changes; this one is not.
    routing.sceneCutoff.bind (korvaneProcessor, 0);
    // updateFilterModeControls also refreshes the SYNTH page's scene button and cutoff enablement,
    // so a change made here shows there too.
    routing.sceneCutoff.onSceneModeChanged = [this] { updateFilterModeControls(); };
    for (auto& choice : routing.choices)
        routingPage.addChildComponent (choice);
}

void KorvaneAudioProcessorEditor::layoutRoutingPage()
{
    pageBackgrounds[routingBackground].setBounds (routingPage.getLocalBounds());
    routing.sceneCutoff.setBounds (1460, 108, 100, 26);
}

void KorvaneAudioProcessorEditor::setupCharacterPage()
{
    characterPage.addAndMakeVisible (pageBackgrounds[characterBackground]);
    // The choices start hidden. The SYNTH page's CHARACTER button focuses choice 0 or 6 and checks
    // visibility first for that reason.
    for (auto& choice : character.choices)
        characterPage.addChildComponent (choice);
}

void KorvaneAudioProcessorEditor::layoutCharacterPage()
{
    pageBackgrounds[characterBackground].setBounds (characterPage.getLocalBounds());
    // Left edges at 1040, 1220 and 1400, with 10 pixels between buttons.
    for (int i = 0; i < 3; ++i)
        characterViewButtons[(size_t) i].setBounds (1040 + 180 * i, 108, 170, 28);
    // A layout pass may come while the panel is still null; it is then skipped and gets its bounds
    // on a later pass.
    if (oscillatorLabPanel != nullptr)
        oscillatorLabPanel->setBounds (20, 150, 1560, 745);
}

void KorvaneAudioProcessorEditor::setupFxPage()
{
    pageBackgrounds[fxBackground].setHeading ("FX RACK", {});
    fxPage.addAndMakeVisible (pageBackgrounds[fxBackground]);

    fx.rackMode.setComponentID ("fx.rackMode");
    // Item ids start at 1 because JUCE uses 0 for no selection. Both items are added before the
    // binding is attached, so the box already has its entries by then.
    fx.rackMode.addItem ("LEGACY FIXED", 1);
    fx.rackMode.addItem ("16 SLOT RACK", 2);
    fx.rackModeBinding = kvane::ui::attachComboBox (korvaneProcessor.getParameterTree(), "fxRackMode", fx.rackMode);
    fxPage.addAndMakeVisible (fx.rackMode);

    // layoutFxPage dereferences telemetry and signalFlow without a check, so both must be created
    // before that method first runs.
    fx.telemetry = std::make_unique<KorvaneFxTelemetryPanel>();
    fxPage.addAndMakeVisible (*fx.telemetry);
    fx.signalFlow = std::make_unique<KorvaneModuleVisual> (korvaneProcessor, KorvaneModuleVisual::fxFlow, 0);
    fx.signalFlow->setComponentID ("fx.signalFlow");
    fxPage.addAndMakeVisible (*fx.signalFlow);
}

void KorvaneAudioProcessorEditor::selectFxSlot (int slot)
{
    // Sixteen slots, numbered from 0: a request for 16 selects 15, and a negative one selects 0.
    fx.selectedSlot = juce::jlimit (0, 15, slot);
    resized();
}

void KorvaneAudioProcessorEditor::layoutFxPage()
{
    pageBackgrounds[fxBackground].setBounds (fxPage.getLocalBounds());
    fx.rackMode.setBounds (40, 112, 220, 28);
    fx.signalFlow->setBounds (40, 160, 1520, 200);
    fx.telemetry->setBounds (40, 380, 1520, 160);
}

void KorvaneAudioProcessorEditor::setupPerformancePage()
{
    pageBackgrounds[performanceBackground].setHeading ("MACROS / MIDI", {});
    performancePage.addAndMakeVisible (pageBackgrounds[performanceBackground]);
    // The first click asks for confirmation; the refresh restores the text
    // after 30 slow passes.
    performance.clearAssignments.setComponentID ("macro.clearAssignments");
    performance.clearAssignments.onClick = [this] {
        if (clearAssignmentsCountdown == 0)
        {
            performance.clearAssignments.setButtonText ("CLICK AGAIN TO CLEAR");
            clearAssignmentsCountdown = 30;
        }
    };
    performancePage.addAndMakeVisible (performance.clearAssignments);
}

void KorvaneAudioProcessorEditor::layoutPerformancePage()
{
    pageBackgrounds[performanceBackground].setBounds (performancePage.getLocalBounds());
    performance.clearAssignments.setBounds (1360, 108, 200, 28);
}

void KorvaneAudioProcessorEditor::setupArpSeqPage()
{
    pageBackgrounds[arpSeqBackground].setHeading ("ARP / CHORD / SEQUENCER", {});
    arpSeqPage.addAndMakeVisible (pageBackgrounds[arpSeqBackground]);
}

void KorvaneAudioProcessorEditor::layoutArpSeqPage()
{
    pageBackgrounds[arpSeqBackground].setBounds (arpSeqPage.getLocalBounds());
}

void KorvaneAudioProcessorEditor::setupModuleVisuals()
{
    // The 19 visuals come with the page layouts that place them; their
    // slots stay empty until then and the refresh skips them.
}
