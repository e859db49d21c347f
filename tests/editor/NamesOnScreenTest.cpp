// A slot or a control is named everywhere by the number and the words the user
// reads on it: the FX rack's row number (not the stable slot index behind its
// parameters) in the page's messages, the matrix's FX targets and the undo
// names, and a control's section and caption ("OSC B LEVEL", not "OSC2
// Level") in its undo step, in every language.

#include "editor/KorvaneAudioProcessorEditor.h"
#include "editor/UndoStepNames.h"
#include "editor/UndoSteps.h"
#include "editor/pages/modulation/ModMatrixList.h"
#include "processor/KorvaneAudioProcessor.h"
#include "processor/ModRouteCodes.h"
#include "ui/ComponentProperties.h"
#include "ui/FxTypeNames.h"
#include "ui/InterfaceLanguage.h"
#include "ui/ParameterBinding.h"
#include "ui/Translate.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace
{
struct LanguageKept
{
    ~LanguageKept() { kvane::ui::setInterfaceLanguage ("en", false); }
};

// One editor on the FX page in rack mode, its processor's rack laid out first.
struct RackEditor
{
    explicit RackEditor (const std::function<void (KorvaneAudioProcessor&)>& layOut)
    {
        layOut (processor);
        processor.setParameterValue ("fxRackMode", 1.0f);
        editor.reset (dynamic_cast<KorvaneAudioProcessorEditor*> (processor.createEditorIfNeeded()));
        editor->setStatusClock ([this] { return clock; });
        editor->showPage (KorvaneAudioProcessorEditor::fxPageIndex);
        editor->rebuildFxSlotEditor();
    }
    ~RackEditor()
    {
        processor.editorBeingDeleted (editor.get());
        editor.reset();
    }

    FxPageControls& page() { return editor->getFxPage(); }
    // The number the user reads on the slot's row ("05  Chorus").
    int rowNumber (int slot) { return page().rows[(size_t) slot]->getButtonText().substring (0, 2).getIntValue(); }
    juce::String status() { return page().status.getText(); }
    std::vector<int> activeSlots()
    {
        std::vector<int> slots;
        for (int p = 0; p < processor.getActiveFxSlotCount(); ++p)
            slots.push_back (processor.getActiveFxSlot (p));
        return slots;
    }
    // The step one drag of a dial leaves, as the history names it.
    juce::String stepName (juce::Slider& dial)
    {
        kvane::editor::flushParameterTree (processor.getParameterTree());
        processor.getUndoManager().clearUndoHistory();
        {
            juce::Slider::ScopedDragNotification drag (dial);
            dial.setValue (dial.proportionOfLengthToValue (dial.valueToProportionOfLength (dial.getValue()) > 0.5 ? 0.2 : 0.8),
                           juce::sendNotificationSync);
        }
        kvane::editor::flushParameterTree (processor.getParameterTree());
        return processor.getUndoManager().getUndoDescription();
    }
    // The matrix's destination item of an FX target, as its list shows it.
    juce::String matrixItem (int fxTarget)
    {
        auto& matrix = *editor->getModulationControls().matrix;
        matrix.refreshRouteEditor();
        auto& box = matrix.getRow (0).destination;
        return box.getItemText (box.indexOfItemId (fxTarget + 48));
    }

    KorvaneAudioProcessor processor;
    std::unique_ptr<KorvaneAudioProcessorEditor> editor;
    double clock = 1000.0;
};

// The rack's layouts: which stable slots hold effects and where they stand.
struct Layout
{
    const char* name;
    std::function<void (KorvaneAudioProcessor&)> layOut;
    int addedRow; // the row + ADD EFFECT's new effect gets
};

void addEffects (KorvaneAudioProcessor& p, std::initializer_list<int> kinds)
{
    for (const int kind : kinds)
        p.addFxEffect (kind);
}

const Layout layouts[] {
    { "linear, slots in order", [] (KorvaneAudioProcessor& p) { addEffects (p, { 4, 12, 5, 9 }); }, 5 },
    // Five effects, the third removed: four rows, and the next effect fills
    // the stable slot 3 behind row 05.
    { "linear, a slot removed",
      [] (KorvaneAudioProcessor& p) {
          addEffects (p, { 4, 12, 5, 9, 1 });
          p.removeFxSlot (2);
      },
      5 },
    { "linear, the last slot moved first",
      [] (KorvaneAudioProcessor& p) {
          addEffects (p, { 4, 12, 5, 9 });
          p.reorderFxChain (3, 0);
      },
      5 },
    { "parallel A/B with post",
      [] (KorvaneAudioProcessor& p) {
          addEffects (p, { 4, 12, 5, 9 });
          p.setFxRoutingTopology (1);
          p.setFxSlotBranch (0, 1);
          p.setFxSlotBranch (2, 2);
          p.reorderFxChain (2, 0);
      },
      5 },
    // Only the seventh stable slot holds an effect: the rack shows it as 01.
    { "one effect in stable slot 7",
      [] (KorvaneAudioProcessor& p) {
          addEffects (p, { 4, 4, 4, 4, 4, 4, 12 });
          for (int s = 0; s < 6; ++s)
              p.removeFxSlot (s);
      },
      2 },
};

const char* const languages[] { "en", "de", "ar" };

juce::Component* findById (juce::Component& parent, const juce::String& id)
{
    if (parent.getComponentID() == id)
        return &parent;
    for (auto* child : parent.getChildren())
        if (auto* found = findById (*child, id))
            return found;
    return nullptr;
}

// FX target codes of a slot's MIX (class 0) and of a Ferrix slot's METAL.
int mixTarget (int slot) { return slot < 8 ? 1 + 3 * slot + 2 : 121 + 3 * (slot - 8) + 2; }
} // namespace

