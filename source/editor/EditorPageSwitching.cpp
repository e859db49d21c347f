// Page switching, the CHARACTER page's views and the window background.

#include "editor/KorvaneAudioProcessorEditor.h"

#include "processor/KorvaneAudioProcessor.h"
#include "ui/InterfaceLanguage.h"
#include "editor/panels/KeptPicture.h"
#include "ui/LanguageTypography.h"
#include "ui/TextHelpers.h"
#include "ui/TextSizePreference.h"
#include "ui/Translate.h"

namespace
{
constexpr int characterBackground = 3; // index of the CHARACTER page in pageBackgrounds

const char* const characterSubtitles[] {
    kvane::ui::translatable ("Filter models, oscillator Warp and shared unison character."),
    kvane::ui::translatable ("Choose independent source engines for A-D; blend their characters through Rizovi Dire."),
    kvane::ui::translatable ("Shape four operators with ratios, envelopes, feedback and index modulation."),
};

// The window under the pages: the header band with its plates, the preset's
// name and where it comes from, and the status line's rule and caption.
void paintWindowBands (juce::Graphics& g, const kvane::ui::ThemePalette& palette, float uiScale, const juce::String& presetName,
                       const juce::String& sourceLine, const juce::String& stepScope)
{
    g.fillAll (palette.windowBackground);
    g.addTransform (juce::AffineTransform::scale (uiScale));

    // Header band, its rule and the separator right of the logo.
    g.setGradientFill (juce::ColourGradient (palette.surfaceLow.brighter (0.06f), 0.0f, 0.0f, palette.windowBackground,
                                             1600.0f, 60.0f, false));
    g.fillRect (0, 0, 1600, 60);
    g.setColour (palette.outline);
    g.drawHorizontalLine (59, 0.0f, 1600.0f);
    g.setColour (palette.outlineStrong.withAlpha (0.55f));
    g.drawVerticalLine (204, 16.0f, 43.0f);

    // Preset plate with its accent bar, and the meter plate.
    g.setColour (palette.inset);
    g.fillRoundedRectangle ({ 598.0f, 5.0f, 260.0f, 49.0f }, 4.0f);
    g.setColour (palette.outline.withAlpha (0.7f));
    g.drawRoundedRectangle ({ 598.0f, 5.0f, 260.0f, 49.0f }, 4.0f, 0.8f);
    g.setColour (palette.accent (0).withAlpha (0.68f));
    g.fillRoundedRectangle ({ 599.0f, 6.0f, 3.0f, 47.0f }, 1.5f);
    g.setColour (palette.inset.withAlpha (0.48f));
    g.fillRoundedRectangle ({ 1338.0f, 5.0f, 242.0f, 49.0f }, 4.0f);
    g.setColour (palette.outline.withAlpha (0.42f));
    g.drawRoundedRectangle ({ 1338.0f, 5.0f, 242.0f, 49.0f }, 4.0f, 0.8f);

    // The current preset's name and where it comes from.
    // drawScaledFittedText applies the text size itself: the fonts are set at their nominal heights.
    g.setColour (palette.textPrimary);
    g.setFont (kvane::ui::fontForLanguage (16.0f, juce::Font::bold));
    kvane::ui::drawScaledFittedText (g, presetName, { 610, 9, 236, 24 }, juce::Justification::centred, 1, 0.72f);

    g.setColour (palette.textSecondary);
    g.setFont (kvane::ui::fontForLanguage (11.0f, juce::Font::plain));
    if (stepScope.isEmpty())
    {
        kvane::ui::drawScaledFittedText (g, sourceLine, { 610, 32, 236, 15 },
                                         kvane::ui::justificationForText (sourceLine, juce::Justification::centred), 1, 0.72f);
    }
    else
    {
        // "<" and ">" step through a search: said in the accent beside where
        // the preset comes from, so the steps are not taken for the library's.
        kvane::ui::drawScaledFittedText (g, sourceLine, { 610, 32, 114, 15 },
                                         kvane::ui::justificationForText (sourceLine, juce::Justification::centredRight), 1, 0.72f);
        g.setColour (palette.accent (0));
        kvane::ui::drawScaledFittedText (g, stepScope, { 732, 32, 114, 15 },
                                         kvane::ui::justificationForText (stepScope, juce::Justification::centredLeft), 1, 0.72f);
    }

    // The status line's rule and the caption of the scale choice.
    g.setColour (palette.outline);
    g.drawHorizontalLine (975, 0.0f, 1600.0f);
    g.setColour (palette.textMuted);
    g.setFont (kvane::ui::fontForLanguage (9.0f, juce::Font::plain));
    kvane::ui::drawLocalisedText (g, "UI SCALE", { 1438, 977, 65, 20 }, juce::Justification::centredRight);
}
} // namespace

