// Words that stand side by side in one list or one slot read alike in every
// interface language: the effect kinds of the ADD EFFECT menu and the items of
// every list of the editor keep the case of their English, and the left and
// right controls of one effect slot mark their side with the same words.

#include "EditorTestSupport.h"
#include "editor/KorvaneAudioProcessorEditor.h"
#include "editor/pages/fx/FxSlotEditorTable.h"
#include "processor/KorvaneAudioProcessor.h"
#include "effects/FxKinds.h"
#include "ui/FxTypeNames.h"
#include "ui/InterfaceLanguage.h"
#include "ui/LanguageCatalogue.h"
#include "ui/LiteralTexts.h"
#include "ui/Translate.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
using kvane::test::ScopedLanguage;

// Upper case throughout, in a script that has case ("MODULATION", not "調制"):
// two letters or more in capitals and none in lower case. The case tables may
// not know every letter ("ł" of "Wł.", "å" of "På"), so one capital beside such
// a letter is no word in capitals.
bool isAllCapitals (const juce::String& text)
{
    int capitals = 0;
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        if (juce::CharacterFunctions::toLowerCase (c) != c)
            ++capitals;
        else if (juce::CharacterFunctions::toUpperCase (c) != c)
            return false;
    }
    return capitals >= 2;
}

// The shown text in capitals where its English is not, apart from the English's
// own capitalised words ("EQ" of "EQ / Dynamics").
bool capitalisedUnlikeItsEnglish (const juce::String& english, const juce::String& shown)
{
    if (isAllCapitals (english))
        return false;
    auto rest = shown;
    for (const auto& word : juce::StringArray::fromTokens (english, " /-", ""))
        if (isAllCapitals (word))
            rest = rest.replace (word, "");
    return isAllCapitals (rest);
}

void collectItems (const juce::PopupMenu& menu, juce::StringArray& texts)
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.text.isNotEmpty() && ! item.isSectionHeader)
            texts.add (item.text);
        if (item.subMenu != nullptr)
            collectItems (*item.subMenu, texts);
    }
}

// What two texts do not share: the middle left once the common start and
// end are cut off, in whole words where the text has spaces ("TEMPS L" and
// "TEMPS R" give "L" and "R", "LEFT DIV" and "RIGHT DIV" "LEFT" and "RIGHT",
// "左分割" and "右分割" "左" and "右").
std::pair<juce::String, juce::String> differingParts (const juce::String& a, const juce::String& b)
{
    int start = 0;
    while (start < a.length() && start < b.length() && a[start] == b[start])
        ++start;
    int end = 0;
    while (end < a.length() - start && end < b.length() - start && a[a.length() - 1 - end] == b[b.length() - 1 - end])
        ++end;
    const bool words = a.containsChar (' ') && b.containsChar (' ');
    while (words && start > 0 && a[start - 1] != ' ')
        --start;
    const auto cut = [&] (const juce::String& text)
    {
        auto stop = text.length() - end;
        while (words && stop < text.length() && text[stop] != ' ')
            ++stop;
        return text.substring (start, stop).trim().trimCharactersAtEnd (".");
    };
    return { cut (a), cut (b) };
}

// The same side mark, or one written out where the other is its abbreviation
// ("L" of "LEFT").
bool sameMark (const juce::String& a, const juce::String& b)
{
    return a.startsWithIgnoreCase (b) || b.startsWithIgnoreCase (a);
}

// The English caption for the other side, or empty: "TIME L" -> "TIME R",
// "LEFT DIV" -> "RIGHT DIV".
juce::String rightCounterpart (const juce::String& caption)
{
    if (caption.endsWith (" L"))
        return caption.dropLastCharacters (1) + "R";
    if (caption.startsWith ("LEFT "))
        return "RIGHT " + caption.substring (5);
    return {};
}

// The items of every list of the editor that are our own texts (not a name
// shown as typed), each with the place of its list: the tree path and the
// list's ID. Pages build their controls as they are shown, so each page is
// shown in turn.
std::vector<std::pair<juce::String, juce::String>> ownListItemsOfEveryPage()
{
    struct Collect
    {
        static void from (juce::Component& component, const juce::String& place, std::vector<std::pair<juce::String, juce::String>>& items)
        {
            if (auto* box = dynamic_cast<juce::ComboBox*> (&component))
                for (int i = 0; i < box->getNumItems(); ++i)
                    if (! kvane::ui::showsItemAsTyped (*box, box->getItemId (i)))
                        items.emplace_back (place + " " + box->getComponentID(), box->getItemText (i));
            for (int i = 0; i < component.getNumChildComponents(); ++i)
                from (*component.getChildComponent (i), place + "/" + juce::String (i), items);
        }
    };
    KorvaneAudioProcessor processor;
    std::unique_ptr<KorvaneAudioProcessorEditor> editor (dynamic_cast<KorvaneAudioProcessorEditor*> (processor.createEditorIfNeeded()));
    std::vector<std::pair<juce::String, juce::String>> items;
    if (editor == nullptr)
        return items;
    for (int page = 0; page < KorvaneAudioProcessorEditor::numPages; ++page)
    {
        editor->showPage (page);
        Collect::from (*editor, "page " + juce::String (page) + ":", items);
    }
    return items;
}

