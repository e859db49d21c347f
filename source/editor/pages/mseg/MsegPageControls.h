#pragma once

#include "ui/ParameterBinding.h"
#include "ui/ParameterSlider.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

// The MSEG page's controls, built and laid out by the page (MsegPage.cpp) and
// kept in step with the parameters by its refresh (MsegPageSync.cpp).
struct MsegPageControls
{
    // The generator boxes in caption order; the first eleven form the
    // generator grid, segment and segment type sit in the inspector row.
    enum Box : int
    {
        mode = 0,
        clock,
        syncRate,
        trigger,
        scope,
        polarity,
        points,
        grid,
        loopStart,
        loopEnd,
        sustain,
        segment,
        segmentType,
        numBoxes
    };

    // The parameter bindings, released and destroyed in reverse order.
    enum Binding : int
    {
        curveBinding = 0,
        pointValueBinding,
        clockBinding,
        scopeBinding,
        polarityBinding,
        gridBinding,
        loopStartBinding,
        loopEndBinding,
        sustainBinding,
        segmentTypeBinding,
        numBindings
    };

    juce::Label title, description;
    juce::ComboBox msegSelector, pointSelector;
    std::array<juce::ComboBox, numBoxes> boxes;
    std::array<juce::Label, numBoxes> boxCaptions;
    kvane::ui::ParameterSlider duration, curve, pointTime, pointValue;
    juce::Label durationCaption, curveCaption, selectedPointCaption, timeCaption, valueCaption;
    juce::Label selection;
    std::array<std::unique_ptr<kvane::ui::ParameterBinding>, numBindings> bindings;
};
