#include "editor/EditorTestSupport.h"
#include "editor/RepaintSpy.h"
#include "engine/sources/WavetableBank.h"
#include "ui/ComponentProperties.h"
#include "ui/InterfaceLanguage.h"
#include "ui/KorvaneLookAndFeel.h"
#include "ui/LanguageCatalogue.h"
#include "ui/WavetableDisplay.h"
#include "LanguageTestSupport.h"
#include "UiTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Rows of the plot where the current wave's line is brightest in the given column.
int brightestRow (const juce::Image& image, int x, int fromY, int toY)
{
    int best = fromY;
    for (int y = fromY; y <= toY; ++y)
        if (image.getPixelAt (x, y).getBrightness() > image.getPixelAt (x, best).getBrightness())
            best = y;
    return best;
}

struct DisplayFixture : public ::testing::Test
{
    KorvaneLookAndFeel laf;
    juce::Slider position;
    std::shared_ptr<const kvane::WavetableBank> bank;
    WavetableDisplay display { &position, [this] { return bank; } };

    DisplayFixture()
    {
        position.setRange (0.0, 100.0);
        display.setLookAndFeel (&laf);
        display.setSize (300, 200);
    }
    ~DisplayFixture() override { display.setLookAndFeel (nullptr); }
};
} // namespace

TEST_F (DisplayFixture, PositionEndsMapToFirstAndLastFrame)
{
    // The factory bank runs from a sine (first frame) to a square (last
    // frame): an eighth into the cycle the sine is at 0.707, the square on its plateau.
    // (A display that is not on screen does not poll, so it shows the factory
    // bank whatever its source returns.)
    const float top = 8.0f + 28.0f, ph = (184.0f - 24.0f) - 16.0f - 10.0f, cy = top + ph / 2.0f;
    const int eighth = 8 + 12 + (300 - 16 - 24) / 8;

    position.setValue (0.0);
    auto image = kvane::test::paintToImage (display);
    const int firstRow = brightestRow (image, eighth, (int) top, (int) (top + ph));
    position.setValue (100.0);
    image = kvane::test::paintToImage (display);
    const int lastRow = brightestRow (image, eighth, (int) top, (int) (top + ph));

    // Full scale is drawn at cy - ph x 0.42.
    EXPECT_NEAR ((float) firstRow, cy - ph * 0.42f * std::sqrt (0.5f), 3.0f);
    EXPECT_LT (lastRow, firstRow - 5); // the square's plateau, well above the sine
    EXPECT_GT ((float) lastRow, cy - ph * 0.42f - 3.0f);
}

TEST_F (DisplayFixture, EmptySourceShowsTheFactoryBankAndTinyDisplaysCollapse)
{
    display.timerCallback();
    const auto factory = kvane::test::paintToImage (display);
    bank = std::shared_ptr<const kvane::WavetableBank> (&kvane::WavetableBank::getFactoryBank(), [] (auto*) {});
    display.timerCallback();
    EXPECT_TRUE (kvane::test::sameImages (factory, kvane::test::paintToImage (display)));

    // Too short for a plot (plot height 0): the wave collapses onto the centre
    // line, the sine of the first frame as the square of the last.
    display.setSize (400, 60);
    const int centre = 8 + 28;
    for (const double at : { 0.0, 100.0 })
    {
        position.setValue (at);
        const auto tiny = kvane::test::paintToImage (display);
        for (int x = 200; x < 380; x += 15)
            EXPECT_EQ (brightestRow (tiny, x, 14, 42), centre) << "position " << at << ", column " << x;
    }
}

TEST_F (DisplayFixture, ReferenceModeDrawsTheOwnersWave)
{
    const auto wavetable = kvane::test::paintToImage (display);
    display.referenceLabel = [] { return juce::String ("OSC 1"); };
    display.referenceWave = [] {
        std::array<float, 256> wave {};
        for (size_t i = 0; i < wave.size(); ++i)
            wave[i] = std::sin ((float) i / 255.0f * juce::MathConstants<float>::twoPi);
        return wave;
    };
    EXPECT_FALSE (kvane::test::sameImages (wavetable, kvane::test::paintToImage (display)));
    display.referenceLabel = [] { return juce::String(); }; // an empty label means wavetable mode
    EXPECT_TRUE (kvane::test::sameImages (wavetable, kvane::test::paintToImage (display)));
}

