/*
 * Runs the drawer that saves the current sound as a user preset or edits the metadata of an
 * existing one. The pair managedPresetId and isManagingPreset selects the mode: it is set before
 * the drawer opens to manage, and cleared on closing or when opening to save. A commit builds an
 * entry from the form, passes it to the library according to the mode, informs the listeners and
 * closes on success. Deleting goes through an asynchronous question whose answer is checked
 * against the sound loaded when it was asked. Layout uses fixed drawer coordinates held in
 * parallel tables.
 */
#include "editor/chrome/SavePresetDrawer.h"

#include "editor/chrome/PresetToolbar.h"
#include "editor/chrome/UserPresetRecords.h"
#include "processor/KorvaneAudioProcessor.h"
#include "ui/KorvaneLookAndFeel.h"
#include "ui/LanguageTypography.h"
#include "ui/SelectorControls.h"
#include "ui/Translate.h"

namespace
{
// Paired by index with captionBounds, so both tables must change together: "BANK" is index 3 and
// lands at x 390, y 111.
const char* const captionTexts[] { kvane::ui::translatable ("NAME"),        kvane::ui::translatable ("TYPE"),
                                   kvane::ui::translatable ("AUTHOR"),      kvane::ui::translatable ("BANK"),
                                   kvane::ui::translatable ("CHARACTER"),   kvane::ui::translatable ("GENRE"),
                                   kvane::ui::translatable ("TAGS"),        kvane::ui::translatable ("DESCRIPTION"),
                                   kvane::ui::translatable ("BRIGHTNESS"),  kvane::ui::translatable ("MOTION"),
                                   kvane::ui::translatable ("CPU"),         kvane::ui::translatable ("MPE"),
                                   kvane::ui::translatable ("WAVETABLE DEPENDENCIES") };
// Used as the commit message when the managed preset has gone and the library has no text about
// it.
const char* const presetVanished = kvane::ui::translatable ("Preset no longer exists.");

// Drawer coordinates.
const juce::Rectangle<int> captionBounds[] { { 20, 47, 330, 17 },  { 390, 47, 330, 17 }, { 20, 111, 330, 17 },
                                             { 390, 111, 330, 17 }, { 20, 175, 330, 17 }, { 390, 175, 330, 17 },
                                             { 20, 239, 700, 17 }, { 20, 303, 700, 17 }, { 20, 417, 205, 17 },
                                             { 260, 417, 205, 17 }, { 500, 417, 150, 17 }, { 665, 417, 75, 17 },
                                             { 20, 486, 700, 17 } };
// Name, author, bank, character, genre, tags, description.
const juce::Rectangle<int> fieldBounds[] { { 20, 66, 350, 32 },  { 20, 130, 350, 32 }, { 390, 130, 350, 32 },
                                           { 20, 194, 350, 32 }, { 390, 194, 350, 32 }, { 20, 258, 720, 32 },
                                           { 20, 322, 720, 82 } };
// Three sliders, standing under the captions "BRIGHTNESS", "MOTION" and "CPU" at the same x
// positions.
const juce::Rectangle<int> ratingBounds[] { { 20, 438, 205, 34 }, { 260, 438, 205, 34 }, { 500, 438, 150, 34 } };
// Same order as fieldBounds. The type is absent from both, since it is a combo box and not a text
// field.
constexpr int fieldLimits[] { kvane::editor::SaveFormLimits::name,      kvane::editor::SaveFormLimits::author,
                              kvane::editor::SaveFormLimits::bank,      kvane::editor::SaveFormLimits::character,
                              kvane::editor::SaveFormLimits::genre,     kvane::editor::SaveFormLimits::tags,
                              kvane::editor::SaveFormLimits::description };
} // namespace

