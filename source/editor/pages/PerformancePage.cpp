// The PERFORMANCE page: macros and their MIDI.

#include "editor/KorvaneAudioProcessorEditor.h"

#include "processor/KorvaneAudioProcessor.h"

namespace
{
// This page's entry in the editor's page backgrounds.
constexpr int performanceBackground = 5;
} // namespace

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
