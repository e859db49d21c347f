// Paints HOME's MODULATION card with an LFO (held random steps) and an MSEG
// (points, curves, steps and a loop band) selected, in three themes, into
// build/tests/editor-gallery for people to look at; what the two sources
// change is drawn inside the card, fills its plot, and each theme draws the
// card its own way.

#include "GallerySupport.h"
#include "editor/KorvaneAudioProcessorEditor.h"
#include "processor/KorvaneAudioProcessor.h"

#include "TestHelpers.h"

using kvane::test::galleryName;
using kvane::test::writeGalleryPng;

namespace
{
// The smallest rectangle holding every pixel that differs between a and b,
// and how many do.
std::pair<juce::Rectangle<int>, int> differences (const juce::Image& a, const juce::Image& b)
{
    juce::Rectangle<int> area;
    int count = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
            {
                const juce::Rectangle<int> pixel (x, y, 1, 1);
                area = count++ == 0 ? pixel : area.getUnion (pixel);
            }
    return { area, count };
}
} // namespace

TEST (HomeModulationGallery, LfoAndMsegShapes)
{
    ASSERT_TRUE (kvane::test::galleryFolder().createDirectory());
    KorvaneAudioProcessor processor;
    std::unique_ptr<KorvaneAudioProcessorEditor> editor (
        dynamic_cast<KorvaneAudioProcessorEditor*> (processor.createEditorIfNeeded()));
    ASSERT_NE (editor, nullptr);
    editor->applyUiScale (1.0f);
    editor->showPage (0);
    auto& home = *editor->getDashboard();
    auto& tree = processor.getParameterTree();

    kvane::test::setPlainValue (tree, "lfo1WaveExtension", 2.0f);
    kvane::test::setPlainValue (tree, "mseg1PointCount", 5.0f);
    const float points[] { 0.0f, 80.0f, -40.0f, 60.0f, 10.0f, -70.0f, 0.0f };
    for (int i = 0; i < 7; ++i)
        kvane::test::setPlainValue (tree, "mseg1Point" + juce::String (i + 1), points[i]);
    kvane::test::setPlainValue (tree, "mseg1Curve2", 70.0f);
    kvane::test::setPlainValue (tree, "mseg1SegmentType4", 2.0f);
    kvane::test::setPlainValue (tree, "mseg1Mode", 1.0f);
    kvane::test::setPlainValue (tree, "mseg1LoopStart", 2.0f);
    kvane::test::setPlainValue (tree, "mseg1LoopEnd", 4.0f);

    // The card in the editor's pixels, and its plot (where the shape goes).
    const auto card = editor->getLocalArea (&home, home.getLayout().modulationCard());
    const auto plot = juce::Rectangle<int> (card.getX() + 163, card.getY() + 62, card.getWidth() - 178, card.getHeight() - 142);
    std::vector<juce::Image> cards;
    for (const int theme : kvane::test::galleryThemes)
    {
        editor->applyTheme (theme);
        home.selectModulationSource (3);
        const auto lfo = kvane::test::paintToImage (*editor);
        writeGalleryPng (lfo, galleryName ("home-lfo", theme));
        home.selectModulationSource (5);
        const auto mseg = kvane::test::paintToImage (*editor);
        writeGalleryPng (mseg, galleryName ("home-mseg", theme));

        const auto [changed, count] = differences (lfo, mseg);
        EXPECT_GT (changed.getIntersection (plot).getWidth(), plot.getWidth() * 3 / 4) << theme << ": the shapes span the plot";
        EXPECT_GT (count, plot.getWidth() * 4) << theme;
        cards.push_back (mseg.getClippedImage (card).createCopy());
    }
    for (size_t a = 0; a < cards.size(); ++a)
        for (size_t b = a + 1; b < cards.size(); ++b)
            EXPECT_GT (differences (cards[a], cards[b]).second, card.getWidth() * card.getHeight() / 4)
                << "themes " << kvane::test::galleryThemes[a] << " and " << kvane::test::galleryThemes[b];
    home.selectModulationSource (0);

    processor.editorBeingDeleted (editor.get());
    editor.reset();
}
