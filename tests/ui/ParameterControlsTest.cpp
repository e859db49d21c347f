/*
 * Exercises the dial, the sliders and the free functions that tie them to plugin parameters and
 * turn their values into text. The fixture tests act on a control by drag, key, typed text or
 * double click, then compare the value in the parameter tree with what the control shows. A
 * listener on the host counts change gestures, so several tests also check that one user action
 * reaches the host as one edit. The table tests call the formatting, slider shaping, accent and
 * frame lookup functions without the fixture. The last test builds its own tree and walks through
 * the catalogue's languages.
 */
#include "ui/ComponentProperties.h"
#include "ui/InterfaceLanguage.h"
#include "ui/KorvaneDial.h"
#include "ui/LanguageCatalogue.h"
#include "ui/ParameterBinding.h"
#include "ui/TextHelpers.h"
#include "ui/Translate.h"
#include "LanguageTestSupport.h"
#include "TestHelpers.h"
#include "UiTestSupport.h"

#include <gtest/gtest.h>

namespace props = kvane::ui::props;
namespace ui = kvane::ui;

namespace
{
// Counts the begin/end change gestures the host sees.
struct GestureCounter : public juce::AudioProcessorListener
{
    int begins = 0, ends = 0;
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++begins; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++ends; }
};

// The tree and host sit in a base class and the dial is a member, so the dial is destroyed while
// the parameters it is bound to still exist.
struct ControlsFixture : public ::testing::Test, public kvane::test::ParameterTreeFixture
{
    GestureCounter gestures;
    KorvaneDial dial;

    ControlsFixture()
    {
        host.addListener (&gestures);
        dial.setSize (80, 100);
    }
    // The host outlives the counter, as bases are destroyed after members, so the counter has to
    // be taken off the host's list before it goes.
    ~ControlsFixture() override { host.removeListener (&gestures); }

    // Plays one whole press, move and release by calling the slider's mouse handlers directly, so
    // no message loop is needed. Each path entry is a position and whether Shift is held there.
    // The path must hold at least one entry, because the release happens at the last one.
    void drag (juce::Slider& s, juce::Point<float> from, std::initializer_list<std::pair<juce::Point<float>, bool>> path)
    {
        // The value bubble would open a desktop window; these tests have no desktop.
        s.setPopupDisplayEnabled (false, false, nullptr);
        s.mouseDown (kvane::test::mouseEvent (s, from, kvane::test::leftButton(), from));
        for (const auto& [to, shift] : path)
            s.mouseDrag (kvane::test::mouseEvent (s, to, kvane::test::leftButton (shift), from, 1, true));
        s.mouseUp (kvane::test::mouseEvent (s, path.end()[-1].first, {}, from, 1, true));
    }
};
} // namespace

TEST_F (ControlsFixture, ShiftGivesFineDragOnKnobsWithoutAJump)
{
    dial.bind (tree, "gain", "GAIN", "%", 0);
    auto& slider = dial.getSlider();
    ASSERT_TRUE (slider.isEnabled());
    const double start = slider.getValue();

    // 24 px up is a tenth of the 240 px travel: 10 units of 0-100.
    drag (slider, { 40, 40 }, { { { 40, 16 }, false } });
    const double coarse = slider.getValue() - start;
    EXPECT_NEAR (coarse, 10.0, 0.2);

    // Shift pressed in mid-drag: the next 24 px move only a tenth as far, and
    // the value continues from where it was.
    const double before = slider.getValue();
    // The first 12 px are 12/240 of the range, 5 units. The next 24 px would be 10 units, but with
    // Shift they give a tenth of that, 1 unit. A slider that recomputed the whole 36 px at the
    // fine rate on the change would jump back to 1.5 units instead of reaching 6.
    drag (slider, { 40, 40 }, { { { 40, 28 }, false }, { { 40, 4 }, true } });
    EXPECT_NEAR (slider.getValue() - before, 5.0 + 1.0, 0.2);
    // There were two drags, so two gestures: the second drag's extra move and the Shift change
    // inside it must not open another one.
    EXPECT_EQ (gestures.begins, 2);
    EXPECT_EQ (gestures.ends, 2);
}