KorvaneSavePresetDrawer::KorvaneSavePresetDrawer (KorvaneAudioProcessor& p)
    : processor (p), library (p.getPresetLibrary()), dependencyPanel (p.getWavetableLibrary())
{
    setComponentID ("preset.save.drawer");
    // The backdrop takes no clicks, nor does anything inside it.
    background.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (background);

    title.setText ("SAVE USER PRESET", juce::dontSendNotification);
    title.setFont (kvane::ui::fontForLanguage (15.0f, juce::Font::bold));
    addAndMakeVisible (title);
    // The array's size drives the loop, so captionTexts and captionBounds need at least that many
    // entries.
    for (size_t i = 0; i < captions.size(); ++i)
    {
        captions[i].setText (captionTexts[i], juce::dontSendNotification);
        addAndMakeVisible (captions[i]);
    }

    for (size_t i = 0; i < fields.size(); ++i)
    {
        fields[i].setInputRestrictions (fieldLimits[i]);
        addAndMakeVisible (fields[i]);
    }
    fields[nameField].setComponentID ("preset.save.name");
    auto& description = fields[descriptionField];
    description.setMultiLine (true, true);
    description.setReturnKeyStartsNewLine (true);
    description.setScrollbarsShown (true);

    // The same types, in the same order, as the toolbar's type list.
    const auto& types = kvane::editor::presetTypeNames();
    // Ids start at 1 because a JUCE combo box reads 0 as no selection.
    for (int i = 0; i < types.size(); ++i)
        typeList.addItem (types[i], i + 1); // catalogue: marked in presetTypeNames
    // Typing is allowed, so the type can be a text that is not in the list, and then no item id
    // belongs to it.
    typeList.setEditableText (true);
    typeList.setTextWhenNothingSelected ("User");
    typeList.setSelectedId (1, juce::dontSendNotification);
    addAndMakeVisible (typeList);

    for (auto& slider : ratings)
    {
        slider.setSliderStyle (juce::Slider::LinearHorizontal);
        slider.setRange (0.0, 100.0, 1.0);
        slider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 42, 24);
        addAndMakeVisible (slider);
    }
    addAndMakeVisible (mpeToggle);

    // Asked again at each rescan rather than stored, so the panel follows the preset or sound the
    // drawer is on at that moment.
    dependencyPanel.dependencyIds = [this] { return getPresetDependencyWavetableIds(); };
    addAndMakeVisible (dependencyPanel);

    duplicateButton.setTooltip ("Duplicate the selected v2 user preset without changing the loaded sound.");
    commitButton.setTooltip ("Save sound + metadata, or update metadata when managing an existing user preset.");
    deleteButton.setComponentID ("preset.delete");
    commitButton.setComponentID ("preset.save.commit");
    kvane::ui::setButtonRole (deleteButton, 4);
    kvane::ui::setButtonRole (duplicateButton, 1);
    kvane::ui::setButtonRole (commitButton, 2);
    kvane::ui::setButtonRole (closeButton, 1);
    for (auto* b : { &deleteButton, &duplicateButton, &commitButton, &closeButton })
        addAndMakeVisible (*b);

    duplicateButton.onClick = [this] { duplicateManagedUserPreset(); };
    deleteButton.onClick = [this] { confirmDeleteUserPreset(); };
    commitButton.onClick = [this] { commitSaveDrawer(); };
    // Goes through setDrawerVisible so that closing also ends managing.
    closeButton.onClick = [this] { setDrawerVisible (false); };

    // Held as a function so the way of asking can be exchanged. It captures a SafePointer and not
    // this, and the box simply gets no associated component if the drawer is gone.
    askQuestion = [safe = juce::Component::SafePointer<juce::Component> (this)] (
                      const juce::String& heading, const juce::String& message, const juce::String& yes,
                      const juce::String& no, std::function<void (int)> answer)
    {
        // With a callback given, the call returns at once and the answer comes later: 1 for the
        // first button, 0 for cancel.
        juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::WarningIcon, heading, message, yes, no,
                                            safe.getComponent(),
                                            juce::ModalCallbackFunction::create (std::move (answer)));
    };

    setVisible (false);
}

KorvaneSavePresetDrawer::~KorvaneSavePresetDrawer() = default;

void KorvaneSavePresetDrawer::setDrawerVisible (bool show)
{
    // Hiding drops the managed preset, so a later opening does not continue an old edit. Showing
    // leaves the mode alone; callers set or clear it beforehand.
    if (! show)
    {
        setVisible (false);
        endManaging();
        return;
    }
    // Called while the drawer is still hidden, ahead of the form being filled.
    if (onOpening)
        onOpening();
    setVisible (true);
    populateSavePresetDrawer();
    // Passing false raises the drawer without taking the focus, which is meant for the name field
    // below.
    toFront (false);
    auto& name = fields[nameField];
    // JUCE expects a component to be on screen when it grabs the focus, and a visible drawer
    // inside a hidden window is not. The text is selected either way, so typing replaces the name.
    if (name.isShowing())
        name.grabKeyboardFocus();
    name.selectAll();
}

void KorvaneSavePresetDrawer::toggleFromSaveButton()
{
    // A click while the drawer manages a preset closes it; it does not switch to saving. The next
    // click opens it for a new save.
    const bool show = ! isVisible();
    endManaging();
    setDrawerVisible (show);
}

void KorvaneSavePresetDrawer::openForSaving()
{
    endManaging();
    setDrawerVisible (true);
}

void KorvaneSavePresetDrawer::manageUserPreset (const juce::String& id)
{
    // An id that is unknown or not manageable leaves the drawer and its present mode as they were.
    if (! kvane::chrome::isManageableUserPreset (library.findPreset (id)))
        return;
    // Both are set before the drawer opens, because opening fills the form and rescanning the
    // dependencies may ask for the managed preset's ids.
    managedPresetId = id;
    isManagingPreset = true;
    setDrawerVisible (true);
}

