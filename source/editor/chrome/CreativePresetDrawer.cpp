/*
 * Connects the compare and variation controls to the preset library. A click changes the library
 * first, then updateCompareStatus reads back which slots are filled, and the optional
 * std::function hooks tell the editor what to refresh. The text, component ID and bounds of a
 * button sit in parallel tables indexed by the Button enum, and the section locks share one index
 * in the same way. The drawer holds no record of its own of the filled slots: it asks the library,
 * and the enabled state of RESTORE A then decides where open() puts the focus.
 */
#include "editor/chrome/CreativePresetDrawer.h"

#include "content/KorvanePresetLibrary.h"
#include "ui/LanguageTypography.h"
#include "ui/SelectorControls.h"
#include "ui/Translate.h"

namespace kvane::editor
{
unsigned int variationSeedFromText (const juce::String& text)
{
    // Read as 64 bits so that a ten-digit entry above the 32-bit range is still seen as too large
    // instead of wrapping: "9999999999" ends as 4294967295, "0042" as 42 and an empty field as 1.
    const auto value = text.trim().getLargeIntValue();
    if (value <= 0)
        return 1u;
    if (value >= 4294967296LL)
        return 4294967295u;
    return (unsigned int) value;
}

juce::String newSeedText (juce::Random& random)
{
    // nextInt covers the whole signed range, and the cast keeps its bits: -1 becomes 4294967295.
    // That is ten digits, the most the seed field accepts.
    const auto seed = (juce::uint32) random.nextInt();
    return juce::String (seed == 0 ? 1u : (unsigned int) seed);
}
} // namespace kvane::editor

namespace
{
// One entry per Button value, in enum order. A button added to the enum needs an entry here, in
// buttonIds and in buttonBounds, since the loops run to buttons.size() and index all three.
const char* const buttonTexts[] { kvane::ui::translatable ("CAPTURE A"), kvane::ui::translatable ("RESTORE A"),
                                  kvane::ui::translatable ("CAPTURE B"), kvane::ui::translatable ("RESTORE B"),
                                  kvane::ui::translatable ("SWAP A/B"),  kvane::ui::translatable ("NEW SEED"),
                                  kvane::ui::translatable ("RANDOMIZE"), kvane::ui::translatable ("MUTATE"),
                                  kvane::ui::translatable ("CLOSE") };
const char* const buttonIds[] { "compare.captureA", "compare.restoreA", "compare.captureB", "compare.restoreB",
                                "compare.swap", "", "", "", "compare.close" };
// The position is also the lock's index in the array passed to applyControlledVariation, so
// reordering these texts alone would make a button lock a different section from the one it names.
const char* const lockTexts[] { kvane::ui::translatable ("LOCK OSC"),  kvane::ui::translatable ("LOCK FILTER"),
                                kvane::ui::translatable ("LOCK MOD"),  kvane::ui::translatable ("LOCK FX"),
                                kvane::ui::translatable ("LOCK PERF"), kvane::ui::translatable ("LOCK VOICE") };

// Drawer coordinates, in the order of the Button enum.
const juce::Rectangle<int> buttonBounds[] { { 24, 92, 128, 34 },  { 160, 92, 128, 34 }, { 306, 92, 128, 34 },
                                            { 442, 92, 128, 34 }, { 590, 92, 128, 34 }, { 204, 176, 112, 32 },
                                            { 24, 326, 190, 40 }, { 224, 326, 190, 40 }, { 786, 414, 130, 36 } };
// Same order as lockTexts. Neighbours are 8 apart: the first ends at 24 + 125 = 149 and the second
// starts at 157.
const juce::Rectangle<int> lockBounds[] { { 24, 262, 125, 30 },  { 157, 262, 125, 30 }, { 290, 262, 125, 30 },
                                          { 423, 262, 115, 30 }, { 546, 262, 130, 30 }, { 684, 262, 130, 30 } };
} // namespace

