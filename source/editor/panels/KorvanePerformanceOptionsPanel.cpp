/*
 * Fills the controls once in the constructor and wires each one to a processor call, so a user's
 * choice goes straight to the processor. A changed combo box then has updateDspText read
 * everything back, because one setting can alter what another box shows. That read-back sends no
 * notifications, which keeps a refresh from counting as a user's edit. Item ids, text tables and
 * lock names are matched by index or number alone, so their orders have to change together.
 */
#include "editor/panels/KorvanePerformanceOptionsPanel.h"

#include "editor/panels/PerformanceOptionsModel.h"
#include "processor/KorvaneAudioProcessor.h"
#include "ui/KorvaneLookAndFeel.h"
#include "ui/Translate.h"

namespace options = kvane::editor::performanceoptions;
using kvane::ui::translatable;

namespace
{
const char* const rowTexts[] { translatable ("POLYPHONY"), translatable ("LIMIT POLICY"), translatable ("LIVE QUALITY"),
                               translatable ("OFFLINE EXPORT") };
// Shares its index with options::lockNames and lockToggles: entry j labels the toggle that reads
// and writes lock name j, so reordering one table alone would put a label on the wrong lock.
const char* const lockTexts[] { translatable ("Lock Master Volume"), translatable ("Lock preset Quality"),
                                translatable ("Lock preset Polyphony"), translatable ("Lock MIDI / MPE settings"),
                                translatable ("Lock entire FX rack"), translatable ("Preserve previous FX tails") };
// Entry i becomes item id i + 2 of the limit policy box, id 1 being "Use preset limit".
const char* const forcedLimitTexts[] { translatable ("Force 4 voices"), translatable ("Force 8 voices"),
                                       translatable ("Force 16 voices"), translatable ("Force 32 voices"),
                                       translatable ("Force 64 voices") };
} // namespace

KorvanePerformanceOptionsPanel::KorvanePerformanceOptionsPanel (KorvaneAudioProcessor& p) : processor (p)
{
    setComponentID ("options.performance");

    titleLabel.setText ("PERFORMANCE / OPTIONS", juce::dontSendNotification);
    titleLabel.setFont (juce::Font (18.0f));
    dspHelpLabel.setText ("DSP = processing time / audio block budget. LATE counts over-budget callbacks, not driver dropouts.",
                          juce::dontSendNotification);
    dspHelpLabel.setFont (juce::Font (12.0f));
    for (auto* label : { &titleLabel, &dspLabel, &dspHelpLabel })
        addAndMakeVisible (*label);
    for (size_t i = 0; i < rowLabels.size(); ++i)
    {
        // catalogue: marked in rowTexts
        rowLabels[i].setText (rowTexts[i], juce::dontSendNotification);
        addAndMakeVisible (rowLabels[i]);
    }

    auto& polyphony = choices[0];
    // The voice count doubles as the item id, so getSelectedId gives setVoiceLimit the number
    // itself and updateDspText can select by count without a lookup.
    for (const int voices : { 4, 8, 16, 32, 64 })
        // catalogue: a voice count
        polyphony.addItem (juce::String (voices), voices);
    polyphony.setTooltip ("Edits the sound's limit in Use preset mode, or the global limit when Force is enabled. Older sounds default to 16.");

    auto& policy = choices[1];
    policy.addItem ("Use preset limit", 1);
    // "Force 16 voices" is entry 2 and so gets id 4; polyphonyOverrideForItem and
    // itemForPolyphonyOverride have to agree with this numbering.
    for (int i = 0; i < 5; ++i)
        // catalogue: marked in forcedLimitTexts
        policy.addItem (forcedLimitTexts[i], i + 2);

    choices[2].addItem ("Use preset quality", 1);
    choices[3].addItem ("Same as live quality", 1);
    // Live and offline quality use the same ids, 2 to 4 for the forced modes and 1 for not
    // forcing, because both boxes go through the same pair of conversion functions.
    for (int c = 2; c <= 3; ++c)
    {
        choices[(size_t) c].addItem ("Force ECO 1x", 2);
        choices[(size_t) c].addItem ("Force NORMAL 2x", 3);
        choices[(size_t) c].addItem ("Force HIGH 4x", 4);
    }
    choices[3].setTooltip ("Applied only when the host reports offline/non-realtime rendering. Realtime exports retain live quality.");

    for (size_t i = 0; i < choices.size(); ++i)
    {
        choices[i].setComponentID ("options.choice" + juce::String ((int) i));
        addAndMakeVisible (choices[i]);
    }
    choices[0].onChange = [this]
    {
        processor.setVoiceLimit (choices[0].getSelectedId());
        updateDspText();
    };
    // The setter has to come before the refresh: a new policy can change the effective polyphony,
    // which the first box and the DSP line then show.
    choices[1].onChange = [this]
    {
        processor.setPolyphonyOverride (options::polyphonyOverrideForItem (choices[1].getSelectedId()));
        updateDspText();
    };
    choices[2].onChange = [this]
    {
        processor.setEngineQualityOverride (options::qualityOverrideForItem (choices[2].getSelectedId()));
        updateDspText();
    };
    choices[3].onChange = [this]
    {
        processor.setRenderQualityOverride (options::qualityOverrideForItem (choices[3].getSelectedId()));
        updateDspText();
    };

    for (size_t j = 0; j < lockToggles.size(); ++j)
    {
        auto& toggle = lockToggles[j];
        // catalogue: marked in lockTexts
        toggle.setButtonText (lockTexts[j]);
        toggle.setComponentID (juce::String ("options.") + options::lockNames[j]);
        // j is captured by value since the loop variable is gone when the click comes. JUCE flips
        // a toggle button before calling onClick, so getToggleState is already the new state.
        toggle.onClick = [this, j] { processor.setLockFlag (options::lockNames[j], lockToggles[j].getToggleState()); };
        addAndMakeVisible (toggle);
    }
    // Indices 4 and 5 are the FX rack and FX tails entries of lockTexts; these tooltips have to
    // move with them.
    lockToggles[4].setTooltip ("Keeps rack controls, legacy effects, order and routing across sound loads and A/B. Does not freeze modulation routes.");
    lockToggles[5].setTooltip ("The previous rack receives silence and decays for up to 30 seconds. A new preset replaces the older spillover. Temporarily uses an extra rack's DSP.");

    closeButton.setButtonText ("CLOSE");
    resetMetersButton.setButtonText ("RESET METERS");
    panicButton.setButtonText ("PANIC");
    clearFxButton.setButtonText ("CLEAR FX");
    panicButton.setComponentID ("options.panic");
    clearFxButton.setComponentID ("options.clearFx");
    // Closing only hides the panel; the object and its callbacks live on until the owner destroys
    // it.
    closeButton.onClick = [this] { setVisible (false); };
    resetMetersButton.onClick = [this] { processor.requestDspStatisticsReset(); };
    panicButton.onClick = [this] { processor.panic(); };
    clearFxButton.onClick = [this] { processor.releaseFxHolds(); };
    for (auto* button : { &closeButton, &resetMetersButton, &panicButton, &clearFxButton })
        addAndMakeVisible (*button);

    // Comes last because a combo box can only select an id whose item has already been added.
    updateDspText();
}