TEST (NamesOnScreen, EveryMessageMatrixEntryAndUndoNameNumbersASlotAsItsRow)
{
    const LanguageKept kept;
    for (const auto* language : languages)
        for (const auto& layout : layouts)
        {
            ASSERT_TRUE (kvane::ui::setInterfaceLanguage (language, false));
            RackEditor rack (layout.layOut);
            const juce::String where = juce::String (language) + ", " + layout.name;
            for (const int slot : rack.activeSlots())
            {
                const int row = rack.rowNumber (slot);
                const auto n = juce::String (row);
                const auto what = where + ", stable slot " + juce::String (slot + 1) + " in row " + n;
                ASSERT_GE (row, 1) << what;
                const auto kindName = kvane::ui::translate (kvane::getFxTypeDisplayName (rack.processor.getFxSlotKind (slot)));
                EXPECT_EQ (rack.page().rows[(size_t) slot]->getButtonText().fromFirstOccurrenceOf ("  ", false, false), kindName) << what;

                // The effect editor's heading: the row's number and the row's kind name.
                rack.editor->selectFxSlot (slot);
                rack.clock += 5000.0; // past any message
                rack.editor->rebuildFxSlotEditor();
                EXPECT_TRUE (rack.status().startsWith (kvane::ui::translate ("POSITION") + " " + n + "  /  " + kindName)) << what << ": " << rack.status();

                rack.editor->runFxCommand (FxPageControls::copy);
                EXPECT_EQ (rack.status(), kvane::ui::translateWithArgs ("COPIED SLOT %1", { n })) << what;
                rack.editor->runFxCommand (FxPageControls::paste);
                EXPECT_EQ (rack.status(), kvane::ui::translateWithArgs ("PASTED INTO SLOT %1", { n })) << what;

                // Branch and power: the kind's name as the row shows it.
                if (rack.processor.getFxRoutingTopology() != 0)
                {
                    const int branch = rack.processor.getFxSlotBranch (slot);
                    rack.editor->changeFxSlotBranch (slot, branch == 1 ? 0 : 1);
                    EXPECT_EQ (rack.status(), kindName.toUpperCase() + " / " + kvane::ui::translate ("BRANCH") + " " + (branch == 1 ? "A" : "B")) << what;
                    rack.editor->changeFxSlotBranch (slot, branch);
                }
                // Power: the kind's name as the row shows it.
                rack.editor->toggleFxSlotPower (slot);
                EXPECT_EQ (rack.status(), kindName.toUpperCase() + " " + kvane::ui::translate ("BYPASSED")) << what;
                rack.editor->toggleFxSlotPower (slot);
                EXPECT_EQ (rack.status(), kindName.toUpperCase() + " " + kvane::ui::translate ("ON")) << what;

                // The history keeps the name in English; the menus show it in the language.
                auto& mix = rack.page().slotDials[(size_t) (3 * slot + 2)];
                const auto stepName = rack.stepName (mix);
                EXPECT_EQ (stepName, "FX Slot " + n + " MIX") << what;
                EXPECT_TRUE (kvane::editor::shownStepName (stepName).contains (kvane::ui::translate ("MIX"))) << what;
                if (rack.processor.getFxSlotKind (slot) == 12)
                    EXPECT_EQ (rack.stepName (rack.page().params[0]), "FX Slot " + n + " METAL") << what;

                // The quick-modulation target the slot's MIX dial offers.
                rack.editor->retargetQuickModulation();
                const auto* overlay = rack.editor->getQuickModulation().overlayFor (mix);
                ASSERT_NE (overlay, nullptr) << what;
                EXPECT_EQ (overlay->targetName, "FX Slot " + n + " Mix") << what;

                EXPECT_EQ (rack.matrixItem (mixTarget (slot)), kvane::editor::shownModulationName ("FX Slot " + n + " Mix")) << what;
                if (rack.processor.getFxSlotKind (slot) == 12)
                    EXPECT_EQ (rack.matrixItem (kvane::fxBankControlTargetCode (slot, 12, 0)),
                               kvane::editor::shownModulationName ("FX Slot " + n + " Ferrix Metal"))
                        << what;
            }

            // + ADD EFFECT reports the row the new effect stands in.
            rack.editor->handleFxAddEffectResult (kvane::ui::getFxMenuItemId (2, -1));
            const int added = rack.page().selectedFxSlot;
            EXPECT_EQ (rack.rowNumber (added), layout.addedRow) << where;
            EXPECT_EQ (rack.status(), kvane::ui::translateWithArgs ("ADDED EFFECT TO SLOT %1", { juce::String (layout.addedRow) })) << where;
            // The matrix follows the rack's new numbering at once.
            EXPECT_EQ (rack.matrixItem (mixTarget (added)), kvane::editor::shownModulationName ("FX Slot " + juce::String (layout.addedRow) + " Mix"))
                << where;
        }
}

