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

#include <gtest/gtest.h>

#include <map>

namespace
{
// The language item of the OPTIONS menu for a locale code.
int languageMenuId (const juce::String& code)
{
    const auto& locales = kvane::ui::languageCatalogue().locales;
    for (size_t n = 0; n < locales.size(); ++n)
        if (locales[n].code == code)
            return kvane::editor::toolsMenuIds::languageFirst + (int) n;
    return -1;
}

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
    if (auto* client = dynamic_cast<const juce::SettableTooltipClient*> (&c))
        add ("tooltip", client->getTooltip());
    add ("title", c.getTitle());

    int index = 0;
    for (auto* child : c.getChildren())
        collectTexts (*child, place + "#" + juce::String (index++), texts);
}

// JUCE's stand-alone window: a title bar of its own with an Options button,
// the editor as its content. The button counts how often it is drawn.
struct CountingButton : juce::TextButton
{
    using juce::TextButton::TextButton;
    void paintButton (juce::Graphics& g, bool over, bool down) override
    {
        ++paints;
        juce::TextButton::paintButton (g, over, down);
    }
    int paints = 0;
};

struct StandaloneLikeWindow : juce::DocumentWindow
{
    StandaloneLikeWindow() : juce::DocumentWindow ("Korvane", juce::Colours::black, minimiseButton | closeButton)
    {
        setTitleBarHeight (26);
        Component::addAndMakeVisible (options);
    }
    void resized() override
    {
        juce::DocumentWindow::resized();
        options.setBounds (8, 3, 80, 20);
    }
    void closeButtonPressed() override {}

    CountingButton options { "Options" };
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

    StandaloneLikeWindow window;
    window.setContentNonOwned (editor.get(), true);
    if (! kvane::test::showOnTestDisplay (window))
    {
        window.clearContentComponent();
        processor.editorBeingDeleted (editor.get());
        GTEST_SKIP() << "no display";
    }

    // One slow pass of the refresh (more than 125 ms after the last one).
    const auto slowPass = [&editor] {
        juce::Thread::sleep (130);
        editor->runRefreshTick();
    };
    const auto choose = [&] (const char* code) {
        editor->handleToolsMenuResult (languageMenuId (code));
        slowPass();
    };
    // HOME with the scene editor open, then every page in turn.
    const auto everyPage = [&] {
        Texts texts;
        for (int page = 0; page < KorvaneAudioProcessorEditor::numPages; ++page)
        {
            editor->showPage (page);
            if (page == KorvaneAudioProcessorEditor::homePage)
                editor->getDashboard()->setScenesOpen (true);
            editor->runRefreshTick();
            collectTexts (window, "page " + juce::String (page), texts);
        }
        editor->showPage (KorvaneAudioProcessorEditor::homePage);
        editor->getDashboard()->setScenesOpen (true);
        return texts;
    };

    // English chosen in the menu shows the same status line as the round trip will.
    choose ("en");
    const auto english = everyPage();
    ASSERT_GT (english.size(), 500u);

    choose ("de");
    const auto german = everyPage();
    int changed = 0;
    for (const auto& [place, text] : german)
        if (auto found = english.find (place); found != english.end() && found->second != text)
            ++changed;
    EXPECT_GT (changed, 100) << "the German pass changed hardly anything";

    // The window's own title bar follows the language too.
    window.getPeer()->performAnyPendingRepaintsNow();
    window.options.paints = 0;
    editor->handleToolsMenuResult (languageMenuId ("en"));
    window.getPeer()->performAnyPendingRepaintsNow();
    EXPECT_GT (window.options.paints, 0) << "the stand-alone's Options button still shows the old language";
    slowPass();

    const auto back = everyPage();
    for (const auto& [place, text] : back)
        if (auto found = english.find (place); found != english.end())
            EXPECT_EQ (text, found->second) << place;

    window.clearContentComponent();
    processor.editorBeingDeleted (editor.get());
}