// The callbacks capture this, so they are dropped while the whole panel still exists and no late
// change can call into it during teardown.
KorvanePerformanceOptionsPanel::~KorvanePerformanceOptionsPanel()
{
    for (auto& choice : choices)
        choice.onChange = nullptr;
    for (auto& toggle : lockToggles)
        toggle.onClick = nullptr;
}

// Everything is set with dontSendNotification. Otherwise selecting the effective polyphony in the
// first box would run its onChange: with a forced limit of 32, a mere refresh would pass 32 to
// setVoiceLimit, and the callback would call this method again.
void KorvanePerformanceOptionsPanel::updateDspText()
{
    // Read once, so the DSP line and the first box show the same number.
    const int polyphony = processor.getEffectivePolyphony();
    // catalogue: translated in dspLine
    dspLabel.setText (options::dspLine (processor.getDspLoadAverage(), processor.getDspLoadPeak(), processor.getDspActiveVoices(),
                                        polyphony, processor.getLateBlockCount()),
                      juce::dontSendNotification);
    choices[0].setSelectedId (polyphony, juce::dontSendNotification);
    choices[1].setSelectedId (options::itemForPolyphonyOverride (processor.getPolyphonyOverride()), juce::dontSendNotification);
    choices[2].setSelectedId (options::itemForQualityOverride (processor.getEngineQualityOverride()), juce::dontSendNotification);
    choices[3].setSelectedId (options::itemForQualityOverride (processor.getRenderQualityOverride()), juce::dontSendNotification);
    for (size_t j = 0; j < lockToggles.size(); ++j)
        lockToggles[j].setToggleState (processor.getLockFlag (options::lockNames[j]), juce::dontSendNotification);
}

void KorvanePerformanceOptionsPanel::resized()
{
    const int w = getWidth();
    // Two columns with margins of 22 and a gap of 8 take up 52. At a width of 700, c is 324: the
    // left column spans 22 to 346 and the right one 354 to 678. Even indices go left, odd ones
    // right, and i / 2 gives the row.
    const int c = (w - 52) / 2;
    const auto column = [c] (int i) { return i % 2 == 0 ? 22 : c + 30; };
    titleLabel.setBounds (22, 15, 500, 28);
    closeButton.setBounds (w - 98, 16, 78, 26); // room for the longest translation of CLOSE
    dspLabel.setBounds (22, 54, w - 44, 26);
    dspHelpLabel.setBounds (22, 82, w - 44, 34);
    for (int i = 0; i < 4; ++i)
    {
        rowLabels[(size_t) i].setBounds (column (i), 124 + 64 * (i / 2), c, 20);
        choices[(size_t) i].setBounds (column (i), 148 + 64 * (i / 2), c, 29);
    }
    for (int j = 0; j < 6; ++j)
        lockToggles[(size_t) j].setBounds (column (j), 264 + 34 * (j / 2), c, 29);
    resetMetersButton.setBounds (22, 382, 150, 30);
    clearFxButton.setBounds (182, 382, 150, 30);
    // Anchored to the right margin while its neighbours are anchored left; it stays clear of CLEAR
    // FX, which ends at 332, from a panel width of 504 up.
    panicButton.setBounds (w - 172, 382, 150, 30);
}

void KorvanePerformanceOptionsPanel::paint (juce::Graphics& g)
{
    const auto* lf = dynamic_cast<const KorvaneLookAndFeel*> (&getLookAndFeel());
    // The colours come from the theme palette, so under another look and feel nothing is drawn.
    if (lf == nullptr)
        return;
    const auto& palette = lf->getPalette();
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (palette.panelLow);
    g.fillRoundedRectangle (bounds, 8.0f);
    g.setColour (palette.accent0);
    // The 1.5 wide stroke is centred on its outline, so an inset of 1 keeps it inside the bounds;
    // the clamps stop a tiny panel from giving a negative size.
    g.drawRoundedRectangle (bounds.getX() + 1.0f, bounds.getY() + 1.0f, std::max (0.0f, bounds.getWidth() - 2.0f),
                            std::max (0.0f, bounds.getHeight() - 2.0f), 8.0f, 1.5f);
}
