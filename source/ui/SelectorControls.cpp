/*
 * Sets the style flags of buttons, offers two noise parameters as one list, and pairs a fixed
 * velocity switch with its level. The noise list works in both directions: attachments cache the
 * parameter values and select the matching item silently, while a user's choice is split back into
 * the two parameters inside one undo transaction. Both controls need bind() before they edit
 * anything, and binding again drops the old attachments first.
 */
#include "ui/SelectorControls.h"

#include "ui/ComponentProperties.h"
#include "ui/Translate.h"

#include <cmath>

namespace kvane::ui
{
// Writes all four flags on every call, so a button that changes role keeps nothing from the
// previous one. The role is a row of the table: 3 gives primary and chrome, while -1 or 6 falls
// back to row 0, with every flag off.
void setButtonRole (juce::Button& button, int role)
{
    struct Flags
    {
        bool quiet, primary, destructive, chrome;
    };
    static constexpr Flags table[] = {
        { false, false, false, false }, { true, false, false, false }, { false, true, false, false },
        { false, true, false, true },   { false, false, true, false }, { true, false, false, true },
    };
    const auto f = role >= 0 && role < (int) std::size (table) ? table[role] : table[0];
    auto& p = button.getProperties();
    p.set (props::quiet, f.quiet);
    p.set (props::primaryAction, f.primary);
    p.set (props::destructiveAction, f.destructive);
    p.set (props::chromeControl, f.chrome);
    button.repaint();
}
} // namespace kvane::ui

namespace
{
// The order is part of the parameter mapping: indices 0 to 2 are noiseType values, and later ones
// are noiseExtension plus 2. Moving an entry would change what stored values select.
const char* const noiseItems[] = {
    kvane::ui::translatable ("White"),
    kvane::ui::translatable ("Pink"),
    kvane::ui::translatable ("Brown"),
    kvane::ui::translatable ("Blue"),
    kvane::ui::translatable ("Violet"),
    kvane::ui::translatable ("Air"),
    kvane::ui::translatable ("Dark"),
    kvane::ui::translatable ("Crackle"),
    kvane::ui::translatable ("Geiger"),
    kvane::ui::translatable ("Rain"),
    kvane::ui::translatable ("Wind"),
    kvane::ui::translatable ("Ocean"),
    kvane::ui::translatable ("Digital"),
    kvane::ui::translatable ("Radio"),
    kvane::ui::translatable ("Steam"),
};
} // namespace

KorvaneNoiseSelector::KorvaneNoiseSelector()
{
    onChange = [this] { userSelected(); };
    setTooltip ("Procedural noise colour or texture. SUB OCTAVE changes only the sub oscillator.");
}

KorvaneNoiseSelector::~KorvaneNoiseSelector()
{
    onChange = nullptr;
}

void KorvaneNoiseSelector::bind (juce::AudioProcessorValueTreeState& tree)
{
    // The old attachments go before the list is cleared, so no callback from the previous tree
    // reaches a half-built box.
    attachments[0].reset();
    attachments[1].reset();
    state = &tree;
    clear (juce::dontSendNotification);
    // Item IDs start at 1 because a ComboBox reserves 0 for no selection.
    for (int i = 0; i < (int) std::size (noiseItems); ++i)
        addItem (noiseItems[i], i + 1);

    const char* const ids[] = { "noiseType", "noiseExtension" };
    for (int index = 0; index < 2; ++index)
    {
        auto* parameter = tree.getParameter (ids[index]);
        if (parameter == nullptr)
            continue;
        // Either parameter can change the shown item, so each callback stores its own value and
        // then selects from both.
        attachments[index] = std::make_unique<juce::ParameterAttachment> (
            *parameter,
            [this, index] (float value) {
                (index == 0 ? noiseType : noiseExtension) = (int) std::lround (value);
                showCurrentSound();
            },
            nullptr);
        attachments[index]->sendInitialUpdate();
    }
}

