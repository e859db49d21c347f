/*
 * Exercises the creative drawer on a real preset library, by calling its button handlers and
 * comparing the parameter values before and after. The seed helpers are tested on their own first,
 * without a drawer. Captures, variations and restores all act on the one processor and its
 * library, so each test depends on the order of its steps. The two compare slots are asked for by
 * a flag: false is A, true is B.
 */
#include "content/PresetTestSupport.h"
#include "editor/chrome/CreativePresetDrawer.h"

#include <gtest/gtest.h>

using kvane::test::PresetLibraryFixture;

// Zero, empty and blank text give 1, so a seed is never 0. Values too large for 32 bits stop at
// the top: 4294967296 would wrap round to 0, but gives 4294967295. The ten digits the seed field
// accepts can go that high.
TEST (CreativePresetDrawerSeed, TextGivesTheSeedInThe32BitRange)
{
    struct Case
    {
        const char* text;
        unsigned int seed;
    };
    const Case cases[] = {
        { "0", 1u },          { "", 1u },          { "   ", 1u },         { "1337", 1337u }, { " 42 ", 42u },
        { "4294967295", 4294967295u }, { "4294967296", 4294967295u }, { "9999999999", 4294967295u },
        { "0000000007", 7u },
    };
    for (const auto& c : cases)
        EXPECT_EQ (kvane::editor::variationSeedFromText (c.text), c.seed) << '"' << c.text << '"';
}

TEST (CreativePresetDrawerSeed, NewSeedNeverWritesZero)
{
    // This generator state draws 0 next: NEW SEED must show 1 instead.
    juce::Random drawsZero (107048004364969LL);
    EXPECT_EQ (kvane::editor::newSeedText (drawsZero), "1");

    // Values above 2^31 are written unsigned, and read back as the same seed.
    juce::Random random (12345);
    // The fixed generator seed makes the 2000 draws the same on every run. A signed number would
    // fail on its minus sign, and an empty text on the last check, as it reads back as 1.
    for (int i = 0; i < 2000; ++i)
    {
        const auto text = kvane::editor::newSeedText (random);
        ASSERT_TRUE (text.containsOnly ("0123456789")) << text;
        ASSERT_NE (text, "0");
        ASSERT_EQ (juce::String (kvane::editor::variationSeedFromText (text)), text);
    }
}

// Adds a drawer without an editor around it to the library fixture, and counts its status
// callbacks.
class CreativePresetDrawerTest : public PresetLibraryFixture
{
protected:
    void SetUp() override
    {
        PresetLibraryFixture::SetUp();
        drawer = std::make_unique<KorvaneCreativePresetDrawer> (library());
        drawer->onStatusChanged = [this] { ++statusUpdates; };
        drawer->setBounds (0, 0, 940, 480);
    }

    // The drawer was built on the fixture's library, so it goes first.
    void TearDown() override
    {
        drawer.reset();
        PresetLibraryFixture::TearDown();
    }

    // Takes the normalised values in the processor's parameter order, so two results can be
    // compared index by index.
    std::vector<float> sound()
    {
        std::vector<float> values;
        for (auto* p : processor->getParameters())
            values.push_back (p->getValue());
        return values;
    }

    // Parameters that differ by more than a rounding step, by id.
    juce::StringArray differences (const std::vector<float>& a, const std::vector<float>& b)
    {
        // Both vectors must come from sound() and so be of equal length. Each entry names the
        // parameter and its two values, so a failed comparison with an empty list prints what
        // changed.
        juce::StringArray ids;
        const auto& parameters = processor->getParameters();
        for (size_t i = 0; i < a.size(); ++i)
            if (std::abs (a[i] - b[i]) > 1.0e-4f)
                if (auto* p = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameters[(int) i]))
                    ids.add (p->paramID + " " + juce::String (a[i]) + " " + juce::String (b[i]));
        return ids;
    }
    // Runs the handler at once, even for a disabled button.
    void clickNow (KorvaneCreativePresetDrawer::Button b) { drawer->getButton (b).onClick(); }

    std::unique_ptr<KorvaneCreativePresetDrawer> drawer;
    int statusUpdates = 0;
};

