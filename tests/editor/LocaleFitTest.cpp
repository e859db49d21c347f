// Every page's, view's, drawer's and panel's labels, buttons, toggles and choices in the seven
// locales the gallery shows, at the largest text size: each text, measured in
// its language's face the way the look-and-feel draws it, fits its box without
// being squeezed below the look-and-feel's floor (where it would be cut with an
// ellipsis).

#include "GallerySupport.h"
#include "LocaleViews.h"
#include "LocaleFitSupport.h"
#include "content/WavetableTestSupport.h"
#include "editor/chrome/NavigationTabs.h"
#include "ui/LanguageCatalogue.h"
#include "ui/InterfaceLanguage.h"
#include "ui/TextSizePreference.h"

namespace
{
class LocaleFit : public kvane::test::KeepsLanguageAndTextSize
{
};

// The editor opened in one language at the largest text size.
struct EditorInLanguage
{
    explicit EditorInLanguage (const juce::String& code)
    {
        languageSet = kvane::ui::setInterfaceLanguage (code, false);
        kvane::ui::setTextSizeIndex ((int) kvane::ui::textSizePercentages.size() - 1, false);
        opened.open();
    }

    bool languageSet = false;
    kvane::test::OpenedEditor opened;
    std::unique_ptr<KorvaneAudioProcessorEditor>& editor = opened.editor;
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
    for (const auto* locale : kvane::test::galleryLocales)
    {
        EditorInLanguage opened (locale);
        ASSERT_TRUE (opened.languageSet) << locale;
        ASSERT_NE (opened.editor, nullptr);
        auto& editor = opened.editor;

        for (const auto& view : kvane::test::localeViews())
        {
            view.show (*editor);
            expectEveryTextFits (*editor, juce::String (locale) + " " + view.name);
        }
    }
}

// The CHARACTER page's unison note is long in every language: it wraps onto
// its second line instead of being squeezed on one.
TEST_F (LocaleFit, TheUnisonNoteWrapsUnsqueezedAtTheLargestTextSize)
{
    for (const auto* locale : { "de", "ru", "ar", "hi" })
    {
        EditorInLanguage opened (locale);
        ASSERT_TRUE (opened.languageSet) << locale;
        ASSERT_NE (opened.editor, nullptr);
        auto& editor = opened.editor;
        editor->showPage (KorvaneAudioProcessorEditor::characterPageIndex);

        auto* note = findById (*editor, "character.unisonNote");
        ASSERT_NE (note, nullptr);
        for (const auto& fit : kvane::test::textsNarrowerThan (*note->getParentComponent(), 1.0f))
            EXPECT_FALSE (fit.what.contains ("character.unisonNote")) << locale << ": " << fit.text << " " << fit.scale();
    }
}

TEST (NavigationTabWidths, LongNamesTakeWhatTheyNeedAndTheRestShareAlike)
{
    const struct
    {
        std::vector<float> needs;
        int available;
        std::vector<int> widths;
    } cases[] {
        { { 40.0f, 50.0f, 30.0f }, 180, { 60, 60, 60 } },      // every name fits: one width for all
        { { 40.0f, 100.0f, 30.0f }, 180, { 40, 100, 40 } },    // the long one keeps its need
        { { 60.0f, 100.0f, 20.0f }, 180, { 60, 100, 20 } },    // just enough: each its need
        { { 120.0f, 100.0f, 20.0f }, 180, { 90, 75, 15 } },    // too little: each gives up the same share
        { { 0.0f, 0.0f }, 9, { 5, 4 } },                       // nothing to measure: alike, no pixel lost
        { {}, 100, {} },
        { { 10.0f, 10.0f }, 0, { 0, 0 } },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (kvane::editor::shareTabWidths (c.needs, c.available), c.widths) << c.available;
    }
}

// The page tabs share their row by the widths of their names: in every
// language at the largest text size each name fits its tab without squeezing.
TEST_F (LocaleFit, PageTabNamesFitUnsqueezedInEveryLanguage)
{
    for (const auto& locale : kvane::ui::languageCatalogue().locales)
    {
        EditorInLanguage opened (locale.code);
        ASSERT_TRUE (opened.languageSet) << locale.code;
        ASSERT_NE (opened.editor, nullptr);
        auto& editor = opened.editor;

        auto& bar = *editor->getPageButton (0).getParentComponent();
        for (const auto& fit : kvane::test::textsNarrowerThan (bar, 1.0f))
            ADD_FAILURE() << locale.code << ": \"" << fit.text << "\" needs " << fit.needed << " px, has " << fit.available << " in "
                          << fit.what;
        // The tabs stay in their row, in order, between the arrows.
        for (int i = 0; i < KorvaneAudioProcessorEditor::numPages; ++i)
        {
            const auto tab = editor->getPageButton (i).getBounds();
            EXPECT_GE (tab.getX(), i == 0 ? 34 : editor->getPageButton (i - 1).getRight() + 8) << locale.code << " " << i;
            EXPECT_LE (tab.getRight(), 774) << locale.code << " " << i;
        }
    }
}

// The modulation matrix's column headings, with and without DETAILS, fit their
// columns unsqueezed in every language at the largest text size.
TEST_F (LocaleFit, MatrixColumnHeadingsFitUnsqueezedInEveryLanguage)
{
    const char* const headings[] { "ON", "SOURCE", "DESTINATION", "AMOUNT", "ROUTE STATUS / DETAILS", "POLARITY", "VIA",
                                   "CURVE", "SMOOTH", "MENU" };
    for (const auto& locale : kvane::ui::languageCatalogue().locales)
    {
        EditorInLanguage opened (locale.code);
        ASSERT_TRUE (opened.languageSet) << locale.code;
        ASSERT_NE (opened.editor, nullptr);
        auto& editor = opened.editor;
        editor->showPage (KorvaneAudioProcessorEditor::modulationPageIndex);
        editor->setModulationView (2);
        for (const bool details : { false, true })
        {
            if (auto* toggle = dynamic_cast<juce::Button*> (findById (*editor, "matrix.details")))
                toggle->setToggleState (details, juce::sendNotificationSync);
            for (const auto& fit : kvane::test::textsNarrowerThan (*editor, 1.0f))
                for (const auto* heading : headings)
                    if (fit.text == kvane::ui::translate (heading)) // catalogue: the headings above, as the matrix shows them
                        ADD_FAILURE() << locale.code << (details ? " details" : "") << ": \"" << fit.text << "\" needs " << fit.needed
                                      << " px, has " << fit.available;
        }
    }
}

// The ARP / SEQ page's STEP PAGE and BANK captions: never cut in any language,
// and unsqueezed in the seven the gallery shows, at the largest text size.
TEST_F (LocaleFit, PatternBankCaptionsFitInEveryLanguage)
{
    for (const auto& locale : kvane::ui::languageCatalogue().locales)
    {
        const bool shownInGallery = std::any_of (std::begin (kvane::test::galleryLocales), std::end (kvane::test::galleryLocales),
                                                 [&] (const char* code) { return locale.code == code; });
        EditorInLanguage opened (locale.code);
        ASSERT_TRUE (opened.languageSet) << locale.code;
        ASSERT_NE (opened.editor, nullptr);
        auto& editor = opened.editor;
        editor->showPage (KorvaneAudioProcessorEditor::arpSeqPageIndex);

        for (const auto& fit : kvane::test::textsNarrowerThan (*editor, shownInGallery ? 1.0f : 0.72f))
            for (const auto* caption : { "STEP PAGE", "BANK" })
                if (fit.text == kvane::ui::translate (caption)) // catalogue: the captions above, as the page shows them
                    ADD_FAILURE() << locale.code << ": \"" << fit.text << "\" needs " << fit.needed << " px, has " << fit.available;
    }
}

// ROUTING's engine row: five captions over narrow boxes, on two lines, fit
// unsqueezed at the largest text size in English and the seven gallery languages.
TEST_F (LocaleFit, RoutingEngineRowCaptionsFitUnsqueezed)
{
    std::vector<juce::String> locales { "en" };
    for (const auto* code : kvane::test::galleryLocales)
        locales.push_back (code);
    for (const auto& locale : locales)
    {
        EditorInLanguage opened (locale);
        ASSERT_TRUE (opened.languageSet) << locale;
        ASSERT_NE (opened.editor, nullptr);
        auto& editor = opened.editor;
        editor->showPage (KorvaneAudioProcessorEditor::routingPageIndex);

        for (const auto& fit : kvane::test::textsNarrowerThan (*editor, 1.0f))
            for (const auto* caption : { "FILTER ROUTING", "SPLIT OVERRIDE", "SERIAL CHAIN", "HARD SYNC", "QUALITY" })
                if (fit.text == kvane::ui::translate (caption)) // catalogue: the captions above, as the page shows them
                    ADD_FAILURE() << locale << ": \"" << fit.text << "\" needs " << fit.needed << ", has " << fit.available;
    }
}

// Outside the seven languages the gallery shows, a text may be squeezed to
// fit, but never below the look-and-feel's floor, where it is cut with an
// ellipsis: every view, every language, at the largest text size.
TEST_F (LocaleFit, NoTextIsCutInAnyLanguage)
{
    for (const auto& locale : kvane::ui::languageCatalogue().locales)
    {
        EditorInLanguage opened (locale.code);
        ASSERT_TRUE (opened.languageSet) << locale.code;
        ASSERT_NE (opened.editor, nullptr);
        auto& editor = opened.editor;

        for (const auto& view : kvane::test::localeViews())
        {
            view.show (*editor);
            expectEveryTextFits (*editor, locale.code + " " + view.name);
        }
    }
}