// A control's undo step is named by its section as the pages show it and by
// its caption, on every page and HOME that shows it, and the OPTIONS menu and
// the UNDO tooltip read it in the interface language.
TEST (NamesOnScreen, AControlsUndoStepIsNamedByItsSectionAndCaption)
{
    const LanguageKept kept;
    const struct
    {
        const char* parameterId;
        const char* stepName;
        const char* unseen; // the internal word that must not show
    } controls[] {
        { "osc2Gain", "OSC B LEVEL", "OSC2" },
        { "filter2CutoffHz", "FILTER 2 CUTOFF", "Filter2" },
        // A macro the musician named "Cutoff": its name is theirs, never looked
        // up in the catalogue, so the step keeps the macro's number.
        { "macro3", "Macro 3", "Cutoff" },
    };
    for (const auto* language : languages)
    {
        ASSERT_TRUE (kvane::ui::setInterfaceLanguage (language, false));
        RackEditor rack ([] (KorvaneAudioProcessor&) {});
        auto& tree = rack.processor.getParameterTree();
        std::map<juce::String, int> shown; // controls found of each parameter
        // SYNTH and HOME show these controls.
        for (const auto& [page, prefix] : { std::pair { KorvaneAudioProcessorEditor::synthPageIndex, "synth" },
                                            std::pair { KorvaneAudioProcessorEditor::homePage, "home" } })
        {
        rack.editor->showPage (page);
        for (const auto& c : controls)
        {
            int& found = shown[c.parameterId];
            for (const auto& bound : kvane::ui::boundSliderRegistry())
            {
                auto* control = bound.control.getComponent();
                if (bound.state != &tree || control == nullptr
                    || ! (rack.editor->isParentOf (control) || rack.editor->getContent().isParentOf (control))
                    || control->getProperties()[kvane::ui::props::kvaneParameterId].toString() != c.parameterId)
                    continue;
                auto* slider = dynamic_cast<juce::Slider*> (control);
                if (slider == nullptr)
                    continue;
                ++found;
                if (juce::String (c.parameterId) == "macro3")
                    slider->setTitle ("Cutoff");
                kvane::editor::flushParameterTree (tree);
                rack.processor.getUndoManager().clearUndoHistory();
                {
                    juce::Slider::ScopedDragNotification drag (*slider);
                    slider->setValue (slider->proportionOfLengthToValue (slider->valueToProportionOfLength (slider->getValue()) > 0.5 ? 0.2 : 0.8),
                                      juce::sendNotificationSync);
                }
                kvane::editor::flushParameterTree (tree);
                const auto name = rack.processor.getUndoManager().getUndoDescription();
                const auto what = juce::String (language) + ", " + c.parameterId + " captioned " + kvane::ui::controlCaption (*control);
                EXPECT_EQ (name, juce::String (c.stepName)) << what;
                const auto shown = kvane::editor::shownStepName (name);
                EXPECT_FALSE (shown.contains (c.unseen)) << what << ": " << shown;
            }
        }

        // The Fix Level button and its slider.
        {
            const auto id = juce::String (prefix) + ".fixedVelocity";
            auto* button = dynamic_cast<juce::Button*> (findById (rack.editor->getContent(), juce::String (id) + ".enabled"));
            auto* slider = dynamic_cast<juce::Slider*> (findById (rack.editor->getContent(), juce::String (id) + ".level"));
            ASSERT_NE (button, nullptr) << language << ", " << id;
            ASSERT_NE (slider, nullptr) << language << ", " << id;
            kvane::editor::flushParameterTree (tree);
            rack.processor.getUndoManager().clearUndoHistory();
            button->setToggleState (! button->getToggleState(), juce::sendNotificationSync);
            {
                juce::Slider::ScopedDragNotification drag (*slider);
                slider->setValue (slider->getValue() > 60.0 ? 30.0 : 90.0, juce::sendNotificationSync);
            }
            kvane::editor::flushParameterTree (tree);
            EXPECT_EQ (rack.processor.getUndoManager().getUndoDescriptions().joinIntoString (" | "), "Fix Level | Fix Level") << language << ", " << id;
        }
        }
        for (const auto& c : controls)
            EXPECT_GT (shown[c.parameterId], 0) << language << ", " << c.parameterId;
        const auto fixLevel = kvane::editor::shownStepName ("Fix Level");
        EXPECT_EQ (fixLevel, kvane::ui::translate ("Fix Level")) << language;
        EXPECT_FALSE (fixLevel.contains ("Fixed") || fixLevel.contains ("Enabled")) << language << ": " << fixLevel;
    }
}