void KorvaneAudioProcessorEditor::showPage (int pageIndex)
{
    if (pageIndex < 0 || pageIndex >= pageTabs.getNumTabs())
        return;
    pageTabs.setCurrentTabIndex (pageIndex, true);
    // Every page switch closes the three drawers and turns A/B off, even when
    // the page does not change.
    closePresetDrawers();
    refreshPageNavigation();
    resized();
}

int KorvaneAudioProcessorEditor::getCurrentPage() const { return pageTabs.getCurrentTabIndex(); }

void KorvaneAudioProcessorEditor::stepPage (int direction)
{
    const int current = getCurrentPage();
    int position = 0;
    for (int i = 0; i < numPages; ++i)
        if (navigationOrder[(size_t) i] == current)
            position = i;
    showPage (navigationOrder[(size_t) ((position + direction % numPages + numPages) % numPages)]);
}

void KorvaneAudioProcessorEditor::refreshPageNavigation()
{
    const int current = getCurrentPage();
    pageSelector.setSelectedId (current + 1, juce::dontSendNotification);
    navigationBar.setVisible (true);
    for (int i = 0; i < numPages; ++i)
        pageButtons[(size_t) i].setToggleState (current == navigationOrder[(size_t) i], juce::dontSendNotification);
    navigationBar.toFront (false);
}

void KorvaneAudioProcessorEditor::setCharacterView (int view)
{
    characterView = juce::jlimit (0, 2, view);
    if (oscillatorLabPanel != nullptr)
        oscillatorLabPanel->setFmMode (characterView == 2);
    resized();
    applyCharacterView();
}

void KorvaneAudioProcessorEditor::applyCharacterView()
{
    const bool filters = characterView == 0;
    showCharacterFilterControls (filters);
    for (auto& visual : moduleVisuals)
        if (visual != nullptr && visual->getParentComponent() == &characterPage)
            visual->setVisible (filters);

    auto& background = pageBackgrounds[characterBackground];
    background.setHeading ("TONE / CHARACTER", characterSubtitles[characterView]);
    if (! filters)
        background.setSections ({});
    background.repaint();

    if (oscillatorLabPanel != nullptr)
        oscillatorLabPanel->setVisible (! filters);
    for (int i = 0; i < 3; ++i)
        characterViewButtons[(size_t) i].setToggleState (i == characterView, juce::dontSendNotification);
}

void KorvaneAudioProcessorEditor::paint (juce::Graphics& g)
{
    const auto& palette = lookAndFeel.getPalette();
    auto& library = korvaneProcessor.getPresetLibrary();
    const char* const sources[] { kvane::ui::translatable ("Factory"), kvane::ui::translatable ("User"),
                                  kvane::ui::translatable ("Project") };
    // The type is a list of ours (a type a file brings and we lack stays as it is).
    const auto sourceLine = kvane::ui::translate (sources[juce::jlimit (0, 2, library.getCurrentPresetSource())]) + "  /  "
                            + kvane::ui::translate (library.getCurrentCategory()); // catalogue: a preset type
    const auto presetName = library.getCurrentPresetName();

    // The window's bands change only with the theme, the scale, the language
    // and the preset shown, while the display and the meter over the header
    // repaint on every frame: the bands are drawn once into a kept picture
    // and copied under them.
    const auto colours = [] (juce::Colour a, juce::Colour b) { return juce::String::toHexString ((juce::int64) a.getARGB() << 32 | b.getARGB()); };
    const auto key = palette.id + "|" + colours (palette.windowBackground, palette.surfaceLow) + colours (palette.outline, palette.outlineStrong)
                     + colours (palette.inset, palette.accent (0)) + colours (palette.textPrimary, palette.textSecondary)
                     + colours (palette.textMuted, {}) + "|" + juce::String (uiScale) + "|" + juce::String (kvane::ui::languageRevision()) + "|"
                     + juce::String (kvane::ui::textSizePreference().revision) + "|" + presetName + "|" + sourceLine + "|" + presetStepScope;
    kvane::ui::drawKeptPicture (g, *this, key, [&] (juce::Graphics& still) {
        paintWindowBands (still, palette, uiScale, presetName, sourceLine, presetStepScope);
    });
}
