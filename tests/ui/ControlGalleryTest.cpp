// Renders every control kind in every theme, one PNG per theme, into
// "ui-gallery" next to the test binary (build/tests/ui-gallery), so a person
// can look at the result. The test also checks that every theme's picture is
// fully painted and differs from the others.

#include "GallerySupport.h"
#include "ui/ChromeWidgets.h"
#include "ui/ComponentProperties.h"
#include "ui/KorvaneDial.h"
#include "ui/KorvaneLatchKeyboard.h"
#include "ui/KorvaneLookAndFeel.h"
#include "ui/KorvanePageBackground.h"
#include "ui/SelectorControls.h"
#include "ui/WavetableDisplay.h"
#include "processor/KorvaneKeyboardLatch.h"
#include "UiTestSupport.h"

#include <gtest/gtest.h>

using kvane::KorvaneKeyboardLatch;

namespace props = kvane::ui::props;

namespace
{
// The board with one of everything on it. Member order matters: the latch refers to keyboardState
// and the keyboard to both, so they are built in that order and destroyed in reverse. The
// parameter fixture likewise comes before the dial and the noise selector that bind to its tree.
struct Gallery : public kvane::test::GalleryBoard
{
    kvane::test::ParameterTreeFixture parameters;
    juce::MidiKeyboardState keyboardState;
    KorvaneKeyboardLatch latch { keyboardState };

    KorvanePageBackground page;
    KorvaneDial dial;
    KorvaneNoiseSelector noise;
    KorvaneLatchKeyboard keyboard { keyboardState, latch };

    // Each role becomes a property set to true on the button, which is how the look and feel can
    // tell roles apart without subclasses. An empty list gives a plain button.
    juce::TextButton& button (juce::Rectangle<int> r, const char* text, std::initializer_list<juce::Identifier> roles,
                              bool on = false, bool enabled = true)
    {
        auto& b = add<juce::TextButton> (r, text);
        for (const auto& role : roles)
            b.getProperties().set (role, true);
        // The state is for show, so no click or state callbacks are sent.
        b.setToggleState (on, juce::dontSendNotification);
        b.setEnabled (enabled);
        return b;
    }

