// One picture per script the interface is translated into (Arabic,
// Devanagari, Thai, Japanese, Korean, simplified and traditional Chinese),
// written to "ui-gallery" next to the test binary (build/tests/ui-gallery/
// script-NAME.png) so a person can check the shaping: the real catalogue's
// texts on buttons, a toggle, a combo box, tabs, labels that wrap, and a
// sentence mixing the script with the product name and digits, a tooltip.

#include "GallerySupport.h"
#include "LanguageTestSupport.h"
#include "ui/ComponentProperties.h"
#include "ui/KorvaneLookAndFeel.h"
#include "ui/Translate.h"
#include "platform/TextShaping.h"
#include "UiTestSupport.h"

#include <gtest/gtest.h>

namespace props = kvane::ui::props;

namespace
{
// A tooltip as the tooltip window draws it, sized by the look-and-feel.
struct TooltipSample : public juce::Component
{
    // Long enough to need wrapping at the panel's width.
    static constexpr const char* tip = "Release runs from the current envelope level to zero after Note Off. A zero "
                                       "level has no tail. ENV 2-4 act while the AMP envelope keeps the voice alive.";

    // Only the width and height of the computed bounds are used, so the tooltip is drawn at this
    // component's top left corner wherever the look-and-feel would have placed it.
    void paint (juce::Graphics& g) override
    {
        const auto bounds = getLookAndFeel().getTooltipBounds (tip, { 0, 0 }, getLocalBounds());
        getLookAndFeel().drawTooltip (g, tip, bounds.getWidth(), bounds.getHeight());
    }
};

// Has to be built after the language is set, because the constructor translates some texts itself,
// such as the combo box items. The test therefore makes a new panel for each script.
struct ScriptPanel : public kvane::test::GalleryBoard
{
    juce::TabbedButtonBar tabs { juce::TabbedButtonBar::TabsAtTop };

    // Pass literal for a text that is already translated or filled in. It is then no catalogue key
    // any more, and the property marks it as one to show as it stands.
    juce::Label& label (juce::Rectangle<int> bounds, const juce::String& text, float height, bool literal = false)
    {
        auto& l = add<juce::Label> (bounds, juce::String(), text);
        l.setFont (juce::Font (height));
        l.setJustificationType (juce::Justification::centredLeft);
        if (literal)
            l.getProperties().set (props::kvaneLiteralText, true);
        return l;
    }

    ScriptPanel()
    {
        label ({ 12, 8, 300, 26 }, "SOUND DESIGN", 19.0f);
        label ({ 12, 36, 360, 18 },
               kvane::ui::translate ("Korvane %1 is available").replace ("%1", "2.4.1"), 13.0f, true);
        // The box is only 40 units high and 200 wide, so this sentence has to wrap.
        label ({ 12, 58, 200, 40 }, "Your presets and wavetables stay where they are.", 12.0f);

        add<juce::TextButton> (juce::Rectangle<int> { 230, 62, 110, 26 }, "CHECK NOW");
        auto& row = add<juce::TextButton> (juce::Rectangle<int> { 350, 62, 120, 24 }, "WAVETABLE");
        row.getProperties().set (props::fxRow, true);
        row.setToggleState (true, juce::dontSendNotification);

        add<juce::ToggleButton> (juce::Rectangle<int> { 12, 104, 460, 24 },
                                 "Automatically check for updates (once a day)")
            .setToggleState (true, juce::dontSendNotification);

        // JUCE keeps id 0 for no selection, so the ids start at 1. The count grows with each item,
        // giving 1 to 3, and selecting id 3 shows Ocean.
        auto& box = add<juce::ComboBox> (juce::Rectangle<int> { 12, 136, 150, 26 });
        for (const auto* item : { "White", "Brown", "Ocean" })
            box.addItem (kvane::ui::translate (item), box.getNumItems() + 1);
        box.setSelectedId (3, juce::dontSendNotification);

        int x = 176;
        for (const auto* name : { "ATTACK", "DECAY", "SUSTAIN", "RELEASE" })
        {
            auto& knob = add<juce::Slider> (juce::Rectangle<int> { x, 132, 50, 34 },
                                             juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
            knob.setRange (0.0, 1.0);
            knob.setValue (0.6);
            // The caption is 8 units wider than its knob and starts 4 to the left, which keeps it
            // centred below. With a pitch of 62, neighbouring captions of 58 stay 4 units apart.
            label ({ x - 4, 166, 58, 14 }, name, 10.0f).setJustificationType (juce::Justification::centred);
            x += 62;
        }

        for (const auto* name : { "WAVETABLE", "OUTPUT", "UPDATES" })
            tabs.addTab (name, juce::Colours::transparentBlack, -1);
        // Choosing the middle tab puts a selected tab between two unselected ones in the picture.
        tabs.setCurrentTabIndex (1);
        tabs.setBounds (12, 188, 300, 26);
        addAndMakeVisible (tabs);

        add<TooltipSample> (juce::Rectangle<int> { 12, 226, 460, 60 });
    }

    // The fill makes the picture opaque where no control lies. The test reads such a spot near the
    // corner, since the first label starts at 12, 8.
    void paint (juce::Graphics& g) override
    {
        g.fillAll (findColour (juce::ResizableWindow::backgroundColourId));
    }
};
} // namespace

TEST (ScriptGallery, OnePicturePerScriptInTheBuildFolder)
{
    ASSERT_TRUE (kvane::test::galleryFolder ("ui-gallery").createDirectory());

    const std::pair<const char*, const char*> scripts[] = {
        { "ar", "arabic" }, { "hi", "devanagari" }, { "th", "thai" }, { "ja", "japanese" },
        { "ko", "korean" }, { "zh-Hans", "chinese-simplified" }, { "zh-Hant", "chinese-traditional" },
    };
    // Held outside the loop, so it spans every language switch and is destroyed after the
    // look-and-feel.
    kvane::test::LanguageStateGuard guard;
    KorvaneLookAndFeel laf;
    for (const auto& [code, name] : scripts)
    {
        // A language that cannot be set ends the test, since its picture would show another
        // script. The checks below only record a failure and let the remaining pictures be
        // written.
        ASSERT_TRUE (kvane::ui::setInterfaceLanguage (code, false));
        // The pictures show the shaped path: the catalogue's texts are in the script.
        EXPECT_TRUE (kvane::platform::needsShaping (kvane::ui::translate ("SOUND DESIGN"))) << code;

        ScriptPanel panel;
        // The widest rows end at 472 and the tooltip area at 286, so this leaves a margin around
        // them. Painted at scale 2, the picture is 968 by 584 pixels.
        panel.setSize (484, 292);
        panel.setLookAndFeel (&laf);
        const auto image = kvane::test::paintToImage (panel, 2.0f);
        // The panel borrows the look-and-feel without owning it, so it lets go of it before being
        // destroyed at the end of each round.
        panel.setLookAndFeel (nullptr);
        EXPECT_EQ (image.getPixelAt (2, 2).getAlpha(), 255) << code;

        kvane::test::writeGalleryPng (image, juce::String ("script-") + name, "ui-gallery");
    }
}
