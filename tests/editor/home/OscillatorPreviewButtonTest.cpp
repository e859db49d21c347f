// The oscillator previews' pause buttons: each one names its own oscillator
// for assistive technology, starts with the tooltip that explains the pause,
// and after a pause and a resume carries the running tooltip that explains the
// brightness instead; a click touches only its own preview. Controls whose
// visible text does not say what they do (the two CHARACTER buttons, the
// textless previews) keep the titles that do through the language pass.

#include "HomeTestSupport.h"

#include "ui/ComponentProperties.h"
#include "ui/InterfaceLanguage.h"
#include "ui/LanguageTypography.h"

#include <gtest/gtest.h>

namespace
{
const juce::String initialTip ("Click to pause the waveform animation. Click again to resume. WT POS remains editable.");
const juce::String pausedTip ("Animation paused. Click to resume. WT POS remains editable.");
const juce::String runningTip ("Click to pause waveform animation. Brightness follows velocity and routed filters.");
} // namespace

TEST (OscillatorPreviewButton, EachPreviewNamesItsOscillatorAndSwitchesOnlyItsOwnTooltip)
{
    kvane::test::ShownHome h;
    auto& d = h.dashboard;
    const struct
    {
        const char* id;
        const char* title;
    } previews[] { { "home.osc1.preview", "OSC A animation" },
                   { "home.osc2.preview", "OSC B animation" },
                   { "home.osc3.preview", "OSC C animation" },
                   { "home.osc4.preview", "OSC D animation" } };
    for (int n = 0; n < 4; ++n)
    {
        auto& preview = d.getOscillatorControls (n).preview;
        EXPECT_EQ (preview.getComponentID(), previews[n].id);
        EXPECT_EQ (preview.getTitle(), previews[n].title);
        EXPECT_EQ (preview.getName(), "Oscillator preview");
        EXPECT_TRUE (preview.getButtonText().isEmpty()) << "the language pass titles a button after its text";
        EXPECT_EQ (preview.getTooltip(), initialTip) << n;
    }

    // Click after click on one preview; the table gives every preview's
    // tooltip and pause after each click.
    const struct
    {
        int clicked;
        const juce::String* tips[4];
    } steps[] {
        { 1, { &initialTip, &pausedTip, &initialTip, &initialTip } },
        { 1, { &initialTip, &runningTip, &initialTip, &initialTip } },
        { 3, { &initialTip, &runningTip, &initialTip, &pausedTip } },
        { 1, { &initialTip, &pausedTip, &initialTip, &pausedTip } },
        { 3, { &initialTip, &pausedTip, &initialTip, &runningTip } },
    };
    for (const auto& step : steps)
    {
        d.getOscillatorControls (step.clicked).preview.onClick();
        for (int n = 0; n < 4; ++n)
        {
            auto& preview = d.getOscillatorControls (n).preview;
            const bool paused = step.tips[n] == &pausedTip;
            EXPECT_EQ (preview.getTooltip(), *step.tips[n]) << "after a click on " << step.clicked << ", preview " << n;
            EXPECT_EQ (d.isPreviewPaused (n), paused) << n;
            EXPECT_EQ ((bool) preview.getProperties()[kvane::ui::props::paused], paused) << n;
        }
    }
}

TEST (HomeAccessibleTitles, ControlsThatNameMoreThanTheirTextKeepItThroughTheLanguagePass)
{
    struct EnglishAfterwards
    {
        ~EnglishAfterwards() { kvane::ui::setInterfaceLanguage ("en", false); }
    } const english;
    kvane::test::ShownHome h;
    auto& d = h.dashboard;
    struct Case
    {
        const char* language;
        const char* character[2];
    };
    const Case cases[] { { "en", { "Filter 1 character", "Filter 2 character" } },
                         { "de", { "Filter 1 \xe2\x80\x93 Charakter", "Filter 2 \xe2\x80\x93 Charakter" } },
                         { "en", { "Filter 1 character", "Filter 2 character" } } };
    for (const auto& c : cases)
    {
        ASSERT_TRUE (kvane::ui::setInterfaceLanguage (c.language, false));
        kvane::ui::localiseComponentTree (d); // as the editor runs it after a language change
        for (int f = 0; f < 2; ++f)
        {
            auto& character = d.getFilterControls (f).character;
            EXPECT_EQ (character.getButtonText(), "CHARACTER");
            EXPECT_EQ (character.getTitle(), juce::String::fromUTF8 (c.character[f])) << c.language;
        }
        for (int n = 0; n < 4; ++n)
        {
            auto& preview = d.getOscillatorControls (n).preview;
            EXPECT_EQ (preview.getName(), "Oscillator preview");
            EXPECT_EQ (preview.getTitle(), "OSC " + juce::String::charToString ((juce::juce_wchar) ('A' + n)) + " animation") << c.language;
        }
    }
}