TEST_F (CreativePresetDrawerTest, StatusAndEnablementFollowTheSlots)
{
    using D = KorvaneCreativePresetDrawer;
    EXPECT_EQ (drawer->getStatusLabel().getText(),
               "COMPARE  |  A: EMPTY  |  B: EMPTY  |  snapshots are runtime-only");
    EXPECT_FALSE (drawer->getButton (D::restoreA).isEnabled());
    EXPECT_FALSE (drawer->getButton (D::restoreB).isEnabled());
    EXPECT_FALSE (drawer->getButton (D::swap).isEnabled());

    juce::String tooltip;
    // Set after the drawer was built, so the text it receives comes from the capture below.
    drawer->onCompareTooltipChanged = [&] (const juce::String& t) { tooltip = t; };
    clickNow (D::captureB);
    EXPECT_EQ (drawer->getStatusLabel().getText(),
               "COMPARE  |  A: EMPTY  |  B: CAPTURED  |  snapshots are runtime-only");
    EXPECT_FALSE (drawer->getButton (D::restoreA).isEnabled());
    EXPECT_TRUE (drawer->getButton (D::restoreB).isEnabled());
    EXPECT_TRUE (drawer->getButton (D::swap).isEnabled());
    EXPECT_EQ (tooltip, "Compare captured sounds. A: empty, B: captured. Open Capture / Restore controls.");
    EXPECT_EQ (statusUpdates, 1);

    // The snapshots belong to the library: a new drawer (a reopened editor) still sees B.
    drawer = std::make_unique<KorvaneCreativePresetDrawer> (library());
    EXPECT_TRUE (drawer->getButton (D::restoreB).isEnabled());
    EXPECT_EQ (drawer->getSeedField().getText(), "1337");
    EXPECT_EQ (drawer->getAmountSlider().getValue(), 25.0);
}

TEST_F (CreativePresetDrawerTest, SecondRandomizeKeepsAAndReplacesB)
{
    using D = KorvaneCreativePresetDrawer;
    setValue ("masterGain", 0.3f);
    const auto before = sound();

    drawer->getAmountSlider().setValue (100.0);
    clickNow (D::randomize);
    // One randomize fills both slots: A with the sound before it, B with the result.
    ASSERT_TRUE (library().hasCompareSnapshot (false));
    ASSERT_TRUE (library().hasCompareSnapshot (true));
    const auto first = sound();
    ASSERT_NE (first, before);

    drawer->getSeedField().setText ("99");
    clickNow (D::randomize);
    const auto second = sound();
    ASSERT_NE (second, first);

    // A is restored before B, which also shows that restoring one slot leaves the other as it was.
    ASSERT_TRUE (library().restoreCompare (false));
    EXPECT_EQ (differences (sound(), before), juce::StringArray()) << "A holds the sound from before the first variation";
    ASSERT_TRUE (library().restoreCompare (true));
    EXPECT_EQ (differences (sound(), second), juce::StringArray()) << "B holds the latest result";
}

TEST_F (CreativePresetDrawerTest, SameSeedAmountAndLocksGiveTheSameSound)
{
    using D = KorvaneCreativePresetDrawer;
    const auto start = sound();
    drawer->getLockButton (0).setToggleState (true, juce::dontSendNotification);
    clickNow (D::mutate);
    const auto once = sound();
    // Goes back to the starting sound through A, which the first mutate captured. The seed, amount
    // and lock stay untouched, so the second mutate has the same input as the first.
    ASSERT_TRUE (library().restoreCompare (false));
    ASSERT_EQ (differences (sound(), start), juce::StringArray());
    clickNow (D::mutate);
    EXPECT_EQ (differences (sound(), once), juce::StringArray());
}

TEST_F (CreativePresetDrawerTest, SeedFieldTakesDigitsOnlyAndAtMostTen)
{
    auto& field = drawer->getSeedField();
    // The field starts with 1337, whose digits would count towards the ten.
    field.setText ({});
    // Other characters are dropped before the length is limited. Cutting to ten characters first
    // would leave 12ab3-4 56, and so just 123456. The ten digits kept are below the 32-bit limit,
    // so the seed equals them.
    field.insertTextAtCaret ("12ab3-4 56789012345");
    EXPECT_EQ (field.getText(), "1234567890");
    EXPECT_EQ (drawer->getVariationSeed(), 1234567890u);
}

TEST_F (CreativePresetDrawerTest, AVariationThatChangesNothingLeavesBEmpty)
{
    using D = KorvaneCreativePresetDrawer;
    // With locks 0 to 5 on, the variation has nothing left to change.
    for (int i = 0; i < 6; ++i)
        drawer->getLockButton (i).setToggleState (true, juce::dontSendNotification);
    const auto start = sound();
    clickNow (D::randomize);
    EXPECT_EQ (differences (sound(), start), juce::StringArray());
    EXPECT_TRUE (library().hasCompareSnapshot (false)) << "A is captured before the library is asked";
    // B is filled by a variation that changed something, so here it stays empty although A was
    // captured.
    EXPECT_FALSE (library().hasCompareSnapshot (true));
}

TEST_F (CreativePresetDrawerTest, CloseHidesAndTellsTheChrome)
{
    bool closed = false;
    drawer->onClosed = [&] { closed = true; };
    drawer->open();
    ASSERT_TRUE (drawer->isVisible());
    clickNow (KorvaneCreativePresetDrawer::closeButton);
    EXPECT_FALSE (drawer->isVisible());
    EXPECT_TRUE (closed);
}
