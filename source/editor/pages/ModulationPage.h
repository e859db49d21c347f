#pragma once

#include "editor/pages/modulation/ModMatrixList.h"
#include "ui/KorvanePageBackground.h"
#include "ui/ParameterBinding.h"
#include "ui/ParameterSlider.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <array>
#include <memory>

// The controls of the page, built and laid out by ModulationPage.cpp; the editor owns them.
struct ModulationPageControls
{
    std::array<juce::Component, 3> views; // LFO, ENV, MOD MATRIX
    std::array<juce::TextButton, 3> viewButtons;
    juce::TextButton openMseg { "DRAW SHAPE / MSEG" };
    int modulationView = 0;

    // LFO n owns dials 5(n-1) .. +4 (RATE, PHASE, DELAY, FADE, SLEW) and
    // choices 6(n-1) .. +5 (WAVE, TRIGGER, SCOPE, MODE, DIV, POLARITY); ENV n
    // (2-4) owns dials 20 + 9(n-2) .. +8 and choice 24 + (n-2) (RETRIGGER).
    static constexpr int numDials = 47, numChoices = 27;
    std::array<kvane::ui::ParameterSlider, numDials> dials;
    std::array<juce::Label, numDials> dialCaptions;
    std::array<std::unique_ptr<kvane::ui::ParameterBinding>, numDials> dialBindings;
    std::array<juce::ComboBox, numChoices> choices;
    std::array<juce::Label, numChoices> choiceCaptions;
    std::array<std::unique_ptr<kvane::ui::ParameterBinding>, numChoices> choiceBindings;
    std::array<bool, 4> lfoRateDragging {};

    // LOOP of the amplifier envelope (placed on SYNTH) and of ENV 2-4, and
    // their activity strips ("detail.envProgress.1" .. "4").
    std::array<juce::TextButton, 4> loopButtons;
    std::array<std::unique_ptr<KorvaneEnvelopeActivity>, 4> envelopeActivity;

    std::unique_ptr<ModMatrixList> matrix;

    // Bindings before the controls they bind.
    ~ModulationPageControls()
    {
        matrix.reset();
        for (auto& b : dialBindings)
            b.reset();
        for (auto& b : choiceBindings)
            b.reset();
    }
};