// A reference wave that stands still asks for no paint; a new wave or label
// asks once, and so does the way back to the table.
TEST_F (DisplayFixture, ReferenceModeRepaintsOnlyWhenItsWaveOrLabelChanges)
{
    if (! kvane::test::showOnTestDisplay (display))
        GTEST_SKIP() << "no display";
    juce::String label ("Vintage");
    float height = 0.5f;
    display.referenceLabel = [&label] { return label; };
    display.referenceWave = [&height] {
        std::array<float, 256> wave {};
        for (size_t i = 0; i < wave.size(); ++i)
            wave[i] = height * std::sin ((float) i / 255.0f * juce::MathConstants<float>::twoPi);
        return wave;
    };
    auto& recorder = kvane::test::recordRepaints (display);
    const auto tickRepaints = [&] {
        recorder.clear();
        display.timerCallback();
        return recorder.covers (display.getLocalBounds());
    };
    EXPECT_TRUE (tickRepaints());
    EXPECT_FALSE (tickRepaints());
    EXPECT_FALSE (tickRepaints());
    height = 0.8f;
    EXPECT_TRUE (tickRepaints());
    EXPECT_FALSE (tickRepaints());
    label = "Electric";
    EXPECT_TRUE (tickRepaints());
    EXPECT_FALSE (tickRepaints());
    label = {};
    EXPECT_TRUE (tickRepaints());
    EXPECT_FALSE (tickRepaints());
    display.setCachedComponentImage (nullptr);
    display.removeFromDesktop();
}

// A position that creeps by less than half a device pixel of the picture (a
// vector drifting with no note) asks for nothing; a part painted then draws
// the position polled last, as the rest of the picture shows it. A move that
// shows asks once and is drawn.
TEST_F (DisplayFixture, APositionThatCreepsWithinAPixelKeepsThePicturePolled)
{
    if (! kvane::test::showOnTestDisplay (display))
        GTEST_SKIP() << "no display";
    auto& recorder = kvane::test::recordRepaints (display);
    const auto tickRepaints = [&] (double effective) {
        position.getProperties().set (kvane::ui::props::kvaneEffectiveValue, effective);
        recorder.clear();
        display.timerCallback();
        return recorder.covers (display.getLocalBounds());
    };
    const auto picture = [&] (double effective) {
        position.getProperties().set (kvane::ui::props::kvaneEffectiveValue, effective);
        return kvane::test::paintToImage (display);
    };
    // Mid-table, and at both ends of the travel.
    for (const double at : { 52.48, 0.0, 100.0 })
    {
        SCOPED_TRACE (at);
        const double direction = at >= 100.0 ? -1.0 : 1.0;
        EXPECT_TRUE (tickRepaints (at + direction * 5.0));
        EXPECT_TRUE (tickRepaints (at));
        const auto polled = kvane::test::paintToImage (display);
        // A hundredth of a percent a tick, over three ticks.
        for (int k = 1; k <= 3; ++k)
            EXPECT_FALSE (tickRepaints (at + direction * 0.01 * k)) << k;
        // Painted now (or after a move that shows, before its tick), the
        // picture is the one shown.
        EXPECT_TRUE (kvane::test::sameImages (picture (at + direction * 0.03), polled));
        EXPECT_TRUE (kvane::test::sameImages (picture (at + direction * 20.0), polled));
        EXPECT_TRUE (tickRepaints (at + direction * 20.0));
        EXPECT_FALSE (kvane::test::sameImages (kvane::test::paintToImage (display), polled));

        // A creep that stops: the next tick draws the position where it
        // rests, as a display shown afresh there draws it, and then nothing more.
        const double rest = at + direction * 20.01;
        EXPECT_FALSE (tickRepaints (rest));
        EXPECT_TRUE (tickRepaints (rest));
        EXPECT_FALSE (tickRepaints (rest));
        const auto rested = kvane::test::paintToImage (display);
        EXPECT_TRUE (tickRepaints (at));
        EXPECT_TRUE (tickRepaints (rest));
        EXPECT_TRUE (kvane::test::sameImages (kvane::test::paintToImage (display), rested));
    }
    display.setCachedComponentImage (nullptr);
    display.removeFromDesktop();
}

// The count word follows the language, worded and placed its own way, in the
// form the language gives it after that count (Polish "256 RAMEK", "2 RAMKI").
TEST (WavetableDisplayHeader, CountWordIsTranslated)
{
    const kvane::test::LanguageStateGuard guard;
    kvane::test::installShippedCatalogue();
    const std::pair<const char*, const char*> cases[] = {
        { "en", "WAVETABLE  /  256 FRAMES" },
        { "pl", "TABLICA FALOWA  /  256 RAMEK" },
        { "fr", "TABLE D\u2019ONDES  /  256 TRAMES" },
        { "ja", "\u30a6\u30a7\u30fc\u30d6\u30c6\u30fc\u30d6\u30eb  /  256 \u30d5\u30ec\u30fc\u30e0" },
        { "tr", "DALGA TABLOSU  /  256 KARE" },
    };
    for (const auto& [code, expected] : cases)
    {
        ASSERT_TRUE (kvane::ui::setInterfaceLanguage (code, false)) << code;
        EXPECT_EQ (WavetableDisplay::headerText (256), juce::String::fromUTF8 (expected)) << code;
    }
}