TEST_F (ControlsFixture, ShiftHasNoEffectOnALinearSlider)
{
    double reached[2] {};
    for (const bool shift : { false, true })
    {
        // Slider and binding are new for each pass, and the binding is declared last so that it is
        // released before its slider. The tree is shared, so the first pass's value is still in it
        // when the second slider is bound.
        ui::ParameterSlider slider;
        slider.setSliderStyle (juce::Slider::LinearHorizontal);
        slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        slider.setSize (200, 20);
        auto binding = ui::attachParameterSlider (tree, "gain", slider);
        drag (slider, { 100, 10 }, { { { 150, 10 }, shift } });
        reached[shift ? 1 : 0] = slider.getValue();
    }
    // 150 of 200 px is about three quarters of 0-100. The bound of 70 leaves room for the track
    // being a little shorter than the component.
    EXPECT_GT (reached[0], 70.0);
    EXPECT_DOUBLE_EQ (reached[0], reached[1]);
}

TEST_F (ControlsFixture, TypedEntryAcceptsNumbersAndRefusesTheRest)
{
    dial.bind (tree, "gain", "GAIN", "%", 0);
    struct Case
    {
        const char* typed;
        double expected; // the previous 42 stays for refused texts
    };
    // A comma counts as a decimal point, one leading sign is allowed, and outer spaces are
    // ignored. Readable numbers outside the range are clamped, so 1e3 becomes 100 and -5 becomes
    // 0, while 1e999 is too large for a double and is refused. 7.25 lands on the 0.1 step as 7.3.
    const Case cases[] = {
        { "1,5", 1.5 }, { "+2", 2.0 },  { "+-2", 42.0 },   { "--2", 42.0 }, { "2x", 42.0 },
        { "1e3", 100.0 }, { "1e999", 42.0 }, { "", 42.0 }, { " 7.25 ", 7.3 }, { "-5", 0.0 },
    };
    const auto typeEveryCase = [&] (const char* numbers)
    {
        for (const auto& c : cases)
        {
            kvane::test::setPlainValue (tree, "gain", 42.0f);
            // Cleared after the value is put back to 42, so that only what the typed text causes
            // is counted.
            gestures.begins = gestures.ends = 0;
            dial.getValueEditor().setText (c.typed, juce::sendNotificationSync);
            EXPECT_NEAR (plain ("gain"), c.expected, 1e-4) << "'" << c.typed << "' " << numbers;
            // 42 doubles as the mark of a refused text, so an accepted case must not expect 42. A
            // refused text must not open a gesture at all.
            const int expectedGestures = c.expected != 42.0 ? 1 : 0;
            EXPECT_EQ (gestures.begins, expectedGestures) << c.typed << " " << numbers;
            EXPECT_EQ (gestures.ends, expectedGestures) << c.typed << " " << numbers;
            // The editor is rewritten after either outcome: an accepted text is replaced by the
            // formatted value, and a refused one such as 2x by the value that stayed.
            EXPECT_EQ (dial.getValueEditor().getText(), ui::formatNumber (plain ("gain"), 0.1)) << c.typed << " " << numbers;
        }
    };
    typeEveryCase ("with a decimal point");

    // A host may switch the process's numbers to a comma decimal point:
    // typing must read the same.
    const kvane::test::CommaDecimalLocale comma;
    // The skip leaves the test here, but the decimal point pass above has already run and its
    // failures still count.
    if (! comma.isActive())
        GTEST_SKIP() << "no comma decimal locale could be set";
    typeEveryCase ("under a comma decimal locale");
}

