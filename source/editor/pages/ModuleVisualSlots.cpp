// The module visuals the page layouts place. They are made once, live as long
// as the editor and never change pages; each sits above its page's background
// and below its controls, so it can fill a section without hiding a knob.

#include "editor/pages/ModuleVisualSlots.h"

#include "editor/KorvaneAudioProcessorEditor.h"

#include "processor/KorvaneAudioProcessor.h"

namespace kvane::editor
{
const std::array<ModuleVisualSlot, 19>& moduleVisualSlots()
{
    using S = ModuleVisualSlot;
    static const std::array<ModuleVisualSlot, 19> slots { {
        { 0, 0, S::routing, { 44, 555, 452, 118 } },     // vector core position
        { 1, 0, S::routing, { 1074, 378, 480, 166 } },   // vector motion path
        { 2, 0, S::routing, { 20, 705, 1560, 180 } },    // signal flow
        { 3, 0, S::character, { 182, 482, 190, 145 } },  // warp of oscillators A-D
        { 3, 1, S::character, { 562, 482, 190, 145 } },
        { 3, 2, S::character, { 942, 482, 190, 145 } },
        { 3, 3, S::character, { 1322, 482, 190, 145 } },
        { 4, 0, S::character, { 1128, 720, 420, 115 } }, // unison field
        { 5, 0, S::performance, { 20, 70, 1000, 565 } }, // macro levels
        { 6, 0, S::performance, { 1052, 408, 506, 210 } }, // macro assignments
        { 7, 0, S::lfoView, { 34, 154, 310, 182 } },     // LFO 1-4 shapes
        { 7, 1, S::lfoView, { 824, 154, 310, 182 } },
        { 7, 2, S::lfoView, { 34, 524, 310, 182 } },
        { 7, 3, S::lfoView, { 824, 524, 310, 182 } },
        { 8, 0, S::arpSeq, { 142, 758, 1400, 25 } },     // sequencer
        { 9, 0, S::synth, { 34, 574, 282, 172 } },       // amp envelope
        { 9, 1, S::envView, { 44, 156, 462, 220 } },     // ENV 2-4
        { 9, 2, S::envView, { 569, 156, 462, 220 } },
        { 9, 3, S::envView, { 1094, 156, 462, 220 } },
    } };
    return slots;
}
} // namespace kvane::editor

namespace
{
constexpr int synthBackground = 0, routingBackground = 2, characterBackground = 3, performanceBackground = 5,
              arpSeqBackground = 6;
} // namespace

void KorvaneAudioProcessorEditor::setupModuleVisuals()
{
    for (size_t i = 0; i < moduleVisuals.size(); ++i)
    {
        const auto& slot = kvane::editor::moduleVisualSlots()[i];
        juce::Component* const hosts[] { &routingPage, &characterPage, &performancePage, &modulation.views[0],
                                         &arpSeqPage, &synthPage, &modulation.views[1] };
        auto& visual = moduleVisuals[i];
        visual = std::make_unique<KorvaneModuleVisual> (korvaneProcessor, slot.kind, slot.index);
        hosts[slot.host]->addAndMakeVisible (*visual);
        visual->toBack();
    }
    // The backgrounds below everything. (The MODULATION page's lies below
    // its view containers already.)
    const std::pair<juce::Component*, int> pages[] { { &synthPage, synthBackground }, { &routingPage, routingBackground },
                                                     { &characterPage, characterBackground },
                                                     { &performancePage, performanceBackground },
                                                     { &arpSeqPage, arpSeqBackground } };
    for (const auto& [page, background] : pages)
        if (pageBackgrounds[(size_t) background].getParentComponent() == page)
            pageBackgrounds[(size_t) background].toBack();
}

void KorvaneAudioProcessorEditor::layoutModuleVisuals()
{
    if (moduleVisuals[0] == nullptr)
        return;
    for (size_t i = 0; i < moduleVisuals.size(); ++i)
        moduleVisuals[i]->setBounds (kvane::editor::moduleVisualSlots()[i].bounds);
}
