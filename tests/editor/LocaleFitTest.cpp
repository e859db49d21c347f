// Every page's, view's, drawer's and panel's labels, buttons, toggles and choices in the seven
// locales the gallery shows, at the largest text size: each text, measured in
// its language's face the way the look-and-feel draws it, fits its box without
// being squeezed below the look-and-feel's floor (where it would be cut with an
// ellipsis).

#include "GallerySupport.h"
#include "LocaleViews.h"
#include "LocaleFitSupport.h"
#include "content/WavetableTestSupport.h"
#include "ui/InterfaceLanguage.h"
#include "ui/TextSizePreference.h"

namespace
{
class LocaleFit : public kvane::test::KeepsLanguageAndTextSize
{
};

void expectEveryTextFits (juce::Component& root, const juce::String& where)
{
    for (const auto& fit : kvane::test::textsNarrowerThan (root))
        ADD_FAILURE() << where << ": \"" << fit.text << "\" needs " << fit.needed << " px, has " << fit.available
                      << " (" << fit.scale() << ") in " << fit.what;
}
juce::Component* findById (juce::Component& parent, const juce::String& id)
{
    for (auto* child : parent.getChildren())
    {
        if (child->getComponentID() == id)
            return child;
        if (auto* found = findById (*child, id))
            return found;
    }
    return nullptr;
}
} // namespace

TEST_F (LocaleFit, EveryTextFitsItsBoxAtTheLargestTextSize)
{
    const int largest = (int) kvane::ui::textSizePercentages.size() - 1;
    for (const auto* locale : kvane::test::galleryLocales)
    {
        ASSERT_TRUE (kvane::ui::setInterfaceLanguage (locale, false)) << locale;
        kvane::ui::setTextSizeIndex (largest, false);

        KorvaneAudioProcessor processor;
        std::unique_ptr<KorvaneAudioProcessorEditor> editor (
            dynamic_cast<KorvaneAudioProcessorEditor*> (processor.createEditorIfNeeded()));
        ASSERT_NE (editor, nullptr);
        editor->applyUiScale (1.0f);

        for (const auto& view : kvane::test::localeViews())
        {
            view.show (*editor);
            expectEveryTextFits (*editor, juce::String (locale) + " " + view.name);
        }

        processor.editorBeingDeleted (editor.get());
        editor.reset();
    }
}

// The CHARACTER page's unison note is long in every language: it wraps onto
// its second line instead of being squeezed on one.
TEST_F (LocaleFit, TheUnisonNoteWrapsUnsqueezedAtTheLargestTextSize)
{
    const int largest = (int) kvane::ui::textSizePercentages.size() - 1;
    for (const auto* locale : { "de", "ru", "ar", "hi" })
    {
        ASSERT_TRUE (kvane::ui::setInterfaceLanguage (locale, false)) << locale;
        kvane::ui::setTextSizeIndex (largest, false);
        KorvaneAudioProcessor processor;
        std::unique_ptr<KorvaneAudioProcessorEditor> editor (
            dynamic_cast<KorvaneAudioProcessorEditor*> (processor.createEditorIfNeeded()));
        ASSERT_NE (editor, nullptr);
        editor->applyUiScale (1.0f);
        editor->showPage (KorvaneAudioProcessorEditor::characterPageIndex);

        auto* note = findById (*editor, "character.unisonNote");
        ASSERT_NE (note, nullptr);
        for (const auto& fit : kvane::test::textsNarrowerThan (*note->getParentComponent(), 1.0f))
            EXPECT_FALSE (fit.what.contains ("character.unisonNote")) << locale << ": " << fit.text << " " << fit.scale();

        processor.editorBeingDeleted (editor.get());
        editor.reset();
    }
}