// An extension above 0 wins over the type: extension 1 selects ID 4, Blue, whatever the type is;
// with extension 0, type 2 selects ID 3, Brown. Selecting silently keeps a parameter change from
// coming back through onChange as a user edit.
void KorvaneNoiseSelector::showCurrentSound()
{
    // Values outside the list select nothing, so the box shows no selection.
    setSelectedId (noiseExtension > 0 ? noiseExtension + 3 : noiseType + 1, juce::dontSendNotification);
}

void KorvaneNoiseSelector::userSelected()
{
    // Taken before the writes, since their callbacks move the selection. Going from Blue to Pink,
    // writing noiseType 1 reselects Blue until the extension becomes 0.
    const int i = getSelectedItemIndex();
    if (state == nullptr || i < 0)
        return;
    auto* undo = state->undoManager;
    (void) state->copyState();
    if (undo != nullptr)
        undo->beginNewTransaction ("Select noise texture");
    // The inverse of showCurrentSound(): index 3 becomes extension 1 and leaves noiseType as it
    // was, while index 1 needs type 1 and extension 0, or the old extension would still win.
    if (i > 2)
    {
        setParameterValue ("noiseExtension", (float) (i - 2));
    }
    else
    {
        setParameterValue ("noiseType", (float) i);
        setParameterValue ("noiseExtension", 0.0f);
    }
    (void) state->copyState();
    if (undo != nullptr)
        undo->beginNewTransaction();
}

void KorvaneNoiseSelector::setParameterValue (const juce::String& parameterId, float plainValue)
{
    if (state == nullptr)
        return;
    auto* parameter = state->getParameter (parameterId);
    if (parameter == nullptr)
        return;
    // Compared in plain units with a tolerance for the conversion's rounding, so an unchanged
    // value sends the host no gesture.
    if (std::abs (parameter->convertFrom0to1 (parameter->getValue()) - plainValue) < 0.001f)
        return;
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    parameter->endChangeGesture();
}

KorvaneFixedVelocityControl::~KorvaneFixedVelocityControl()
{
    // The attachments refer to the slider and button, so they go while both controls still exist.
    sliderAttachment.reset();
    buttonAttachment.reset();
}

// The prefix only shapes component IDs; the parameter IDs are fixed, so every instance bound to
// the same tree edits the same pair.
void KorvaneFixedVelocityControl::bind (juce::AudioProcessorValueTreeState& tree, const juce::String& prefix)
{
    setComponentID (prefix);
    button.setButtonText ("Fix Level");
    button.setClickingTogglesState (true);
    button.setComponentID (prefix + ".enabled");
    button.setTooltip ("Use a fixed note velocity regardless of how hard you play.");
    kvane::ui::setButtonRole (button, 1);

    slider.setSliderStyle (juce::Slider::LinearBar);
    slider.setTextBoxStyle (juce::Slider::TextBoxLeft, false, 58, 24);
    slider.setRange (0.0, 127.0, 1.0);
    slider.setName ("fixedVelocityLevel");
    // The button beside it is the slider's caption: both edits are "Fix Level".
    slider.setTitle ("Fix Level");
    slider.setComponentID (prefix + ".level");
    slider.setTooltip ("Fixed velocity 0-127. Zero silences new notes. Applies to MIDI, the keyboard and ARP / "
                       "sequencer.");

    addAndMakeVisible (button);
    addAndMakeVisible (slider);
    // Emptied before the new bindings are made: plain assignment would destroy the old binding
    // last, and its release would strip the properties the new one had just given the control.
    sliderAttachment.reset();
    buttonAttachment.reset();
    buttonAttachment = kvane::ui::attachButton (tree, "fixedVelocityEnabled", button);
    sliderAttachment = std::make_unique<kvane::ui::ParameterBinding> (tree, "fixedVelocityLevel", slider);
}

void KorvaneFixedVelocityControl::resized()
{
    // The slider starts 6 units after the button and takes the rest, but never less than its text
    // box's 58: a width of 300 gives it 200, a width of 120 gives 58.
    button.setBounds (0, 0, 94, getHeight());
    slider.setBounds (100, 0, juce::jmax (getWidth() - 100, 58), getHeight());
}