KorvaneCreativePresetDrawer::KorvaneCreativePresetDrawer (KorvanePresetLibrary& lib) : library (lib)
{
    setComponentID ("drawer.compare");
    // The background is added first, so it lies behind the controls, and it lets clicks through to
    // the drawer.
    background.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (background);

    title.setText ("COMPARE A/B + CONTROLLED RANDOM / MUTATE", juce::dontSendNotification);
    title.setFont (kvane::ui::fontForLanguage (15.0f, juce::Font::bold));
    compareStatusLabel.setJustificationType (juce::Justification::centredLeft);
    compareStatusLabel.setMinimumHorizontalScale (0.72f);
    seedCaption.setText ("SEED", juce::dontSendNotification);
    amountCaption.setText ("AMOUNT", juce::dontSendNotification);
    locksCaption.setText ("SECTION LOCKS", juce::dontSendNotification);
    for (auto* label : { &title, &compareStatusLabel, &seedCaption, &amountCaption, &locksCaption })
        addAndMakeVisible (*label);

    // Digits only, so no minus sign can be typed. Ten characters are enough for the largest seed,
    // 4294967295; larger ten-digit entries are limited when the seed is read.
    seedEditor.setInputRestrictions (10, "0123456789");
    seedEditor.setText ("1337", false);
    seedEditor.setTooltip ("Deterministic 32-bit seed. The same sound, locks, amount and seed reproduce the same result.");
    addAndMakeVisible (seedEditor);

    amountSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    // Whole percent from 0 to 100. The library receives this number as it stands, 25 for 25 %, not
    // a fraction.
    amountSlider.setRange (0.0, 100.0, 1.0);
    amountSlider.setValue (25.0, juce::dontSendNotification);
    amountSlider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 54, 24);
    amountSlider.setTextValueSuffix (" %");
    amountSlider.setTooltip ("Randomize blends toward a seeded target. Mutate changes a seeded subset by a bounded amount.");
    addAndMakeVisible (amountSlider);

    for (size_t i = 0; i < buttons.size(); ++i)
    {
        buttons[i].setButtonText (buttonTexts[i]);
        buttons[i].setComponentID (buttonIds[i]);
        kvane::ui::setButtonRole (buttons[i], 1);
        addAndMakeVisible (buttons[i]);
    }
    // Has to follow the loop, which gives every button role 1 and would overwrite this one.
    kvane::ui::setButtonRole (buttons[mutate], 2);

    for (size_t i = 0; i < sectionLockButtons.size(); ++i)
    {
        sectionLockButtons[i].setButtonText (lockTexts[i]);
        sectionLockButtons[i].setTooltip ("Locked sections are never changed by Randomize or Mutate.");
        addAndMakeVisible (sectionLockButtons[i]);
    }

    buttons[captureA].setTooltip ("Capture the current sound into runtime Compare slot A.");
    buttons[captureB].setTooltip ("Capture the current sound into runtime Compare slot B.");
    buttons[restoreA].setTooltip ("Restore Compare A without loading another preset.");
    buttons[restoreB].setTooltip ("Restore Compare B without loading another preset.");
    buttons[swap].setTooltip ("Swap the stored A and B snapshots. The current sound is unchanged.");
    buttons[randomize].setTooltip ("Seeded sound variation, including wavetable banks, oscillator waves, warp and noise "
                                   "textures. Section locks preserve their complete sound; MIDI, routing and quality "
                                   "stay intact.");
    buttons[mutate].setTooltip ("Seeded subtle variation. At low Amount it changes fewer controls by smaller offsets.");

    buttons[captureA].onClick = [this] { capture (false); };
    buttons[captureB].onClick = [this] { capture (true); };
    buttons[restoreA].onClick = [this] { restore (false); };
    buttons[restoreB].onClick = [this] { restore (true); };
    buttons[swap].onClick = [this]
    {
        // Also when nothing was swapped, so the library's reason shows.
        library.swapCompare();
        updateCompareStatus();
        statusChanged();
    };
    buttons[newSeed].onClick = [this]
    {
        // catalogue: a number
        seedEditor.setText (kvane::editor::newSeedText (juce::Random::getSystemRandom()), false);
    };
    buttons[randomize].onClick = [this] { runControlledVariation (true); };
    buttons[mutate].onClick = [this] { runControlledVariation (false); };
    buttons[closeButton].onClick = [this] { close(); };

    // Starts hidden. No hook is connected during construction, so the status call below fills the
    // label, the enabled states and compareTooltip without reaching the editor, which asks again
    // once it has set its hooks.
    setVisible (false);
    updateCompareStatus();
}

KorvaneCreativePresetDrawer::~KorvaneCreativePresetDrawer() = default;

void KorvaneCreativePresetDrawer::open()
{
    // Comes before the focus choice, which reads whether RESTORE A is enabled; the library may
    // have gained a snapshot since the drawer was last shown.
    updateCompareStatus();
    setVisible (true);
    // False leaves the keyboard focus alone; the button chosen below takes it.
    toFront (false);
    auto& focus = buttons[restoreA].isEnabled() ? buttons[restoreA] : buttons[captureA];
    // JUCE expects a component to be on screen when it grabs the focus, and the drawer can be
    // visible while its parent is not showing.
    if (focus.isShowing())
        focus.grabKeyboardFocus();
}

// Also runs onClosed when the drawer was already hidden, so a hook must cope with repeated calls.
// The editor's hook sets the A/B button without a notification, so it does not lead back here.
void KorvaneCreativePresetDrawer::close()
{
    setVisible (false);
    if (onClosed)
        onClosed();
}

