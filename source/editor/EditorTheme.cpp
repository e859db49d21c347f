// Theme application: everything that does not pick its colours up from the
// look-and-feel by itself gets the new theme here, including the pages that
// are not showing (they are not children of the editor then).

#include "editor/KorvaneAudioProcessorEditor.h"

#include "processor/KorvaneAudioProcessor.h"
#include "ui/ThemePalette.h"

void KorvaneAudioProcessorEditor::applyTheme (int themeIndex)
{
    uiSkinIndex = juce::jlimit (0, kvane::ui::themeCount - 1, themeIndex);
    lookAndFeel.setTheme (kvane::ui::clampThemeIndex (uiSkinIndex));

    const auto& palette = lookAndFeel.getPalette();
    for (int i = 0; i < pageTabs.getNumTabs(); ++i)
        pageTabs.setTabBackgroundColour (i, palette.panelLow);

    resetThemedComponentColours (*this);
    for (int i = 0; i < pageTabs.getNumTabs(); ++i)
        if (auto* page = pageTabs.getTabContentComponent (i))
            resetThemedComponentColours (*page);
    // HOME colours some of its labels itself (the VECTOR CORE status and the
    // CUSTOM results in the accent): it takes the theme after the reset above,
    // which would otherwise strip them back to the look-and-feel's label colour.
    if (dashboard != nullptr)
        dashboard->setTheme (uiSkinIndex);

    sendLookAndFeelChange();
    for (int i = 0; i < pageTabs.getNumTabs(); ++i)
        if (auto* page = pageTabs.getTabContentComponent (i); page != nullptr && page->getParentComponent() == nullptr)
            page->sendLookAndFeelChange();
    repaint();
}

void KorvaneAudioProcessorEditor::syncThemeFromProcessor()
{
    const int stored = korvaneProcessor.getUiSkin();
    if (stored != uiSkinIndex)
        applyTheme (stored);
}

void KorvaneAudioProcessorEditor::resetThemedComponentColours (juce::Component& component)
{
    // Labels fall back to the look-and-feel's colour; text editors redraw the
    // text already typed (and what they will take) in the theme's colour.
    if (auto* label = dynamic_cast<juce::Label*> (&component))
        label->removeColour (juce::Label::textColourId);
    if (auto* editor = dynamic_cast<juce::TextEditor*> (&component))
    {
        const auto colour = lookAndFeel.getPalette().textPrimary;
        editor->applyColourToAllText (colour, true);
        editor->setColour (juce::TextEditor::textColourId, colour);
    }
    for (auto* child : component.getChildren())
        resetThemedComponentColours (*child);
}