    juce::Slider& knob (juce::Rectangle<int> r, double lo, double hi, double value)
    {
        auto& s = add<juce::Slider> (r, juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
        // Angles are in radians clockwise from the top: 225 to 495 degrees, a sweep of 270 with
        // the gap at the bottom. The last argument stops a drag at the ends instead of wrapping
        // round.
        s.setRotaryParameters (3.926991f, 8.63938f, true);
        // The range has to come before the value, because a slider limits its value to the range
        // it has at that moment. Set the other way round, the bipolar knob's -0.4 would be cut to
        // 0 by the default range.
        s.setRange (lo, hi);
        s.setValue (value);
        return s;
    }

    Gallery()
    {
        // Sized first, since the page takes its bounds from the board on the next line.
        setSize (900, 620);
        page.setBounds (getLocalBounds());
        page.setHeading ("MODULATION", "Every control of the interface");
        page.setSections ({ { { 16, 90, 420, 250 }, "BUTTONS", "roles and states", 0, false },
                            { { 452, 90, 432, 250 }, "KNOBS", "cap, arcs, modulation", 1, true },
                            { { 16, 356, 868, 120 }, "SELECTORS", "", 3, false } });
        // Added before the controls, so it lies behind them; added last, it would cover them all.
        addAndMakeVisible (page);

        // Rows of buttons inside the first section's rectangle. Its coordinates and those of the
        // controls are both relative to the board, so moving a section means moving its controls
        // too.
        button ({ 30, 130, 120, 26 }, "Plain", {});
        button ({ 160, 130, 120, 26 }, "Primary", { props::primaryAction });
        button ({ 290, 130, 130, 26 }, "Delete", { props::destructiveAction });
        button ({ 30, 166, 120, 26 }, "Quiet", { props::quiet });
        button ({ 160, 166, 120, 26 }, "Toggled", {}, true);
        button ({ 290, 166, 130, 26 }, "Disabled", {}, false, false);
        button ({ 30, 202, 190, 30 }, "CHORUS", { props::fxRow }, true);
        button ({ 230, 202, 190, 30 }, "NOISE", { props::sourceRow });
        button ({ 30, 242, 40, 30 }, "", { props::power }, true);
        button ({ 80, 242, 30, 30 }, "DELAY", { props::fxRow });
        auto& toggle = add<juce::ToggleButton> (juce::Rectangle<int> { 120, 244, 140, 26 }, "Retrigger");
        toggle.setToggleState (true, juce::dontSendNotification);
        add<juce::ToggleButton> (juce::Rectangle<int> { 270, 244, 150, 26 }, "Legato");

        knob ({ 470, 130, 60, 60 }, 0.0, 1.0, 0.65);
        knob ({ 540, 130, 60, 60 }, -1.0, 1.0, -0.4); // bipolar
        auto& modulated = knob ({ 610, 130, 60, 60 }, 0.0, 1.0, 0.3);
        // A modulation range from 0.2 to 0.8 around the knob's own 0.3, wide enough on both sides
        // to be seen in the picture.
        modulated.getProperties().set (props::kvaneModRangeMin, 0.2);
        modulated.getProperties().set (props::kvaneModRangeMax, 0.8);
        auto& effective = knob ({ 680, 130, 60, 60 }, 0.0, 1.0, 0.25);
        // Placed well away from the knob's value of 0.25, so that the two positions can be told
        // apart.
        effective.getProperties().set (props::kvaneEffectivePosition, 0.7);
        auto& tinted = knob ({ 750, 130, 60, 60 }, 0.0, 1.0, 0.5);
        tinted.getProperties().set (props::fxEditorTint, true);
        tinted.getProperties().set (props::accentRole, 2);
        knob ({ 820, 140, 40, 40 }, 0.0, 1.0, 0.8).setEnabled (false);

        dial.bind (parameters.tree, "lfo1RateHz", "RATE", "Hz", 1);
        dial.setBounds (470, 200, 80, 100);
        addAndMakeVisible (dial);

        auto& linear = add<juce::Slider> (juce::Rectangle<int> { 570, 210, 300, 24 }, juce::Slider::LinearHorizontal,
                                          juce::Slider::TextBoxRight);
        linear.setRange (0.0, 100.0, 0.1);
        linear.setValue (40.0);
        // The slider's own value, 40 of 100, sits at 0.4 of the track, so this second position is
        // visibly apart from it.
        linear.getProperties().set (props::kvaneEffectivePosition, 0.6);
        auto& bar = add<juce::Slider> (juce::Rectangle<int> { 570, 246, 300, 22 }, juce::Slider::LinearBar,
                                       juce::Slider::NoTextBox);
        bar.setRange (0.0, 1.0);
        bar.setValue (0.55);
        auto& vertical = add<juce::Slider> (juce::Rectangle<int> { 570, 276, 24, 56 },
                                            juce::Slider::LinearVertical, juce::Slider::NoTextBox);
        vertical.setRange (0.0, 1.0);
        vertical.setValue (0.3);

        noise.bind (parameters.tree);
        noise.setBounds (30, 396, 180, 26);
        addAndMakeVisible (noise);
        auto& combo = add<juce::ComboBox> (juce::Rectangle<int> { 220, 396, 180, 26 });
        // No items are added and none is selected, so the box shows this text.
        combo.setTextWhenNothingSelected ("Choose a filter");
        auto& label = add<juce::Label> (juce::Rectangle<int> { 410, 396, 140, 26 }, "label", "Cutoff");
        juce::ignoreUnused (label);
        auto& editor = add<juce::TextEditor> (juce::Rectangle<int> { 560, 396, 150, 26 });
        editor.setText ("Preset name");
        auto& tabs = add<juce::TabbedButtonBar> (juce::Rectangle<int> { 30, 432, 380, 30 },
                                                 juce::TabbedButtonBar::TabsAtTop);
        // An insert index of -1 appends, which keeps the tabs in the order of the list; index 1
        // below is then FILTER.
        for (const char* t : { "OSC", "FILTER", "ENV" })
            tabs.addTab (t, juce::Colours::transparentBlack, -1);
        tabs.setCurrentTabIndex (1);
        auto& activity = add<KorvaneEnvelopeActivity> (juce::Rectangle<int> { 430, 440, 280, 14 });
        // State is written straight into the fields, as no voice is running to supply it.
        activity.stage = 3;
        activity.active = true;
        activity.progress = 0.6f;
        activity.level = 0.8f;

        auto& meter = add<KorvaneStereoOutputMeter> (juce::Rectangle<int> { 720, 396, 160, 46 });
        // Left and right differ on purpose: one channel below full scale, the other above it with
        // its overload latched, so one picture shows both looks.
        meter.ballistics.levelDb = { -12.0f, 2.0f };
        meter.ballistics.peakDb = { -6.0f, 2.5f };
        meter.ballistics.overload = { false, true };
        auto& oled = add<KorvaneOledDisplay> (juce::Rectangle<int> { 16, 490, 220, 56 });
        // Fixed values keep the waves the same from run to run and from theme to theme.
        oled.amount = 0.7f;
        oled.phase = 1.3f;
        add<KorvaneLogoButton> (juce::Rectangle<int> { 250, 490, 190, 44 });
        add<KorvaneDrawerBackground> (juce::Rectangle<int> { 460, 486, 160, 60 });
        // Has no size and so is never seen; it exists to give the wavetable display a position, 45
        // on a scale of 0 to 100. The display gets its address, so it must be created first.
        auto& wavePosition = add<juce::Slider> (juce::Rectangle<int> { 0, 0, 0, 0 });
        wavePosition.setRange (0.0, 100.0);
        wavePosition.setValue (45.0);
        add<WavetableDisplay> (juce::Rectangle<int> { 630, 470, 254, 84 }, &wavePosition, nullptr);

        keyboard.setBounds (16, 556, 868, 56);
        addAndMakeVisible (keyboard);
        // Holds one key down so that the picture includes a pressed key.
        keyboardState.noteOn (1, 64, 1.0f);
    }
    // Runs while the members still exist, so the keyboard and the latch are still there when the
    // note is released.
    ~Gallery() override { keyboardState.allNotesOff (1); }
};
} // namespace

TEST (ControlGallery, OnePicturePerThemeInTheBuildFolder)
{
    // Stops here if the folder cannot be made, since no picture could be written; a folder left by
    // an earlier run is fine.
    ASSERT_TRUE (kvane::test::galleryFolder ("ui-gallery").createDirectory());

    KorvaneLookAndFeel laf;
    Gallery gallery;
    gallery.setLookAndFeel (&laf);
    std::vector<juce::Image> pictures;
    for (int theme = 0; theme < kvane::ui::themeCount; ++theme)
    {
        laf.setTheme (theme);
        // The look and feel object stays the same and only its theme changes, so the components
        // have to be told before they are painted again.
        gallery.sendLookAndFeelChange();
        const auto image = kvane::test::paintToImage (gallery);
        EXPECT_EQ (image.getPixelAt (2, 2).getAlpha(), 255) << theme; // the page backdrop covers everything
        // The number is padded to two digits so the files sort in theme order: theme 7 gives a
        // name starting with "07-", followed by the theme's id.
        kvane::test::writeGalleryPng (image, juce::String (theme).paddedLeft ('0', 2) + "-" + kvane::ui::themePalette (theme).id,
                                      "ui-gallery");
        // Compares with all earlier pictures, not just the last, so every pair of themes is
        // checked once.
        for (const auto& earlier : pictures)
            EXPECT_FALSE (kvane::test::sameImages (earlier, image)) << theme;
        pictures.push_back (image);
    }
    gallery.setLookAndFeel (nullptr);
}
