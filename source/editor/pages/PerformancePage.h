#pragma once

#include "editor/UndoSteps.h"
#include "editor/pages/performance/LearnUndoStep.h"
#include "editor/pages/performance/MacroAssignments.h"
#include "ui/ParameterBinding.h"
#include "ui/ParameterSlider.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <array>
#include <memory>
#include <vector>

// The controls of the page, built and laid out by PerformancePage.cpp; the editor owns them.
struct PerformancePageControls
{
    // The macro the selector, name, colour, learn and route controls edit
    // (0-7) and the route (0-63, -1 none) the range and curve editor shows.
    int selectedMacroIndex = 0;
    int selectedMacroRoute = -1;
    // Above 0 while CLEAR ASSIGNMENTS waits for its confirmation: 30 when it is
    // armed, one less on every slow pass of the editor's refresh, so an
    // unanswered question goes away by itself; 0 otherwise.
    int macroClearArmed = 0;

    juce::TextButton configure { "EDIT ASSIGNMENTS" }; // "macro.configure": play / edit mode
    // Read-only: a label, so every script is shaped and ordered as elsewhere
    // (a text editor draws Arabic unjoined and has no face for Chinese and
    // Japanese here), in a viewport that scrolls a long route list.
    juce::Label summary;
    juce::Viewport summaryView;

    std::array<kvane::ui::ParameterSlider, 8> macroDials;
    std::array<juce::Label, 8> macroCaptions;
    std::array<std::unique_ptr<kvane::ui::ParameterBinding>, 8> macroBindings;
    std::array<juce::TextButton, 8> learnButtons;
    std::array<juce::TextButton, 8> clearCcButtons;
    std::array<juce::Label, 8> ccReadouts;

    juce::Label macroCaption, nameCaption, colourCaption, routeCaption, minCaption, maxCaption, curveTypeCaption, curveCaption;
    juce::ComboBox selector, colour, routes, curveType;
    juce::TextEditor name;
    juce::Slider minSlider, maxSlider, curveSlider;
    juce::TextButton assignTarget { "ASSIGN TARGET" };
    juce::TextButton showInMatrix { "SHOW SELECTED IN MATRIX" };
    juce::TextButton removeRoute { "REMOVE SELECTED ROUTE" };
    juce::TextButton resetValue { "RESET VALUE" };
    // Reads "CONFIRM CLEAR" while macroClearArmed runs: the one armed state,
    // which the countdown, a change of macro and MOD TARGETS end.
    juce::TextButton clearAssignments { "CLEAR ASSIGNMENTS" };
    juce::Label routeStatus;
    // What the route list holds now, so a refresh rebuilds it only on a change.
    std::vector<kvane::editor::performance::RouteItem> routeItems;
    int languageRevision = 0;

    // MIDI section: PITCH BEND, MEMBER BEND, MASTER BEND; MIDI MODE, CHANNEL, MPE MEMBERS.
    std::array<kvane::ui::ParameterSlider, 3> midiDials;
    std::array<juce::Label, 3> midiDialCaptions;
    std::array<juce::ComboBox, 3> midiChoices;
    std::array<juce::Label, 3> midiChoiceCaptions;
    std::array<std::unique_ptr<kvane::ui::ParameterBinding>, 6> midiBindings;
    juce::TextButton learnModCc { "LEARN MOD CC" };
    juce::Label modCcReadout, mpeNote;

    // A drag of MIN, MAX or CURVE is one undo step from press to release.
    std::unique_ptr<kvane::editor::UndoStep> sliderStep;
    // The processor writes a learned controller later: this names that write.
    std::unique_ptr<kvane::editor::performance::LearnUndoStep> learnStep;
};

// Sizes the summary label to the lines its text takes in the viewport's width
// at the current text size, so the viewport scrolls what does not fit.
void fitMacroSummary (PerformancePageControls& p);
