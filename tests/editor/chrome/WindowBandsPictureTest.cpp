// The window's bands under the header and the status line are copied from a
// kept picture: after every change of what it shows, the copy must look as
// the window painted from a picture made afresh.

#include "editor/KorvaneAudioProcessorEditor.h"
#include "processor/KorvaneAudioProcessor.h"

#include "../EditorTestSupport.h"
#include "../home/drawing/PictureDifference.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// What paint alone draws (no children), at a pixel scale.
juce::Image paintAlone (juce::Component& c, float scale)
{
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) c.getWidth() * scale), juce::roundToInt ((float) c.getHeight() * scale),
                       true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    c.paint (g);
    return image;
}

// The component painted from what it keeps, against it painted once its kept
// pictures are forgotten (they live in its properties).
void expectKeptLooksFresh (juce::Component& c, float scale, const char* what)
{
    const auto kept = paintAlone (c, scale);
    c.getProperties().clear();
    const auto fresh = paintAlone (c, scale);
    EXPECT_EQ (kvane::test::largestDifference (kept, fresh), 0) << what;
}

// Loads a built-in preset as the browser does, so the header names it.
void loadPreset (KorvaneAudioProcessor& processor, const char* name)
{
    auto& library = processor.getPresetLibrary();
    const auto& entries = library.getEntries();
    for (size_t k = 0; k < entries.size(); ++k)
        if (entries[k].name == name)
        {
            ASSERT_TRUE (library.loadPresetAt (k)) << name;
            ASSERT_EQ (library.getCurrentPresetName(), name);
            return;
        }
    FAIL() << name << " is not among the presets";
}
} // namespace

TEST (WindowBandsPicture, WindowBandsFollowThemePresetScaleAndLanguage)
{
    KorvaneAudioProcessor processor;
    std::unique_ptr<KorvaneAudioProcessorEditor> editor (dynamic_cast<KorvaneAudioProcessorEditor*> (processor.createEditorIfNeeded()));
    ASSERT_NE (editor, nullptr);
    std::unique_ptr<kvane::test::ScopedLanguage> language;
    struct Step
    {
        const char* what;
        std::function<void()> apply;
        float pixelScale;
    };
    const Step steps[] {
        { "first paint", [] {}, 1.0f },
        { "another preset", [&] { loadPreset (processor, "Cathedral Glass"); }, 1.0f },
        { "another preset of the same type", [&] { loadPreset (processor, "Nuclear Atmosphere"); }, 1.0f },
        { "another theme", [&] { editor->applyTheme (5); }, 1.0f },
        { "another window scale", [&] { editor->applyUiScale (1.25f); }, 1.0f },
        { "another pixel scale", [] {}, 1.5f },
        { "another language", [&] { language = std::make_unique<kvane::test::ScopedLanguage> ("de"); }, 1.5f },
        { "back to Init", [&] { processor.getPresetLibrary().loadInitPreset(); }, 1.5f },
    };
    paintAlone (*editor, 1.0f); // a picture of the first state is kept from here on
    for (const auto& step : steps)
    {
        step.apply();
        expectKeptLooksFresh (*editor, step.pixelScale, step.what);
    }
    language.reset();
    processor.editorBeingDeleted (editor.get());
}
