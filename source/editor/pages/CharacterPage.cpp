// The CHARACTER page ("TONE / CHARACTER"). Its FILTERS / WARP view holds the
// V2 filter models and responses of both filters, the warp of oscillators
// A-D and the unison character; its OSC ENGINES and FM OPERATORS views show
// the oscillator lab panel instead.

#include "editor/KorvaneAudioProcessorEditor.h"
#include "editor/PageBuilding.h"
#include "editor/pages/CharacterPageModel.h"

#include "processor/KorvaneAudioProcessor.h"
#include "processor/SceneQueries.h"
#include "ui/LanguageTypography.h"
#include "ui/ThemePalette.h"

namespace
{
// This page's entry in the editor's page backgrounds.
constexpr int characterBackground = 3;
} // namespace

void KorvaneAudioProcessorEditor::setupCharacterPage()
{
    using namespace kvane::editor::characterpage;
    auto& tree = korvaneProcessor.getParameterTree();
    auto& background = pageBackgrounds[characterBackground];
    background.setHeading ("TONE / CHARACTER", {}); // the view gives the subtitle
    background.repaint();
    characterPage.addAndMakeVisible (background);

    for (int i = 0; i < CharacterPageControls::numChoices; ++i)
    {
        const auto& row = choiceTable[(size_t) i];
        // catalogue: the captions are marked in the choice table
        kvane::ui::setupChoiceControl (characterPage, character.choices[(size_t) i], character.choiceCaptions[(size_t) i],
                                       row.caption, listItems (row.list));
        character.choiceBindings[(size_t) i] = kvane::ui::attachComboBox (tree, row.parameterId, character.choices[(size_t) i]);
    }
    for (int j = 0; j < CharacterPageControls::numDials; ++j)
    {
        const auto& row = dialTable[(size_t) j];
        auto& dial = character.dials[(size_t) j];
        // catalogue: the captions are marked in the dial table
        kvane::ui::setupRotaryControl (&tree, characterPage, dial, character.captions[(size_t) j], row.caption, row.suffix);
        character.bindings[(size_t) j] = kvane::ui::attachParameterSlider (tree, row.parameterId, dial);
        if (row.targetName != nullptr)
        {
            dial.setComponentID ("tone.warp.amount." + juce::String (j - 4));
            // What a quick-modulation overlay on this dial targets.
            dial.getProperties().set ("modDestination", row.destination);
            dial.getProperties().set ("modTargetName", juce::String (row.targetName));
        }
    }

    // The warp of an oscillator greys out, captions included, while its
    // engine has none (the refresh's engine rule decides).
    for (int i = 0; i < 12; ++i)
        enablement.addCaption (character.choices[(size_t) i], character.choiceCaptions[(size_t) i]);
    for (int j = 0; j < 4; ++j)
        enablement.addCaption (character.dials[(size_t) j], character.captions[(size_t) j]);
    for (int n = 0; n < 4; ++n)
    {
        enablement.addCaption (character.choices[(size_t) (12 + n)], character.choiceCaptions[(size_t) (12 + n)]);
        enablement.addCaption (character.dials[(size_t) (4 + n)], character.captions[(size_t) (4 + n)]);
    }

    character.choices[0].setTooltip ("Legacy uses the preset's original model and response. Choose another model to use the "
                                     "response and slope controls here.");
    character.choices[1].setTooltip ("Response is validated against the selected model: Clean supports LP/HP/BP/Notch/Peak; "
                                     "Ladder LP; State Variable LP/HP/BP/Notch; Formant Vowel Morph; Comb +/-.");
    character.choices[6].setTooltip (character.choices[0].getTooltip()); // catalogue: copied from filter 1's box
    character.choices[7].setTooltip (character.choices[1].getTooltip()); // catalogue: copied from filter 1's box

    character.unisonNote.setText ("Unison Field: pitch vertically, stereo horizontally. Halos show the configured random "
                                  "range.",
                                  juce::dontSendNotification);
    character.unisonNote.setJustificationType (juce::Justification::centred);
    // A footnote's size, so its box holds two lines at the largest text size.
    character.unisonNote.setComponentID ("character.unisonNote");
    character.unisonNote.setFont (kvane::ui::fontForLanguage (12.0f, juce::Font::plain));
    character.unisonNote.setColour (juce::Label::textColourId, lookAndFeel.getPalette().textSecondary);
    characterPage.addChildComponent (character.unisonNote);
}