void KorvaneCreativePresetDrawer::updateCompareStatus()
{
    const bool a = library.hasCompareSnapshot (false);
    const bool b = library.hasCompareSnapshot (true);
    // The value of a 'LABEL: value' piece is kept as data when the label
    // translates its text piece by piece between the bars, so the slot's state
    // goes in already translated.
    const auto slot = [] (bool captured) { return captured ? kvane::ui::translate ("CAPTURED") : kvane::ui::translate ("EMPTY"); };
    // catalogue: marked pieces joined by bars, the slots' states translated above
    compareStatusLabel.setText (juce::String ("COMPARE  |  A: ") + slot (a) + "  |  B: " + slot (b)
                             + "  |  " + kvane::ui::translatable ("snapshots are runtime-only"),
                         juce::dontSendNotification);
    // Each restore needs its own slot filled, while a single filled slot is enough for a swap:
    // with A captured and B empty, RESTORE A and SWAP are enabled and RESTORE B is not.
    buttons[restoreA].setEnabled (a);
    buttons[restoreB].setEnabled (b);
    buttons[swap].setEnabled (a || b);
    // Translated whole with the state words as arguments, so a language can place them where its
    // grammar wants. The text is kept as well as sent, which lets getCompareTooltip answer without
    // a hook.
    compareTooltip = kvane::ui::translateWithArgs ("Compare captured sounds. A: %1, B: %2. Open Capture / Restore controls.",
                                                   { a ? kvane::ui::translate ("captured") : kvane::ui::translate ("empty"),
                                                     b ? kvane::ui::translate ("captured") : kvane::ui::translate ("empty") });
    if (onCompareTooltipChanged)
        onCompareTooltipChanged (compareTooltip);
}

unsigned int KorvaneCreativePresetDrawer::getVariationSeed() const
{
    return kvane::editor::variationSeedFromText (seedEditor.getText());
}

// Order matters here: fill A if it is empty, change the sound, then capture B. A filled A is left
// alone, so after several runs in a row it still holds the starting point and B the latest result.
void KorvaneCreativePresetDrawer::runControlledVariation (bool randomizeSound)
{
    // A keeps the sound from before the first variation, so it can always be restored.
    if (! library.hasCompareSnapshot (false))
        library.captureCompare (false, true);

    // Must have as many elements as sectionLockButtons, whose size bounds the loop. A set toggle
    // means locked.
    bool locks[6];
    for (size_t i = 0; i < sectionLockButtons.size(); ++i)
        locks[i] = sectionLockButtons[i].getToggleState();

    const auto changes = library.applyControlledVariation (getVariationSeed(), (float) amountSlider.getValue(),
                                                           randomizeSound, locks);
    if (changes <= 0)
        return; // the library has said why

    // Reached only when something changed, so a run without effect leaves the earlier B snapshot
    // in place.
    library.captureCompare (true, false);
    updateCompareStatus();
    statusChanged();
    if (onSoundChanged)
        onSoundChanged();
}

// Capturing leaves the sound as it is, so only the status is reported and onSoundChanged is not
// called.
void KorvaneCreativePresetDrawer::capture (bool slotB)
{
    library.captureCompare (slotB, true);
    updateCompareStatus();
    statusChanged();
}

void KorvaneCreativePresetDrawer::restore (bool slotB)
{
    if (! library.restoreCompare (slotB))
        return;
    updateCompareStatus();
    statusChanged();
    if (onSoundChanged)
        onSoundChanged();
}

void KorvaneCreativePresetDrawer::statusChanged()
{
    if (onStatusChanged)
        onStatusChanged();
}

void KorvaneCreativePresetDrawer::resized()
{
    // Fixed design coordinates that rely on the editor giving the drawer the same 940 x 480. The
    // right margin equals the left one: CLOSE ends at 786 + 130 = 916, as does the status label at
    // 24 + 892, leaving 24.
    background.setBounds (0, 0, 940, 480);
    title.setBounds (24, 16, 680, 28);
    compareStatusLabel.setBounds (24, 52, 892, 24);
    seedCaption.setBounds (24, 156, 120, 17);
    seedEditor.setBounds (24, 176, 170, 32);
    amountCaption.setBounds (350, 156, 170, 17);
    amountSlider.setBounds (350, 174, 330, 36);
    locksCaption.setBounds (24, 238, 180, 17);
    for (size_t i = 0; i < buttons.size(); ++i)
        buttons[i].setBounds (buttonBounds[i]);
    for (size_t i = 0; i < sectionLockButtons.size(); ++i)
        sectionLockButtons[i].setBounds (lockBounds[i]);
}
