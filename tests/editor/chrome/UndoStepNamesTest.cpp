// The undo history keeps its steps' names in English; the OPTIONS menu's UNDO
// and REDO items and the toolbar's tooltips show them in the interface
// language: a named step translated whole, a parameter's name composed of its
// translated pieces, a preset's name as it is.

#include "editor/ControlStepNames.h"
#include "editor/KorvaneAudioProcessorEditor.h"
#include "editor/UndoStepNames.h"
#include "editor/chrome/ToolsMenu.h"
#include "processor/KorvaneAudioProcessor.h"
#include "ui/InterfaceLanguage.h"
#include "ui/LanguageCatalogue.h"
#include "ui/LiteralTexts.h"
#include "ui/ParameterBinding.h"
#include "ui/Translate.h"

#include "ChromeTestSupport.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
// The steps the editor, the preset library and the processor name, with the
// names they carry filled in.
const char* const namedSteps[] {
    "Add FX effect", "Adjust LFO frequency", "Assign modulation route", "Capture Custom scene", "Capture HOME scene",
    "Change FX branch", "Change FX routing topology", "Change FX type", "Change FX variant", "Change LFO trigger",
    "Change LFO wave", "Change MSEG duration", "Change MSEG mode", "Change MSEG point count", "Change MSEG point time",
    "Change MSEG sync rate", "Change MSEG trigger", "Change modulation destination", "Clear FX rack",
    "Clear sequencer pattern", "Controlled Mutate", "Controlled Random", "Custom scene starting point",
    "Custom scene value", "Edit MSEG point", "Edit filter response", "Envelope loop", "Evolve Zuzar IRU", "FX rack mode",
    "FX slot power", "Filter model", "Filter response", "Init preset", "LFO rate mode", "LFO trigger", "LFO wave",
    "Learn Macro 3 MIDI CC", "Clear Macro 8 MIDI CC", "Learn modulation MIDI CC", "Load FX effect preset",
    "Load FX rack preset", "Load factory preset Glass Keys", "Load sequencer bank 2", "Load user preset Cutoff",
    "Macro colour", "Macro route curve", "Macro route range", "Move FX slot", "Move MSEG point", "Move Vector base",
    "Move scene point", "Paste FX slot", "Paste modulation route", "Paste scene", "Paste sequencer pattern", "Quality",
    "Randomize sequencer pattern", "Recall scene point", "Remove FX slot", "Remove modulation route", "Rename macro",
    "Reorder FX chain", "Repair MSEG point times", "Reset FX slot parameters", "Reset Vector base", "Reset macro value",
    "Reset scene points", "Rotate sequencer left", "Rotate sequencer right", "Scene XY memory",
    "Scene lane curve / direction", "Scene name / colour", "Select noise texture", "Set LFO frequency",
    "Store sequencer bank 4", "Switch modulation route", "Tempo division", "Toggle FX power", "Change Filter 1 Cutoff",
};

struct LanguageKept
{
    ~LanguageKept() { kvane::ui::setInterfaceLanguage ("en", false); }
};
} // namespace

// Every step the editor can make names itself from the catalogue: the named
// steps and every parameter one of the editor's controls moves.
TEST (UndoStepNames, TheCatalogueHoldsEveryPieceOfEveryStepName)
{
    for (const auto* name : namedSteps)
    {
        const auto pieces = kvane::editor::detail::stepNamePieces (name);
        EXPECT_TRUE (pieces.complete) << name << ": " << pieces.pieces.joinIntoString (" | ");
    }

    KorvaneAudioProcessor processor;
    kvane::test::ChromeEditor editor (processor);
    auto& tree = processor.getParameterTree();
    std::set<juce::String> names;
    // Each control's step as it names it: its section and caption.
    for (const auto& bound : kvane::ui::boundSliderRegistry())
        if (bound.state == &tree && bound.control != nullptr)
        {
            const auto id = bound.control->getProperties()["kvaneParameterId"].toString();
            if (tree.getParameter (id) != nullptr)
                names.insert (kvane::editor::controlStepName (tree, id, kvane::ui::controlCaption (*bound.control)));
        }
    ASSERT_GT (names.size(), 200u);
    for (const auto& name : names)
    {
        const auto pieces = kvane::editor::detail::stepNamePieces (name);
        EXPECT_TRUE (pieces.complete) << name << ": " << pieces.pieces.joinIntoString (" | ");
    }
}

