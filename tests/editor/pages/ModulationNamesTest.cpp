// The modulation lists show the engine's sources and targets in the
// interface language: composed of translated pieces in the language's word
// order ("Coupure filtre 1"), as they are composed when the editor opens and
// again when the language changes in an open editor.

#include "editor/LocaleViews.h"
#include "editor/ScreenOracle.h"
#include "editor/KorvaneAudioProcessorEditor.h"
#include "editor/UndoStepNames.h"
#include "editor/quickmod/QuickModulationTargets.h"
#include "engine/modulation/ModulationTargets.h"
#include "processor/KorvaneAudioProcessor.h"
#include "ui/InterfaceLanguage.h"
#include "ui/LiteralTexts.h"
#include "ui/ParameterBinding.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
using Editor = KorvaneAudioProcessorEditor;

enum class List
{
    source,      // a matrix row's SOURCE, its VIA and the quick-modulation source, item ID source + 1
    destination, // a matrix row's DESTINATION: synth destinations d + 1, FX targets f + 48
};

struct ShownName
{
    const char* code;
    List list;
    int itemId;
    const char* shown;
};

const ShownName shownNames[] {
    { "de", List::source, 6 + 1, "Modulationsrad" },                          // Mod Wheel
    { "ar", List::source, 7 + 1, "اللمس اللاحق" },                            // Aftertouch
    { "ja", List::source, 25 + 1, "ベクターモーション X" },                    // Vector Motion X
    { "fr", List::destination, 3 + 1, "Coupure filtre 1" },                   // Filter1 Cutoff: the setting first
    { "es", List::destination, 6 + 1, "Tono OSC 2" },                         // OSC2 Pitch
    { "ru", List::destination, 36 + 1, "Срез обоих фильтров" },               // Both Filter Cutoff
    { "ja", List::destination, 274 + 48, "FXスロット 3 パラメーター 2" },      // FX Slot 3 Parameter 2
    { "ru", List::destination, 121 + 48, "Вход слота FX 9" },                 // FX Slot 9 Input
    { "de", List::destination, 25 + 48, "FX-Slot 1 Reactor Twist" },         // an effect's name stays
};

juce::String itemText (const juce::ComboBox& box, int id) { return box.getItemText (box.indexOfItemId (id)); }

class ModulationNames : public kvane::test::KeepsLanguageAndTextSize
{
protected:
    // The matrix's first row and the quick-modulation source read the case's name.
    static void expectShown (Editor& editor, const ShownName& c)
    {
        const auto shown = juce::String::fromUTF8 (c.shown);
        auto& row = editor.getModulationControls().matrix->getRow (0);
        if (c.list == List::destination)
        {
            EXPECT_EQ (itemText (row.destination, c.itemId), shown);
            // The item stands as composed: the look-and-feel does not look it up again.
            EXPECT_TRUE (kvane::ui::showsItemAsTyped (row.destination, c.itemId));
            return;
        }
        for (auto* box : { &row.source, &row.via, &editor.getModulationControls().matrix->getSourceFilter() })
        {
            EXPECT_EQ (itemText (*box, c.itemId), shown) << box->getComponentID();
            EXPECT_TRUE (kvane::ui::showsItemAsTyped (*box, c.itemId)) << box->getComponentID();
        }
        auto& quick = editor.getQuickModulation().modulationSourceBox;
        EXPECT_TRUE (itemText (quick, c.itemId).startsWith (shown + "  [")) << itemText (quick, c.itemId);
        EXPECT_TRUE (kvane::ui::showsItemAsTyped (quick, c.itemId));
    }
};
} // namespace

TEST_F (ModulationNames, TheListsShowSourcesAndTargetsInTheLanguageTheEditorOpensIn)
{
    KorvaneAudioProcessor processor;
    for (const auto& c : shownNames)
    {
        SCOPED_TRACE (juce::String (c.code) + " item " + juce::String (c.itemId));
        ASSERT_TRUE (kvane::ui::setInterfaceLanguage (c.code, false));
        std::unique_ptr<Editor> editor { dynamic_cast<Editor*> (processor.createEditorIfNeeded()) };
        ASSERT_NE (editor->getModulationControls().matrix, nullptr);
        expectShown (*editor, c);
    }
}

