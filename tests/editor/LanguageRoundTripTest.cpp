// A language chosen in the OPTIONS menu reaches every text at once: after
// Deutsch and back to English, no page shows a German word that English did
// not, and the window around the editor (the stand-alone's title bar with its
// Options button) is drawn again in the new language.

#include "editor/KorvaneAudioProcessorEditor.h"
#include "editor/chrome/ToolsMenu.h"
#include "editor/home/KorvaneDashboard.h"
#include "processor/KorvaneAudioProcessor.h"
#include "ui/InterfaceLanguage.h"
#include "ui/LanguageCatalogue.h"

#include "EditorTestSupport.h"
#include "RepaintSpy.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace
{
using kvane::test::languageMenuId;

// Every text a showing component holds, by its place in the tree: what
// buttons, labels and combo boxes say, tooltips, placeholders and the titles
// screen readers speak.
using Texts = std::map<juce::String, juce::String>;

void collectTexts (const juce::Component& c, const juce::String& path, Texts& texts)
{
    if (! c.isVisible())
        return;
    const auto place = path + "/" + (c.getComponentID().isNotEmpty() ? c.getComponentID() : c.getName());
    const auto add = [&] (const juce::String& what, const juce::String& text) {
        if (text.isNotEmpty())
            texts[place + " " + what] = text;
    };
    if (auto* button = dynamic_cast<const juce::Button*> (&c))
        add ("text", button->getButtonText());
    if (auto* label = dynamic_cast<const juce::Label*> (&c))
        add ("text", label->getText());
    if (auto* box = dynamic_cast<const juce::ComboBox*> (&c))
    {
        add ("nothing", box->getTextWhenNothingSelected());
        for (int i = 0; i < box->getNumItems(); ++i)
            add ("item " + juce::String (i), box->getItemText (i));
    }
    if (auto* editor = dynamic_cast<const juce::TextEditor*> (&c))
        add ("placeholder", editor->getTextToShowWhenEmpty());
    if (auto* client = dynamic_cast<juce::SettableTooltipClient*> (const_cast<juce::Component*> (&c)))
        add ("tooltip", client->getTooltip());
    add ("title", c.getTitle());

    int index = 0;
    for (auto* child : c.getChildren())
        collectTexts (*child, place + "#" + juce::String (index++), texts);
}

// JUCE's stand-alone window: a title bar of its own with an Options button,
// the editor as its content.
struct StandaloneLikeWindow : juce::DocumentWindow
{
    StandaloneLikeWindow() : juce::DocumentWindow ("Korvane", juce::Colours::black, minimiseButton | closeButton)
    {
        setTitleBarHeight (26);
        Component::addAndMakeVisible (options);
        setCachedComponentImage (recorder = new kvane::test::RepaintRecorder());
    }
    void resized() override
    {
        juce::DocumentWindow::resized();
        options.setBounds (8, 3, 80, 20);
    }
    void closeButtonPressed() override {}

    juce::TextButton options { "Options" };
    kvane::test::RepaintRecorder* recorder = nullptr; // owned by the window
};

// Keeps the process-wide language as it was.
struct LanguageKept
{
    ~LanguageKept() { kvane::ui::setInterfaceLanguage (language, true); }
    juce::String language = kvane::ui::languagePreference();
};
} // namespace

