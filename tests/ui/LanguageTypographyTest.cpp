/*
 * Checks which typeface the interface draws with in each language, and that a pass over a
 * component tree retranslates the texts stored in its components. Tests that switch the language
 * create a LanguageStateGuard first, then select a language, then ask for fonts or run the pass,
 * because both answer for the language in force at that moment. Expected faces are worked out
 * separately, from fontconfig and JUCE's list of installed families, and then compared with what
 * fontForLanguage returns.
 */
#include "ui/LanguageTypography.h"

#include "LanguageTestSupport.h"
#include "ui/ComponentProperties.h"
#include "platform/FontFaces.h"

namespace kvane::ui
{
namespace
{
TEST (LanguageTypographyTest, DefaultSansIsEmbeddedAndScriptsUseInstalledFamilies)
{
    // Must come before the first language change, because its constructor records the state it
    // later restores. Its destructor also runs when an ASSERT leaves the test early.
    test::LanguageStateGuard guard;
    ASSERT_TRUE (setInterfaceLanguage ("en", false));
    const auto latin = fontForLanguage (14.0f, juce::Font::bold);
    EXPECT_EQ (latin.getTypefaceName(), defaultSansTypefaceName());
    // Compares pointers, so the bold face has to be the same shared object on each call and not an
    // equal copy.
    EXPECT_EQ (latin.getTypefacePtr(), embeddedSansTypeface (true));
    EXPECT_FLOAT_EQ (latin.getHeight(), 14.0f);
    EXPECT_TRUE (fontForLanguage (14.0f, juce::Font::underlined).isUnderlined());
    EXPECT_NE (embeddedSansTypeface (false), nullptr);

    // Each script's family is the one fontconfig chooses for the language.
    const auto installed = juce::Font::findAllTypefaceNames();
    // An ASSERT inside this loop ends the whole test, so the remaining scripts go unchecked after
    // the first missing font.
    for (const auto& entry : scriptTypefaces())
    {
        ASSERT_TRUE (setInterfaceLanguage (entry.code, false));
        const auto face = platform::faceForLanguage (platform::fontconfigLanguage (entry.code), false,
                                                     defaultSansTypefaceName());
        ASSERT_NE (face, nullptr) << entry.code << ": run scripts/install-deps";
        // A family JUCE cannot open: the default sans, or for a CJK language
        // (a font collection) the stand-in drawing the family with the sans.
        auto expected = installed.contains (face->getFamily()) ? face->getFamily() : defaultSansTypefaceName();
        // Replaces the expectation above for entries without script ranges. If fontconfig picks a
        // family "X" that JUCE does not list, such an entry expects "X + " followed by the default
        // sans name, while an entry with ranges expects the default sans name alone.
        if (! installed.contains (face->getFamily()) && entry.scriptRanges.empty())
            expected = face->getFamily() + " + " + defaultSansTypefaceName();
        EXPECT_EQ (fontForLanguage (12.0f, juce::Font::plain).getTypefaceName(), expected) << entry.code;
    }
}

// The open script families have no Latin letters: a Thai, Hindi or Arabic
// interface draws names, units and digits with the default sans, in one text.
TEST (LanguageTypographyTest, ScriptFontsFallBackToTheDefaultSansForOtherCharacters)
{
    // The installed family is the reference that the Thai glyphs are compared with, so without it
    // the test has nothing to measure against.
    if (! juce::Font::findAllTypefaceNames().contains ("Noto Sans Thai"))
        GTEST_SKIP() << "Noto Sans Thai is not installed";

    test::LanguageStateGuard guard;
    ASSERT_TRUE (setInterfaceLanguage ("th", false));
    auto face = fontForLanguage (12.0f, juce::Font::plain).getTypefacePtr();
    auto thai = juce::Typeface::createSystemTypefaceFor (juce::Font ("Noto Sans Thai", 12.0f, juce::Font::plain));
    auto latin = embeddedSansTypeface (false);

    // Reduces a glyph to the bounds of its outline, which is enough to tell which typeface drew
    // it. The character code is passed directly as the glyph number.
    const auto outline = [] (juce::Typeface& typeface, juce::juce_wchar c)
    {
        juce::Path path;
        typeface.getOutlineForGlyph (static_cast<int> (c), path);
        return path.getBounds();
    };
    EXPECT_EQ (outline (*face, 'A'), outline (*latin, 'A'));
    // Two missing glyphs would also have equal, empty bounds; this makes sure the match above
    // compares real outlines.
    EXPECT_FALSE (outline (*face, 'A').isEmpty());
    EXPECT_EQ (outline (*face, 0x0E01), outline (*thai, 0x0E01));

    // Widths add up run by run.
    const auto text = juce::String ("LFO ") + juce::String::charToString (0x0E01) + "12";
    // The text splits into three runs: "LFO " and "12" in the default sans, with one Thai letter
    // between them. JUCE typeface widths are for a font height of 1, hence the very small
    // tolerance.
    const auto expected = latin->getStringWidth ("LFO ") + thai->getStringWidth (juce::String::charToString (0x0E01))
                        + latin->getStringWidth ("12");
    EXPECT_NEAR (face->getStringWidth (text), expected, 1.0e-5);
}

TEST (LanguageTypographyTest, EmbeddedTypefaceServesOnlyTheDefaultSans)
{
    // A font made without a family name carries JUCE's default sans name, and asking for "Noto
    // Sans" by name leads to the same embedded face. Another family gives null, not a substitute.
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

    // Declared before their children and so destroyed after them; a JUCE component leaves its
    // parent when it is destroyed.
    juce::Component root, group;
    juce::TextEditor search;
    juce::TextButton button ("Save preset");
    juce::Label staticLabel ("", "FILTER"), editableLabel ("", "FILTER"), literalLabel ("", "FILTER");
    // Editable by double click only, which is enough for its text to count as the user's content
    // and get no translated title.
    editableLabel.setEditable (false, true);
    literalLabel.getProperties().set (props::kvaneLiteralText, true);
    // The children are never made visible and sit two levels down, so the pass has to reach hidden
    // and nested components.
    root.addChildComponent (group);
    for (juce::Component* c : std::initializer_list<juce::Component*> { &search, &button, &staticLabel,
                                                                         &editableLabel, &literalLabel })
        group.addChildComponent (c);

    applyPlaceholder (search, "Save preset", juce::Colours::red);
    EXPECT_EQ (search.getTextToShowWhenEmpty(), "Save preset");
    // Opaque red is 0xffff0000, too large for a signed 32-bit int, so both sides are cast to the
    // same type before comparing.
    EXPECT_EQ (static_cast<int> (search.getProperties()[props::kvanePlaceholderColour]),
               static_cast<int> (juce::Colours::red.getARGB()));

    ASSERT_TRUE (setInterfaceLanguage ("de", false));
    // Has to follow the language change. The placeholder's source text "Save preset" is looked up
    // in the German table and becomes "Preset speichern".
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
