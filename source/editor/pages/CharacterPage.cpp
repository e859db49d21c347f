// The CHARACTER page.

#include "editor/KorvaneAudioProcessorEditor.h"

#include "processor/KorvaneAudioProcessor.h"

namespace
{
// This page's entry in the editor's page backgrounds.
constexpr int characterBackground = 3;
} // namespace

void KorvaneAudioProcessorEditor::setupCharacterPage()
{
    characterPage.addAndMakeVisible (pageBackgrounds[characterBackground]);
    for (auto& choice : character.choices)
        characterPage.addChildComponent (choice);
}

void KorvaneAudioProcessorEditor::layoutCharacterPage()
{
    pageBackgrounds[characterBackground].setBounds (characterPage.getLocalBounds());
    for (int i = 0; i < 3; ++i)
        characterViewButtons[(size_t) i].setBounds (1040 + 180 * i, 108, 170, 28);
    if (oscillatorLabPanel != nullptr)
        oscillatorLabPanel->setBounds (20, 150, 1560, 745);
}