TEST_F (ModulationNames, AnOpenEditorsListsFollowAChangeOfLanguage)
{
    kvane::ui::setInterfaceLanguage ("en", false);
    KorvaneAudioProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    kvane::test::PlayingProcessor sound { processor };
    kvane::test::KeptScreen screen (processor, 1.0f);
    if (! screen.isShowing())
        GTEST_SKIP() << "needs an X display (run the tests under xvfb-run)";
    auto& editor = screen.editor();
    editor.showPage (Editor::modulationPageIndex);
    kvane::test::settle (screen, sound, 0.5);
    auto& row = editor.getModulationControls().matrix->getRow (0);
    // The row's choice is kept through the changes.
    row.destination.setSelectedId (274 + 48, juce::dontSendNotification);
    EXPECT_EQ (itemText (row.destination, 274 + 48), "FX Slot 3 Parameter 2");
    EXPECT_EQ (itemText (row.source, 6 + 1), "Mod Wheel");

    for (const auto& c : shownNames)
    {
        SCOPED_TRACE (juce::String (c.code) + " item " + juce::String (c.itemId));
        ASSERT_TRUE (kvane::ui::setInterfaceLanguage (c.code, false));
        kvane::test::settle (screen, sound, 0.5);
        expectShown (editor, c);
    }
    EXPECT_EQ (row.destination.getSelectedId(), 274 + 48);
    EXPECT_EQ (row.destination.getText(), itemText (row.destination, 274 + 48));

    kvane::ui::setInterfaceLanguage ("en", false);
    kvane::test::settle (screen, sound, 0.5);
    EXPECT_EQ (itemText (row.destination, 3 + 1), "Filter1 Cutoff") << "English shows the engine's own names";
    EXPECT_EQ (itemText (row.source, 6 + 1), "Mod Wheel");
}

// The knobs' quick-modulation targets are named in capitals, as their
// captions; the overlay over a knob and its tooltip show the name composed
// in capitals too.
TEST_F (ModulationNames, AKnobsTargetNameIsComposedInCapitals)
{
    const struct
    {
        const char* code;
        const char* name;
        const char* shown;
    } cases[] {
        { "fr", "FILTER 2 RES", "RÉS FILTRE 2" },
        { "es", "OSC A PITCH", "TONO OSC A" },
        { "ja", "OSC C WT", "OSC C WT" },
        { "ru", "FILTER 1 CUTOFF SPREAD", "РАЗНОС СРЕЗА ФИЛЬТРА 1" },
        { "de", "FILTER BALANCE", "FILTER-BALANCE" },
        { "de", "FX Slot 2 Input", "FX-Slot 2 Eingang" },
    };
    for (const auto& c : cases)
    {
        ASSERT_TRUE (kvane::ui::setInterfaceLanguage (c.code, false));
        EXPECT_EQ (kvane::editor::shownModulationName (c.name), juce::String::fromUTF8 (c.shown)) << c.code << ": " << c.name;
    }
}

// Every name a list, a menu or a knob's overlay can show is made of pieces
// the catalogue holds: the engine's sources, destinations and FX targets,
// and the target of every knob quick modulation can reach.
TEST_F (ModulationNames, TheCatalogueHoldsEveryPieceOfEveryModulationName)
{
    juce::StringArray names;
    for (int s = 0; s < kvane::numModSources; ++s)
        names.add (kvane::getModSourceName (s));
    for (int d = 0; d < kvane::numModDestinations; ++d)
        names.add (kvane::getModDestinationName (d));
    for (int f = 0; f < kvane::numFxModDestinations; ++f)
        names.add (kvane::getFxModDestinationName (f));

    kvane::ui::setInterfaceLanguage ("en", false);
    KorvaneAudioProcessor processor;
    std::unique_ptr<Editor> editor { dynamic_cast<Editor*> (processor.createEditorIfNeeded()) };
    std::set<juce::String> knobTargets;
    for (int page = 0; page < Editor::numPages; ++page)
    {
        editor->showPage (page);
        editor->discoverModulationTargets();
        for (const auto& overlay : editor->getQuickModulation().modulationTargetOverlays)
            if (overlay->hasTarget())
                knobTargets.insert (overlay->targetName);
    }
    EXPECT_TRUE (knobTargets.count ("FILTER 2 RES") == 1 && knobTargets.count ("OSC A PITCH") == 1)
        << "the pages' knobs were found";
    for (const auto& name : knobTargets)
        names.add (name);

    for (const auto& name : names)
    {
        const auto pieces = kvane::editor::detail::stepNamePieces (name);
        EXPECT_TRUE (pieces.complete) << name << ": " << pieces.pieces.joinIntoString (" | ");
    }
}
