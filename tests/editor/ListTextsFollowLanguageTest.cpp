// Every list of the editor, on every page, reads after a change of language
// what it reads in an editor opened in that language: its items (some are
// composed around a translated word, "POINT 3") and the text the box shows.

#include "LocaleViews.h"
#include "ScreenOracle.h"
#include "editor/KorvaneAudioProcessorEditor.h"
#include "processor/KorvaneAudioProcessor.h"
#include "ui/InterfaceLanguage.h"

#include <algorithm>
#include <map>

namespace
{
using Editor = KorvaneAudioProcessorEditor;

struct ListTexts
{
    juce::String shown;
    juce::StringArray items;
};

// Each combo box by its place in the tree (the child indices down to it, and
// its ID), as two editors of one state build the same tree.
void collectLists (juce::Component& component, const juce::String& place, std::map<juce::String, ListTexts>& lists)
{
    if (auto* box = dynamic_cast<juce::ComboBox*> (&component))
    {
        ListTexts texts { box->getText(), {} };
        for (int i = 0; i < box->getNumItems(); ++i)
            texts.items.add (box->getItemText (i));
        lists[place + " " + box->getComponentID()] = texts;
    }
    for (int i = 0; i < component.getNumChildComponents(); ++i)
        collectLists (*component.getChildComponent (i), place + "/" + juce::String (i), lists);
}

// The lists of every page, each taken while its page shows (pages build their
// controls as they are shown, and a hidden page may leave the tree), at rest.
std::map<juce::String, ListTexts> listsOf (kvane::test::KeptScreen& screen, kvane::test::PlayingProcessor& sound)
{
    std::map<juce::String, ListTexts> lists;
    for (int page = 0; page < Editor::numPages; ++page)
    {
        screen.editor().showPage (page);
        kvane::test::settle (screen, sound, 0.5);
        collectLists (screen.editor(), "page " + juce::String (page) + ":", lists);
    }
    return lists;
}

class ListTextsFollowLanguage : public kvane::test::KeepsLanguageAndTextSize
{
};
} // namespace

TEST_F (ListTextsFollowLanguage, EveryListReadsAsInAnEditorOpenedInTheNewLanguage)
{
    kvane::ui::setInterfaceLanguage ("en", false);
    KorvaneAudioProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    kvane::test::PlayingProcessor sound { processor };

    for (const auto* language : { "ar" })
    {
        SCOPED_TRACE (language);
        std::map<juce::String, ListTexts> changed, opened;
        {
            kvane::ui::setInterfaceLanguage ("en", false);
            kvane::test::KeptScreen live (processor, 1.0f);
            if (! live.isShowing())
                GTEST_SKIP() << "needs an X display (run the tests under xvfb-run)";
            listsOf (live, sound);
            // Some pages' refresh runs only while they show: the change meets
            // the editor on one page, as a user's would.
            live.editor().showPage (Editor::homePage);
            kvane::test::settle (live, sound, 0.5);
            kvane::ui::setInterfaceLanguage (language, false);
            kvane::test::settle (live, sound, 1.0);
            changed = listsOf (live, sound);
        }
        {
            kvane::test::KeptScreen fresh (processor, 1.0f);
            opened = listsOf (fresh, sound);
        }

        int compared = 0;
        for (const auto& [place, texts] : opened)
        {
            const auto found = changed.find (place);
            if (found == changed.end())
                continue;
            ++compared;
            EXPECT_EQ (found->second.shown, texts.shown) << place;
            EXPECT_EQ (found->second.items.joinIntoString ("|"), texts.items.joinIntoString ("|")) << place;
        }
        // The walk meets the lists of every page, the MSEG page's selectors among them.
        EXPECT_GT (compared, 40);
        EXPECT_TRUE (std::any_of (opened.begin(), opened.end(), [] (const auto& entry) {
            return entry.first.endsWith (" mseg.pointSelector");
        }));
    }
}