TEST_F (ControlsFixture, ArrowKeyIsOneGestureAndADisabledSliderPassesItOn)
{
    dial.bind (tree, "gain", "GAIN", "%", 0);
    auto& slider = dial.getSlider();
    const double before = slider.getValue();
    EXPECT_TRUE (slider.keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
    EXPECT_GT (slider.getValue(), before);
    EXPECT_EQ (gestures.begins, 1);
    EXPECT_EQ (gestures.ends, 1);

    slider.setEnabled (false);
    // Returning false tells JUCE the key was not used, so it can travel on to the parent
    // component. The begin count staying at 1 shows that no edit was started on the way.
    EXPECT_FALSE (slider.keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
    EXPECT_EQ (gestures.begins, 1);
}

TEST_F (ControlsFixture, DoubleClickResetsAndHostAutomationIsFollowed)
{
    dial.bind (tree, "gain", "GAIN", "%", 0);
    auto& slider = dial.getSlider();
    kvane::test::setPlainValue (tree, "gain", 80.0f);
    EXPECT_DOUBLE_EQ (slider.getValue(), 80.0); // follows the host at once on the message thread
    // The mouse handler is called directly. The value has to come back from 80 to 50, so a double
    // click that did nothing would fail.
    slider.mouseDoubleClick (kvane::test::mouseEvent (slider, { 30, 30 }));
    EXPECT_NEAR (plain ("gain"), 50.0f, 1e-4);
}

TEST_F (ControlsFixture, TooltipShowsBaseAndSceneLock)
{
    dial.bind (tree, "gain", "GAIN", "%", 0);
    auto& slider = dial.getSlider();
    kvane::test::setPlainValue (tree, "gain", 20.0f);
    // The effective value is a property on the slider, apart from the parameter, which stays at
    // 20. Setting it does not refresh the text here, so updateTooltip is called by hand. The
    // tooltip then leads with 35 and gives 20 as the base.
    slider.getProperties().set (props::kvaneEffectiveValue, 35.0);
    dial.updateTooltip();
    EXPECT_TRUE (slider.getTooltip().startsWith ("GAIN: 35 %\nBase: 20 %\nDrag to edit")) << slider.getTooltip();
    EXPECT_EQ (dial.readoutText(), "35 %");

    slider.getProperties().set (props::kvaneSceneLocked, true);
    dial.updateTooltip();
    EXPECT_TRUE (slider.getTooltip().endsWith ("\n" + ui::translate ("SCENE") + " / 100%")) << slider.getTooltip();
    // The value editor covers part of the dial's area, so it has to carry the same tooltip, scene
    // line included.
    EXPECT_EQ (dial.getValueEditor().getTooltip(), slider.getTooltip());
}

TEST_F (ControlsFixture, UnknownParameterLeavesTheDialDisabledAndUnbound)
{
    dial.bind (tree, "noSuchParameter", "X", "", 0);
    EXPECT_FALSE (dial.isBound());
    EXPECT_FALSE (dial.getSlider().isEnabled());
    EXPECT_TRUE (dial.getSlider().getTooltip().isEmpty());
}

TEST_F (ControlsFixture, BindingTagsRegistersAndReleases)
{
    juce::Slider slider;
    // The registry is reached through a free function and is shared beyond this test, so sizes are
    // compared with the starting one and not with zero.
    const auto sizeBefore = ui::boundSliderRegistry().size();
    {
        auto binding = ui::attachParameterSlider (tree, "lfo1RateHz", slider);
        EXPECT_EQ (slider.getProperties()[props::kvaneParameterId].toString(), "lfo1RateHz");
        EXPECT_EQ ((int) slider.getProperties()[props::accentRole], 1);
        ASSERT_EQ (ui::boundSliderRegistry().size(), sizeBefore + 1);
        EXPECT_EQ (ui::boundSliderRegistry().back().control.getComponent(), &slider);
        // Two foreign properties are added while bound, to show which ones the release removes:
        // the scene lock goes along with the parameter id, the modulation range stays.
        slider.getProperties().set (props::kvaneSceneLocked, true);
        slider.getProperties().set (props::kvaneModRangeMin, 0.2);
    }
    EXPECT_EQ (ui::boundSliderRegistry().size(), sizeBefore);
    EXPECT_FALSE (slider.getProperties().contains (props::kvaneParameterId));
    EXPECT_FALSE (slider.getProperties().contains (props::kvaneSceneLocked));
    EXPECT_TRUE (slider.getProperties().contains (props::kvaneModRangeMin)); // not the binding's key
}

TEST_F (ControlsFixture, ReleasingAnEntryWhoseControlIsGoneIsSafe)
{
    auto control = std::make_unique<juce::Component>();
    // Only the address matters here, as a key that no real binding can have. There is no
    // ParameterBinding behind it, so it must not be dereferenced.
    const auto* key = reinterpret_cast<const ui::ParameterBinding*> (&gestures);
    ui::boundSliderRegistry().push_back ({ key, &tree, juce::Component::SafePointer<juce::Component> (control.get()) });
    // Deleting the component turns the entry's SafePointer null, so the release below meets an
    // entry without a control and still has to remove it.
    control.reset();
    ui::releaseParameterControl (key);
    for (const auto& entry : ui::boundSliderRegistry())
        EXPECT_NE (entry.binding, key);
}

TEST (FormatParameterValue, Table)
{
    struct Case
    {
        double value, step;
        const char* unit;
        bool compact;
        const char* expected;
    };
    // The compact form switches to kHz or s for large values, as 1500 Hz gives 1.5 kHz and 2500 ms
    // gives 2.5 s, and leaves 50 Hz as it is. The step limits the decimals: 500.3 shows as 500
    // with a step of 1. Negative zero must come out without its minus sign.
    const Case cases[] = {
        { 1500.0, 1.0, "Hz", true, "1.5 kHz" },  { 1500.0, 1.0, "Hz", false, "1500 Hz" },
        { 50.0, 1.0, "Hz", true, "50 Hz" },      { 500.3, 0.01, "Hz", true, "500.3 Hz" },
        { 500.3, 1.0, "Hz", true, "500 Hz" }, { 2500.0, 1.0, "ms", true, "2.5 s" },
        { 12.34, 0.01, "%", true, "12.3 %" },    { 12.34, 1.0, "dB", true, "12 dB" },
        { 1.234, 0.001, "x", true, "1.23 x" },   { 1.234, 0.1, "x", true, "1.2 x" },
        { 3.0, 1.0, "", false, "3" },            { -0.0, 0.1, "st", true, "0 st" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (ui::formatParameterValue (c.value, c.step, c.unit, c.compact), c.expected)
            << c.value << " " << c.unit << " " << c.compact;
}

TEST (ConfigureParameterSlider, MusicalCentreAtMidTravel)
{
    struct Case
    {
        const char* id;
        double lo, hi, centre;
        bool shaped;
    };
    // Shaping needs both a known id and a centre above the lower end. For lfo1RateHz from 2 to 20,
    // the centre 1 lies outside the range, so mid travel stays at the plain middle, 11. With gain,
    // 250 would fit the range, but the id is not one that gets shaped.
    const Case cases[] = {
        { "lfo1RateHz", 0.01, 20.0, 1.0, true },   { "lfo2RateHz2", 0.01, 20.0, 1.0, true },
        { "lfo3SlewMs", 0.0, 200.0, 10.0, true },  { "attackMs", 0.0, 5000.0, 250.0, true },
        { "env3ReleaseMs", 0.0, 8000.0, 250.0, true }, { "lfo1DelayMs", 0.0, 4000.0, 250.0, true },
        { "lfo1RateHz", 2.0, 20.0, 1.0, false },   { "lfo1RateHz", 1.0, 20.0, 1.0, false },
        { "gain", 0.0, 5000.0, 250.0, false },
    };
    for (const auto& c : cases)
    {
        juce::Slider s;
        // The range comes first because the shaping depends on it: the same id is shaped or left
        // linear according to its limits.
        s.setRange (c.lo, c.hi, 0.0);
        ui::configureParameterSlider (s, c.id);
        if (c.shaped)
            EXPECT_NEAR (s.proportionOfLengthToValue (0.5), c.centre, c.centre * 1e-6) << c.id;
        else
            EXPECT_NEAR (s.proportionOfLengthToValue (0.5), (c.lo + c.hi) / 2.0, 1e-9) << c.id;
    }
}

TEST (ModulationSourceAccent, Table)
{
    // The start of the id decides, and case counts: LFO1RateHz gives -1, the answer for ids that
    // belong to no modulation source. Different sources may share an index, as env4X and releaseMs
    // both give 0.
    const std::pair<const char*, int> cases[] = {
        { "ampEnvHoldMs", 0 }, { "releaseMs", 0 }, { "lfo1RateHz", 1 }, { "lfo2Depth", 3 }, { "lfo3X", 7 },
        { "lfo4X", 2 },        { "env2AttackMs", 4 }, { "env3X", 5 }, { "env4X", 0 }, { "mseg1X", 6 },
        { "mseg2X", 2 },       { "filter1CutoffHz", -1 }, { "LFO1RateHz", -1 },
    };
    for (const auto& [id, accent] : cases)
        EXPECT_EQ (ui::getModulationSourceAccentIndex (id), accent) << id;
}

TEST (FrameParameterValue, NearestFrameWins)
{
    juce::Component outer, inner, leaf;
    outer.addChildComponent (inner);
    inner.addChildComponent (leaf);
    // The var that wraps the object below takes a reference to it, so the component's properties
    // keep it alive and nothing is deleted by hand.
    auto outerFrame = new juce::DynamicObject();
    outerFrame->setProperty ("cutoff", 100.0);
    outerFrame->setProperty ("gain", 3.0);
    outer.getProperties().set (props::kvaneStaticFrame, juce::var (outerFrame));
    auto innerFrame = new juce::DynamicObject();
    innerFrame->setProperty ("cutoff", 200.0);
    inner.getProperties().set (props::kvaneStaticFrame, juce::var (innerFrame));

    // The leaf has no frame of its own, so the search climbs. The inner frame answers for cutoff
    // with 200 and hides the outer 100, but it lacks gain, so that lookup goes on to the outer
    // frame and finds 3. With the flag false the same lookup ends in the fallback, -1.
    EXPECT_EQ (ui::getFrameParameterValue (leaf, "cutoff", -1.0, true), 200.0);
    EXPECT_EQ (ui::getFrameParameterValue (leaf, "gain", -1.0, true), 3.0);
    EXPECT_EQ (ui::getFrameParameterValue (leaf, "gain", -1.0, false), -1.0);
}

// The release help is held in a constant, so it reaches translation only
// through the tooltip: in every language but English its line comes back
// translated.
TEST (DialReleaseHelp, IsTranslatedInEveryLanguage)
{
    // Declared first so that it is destroyed last, after the dial and the tree.
    const kvane::test::LanguageStateGuard guard;
    kvane::test::installShippedCatalogue();

    kvane::test::TreeHost host;
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID { "env2ReleaseMs", 1 }, "Release", juce::NormalisableRange<float> (0.0f, 5000.0f, 1.0f), 300.0f));
    juce::AudioProcessorValueTreeState tree { host, nullptr, "T", std::move (layout) };
    KorvaneDial dial;
    dial.bind (tree, "env2ReleaseMs", "RELEASE", "ms", 4);
    const auto tooltip = dial.getSlider().getTooltip();
    const auto lastLine = [] (const juce::String& text) { return text.fromLastOccurrenceOf ("\n", false, false); };
    const auto english = lastLine (tooltip);
    ASSERT_TRUE (english.startsWith ("Release starts at the current level")) << tooltip;

    int translated = 0;
    for (const auto& locale : ui::languageCatalogue().locales)
    {
        if (locale.code == "en")
            continue;
        ASSERT_TRUE (ui::setInterfaceLanguage (locale.code, false)) << locale.code;
        // The whole tooltip is translated and then cut to its last line, since the help reaches
        // translation as part of the longer text.
        const auto line = lastLine (ui::translate (tooltip));
        EXPECT_TRUE (line.isNotEmpty() && line != english) << locale.code << ": " << line;
        translated += line != english ? 1 : 0;
    }
    // The loop would also pass with an empty or shortened catalogue, so the number of translated
    // languages is checked too.
    EXPECT_EQ (translated, 24);
}