bool hasCase (const juce::String& text)
{
    return text.toUpperCase() != text.toLowerCase();
}

std::vector<kvane::editor::fx::KindControls> everyKind()
{
    std::vector<kvane::editor::fx::KindControls> kinds;
    for (int kind = 0; kind <= kvane::lastExtendedFxKind; ++kind)
        kinds.push_back (kvane::editor::fx::controlsForKind (kind));
    return kinds;
}

juce::StringArray captionsOf (const kvane::editor::fx::KindControls& controls)
{
    juce::StringArray captions;
    for (const auto* choice : { &controls.mode, &controls.options[0], &controls.options[1], &controls.options[2] })
        if (choice->present)
            captions.add (choice->caption);
    for (const auto& dial : controls.params)
        captions.add (dial.caption);
    return captions;
}
} // namespace

TEST (LocaleWordClasses, EffectKindsOfTheAddMenuKeepTheCaseOfTheirEnglish)
{
    juce::StringArray items;
    collectItems (kvane::ui::buildFxTypeMenu ("ADD EFFECT", 0, -1), items);
    ASSERT_GT (items.size(), 20);
    for (const auto& locale : kvane::ui::languageCatalogue().locales)
    {
        ScopedLanguage language (locale.code.toRawUTF8());
        for (const auto& english : items)
        {
            // The menu draws each item translated, as it stands.
            const auto shown = kvane::ui::translate (english);
            EXPECT_FALSE (capitalisedUnlikeItsEnglish (english, shown)) << locale.code << ": \"" << english << "\" reads \"" << shown
                                                     << "\" among mixed-case kinds";
        }
    }
}

TEST (LocaleWordClasses, LeftAndRightControlsOfOneSlotMarkTheirSideAlike)
{
    const auto kinds = everyKind();
    int pairsSeen = 0;
    for (const auto& locale : kvane::ui::languageCatalogue().locales)
    {
        ScopedLanguage language (locale.code.toRawUTF8());
        for (size_t kind = 0; kind < kinds.size(); ++kind)
        {
            const auto captions = captionsOf (kinds[kind]);
            juce::String firstPair;
            std::pair<juce::String, juce::String> firstMarks;
            for (const auto& left : captions)
            {
                const auto right = rightCounterpart (left);
                if (right.isEmpty() || ! captions.contains (right))
                    continue;
                ++pairsSeen;
                const auto marks = differingParts (kvane::ui::translate (left), kvane::ui::translate (right));
                EXPECT_FALSE (marks.first.isEmpty() || marks.second.isEmpty()) << locale.code << ": " << left << " / " << right;
                if (firstPair.isEmpty())
                {
                    firstPair = left + " / " + right;
                    firstMarks = marks;
                }
                else
                {
                    EXPECT_TRUE (sameMark (marks.first, firstMarks.first) && sameMark (marks.second, firstMarks.second))
                        << locale.code << ", kind " << kind << ": " << left << " / " << right << " reads "
                                                  << marks.first << " / " << marks.second << " beside " << firstPair << " ("
                                                  << firstMarks.first << " / " << firstMarks.second << ")";
                }
            }
        }
    }
    EXPECT_GT (pairsSeen, 0);
}

TEST (LocaleWordClasses, EveryListOfTheEditorKeepsTheCaseOfItsEnglishItems)
{
    // "Off" among "Note" and "Transport" must not read "AUS" among "Note" and
    // "Transport", as an item with no key of its own that took the key of its
    // capitals did.
    const auto items = ownListItemsOfEveryPage();
    ASSERT_GT (items.size(), 100u);
    for (const auto& locale : kvane::ui::languageCatalogue().locales)
    {
        ScopedLanguage language (locale.code.toRawUTF8());
        if (! hasCase (kvane::ui::translate ("Note")))
            continue; // a script without case (Japanese, Arabic, Thai, ...)
        for (const auto& [place, english] : items)
        {
            // The look-and-feel draws an item of ours translated, as it stands.
            const auto shown = kvane::ui::translate (english);
            EXPECT_FALSE (capitalisedUnlikeItsEnglish (kvane::ui::withoutContext (english), shown))
                << locale.code << ", " << place << ": \"" << english << "\" reads \"" << shown << "\"";
        }
    }
}
