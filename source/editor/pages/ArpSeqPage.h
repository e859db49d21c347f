#pragma once

#include "editor/pages/arpseq/SequencerLayout.h"
#include "ui/ParameterBinding.h"
#include "ui/ParameterSlider.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <array>
#include <memory>

// The controls of the page, built and laid out by ArpSeqPage.cpp; the editor owns them.
struct ArpSeqPageControls
{
    static constexpr int numSteps = kvane::editor::arpseq::numSteps;
    static constexpr int numLanes = kvane::editor::arpseq::numLanes;

    // The step the selection line describes (0-31).
    int selectedSequencerStep = 0;

    // ARP, MODE, RATE, CHORD, SEQUENCER, SEQ RATE.
    std::array<juce::ComboBox, 6> choices;
    std::array<juce::Label, 6> choiceCaptions;
    // TEMPO, OCT, GATE, SWING, TRANS, I1-I4, LENGTH.
    std::array<kvane::ui::ParameterSlider, 10> dials;
    std::array<juce::Label, 10> dialCaptions;
    std::array<std::unique_ptr<kvane::ui::ParameterBinding>, 16> bindings;

    juce::TextButton modTargets { "MOD TARGETS" };
    juce::Label stepPageCaption, bankCaption;
    juce::ComboBox stepPage, bank;
    juce::TextButton copy { "COPY" }, paste { "PASTE" }, clear { "CLEAR" }, random { "RANDOM" };
    juce::TextButton rotateLeft { "ROT <" }, rotateRight { "> ROT" }, store { "STORE" }, load { "LOAD" };
    juce::Label patternStatus;
    int languageRevision = 0;
    bool statusShowsBank = true; // the status shows the bank's state, not an action's message

    std::array<juce::Label, 4> groupFrames;
    juce::Label selection;
    std::array<juce::Label, numLanes> laneCaptions;
    std::array<juce::TextButton, numSteps> stepButtons;
    // Step s of lane l at [l * numSteps + s].
    std::array<kvane::ui::ParameterSlider, numSteps * numLanes> stepValues;
    std::array<std::unique_ptr<kvane::ui::ParameterBinding>, numSteps * numLanes> stepBindings;
};