void KorvaneSavePresetDrawer::commitSaveDrawer()
{
    // A host's restore reaches the form at the next refresh: a click before
    // it would file the new sound under the form of the old one. The form
    // takes the new sound and is shown, not saved.
    if (followCurrentSound())
        return;
    const auto entry = buildPresetEntryFromDrawer();
    bool ok = false;
    juce::String message;
    if (isManagingPreset && managedPresetId.isNotEmpty())
    {
        // Looked up again at commit time, since the preset can disappear while the drawer is open.
        if (kvane::chrome::isManageableUserPreset (library.findPreset (managedPresetId)))
        {
            ok = library.updateUserPresetMetadata (managedPresetId, entry);
            message = library.getStatusText();
        }
        else
        {
            // The library was not asked, so its last text says nothing about this preset.
            message = presetVanished;
        }
    }
    else
    {
        // Reached when no preset is managed, and also if the flag is set but the id is empty.
        ok = library.saveUserPreset (entry);
        message = library.getStatusText();
    }

    // Listeners are told after a failure as well. The message was copied beforehand, so whatever
    // they do with the library cannot alter it.
    presetsChanged();
    // After a failure the drawer is not closed and the mode is kept, so the user can correct the
    // form and commit again.
    if (ok)
    {
        setVisible (false);
        endManaging();
    }
    // Comes after presetsChanged, so this message follows the general status update instead of
    // being overwritten by it.
    if (onTransientStatus)
        onTransientStatus (message, ! ok);
}

// The target is passed in and not read from managedPresetId, because managing may have ended while
// the question was open. If preset A was loaded when asking and B is loaded now, the answer is
// dropped.
void KorvaneSavePresetDrawer::deleteAnswered (int answer, const juce::String& targetId,
                                              const juce::String& currentIdWhenAsked)
{
    // The question was about the sound loaded when it was asked; after another
    // load the answer no longer means what the user read.
    // The drawer is alive here: the question's callback holds a SafePointer.
    if (! kvane::chrome::deleteAnswerApplies (answer, true, currentIdWhenAsked, library.getCurrentPresetId()))
        return;
    const bool ok = library.deleteUserPreset (targetId);
    presetsChanged();
    if (ok)
    {
        setVisible (false);
        endManaging();
    }
}

// The two are cleared together, as commitSaveDrawer takes the update path only when both are set.
void KorvaneSavePresetDrawer::endManaging()
{
    managedPresetId.clear();
    isManagingPreset = false;
}

// The list is brought up to date before the status. Either callback may be unset and is then
// skipped.
void KorvaneSavePresetDrawer::presetsChanged()
{
    if (onPresetListChanged)
        onPresetListChanged();
    if (onStatusChanged)
        onStatusChanged();
}

void KorvaneSavePresetDrawer::lookAndFeelChanged()
{
    const auto* lookAndFeel = dynamic_cast<KorvaneLookAndFeel*> (&getLookAndFeel());
    // Under a look and feel of another class the cast gives null, and the muted colour comes from
    // theme 0 instead.
    const auto muted = (lookAndFeel != nullptr ? lookAndFeel->getPalette() : kvane::ui::themePalette (0)).textMuted;
    // Indexed like fields: name, author, bank, character, genre, tags, description.
    static const char* const placeholders[numFields] {
        kvane::ui::translatable ("Preset name"), kvane::ui::translatable ("Author"),   kvane::ui::translatable ("Bank"),
        kvane::ui::translatable ("Character"),   kvane::ui::translatable ("Genre"),    kvane::ui::translatable ("space separated tags"),
        kvane::ui::translatable ("Describe the preset..."),
    };
    for (size_t i = 0; i < fields.size(); ++i)
        kvane::ui::applyPlaceholder (fields[i], placeholders[i], muted); // catalogue: marked in the table above
}

void KorvaneSavePresetDrawer::resized()
{
    // Positions are absolute for a 760 by 720 drawer and do not follow the component's actual
    // size.
    background.setBounds (0, 0, 760, 720);
    title.setBounds (20, 12, 520, 25);
    for (size_t i = 0; i < captions.size(); ++i)
        captions[i].setBounds (captionBounds[i]);
    for (size_t i = 0; i < fields.size(); ++i)
        fields[i].setBounds (fieldBounds[i]);
    typeList.setBounds (390, 66, 350, 32);
    for (size_t i = 0; i < ratings.size(); ++i)
        ratings[i].setBounds (ratingBounds[i]);
    mpeToggle.setBounds (665, 438, 75, 34);
    // Starts 4 pixels below its caption, which ends at 503. Of the 105 pixels of height the panel
    // uses 40 for buttons and gap, leaving 65 for the four status lines.
    dependencyPanel.setBounds (20, 507, 720, 105);
    // Two pairs with 12 pixel gaps: delete ends at 190 and duplicate starts at 202, commit ends at
    // 568 and close starts at 580. Close ends at 740, which matches the left margin of 20.
    deleteButton.setBounds (20, 660, 170, 34);
    duplicateButton.setBounds (202, 660, 135, 34);
    commitButton.setBounds (423, 660, 145, 34);
    closeButton.setBounds (580, 660, 160, 34);
}
