#include "ui/LanguageTypography.h"

#include "LanguageTestSupport.h"
#include "ui/ComponentProperties.h"

namespace kvane::ui
{
namespace
{
TEST (LanguageTypographyTest, DefaultSansIsEmbeddedAndScriptsUseInstalledFamilies)
{
    test::LanguageStateGuard guard;
    ASSERT_TRUE (setInterfaceLanguage ("en", false));
    const auto latin = fontForLanguage (14.0f, juce::Font::bold);
    EXPECT_EQ (latin.getTypefaceName(), defaultSansTypefaceName());
    EXPECT_EQ (latin.getTypefacePtr(), embeddedSansTypeface (true));
    EXPECT_FLOAT_EQ (latin.getHeight(), 14.0f);
    EXPECT_TRUE (fontForLanguage (14.0f, juce::Font::underlined).isUnderlined());
    EXPECT_NE (embeddedSansTypeface (false), nullptr);

    const auto installed = juce::Font::findAllTypefaceNames();
    for (const auto& entry : scriptTypefaces())
    {
        ASSERT_TRUE (setInterfaceLanguage (entry.code, false));
        const auto expected = installed.contains (entry.openName) ? juce::String (entry.openName)
                                                                  : defaultSansTypefaceName();
        EXPECT_EQ (fontForLanguage (12.0f, juce::Font::plain).getTypefaceName(), expected) << entry.code;
    }
}

TEST (LanguageTypographyTest, EmbeddedTypefaceServesOnlyTheDefaultSans)
{
    EXPECT_EQ (embeddedTypefaceForFont (juce::Font (12.0f)), embeddedSansTypeface (false));
    EXPECT_EQ (embeddedTypefaceForFont (juce::Font (12.0f, juce::Font::bold)), embeddedSansTypeface (true));
    EXPECT_EQ (embeddedTypefaceForFont (juce::Font ("Noto Sans", 12.0f, juce::Font::plain)), embeddedSansTypeface (false));
    EXPECT_EQ (embeddedTypefaceForFont (juce::Font ("DejaVu Serif", 12.0f, juce::Font::plain)), nullptr);
}

TEST (LanguageTypographyTest, TreePassRetranslatesPlaceholdersAndTitles)
{
    test::LanguageStateGuard guard;
    detail::replaceLanguageCatalogue (parseLanguageCatalogue (test::fixtureCatalogueJson()));
    ASSERT_TRUE (setInterfaceLanguage ("en", false));

    juce::Component root, group;
    juce::TextEditor search;
    juce::TextButton button ("Save preset");
    juce::Label staticLabel ("", "FILTER"), editableLabel ("", "FILTER"), literalLabel ("", "FILTER");
    editableLabel.setEditable (false, true);
    literalLabel.getProperties().set (props::kvaneLiteralText, true);
    root.addChildComponent (group);
    for (juce::Component* c : std::initializer_list<juce::Component*> { &search, &button, &staticLabel,
                                                                         &editableLabel, &literalLabel })
        group.addChildComponent (c);

    applyPlaceholder (search, "Save preset", juce::Colours::red);
    EXPECT_EQ (search.getTextToShowWhenEmpty(), "Save preset");
    EXPECT_EQ (static_cast<int> (search.getProperties()[props::kvanePlaceholderColour]),
               static_cast<int> (juce::Colours::red.getARGB()));

    ASSERT_TRUE (setInterfaceLanguage ("de", false));
    localiseComponentTree (root);
    EXPECT_EQ (search.getTextToShowWhenEmpty(), "Preset speichern");
    EXPECT_EQ (button.getTitle(), "Preset speichern");
    EXPECT_EQ (button.getButtonText(), "Save preset"); // visible texts are translated when drawn
    EXPECT_EQ (staticLabel.getTitle(), "FILTER-DE");
    EXPECT_EQ (editableLabel.getTitle(), "");
    EXPECT_EQ (literalLabel.getTitle(), "");
}
} // namespace
} // namespace kvane::ui
