// The header around the preset row: the preset field and BROWSE, OPTIONS,
// A/B, the version / updates button in the status band, and the layout of
// the whole preset row.

#include "editor/KorvaneAudioProcessorEditor.h"

#include "editor/chrome/ToolsMenu.h"
#include "processor/KorvaneAudioProcessor.h"
#include "ui/ComponentProperties.h"
#include "ui/LiteralTexts.h"
#include "ui/SelectorControls.h"
#include "ui/Translate.h"

namespace
{
// The page choice's items: id = page index + 1, listed as a musician looks
// for the editors rather than in page order.
const std::pair<const char*, int> pageChoiceItems[] {
    { kvane::ui::translatable ("Home"), 1 },             { kvane::ui::translatable ("Synth / Voice"), 3 },
    { kvane::ui::translatable ("Tone / Character"), 7 }, { kvane::ui::translatable ("Modulation"), 4 },
    { kvane::ui::translatable ("FX Rack"), 8 },          { kvane::ui::translatable ("MSEG"), 5 },
    { kvane::ui::translatable ("Vector / Routing"), 6 }, { kvane::ui::translatable ("Macros / MIDI"), 9 },
    { kvane::ui::translatable ("Wavetable"), 2 },        { kvane::ui::translatable ("ARP / Sequencer"), 10 },
    { kvane::ui::translatable ("Output / Finish"), 11 },
};
} // namespace

void KorvaneAudioProcessorEditor::setupHeaderControls()
{
    // The hidden page choice that page requests go through.
    pageSelector.clear (juce::dontSendNotification);
    for (const auto& [name, id] : pageChoiceItems)
        pageSelector.addItem (name, id); // catalogue: marked in the table above
    pageSelector.setTitle ("Current page / all editors");
    pageSelector.setTextWhenNothingSelected ("Select page");
    pageSelector.setTooltip ("Current page. Choose any editor from this menu.");

    auto& field = header.presetField;
    field.getProperties().set (kvane::ui::props::transparent, true);
    field.setComponentID ("chrome.preset");
    // The editor paints the preset's name behind the field; the field only takes the click.
    field.getProperties().set (kvane::ui::props::kvaneLiteralText, true);
    field.setTooltip ("Browse factory and user presets");
    field.onClick = [this] { togglePresetBrowser(); };

    header.browse.setComponentID ("preset.browse");
    header.browse.onClick = [this] { togglePresetBrowser(); };

    header.options.setButtonText ("OPTIONS");
    header.options.setComponentID ("chrome.options");
    header.options.setTooltip ("Language, text size, skin, visual feedback, performance and updates");
    header.options.onClick = [this] { showToolsMenu(); };
    // Its menu's UNDO and REDO items name the step, translated where they are composed.
    kvane::ui::showItemsAsTyped (header.options, { kvane::editor::toolsMenuIds::undo, kvane::editor::toolsMenuIds::redo });

    header.versionButton.setComponentID ("updates.open");
    header.versionButton.setButtonText ("v" JucePlugin_VersionString " / UPDATES"); // catalogue: the version number is not translated
    header.versionButton.setTooltip ("Update status, release notes and verified installer download");
    header.versionButton.onClick = [this] { toggleUpdatesPanel(); };
    addAndMakeVisible (header.versionButton);

    dspButton.setTooltip ("Open Performance / Options: live DSP timing, polyphony, render quality, preset locks and Panic.");
    dspButton.onClick = [this] {
        if (performanceOptionsPanel == nullptr)
            return;
        performanceOptionsPanel->updateDspText();
        performanceOptionsPanel->setVisible (! performanceOptionsPanel->isVisible());
        performanceOptionsPanel->toFront (false);
    };

    addAndMakeVisible (field);
    addAndMakeVisible (header.browse);
    addAndMakeVisible (header.options);

    header.compare.setComponentID ("history.compare");
    header.compare.setTitle ("Compare A and B");
    // On while the compare drawer is open; a click asks the drawer, not the
    // button's state (a screen reader's toggle flips that before the click).
    header.compare.setToggleable (true);
    header.compare.onClick = [this] { setCreativeDrawerVisible (creativeDrawer == nullptr || ! creativeDrawer->isVisible()); };
    addAndMakeVisible (header.compare);

    kvane::ui::setButtonRole (header.options, 5);
    kvane::ui::setButtonRole (header.compare, 5);
    kvane::ui::setButtonRole (header.browse, 3);

    masterDial.maxKnobDiameter = 36;
    masterDial.resized();

    logoButton.setTooltip ("Right-click the Korvane logo for a little break.");
    logoButton.onClick = [this] { showLogoMenu(); };

    // The list box keeps working unseen: the browser is how presets are chosen.
    toolbar.presetList.setVisible (false);
}

void KorvaneAudioProcessorEditor::layoutPresetToolbar()
{
    toolbar.previous.setBounds (566, 14, 26, 31);
    header.presetField.setBounds (598, 5, 260, 49);
    toolbar.next.setBounds (864, 14, 26, 31);
    header.browse.setBounds (900, 15, 64, 30);
    toolbar.init.setBounds (970, 15, 44, 30);
    toolbar.save.setBounds (1020, 15, 52, 30);
    toolbar.undo.setBounds (1076, 15, 55, 30);
    toolbar.redo.setBounds (1135, 15, 55, 30);
    header.compare.setBounds (1194, 15, 64, 30);
    header.options.setBounds (1266, 15, 68, 30);
    header.versionButton.setBounds (20, 976, 200, 22);
    toolbar.statusLabel.setBounds (235, 977, 380, 20);
}