TEST (UndoStepNames, AStepIsShownInTheInterfaceLanguageAndANameAsItIs)
{
    const LanguageKept kept;
    ASSERT_TRUE (kvane::ui::setInterfaceLanguage ("en", false));
    for (const auto* name : namedSteps)
        EXPECT_EQ (kvane::editor::shownStepName (name), name) << "English shows the history's own name";

    const struct
    {
        const char* code;
        const char* step;
        const char* shown;
    } cases[] {
        { "de", "Rename macro", "Makro umbenennen" },
        { "ar", "Rename macro", "إعادة تسمية الماكرو" },
        { "de", "FX Slot 1 Delay Time Mode", "FX-Slot 1 Delay Zeit Modus" }, // words of captions, in the name's case
        { "ru", "FX Slot 1 Delay Time Mode", "Дилей Время Режим слота FX 1" },  // whatever the C library's locale
        { "vi", "FX Slot 1 Delay Time Mode", "Delay Thời gian Chế độ khe FX 1" },
        { "cs", "FX Slot 1 Delay Time Mode", "Delay Čas Režim slotu FX 1" },
        { "fr", "Filter 2 Cutoff", "Coupure filtre 2" }, // the part's own word order
        { "fr", "Change Filter 1 Cutoff", "Modifier Coupure filtre 1" },
        { "ru", "OSC3 Level", "Уровень OSC 3" },
        { "de", "Load user preset Keys", "Benutzer-Preset Keys laden" },
        { "de", "Store sequencer bank 3", "Sequenzer-Bank 3 speichern" },
        { "ja", "OSC2 Wavetable Position", "OSC 2 ウェーブテーブル 位置" },
        { "fr", "Step 3 Probability", "Pas 3 Probabilité" },
    };
    for (const auto& c : cases)
    {
        ASSERT_TRUE (kvane::ui::setInterfaceLanguage (c.code, false));
        EXPECT_EQ (kvane::editor::shownStepName (c.step), juce::String::fromUTF8 (c.shown)) << c.code << ": " << c.step;
    }
}

// The OPTIONS menu names the step to undo and to redo in the interface
// language ("Rückgängig FX Slot 1 Delay Time Mode" was what German read).
TEST (UndoStepNames, TheOptionsMenusUndoAndRedoNameTheStepInTheLanguage)
{
    const LanguageKept kept;
    ASSERT_TRUE (kvane::ui::setInterfaceLanguage ("de", false));
    kvane::editor::ToolsMenuState state;
    state.canUndo = state.canRedo = true;
    state.undoDescription = "FX Slot 1 Delay Time Mode";
    state.redoDescription = "Rename macro";
    const auto menu = kvane::editor::buildToolsMenu (state);
    juce::String undo, redo;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        if (it.getItem().itemID == kvane::editor::toolsMenuIds::undo)
            undo = it.getItem().text;
        if (it.getItem().itemID == kvane::editor::toolsMenuIds::redo)
            redo = it.getItem().text;
    }
    EXPECT_EQ (undo, kvane::ui::translateWithArgs ("Undo %1", { kvane::editor::shownStepName (state.undoDescription) }));
    EXPECT_EQ (redo, kvane::ui::translateWithArgs ("Redo %1", { kvane::editor::shownStepName (state.redoDescription) }));
    EXPECT_FALSE (undo.contains ("Delay Time Mode")) << undo;
    EXPECT_FALSE (redo.contains ("Rename macro")) << redo;

    // The two items stand as composed: the look-and-feel does not look them up again.
    KorvaneAudioProcessor processor;
    kvane::test::ChromeEditor editor (processor);
    EXPECT_TRUE (kvane::ui::showsItemAsTyped (editor->getHeader().options, kvane::editor::toolsMenuIds::undo));
    EXPECT_TRUE (kvane::ui::showsItemAsTyped (editor->getHeader().options, kvane::editor::toolsMenuIds::redo));
    EXPECT_FALSE (kvane::ui::showsItemAsTyped (editor->getHeader().options, kvane::editor::toolsMenuIds::presetBrowser));
}
