/*
 * Checks the noise selector, which shows two parameters as one list, and the flags that a button
 * role sets. The fixture binds the selector to a parameter tree and listens to the host itself,
 * counting gesture starts. Its tests pick entries by their text and compare the parameters, the
 * shown text and the undo history.
 */
#include "ui/ComponentProperties.h"
#include "ui/SelectorControls.h"
#include "TestHelpers.h"
#include "UiTestSupport.h"

#include <gtest/gtest.h>

namespace props = kvane::ui::props;

namespace
{
struct NoiseFixture : public ::testing::Test, public kvane::test::ParameterTreeFixture, public juce::AudioProcessorListener
{
    KorvaneNoiseSelector selector;
    int gestures = 0;

    NoiseFixture()
    {
        // Bound before the listener is added, so that nothing the binding does is counted.
        selector.bind (tree);
        host.addListener (this);
    }
    ~NoiseFixture() override { host.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++gestures; }

    // Notifies synchronously, so the parameters can be read as soon as this returns. A text not in
    // the list selects nothing.
    void pick (const juce::String& text)
    {
        for (int i = 0; i < selector.getNumItems(); ++i)
            if (selector.getItemText (i) == text)
                selector.setSelectedItemIndex (i, juce::sendNotificationSync);
    }
};
} // namespace

TEST_F (NoiseFixture, PinkAfterRainIsOneUndoStepAndUndoRestoresRain)
{
    ASSERT_EQ (selector.getNumItems(), 15);
    pick ("Rain");
    EXPECT_EQ (plain ("noiseType"), 0.0f);
    EXPECT_EQ (plain ("noiseExtension"), 7.0f);

    // Pink changes both parameters, the colour to 1 and the extension from 7 to 0, yet a single
    // undo has to bring both back.
    pick ("Pink");
    EXPECT_EQ (plain ("noiseType"), 1.0f);
    EXPECT_EQ (plain ("noiseExtension"), 0.0f);
    EXPECT_EQ (undo.getUndoDescription(), "Select noise texture");

    ASSERT_TRUE (undo.undo());
    EXPECT_EQ (plain ("noiseType"), 0.0f);
    EXPECT_EQ (plain ("noiseExtension"), 7.0f);
    EXPECT_EQ (selector.getText(), "Rain");
}

TEST_F (NoiseFixture, ReselectingMakesNoGestureAndAutomationIsShown)
{
    pick ("Rain");
    gestures = 0;
    // Id 0 clears the box silently, so picking Rain again is a real change for the combo box while
    // the parameters already match it.
    selector.setSelectedId (0, juce::dontSendNotification);
    pick ("Rain");
    EXPECT_EQ (gestures, 0);

    kvane::test::setPlainValue (tree, "noiseType", 2.0f);
    EXPECT_EQ (selector.getText(), "Rain"); // a texture hides the colour
    kvane::test::setPlainValue (tree, "noiseExtension", 0.0f);
    EXPECT_EQ (selector.getText(), "Brown");
}

TEST (ButtonRoles, Table)
{
    struct Case
    {
        int role;
        bool quiet, primary, destructive, chrome;
    };
    // Role 3 sets two flags at once, and the unknown role 9 has to clear them like role 0.
    const Case cases[] = {
        { 0, false, false, false, false }, { 1, true, false, false, false }, { 2, false, true, false, false },
        { 3, false, true, false, true },   { 4, false, false, true, false }, { 5, true, false, false, true },
        { 9, false, false, false, false },
    };
    juce::TextButton button;
    for (const auto& c : cases)
    {
        kvane::ui::setButtonRole (button, 3); // every case starts from a set flag
        kvane::ui::setButtonRole (button, c.role);
        const auto& p = button.getProperties();
        EXPECT_EQ ((bool) p[props::quiet], c.quiet) << c.role;
        EXPECT_EQ ((bool) p[props::primaryAction], c.primary) << c.role;
        EXPECT_EQ ((bool) p[props::destructiveAction], c.destructive) << c.role;
        EXPECT_EQ ((bool) p[props::chromeControl], c.chrome) << c.role;
    }
}