namespace
{
// A disabled box shows the item that holds instead of its own (none: an empty
// box); enabled, it shows its parameter's again. Neither writes the parameter.
void showItemInForce (juce::ComboBox& box, bool enabled, int heldItem, juce::AudioProcessorValueTreeState& tree,
                      const juce::String& parameterId)
{
    const int own = juce::roundToInt (kvane::readParameterOrZero (tree, parameterId));
    const int shown = enabled ? own : heldItem;
    if (shown < 0)
    {
        if (box.getSelectedId() != 0)
            box.setSelectedId (0, juce::dontSendNotification);
    }
    else if (box.getSelectedItemIndex() != shown)
        box.setSelectedItemIndex (shown, juce::dontSendNotification);
}
} // namespace

void KorvaneAudioProcessorEditor::applyCharacterFilterRules()
{
    // Each filter's response, slope and vowel controls act only where its
    // model has them: the legacy model keeps its own response, only the clean
    // model's LP / HP and the ladder's LP switch a second stage, and only the
    // Formant model has vowels.
    using namespace kvane::editor::characterpage;
    auto& tree = korvaneProcessor.getParameterTree();
    const auto value = [&tree] (const juce::String& id) { return (int) kvane::readParameterOrZero (tree, id); };
    for (int f = 0; f < 2; ++f)
    {
        const juce::String p = "filter" + juce::String (f + 1);
        const auto c = filterControls (value (p + "Model"), value (f == 0 ? "filterMode" : "filter2Mode"), value (p + "ModelV2"),
                                       value (p + "ResponseV2"), kvane::readParameterOrZero (tree, p + "SlopeV2") >= 0.5f);
        const int first = 6 * f; // model, response, slope, drive, vowel A, vowel B
        auto& response = character.choices[(size_t) first + 1];
        auto& slope = character.choices[(size_t) first + 2];
        enablement.setRule (response, "filterModel", c.response);
        enablement.setRule (slope, "filterModel", c.slope);
        showItemInForce (response, c.response, c.responseShown, tree, p + "ResponseV2");
        showItemInForce (slope, c.slope, c.slopeShown, tree, p + "SlopeV2");
        for (int v = 4; v <= 5; ++v)
            enablement.setRule (character.choices[(size_t) (first + v)], "filterModel", c.formant);
        for (int d = 2 * f; d <= 2 * f + 1; ++d) // vowel morph, formant shift
            enablement.setRule (character.dials[(size_t) d], "filterModel", c.formant);
    }
}

void KorvaneAudioProcessorEditor::showCharacterFilterControls (bool show)
{
    for (auto& c : character.choices)
        c.setVisible (show);
    for (auto& c : character.choiceCaptions)
        c.setVisible (show);
    for (auto& c : character.dials)
        c.setVisible (show);
    for (auto& c : character.captions)
        c.setVisible (show);
    character.unisonNote.setVisible (show);
}

void KorvaneAudioProcessorEditor::layoutCharacterPage()
{
    using namespace kvane::editor::characterpage;
    auto& background = pageBackgrounds[characterBackground];
    background.setBounds (characterPage.getLocalBounds());
    background.setSections (sectionFrames());

    for (int i = 0; i < 3; ++i)
        characterViewButtons[(size_t) i].setBounds (viewButtonBounds (i));
    if (oscillatorLabPanel != nullptr)
        oscillatorLabPanel->setBounds (oscillatorLabBounds);

    for (const auto& p : choicePlacements())
    {
        character.choiceCaptions[(size_t) p.index].setBounds (p.caption);
        character.choices[(size_t) p.index].setBounds (p.body);
    }
    for (const auto& cell : choiceCells())
        kvane::ui::layoutChoiceCell (character.choices[(size_t) cell.index], character.choiceCaptions[(size_t) cell.index],
                                     cell.bounds);
    for (const auto& cell : dialCells())
        kvane::ui::layoutDialCell (character.dials[(size_t) cell.index], character.captions[(size_t) cell.index], cell.bounds);
    character.unisonNote.setBounds (unisonNoteBounds);
    character.unisonNote.setColour (juce::Label::textColourId, lookAndFeel.getPalette().textSecondary);
    character.unisonNote.setVisible (true);
    applyCharacterView();
}
