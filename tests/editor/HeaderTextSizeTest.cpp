// The preset plate in the header grows its name and source line with the text
// size exactly once, and pictures of the header at the largest text size in a
// Latin and two tall scripts go into build/tests/editor-gallery for people to
// look at. The process-wide language and text size are put back afterwards.

#include "GallerySupport.h"
#include "ui/InkSupport.h"
#include "LocaleViews.h"
#include "editor/KorvaneAudioProcessorEditor.h"
#include "ui/InterfaceLanguage.h"
#include "ui/TextSizePreference.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>

namespace
{
using HeaderTextSize = kvane::test::KeepsLanguageAndTextSize;

// The editor's own painting (header band, plates, status rule) at scale 1,
// without the children that sit on top of it.
juce::Image paintHeader (KorvaneAudioProcessor& processor)
{
    std::unique_ptr<KorvaneAudioProcessorEditor> editor (
        dynamic_cast<KorvaneAudioProcessorEditor*> (processor.createEditorIfNeeded()));
    editor->applyUiScale (1.0f);
    juce::Image image (juce::Image::ARGB, 1600, 1000, true);
    {
        juce::Graphics g (image);
        editor->paint (g);
    }
    processor.editorBeingDeleted (editor.get());
    return image;
}

// How wide the ink of the preset plate's rows is, against the plate's fill.
int inkWidth (const juce::Image& image, int top, int bottom)
{
    return kvane::test::inkIn (image, { 604, top, 252, bottom - top }, image.getPixelAt (605, 30)).width();
}
} // namespace

TEST_F (HeaderTextSize, ThePresetNameAndSourceGrowOnceWithTheTextSize)
{
    ASSERT_TRUE (kvane::ui::setInterfaceLanguage ("en", false));
    KorvaneAudioProcessor processor;
    ASSERT_TRUE (processor.getPresetLibrary().saveUserPresetAs ("Glass Harmonics", "Keys", "", ""));

    const int largest = (int) kvane::ui::textSizePercentages.size() - 1;
    kvane::ui::setTextSizeIndex (0, false);
    const auto normal = paintHeader (processor);
    kvane::ui::setTextSizeIndex (largest, false);
    const auto large = paintHeader (processor);
    const float scale = kvane::ui::textSizeScale();
    ASSERT_FLOAT_EQ (scale, 1.3f);

    // The name's rows (its box is y 9-33) and the source line's (y 32-47).
    const struct
    {
        const char* what;
        int top, bottom;
    } rows[] { { "name", 14, 29 }, { "source line", 37, 44 } };
    for (const auto& r : rows)
    {
        const int before = inkWidth (normal, r.top, r.bottom), after = inkWidth (large, r.top, r.bottom);
        ASSERT_GT (before, 40) << r.what;
        EXPECT_NEAR ((float) after / (float) before, scale, 0.08f) << r.what << ": " << before << " -> " << after;
    }
}

TEST_F (HeaderTextSize, HeaderPicturesAtTheLargestTextSize)
{
    KorvaneAudioProcessor processor;
    kvane::ui::setTextSizeIndex ((int) kvane::ui::textSizePercentages.size() - 1, false);
    // A preset name in the script of each language, with its marks above and below.
    const std::pair<const char*, const char*> looks[] { { "en", "Glass Harmonics" },
                                                        { "th", "\xe0\xb8\xa3\xe0\xb8\xb0\xe0\xb8\x86\xe0\xb8\xb1\xe0\xb8\x87\xe0\xb9\x81\xe0\xb8\x81\xe0\xb9\x89\xe0\xb8\xa7" },
                                                        { "hi", "\xe0\xa4\x95\xe0\xa4\xbe\xe0\xa4\x81\xe0\xa4\x9a \xe0\xa4\x95\xe0\xa5\x80 \xe0\xa4\x98\xe0\xa4\x82\xe0\xa4\x9f\xe0\xa5\x80" } };
    for (const auto& [locale, name] : looks)
    {
        ASSERT_TRUE (kvane::ui::setInterfaceLanguage (locale, false)) << locale;
        ASSERT_TRUE (processor.getPresetLibrary().saveUserPresetAs (juce::String::fromUTF8 (name), "Keys", "", "")) << locale;
        // The whole window, children included, cut to the header band.
        std::unique_ptr<KorvaneAudioProcessorEditor> editor (
            dynamic_cast<KorvaneAudioProcessorEditor*> (processor.createEditorIfNeeded()));
        editor->applyUiScale (1.0f);
        editor->applyTheme (0);
        const auto image = kvane::test::paintToImage (*editor);
        kvane::test::writeGalleryPng (image.getClippedImage ({ 0, 0, image.getWidth(), 100 }),
                                      kvane::test::galleryName ("panel-header-text130-" + juce::String (locale), 0));
        processor.editorBeingDeleted (editor.get());
    }
}