TEST (LanguageRoundTrip, AfterDeutschAndBackEveryTextIsEnglishAgainAtOnce)
{
    const LanguageKept kept;
    kvane::ui::setInterfaceLanguage ("en", false);
    KorvaneAudioProcessor processor;
    std::unique_ptr<KorvaneAudioProcessorEditor> editor (
        dynamic_cast<KorvaneAudioProcessorEditor*> (processor.createEditorIfNeeded()));
    ASSERT_NE (editor, nullptr);
    editor->setStatusClock ([] { return 1000.0; });

    kvane::test::ignoreTestDisplayErrors(); // a display without a window manager lacks some atoms
    StandaloneLikeWindow window;
    window.setContentNonOwned (editor.get(), true);
    // Closed as the stand-alone closes it, on every way out of the test.
    const struct Closing
    {
        ~Closing()
        {
            window.clearContentComponent();
            processor.editorBeingDeleted (editor);
        }
        StandaloneLikeWindow& window;
        KorvaneAudioProcessor& processor;
        KorvaneAudioProcessorEditor* editor;
    } closing { window, processor, editor.get() };
    if (! kvane::test::showOnTestDisplay (window))
        GTEST_SKIP() << "no display";

    // One slow pass of the refresh (more than 125 ms after the last one).
    const auto slowPass = [&editor] {
        juce::Thread::sleep (130);
        editor->runRefreshTick();
    };
    const auto choose = [&] (const char* code) {
        editor->handleToolsMenuResult (languageMenuId (code));
        slowPass();
    };
    // HOME as it is (the scene editor stays open), then every other page in turn.
    const auto everyPage = [&] {
        Texts texts;
        collectTexts (window, "page 0", texts);
        for (int page = 1; page < KorvaneAudioProcessorEditor::numPages; ++page)
        {
            editor->showPage (page);
            slowPass(); // a page shown is brought up to date by the next pass
            collectTexts (window, "page " + juce::String (page), texts);
        }
        editor->showPage (KorvaneAudioProcessorEditor::homePage);
        // The drawers and panels of the OPTIONS menu, each open once.
        namespace ids = kvane::editor::toolsMenuIds;
        for (const int id : { ids::presetBrowser, ids::saveDrawer, ids::creativeDrawer, ids::performanceOptions, ids::midiXy, ids::diagnostics })
        {
            editor->handleToolsMenuResult (id);
            editor->runRefreshTick();
            collectTexts (window, "panel " + juce::String (id), texts);
            editor->handleToolsMenuResult (ids::diagnostics); // closes every other drawer and panel
            editor->getDiagnosticsPanel()->setVisible (false);
        }
        return texts;
    };
    editor->getDashboard()->setScenesOpen (true);

    // English chosen in the menu shows the same status line as the round trip will.
    choose ("en");
    const auto english = everyPage();
    ASSERT_GT (english.size(), 500u);

    choose ("de");
    // The scene editor opened again in German composes its texts in German.
    editor->getDashboard()->setScenesOpen (false);
    editor->getDashboard()->setScenesOpen (true);
    const auto german = everyPage();
    int changed = 0;
    for (const auto& [place, text] : german)
        if (auto found = english.find (place); found != english.end() && found->second != text)
            ++changed;
    EXPECT_GT (changed, 100) << "the German pass changed hardly anything";

    // The window's own title bar follows the language too: its texts are
    // translated as they are drawn, so it must be drawn again.
    window.recorder->clear();
    editor->handleToolsMenuResult (languageMenuId ("en"));
    EXPECT_TRUE (window.recorder->covers (window.options.getBounds())) << "the stand-alone's Options button still shows the old language";

    // At once: HOME is read before any refresh pass runs. A leftover is a text
    // that differs from what English showed there, that German showed
    // somewhere and English nowhere.
    const auto back = everyPage();
    const auto shown = [] (const Texts& texts) {
        std::set<juce::String> all;
        for (const auto& entry : texts)
            all.insert (entry.second);
        return all;
    };
    const auto shownInEnglish = shown (english), shownInGerman = shown (german);
    std::set<juce::String> reported;
    for (const auto& [place, text] : back)
    {
        const auto before = english.find (place);
        if (before == english.end() || text == before->second || shownInGerman.count (text) == 0 || shownInEnglish.count (text) > 0)
            continue;
        // The same component seen on every page is reported once.
        if (reported.insert (place.fromFirstOccurrenceOf ("/", false, false)).second)
            ADD_FAILURE() << place << ": \"" << text << "\", in English \"" << before->second << "\"";
    }
}
