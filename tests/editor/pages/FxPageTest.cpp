// The FX RACK page in a headless editor: its states, the rack commands and
// their undo steps, the effect menus' answers, the per-kind slot editor and
// dragging rows.

#include "editor/KorvaneAudioProcessorEditor.h"
#include "editor/LocaleFitSupport.h"
#include "editor/panels/KorvaneFxTelemetryPanel.h"
#include "editor/UndoSteps.h"
#include "processor/KorvaneAudioProcessor.h"
#include "processor/SceneQueries.h"
#include "ui/ComponentProperties.h"
#include "ui/FxTypeNames.h"
#include "ui/InterfaceLanguage.h"
#include "ui/LanguageCatalogue.h"
#include "ui/LanguageTypography.h"
#include "ui/TextSizePreference.h"
#include "ui/Translate.h"

#include <gtest/gtest.h>

namespace
{
struct FxPageFixture : public ::testing::Test
{
    KorvaneAudioProcessor processor;
    std::unique_ptr<KorvaneAudioProcessorEditor> editor;
    double clock = 1000.0;

    void SetUp() override
    {
        editor.reset (dynamic_cast<KorvaneAudioProcessorEditor*> (processor.createEditorIfNeeded()));
        ASSERT_NE (editor, nullptr);
        editor->setStatusClock ([this] { return clock; });
        processor.setParameterValue ("fxRackMode", 1.0f);
        editor->showPage (KorvaneAudioProcessorEditor::fxPageIndex);
        editor->rebuildFxSlotEditor();
        clearHistory();
    }
    // Pending parameter writes go into the state first, so they stay out of the steps a test counts.
    void clearHistory()
    {
        kvane::editor::flushParameterTree (processor.getParameterTree());
        processor.getUndoManager().clearUndoHistory();
    }
    void TearDown() override
    {
        processor.editorBeingDeleted (editor.get());
        editor.reset();
    }

    FxPageControls& page() { return editor->getFxPage(); }
    juce::StringArray steps() { return processor.getUndoManager().getUndoDescriptions(); }
    float raw (const juce::String& id) { return kvane::readParameterOrZero (processor.getParameterTree(), id); }
    juce::String boundId (juce::Component& c) { return c.getProperties()[kvane::ui::props::kvaneParameterId].toString(); }
    std::vector<int> order()
    {
        std::vector<int> slots;
        for (int p = 0; p < processor.getActiveFxSlotCount(); ++p)
            slots.push_back (processor.getActiveFxSlot (p));
        return slots;
    }
};
} // namespace

TEST_F (FxPageFixture, ChoosingARoutingReportsTheModeChosen)
{
    processor.addFxEffect (4);
    editor->rebuildFxSlotEditor();
    struct Row
    {
        int item;
        const char* status;
    };
    for (const auto& row : { Row { 3, "SEND / RETURN ROUTING" }, Row { 2, "PARALLEL A/B ROUTING" }, Row { 1, "LINEAR ROUTING" } })
    {
        page().routing.setSelectedId (row.item, juce::sendNotificationSync);
        EXPECT_EQ (processor.getFxRoutingTopology(), row.item - 1);
        EXPECT_EQ (page().status.getText(), row.status);
        EXPECT_EQ (processor.getUndoManager().getUndoDescription(), "Change FX routing topology");
    }
    // SEND / RETURN: the rows say branches stay, the status line names the branch.
    page().routing.setSelectedId (3, juce::sendNotificationSync);
    clock += 3001.0;
    editor->rebuildFxSlotEditor();
    EXPECT_TRUE (page().rows[0]->getTooltip().endsWith (" Branch assignment stays with the effect."));
    EXPECT_TRUE (page().status.getText().contains ("BRANCH A"));
    EXPECT_TRUE (page().levelDials[0].isVisible());
    EXPECT_FALSE (page().parallelMix.isVisible());
}

TEST_F (FxPageFixture, PageStatesFollowTheRack)
{
    EXPECT_EQ (page().status.getText(), "EMPTY FX CHAIN - USE + ADD EFFECT");
    EXPECT_FALSE (page().commands[FxPageControls::clearRack].isEnabled());

    // The only active slot is stable slot index 7.
    processor.changeFxSlotKind (7, 4);
    editor->rebuildFxSlotEditor();
    EXPECT_EQ (editor->getSelectedFxSlot(), 7);
    EXPECT_EQ (page().rows[7]->getButtonText(), "01  Delay");
    EXPECT_TRUE (page().status.getText().startsWith ("POSITION 1"));
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE (page().slotDials[(size_t) (21 + i)].isVisible());
    EXPECT_EQ (boundId (page().slotDials[21]), "fxSlot8InputDb");
    EXPECT_EQ (boundId (page().slotDials[23]), "fxSlot8Mix");
    EXPECT_FALSE (page().commands[FxPageControls::moveEarlier].isEnabled());
    EXPECT_FALSE (page().commands[FxPageControls::moveLater].isEnabled());
    EXPECT_TRUE (page().commands[FxPageControls::clearRack].isEnabled());
    EXPECT_TRUE (page().telemetry->isVisible());

    // Clearing: the status shows RACK CLEARED for 3 s, then the steady text.
    page().commands[FxPageControls::clearRack].onClick();
    EXPECT_EQ (page().status.getText(), "RACK CLEARED");
    clock += 3001.0;
    editor->rebuildFxSlotEditor();
    EXPECT_EQ (page().status.getText(), "EMPTY FX CHAIN - USE + ADD EFFECT");

    // Legacy mode: only RACK MODE and the legacy controls.
    processor.setParameterValue ("fxRackMode", 0.0f);
    EXPECT_FALSE (page().commands[FxPageControls::addEffect].isVisible());
    EXPECT_FALSE (page().chainViewport.isVisible());
    EXPECT_FALSE (page().telemetry->isVisible());
    EXPECT_TRUE (page().legacyDials[0].isVisible());
    EXPECT_TRUE (page().rackMode.isVisible());
}

TEST_F (FxPageFixture, FullRackDisablesAddAndReportsIt)
{
    for (int i = 0; i < 16; ++i)
        processor.addFxEffect (1 + i % 13);
    editor->rebuildFxSlotEditor();
    EXPECT_FALSE (page().commands[FxPageControls::addEffect].isEnabled());
    editor->showFxAddEffectMenu();
    EXPECT_EQ (page().status.getText(), "FX RACK FULL - REMOVE A PROCESSOR FIRST");
    // A full rack lays out 16 rows in a content taller than the viewport.
    EXPECT_EQ (page().chainContent.getHeight(), 16 * 56);
}

TEST_F (FxPageFixture, ReplaceAndAddMenusRecordOneNamedStepOrNone)
{
    const int slot = processor.addFxEffect (14);
    processor.setParameterValue ("fxSlot1SpaceMode", 1.0f);
    editor->rebuildFxSlotEditor();
    clearHistory();

    // The ticked entry (Hall) changes nothing and records nothing.
    editor->handleFxReplaceResult (slot, kvane::ui::getFxMenuItemId (14, 1));
    EXPECT_TRUE (steps().isEmpty());
    editor->handleFxReplaceResult (slot, 0); // dismissed
    editor->handleFxReplaceResult (slot, 1460);
    EXPECT_TRUE (steps().isEmpty());

    // Another mode of the same kind.
    editor->handleFxReplaceResult (slot, kvane::ui::getFxMenuItemId (14, 3));
    EXPECT_EQ (steps(), juce::StringArray { "Change FX variant" }) << steps().joinIntoString ("|");
    EXPECT_EQ (raw ("fxSlot1SpaceMode"), 3.0f);
    EXPECT_EQ (page().status.getText(), "REPLACED WITH Space Reverb");

    // Another kind with a mode: one step holding kind and mode.
    editor->handleFxReplaceResult (slot, kvane::ui::getFxMenuItemId (15, 2));
    EXPECT_EQ (steps().size(), 2);
    EXPECT_EQ (processor.getUndoManager().getUndoDescription(), "Change FX type");
    EXPECT_EQ (processor.getFxSlotKind (slot), 15);
    EXPECT_EQ (raw ("fxSlot1EchoMode"), 2.0f);
    processor.getUndoManager().undo();
    EXPECT_EQ (processor.getFxSlotKind (slot), 14);
    EXPECT_EQ (raw ("fxSlot1EchoMode"), 0.0f);

    // A base kind.
    editor->handleFxReplaceResult (slot, 12);
    EXPECT_EQ (processor.getFxSlotKind (slot), 12);
    editor->handleFxReplaceResult (slot, 12);
    EXPECT_EQ (processor.getUndoManager().getUndoDescription(), "Change FX type");

    // ADD EFFECT puts the kind and its mode in the first free slot.
    editor->handleFxAddEffectResult (kvane::ui::getFxMenuItemId (16, 4));
    EXPECT_EQ (processor.getFxSlotKind (1), 16);
    EXPECT_EQ (raw ("fxSlot2PitchMode"), 4.0f);
    EXPECT_EQ (editor->getSelectedFxSlot(), 1);
    EXPECT_EQ (page().status.getText(), "ADDED EFFECT TO SLOT 2");
    const auto before = steps().size();
    editor->handleFxAddEffectResult (0);
    editor->handleFxAddEffectResult (14);
    EXPECT_EQ (steps().size(), before);
}

TEST_F (FxPageFixture, SlotEditorBindsEachKindsControls)
{
    processor.changeFxSlotKind (9, 4);
    editor->selectFxSlot (9);
    EXPECT_EQ (boundId (page().params[0]), "fxSlot10DelayTimeLeftMs");
    EXPECT_EQ (boundId (page().mode), "fxSlot10DelayRouting");
    EXPECT_EQ (boundId (page().options[0]), "fxSlot10DelayTempoSync");
    EXPECT_EQ (page().paramCaptions[0].getText(), "TIME L");
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ (page().params[(size_t) k].isVisible(), k < 5) << k;
    for (int k = 0; k < 3; ++k)
        EXPECT_TRUE (page().options[(size_t) k].isVisible());

    // Tempo sync: the times are off while synced, the divisions while free.
    processor.setParameterValue ("fxSlot10DelayTempoSync", 1.0f);
    editor->updateFxTempoSyncControls();
    EXPECT_FALSE (page().params[0].isEnabled());
    EXPECT_FALSE (page().params[1].isEnabled());
    EXPECT_TRUE (page().params[2].isEnabled());
    EXPECT_NEAR (page().paramCaptions[0].getAlpha(), 0.45f, 0.01f);
    EXPECT_TRUE (page().options[1].isEnabled());
    processor.setParameterValue ("fxSlot10DelayTempoSync", 0.0f);
    editor->updateFxTempoSyncControls();
    EXPECT_TRUE (page().params[0].isEnabled());
    EXPECT_FALSE (page().options[1].isEnabled());
    EXPECT_FALSE (page().options[2].isEnabled());
    EXPECT_NEAR (page().optionCaptions[1].getAlpha(), 0.45f, 0.01f);
    EXPECT_TRUE (page().options[0].isEnabled());

    // Delay to Compressor: no MODE or OPTION, six dials.
    processor.changeFxSlotKind (9, 9);
    editor->rebuildFxSlotEditor();
    EXPECT_FALSE (page().mode.isVisible());
    for (int k = 0; k < 3; ++k)
        EXPECT_FALSE (page().options[(size_t) k].isVisible());
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ (page().params[(size_t) k].isVisible(), k < 6) << k;
    EXPECT_EQ (page().paramCaptions[5].getText(), "MAKEUP");
    EXPECT_EQ (page().params[1].getTextValueSuffix(), ":1");
    EXPECT_EQ (boundId (page().params[0]), "fxSlot10CompressorThresholdDb");

    struct Row
    {
        int kind;
        std::vector<int> shown;
        int options;
        const char* firstId;
    };
    const Row rows[] {
        { 16, { 0, 1, 2, 3, 6 }, 0, "fxSlot10PitchP1" },
        { 26, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15 }, 0, "fxSlot10ParamEQP1" },
        { 14, { 0, 1, 2, 3, 4, 5, 6, 7, 8 }, 0, "fxSlot10SpaceP1" },
        { 15, { 0, 1, 2, 3, 4, 5, 6 }, 2, "fxSlot10EchoP1" },
        { 12, { 0, 1, 2, 3 }, 1, "fxSlot10FerrixMetal" },
        { 1, { 0, 1 }, 0, "fxSlot10DistDriveDb" },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.kind);
        processor.changeFxSlotKind (9, row.kind);
        editor->rebuildFxSlotEditor();
        for (int k = 0; k < 16; ++k)
            EXPECT_EQ (page().params[(size_t) k].isVisible(), std::find (row.shown.begin(), row.shown.end(), k) != row.shown.end()) << k;
        int options = 0;
        for (auto& option : page().options)
            options += option.isVisible() ? 1 : 0;
        EXPECT_EQ (options, row.options);
        EXPECT_EQ (boundId (page().params[0]), row.firstId);
        EXPECT_TRUE (page().mode.isVisible());
    }
    // Ferrix in slot index 9: its dials' modulation codes.
    processor.changeFxSlotKind (9, 12);
    editor->rebuildFxSlotEditor();
    EXPECT_EQ ((int) page().params[0].getProperties()["fxModDestination"], 0 + 32 * 2 + 4 * 9 + 81);

    // Character Delay on Host Sync disables TIME; the same selection keeps its bindings.
    processor.changeFxSlotKind (9, 15);
    editor->rebuildFxSlotEditor();
    processor.setParameterValue ("fxSlot10EchoSync", 1.0f);
    editor->rebuildFxSlotEditor();
    EXPECT_FALSE (page().params[0].isEnabled());
    const auto* binding = page().paramBindings[0].get();
    page().params[0].getProperties().set (kvane::ui::props::kvaneModRangeMin, 0.25);
    editor->selectFxSlot (9);
    processor.setParameterValue ("fxSlot10EchoMode", 3.0f);
    editor->rebuildFxSlotEditor();
    EXPECT_EQ (page().paramBindings[0].get(), binding);
    EXPECT_TRUE (page().params[0].getProperties().contains (kvane::ui::props::kvaneModRangeMin));
}

// An extended kind's dials follow the slot's mode: a row the mode does not
// read is disabled, with its caption dimmed, the moment the mode changes, by
// the MODE box or by the host.
TEST_F (FxPageFixture, DialsAModeDoesNotReadAreDisabledWhileItHolds)
{
    processor.changeFxSlotKind (9, 17); // Stereo Tools, mode Width
    editor->selectFxSlot (9);
    editor->rebuildFxSlotEditor();
    auto enabled = [this] (int k) { return page().params[(size_t) k].isEnabled(); };
    auto dimmed = [this] (int k) { return page().paramCaptions[(size_t) k].getAlpha() < 1.0f; };
    EXPECT_TRUE (enabled (0));
    EXPECT_FALSE (enabled (1)); // DELAY: Haas only
    EXPECT_TRUE (dimmed (1));
    EXPECT_FALSE (enabled (3)); // BASS: Mono Bass only
    EXPECT_FALSE (enabled (4)); // DETUNE: Doubler only
    EXPECT_TRUE (enabled (6));

    page().mode.setSelectedItemIndex (1, juce::sendNotificationSync); // Haas, as the user picks it
    EXPECT_EQ (raw ("fxSlot10StereoMode"), 1.0f);
    EXPECT_TRUE (enabled (1));
    EXPECT_FALSE (dimmed (1));
    EXPECT_FALSE (enabled (3));

    processor.setParameterValue ("fxSlot10StereoMode", 3.0f); // Mono Bass, as the host sets it
    EXPECT_FALSE (enabled (1));
    EXPECT_TRUE (enabled (3));
    EXPECT_FALSE (dimmed (3));

    // Motion's tempo sync and its mode both have a say on RATE.
    processor.changeFxSlotKind (9, 18);
    editor->rebuildFxSlotEditor();
    EXPECT_TRUE (enabled (0));
    processor.setParameterValue ("fxSlot10MotionMode", 6.0f); // Ring Mod runs on its carrier alone
    EXPECT_FALSE (enabled (0));
    EXPECT_TRUE (enabled (2));
    processor.setParameterValue ("fxSlot10MotionMode", 0.0f);
    processor.setParameterValue ("fxSlot10MotionSync", 1.0f);
    editor->updateFxTempoSyncControls();
    EXPECT_FALSE (enabled (0));
    processor.setParameterValue ("fxSlot10MotionSync", 0.0f);
    editor->updateFxTempoSyncControls();
    EXPECT_TRUE (enabled (0));

    // A base kind's mode leaves every dial as it is.
    processor.changeFxSlotKind (9, 1);
    editor->rebuildFxSlotEditor();
    processor.setParameterValue ("fxSlot10DistMode", 3.0f);
    EXPECT_TRUE (enabled (0));
    EXPECT_TRUE (enabled (1));
}

namespace
{
// What a caption's pixels show, as the sum of its colour distances from the
// same spot with the caption empty: linear in the opacity it is drawn with.
double captionInk (juce::Component& editor, juce::Label& caption)
{
    const auto area = editor.getLocalArea (&caption, caption.getLocalBounds());
    const auto text = caption.getText();
    const auto with = editor.createComponentSnapshot (area, true);
    caption.setText ({}, juce::dontSendNotification);
    const auto without = editor.createComponentSnapshot (area, true);
    caption.setText (text, juce::dontSendNotification);
    double ink = 0.0;
    for (int y = 0; y < with.getHeight(); ++y)
        for (int x = 0; x < with.getWidth(); ++x)
        {
            const auto a = with.getPixelAt (x, y), b = without.getPixelAt (x, y);
            ink += std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) + std::abs (a.getBlue() - b.getBlue());
        }
    return ink;
}
} // namespace

// A control tempo sync turns off has its caption drawn at 0.45, dimmed once:
// not by its alpha and again by the look-and-feel's disabled label.
TEST_F (FxPageFixture, TempoSyncDimsCaptionsOnce)
{
    processor.changeFxSlotKind (9, 4);
    editor->selectFxSlot (9);
    editor->rebuildFxSlotEditor();
    struct Row
    {
        float sync;
        juce::Label& caption;
    };
    for (const auto& row : { Row { 1.0f, page().paramCaptions[0] }, Row { 0.0f, page().optionCaptions[1] } })
    {
        processor.setParameterValue ("fxSlot10DelayTempoSync", 1.0f - row.sync);
        editor->updateFxTempoSyncControls();
        const double full = captionInk (*editor, row.caption);
        ASSERT_GT (full, 1000.0) << row.caption.getText();
        processor.setParameterValue ("fxSlot10DelayTempoSync", row.sync);
        editor->updateFxTempoSyncControls();
        EXPECT_NEAR (captionInk (*editor, row.caption) / full, 0.45, 0.04) << row.caption.getText();
    }
}

TEST_F (FxPageFixture, DroppingARowMovesItInOneUndoStep)
{
    const int a = processor.addFxEffect (1), b = processor.addFxEffect (4), c = processor.addFxEffect (5);
    editor->rebuildFxSlotEditor();
    clearHistory();

    // Upper half of the row below, lower half of the row above: no move.
    editor->handleFxRowDrop (a, b, false);
    editor->handleFxRowDrop (b, a, true);
    EXPECT_EQ (order(), (std::vector<int> { a, b, c }));
    EXPECT_TRUE (steps().isEmpty());

    // Row 01 on the lower half of row 02.
    editor->handleFxRowDrop (a, b, true);
    EXPECT_EQ (order(), (std::vector<int> { b, a, c }));
    EXPECT_EQ (steps(), juce::StringArray { "Reorder FX chain" });
    EXPECT_EQ (editor->getSelectedFxSlot(), a);
    EXPECT_EQ (page().status.getText(), "FX ORDER UPDATED");
    EXPECT_EQ (page().rows[(size_t) a]->getButtonText(), "02  Distortion");
    EXPECT_EQ (page().rows[(size_t) a]->getY(), 56);

    // Through the row's own drop handling.
    juce::Component source;
    page().rows[(size_t) b]->itemDropped ({ "kvane-fx-slot:" + juce::String (c), &source, { 10, 5 } });
    EXPECT_EQ (order(), (std::vector<int> { c, b, a }));
    EXPECT_EQ (steps().size(), 2);

    processor.getUndoManager().undo();
    processor.getUndoManager().undo();
    processor.syncFxRackStateFromTree();
    EXPECT_EQ (order(), (std::vector<int> { a, b, c }));

    // MOVE LATER / EARLIER go the same way.
    editor->selectFxSlot (a);
    page().commands[FxPageControls::moveLater].onClick();
    EXPECT_EQ (order(), (std::vector<int> { b, a, c }));
}

TEST_F (FxPageFixture, PowerTogglesAreOneStepEach)
{
    const int slot = processor.addFxEffect (5);
    editor->rebuildFxSlotEditor();
    clearHistory();
    editor->toggleFxSlotPower (slot);
    EXPECT_EQ (raw ("fxSlot1Enabled"), 0.0f);
    EXPECT_EQ (page().status.getText(), "REVERB BYPASSED");
    EXPECT_EQ (page().powerButtons[0].getButtonText(), "OFF");
    EXPECT_FALSE (page().rows[0]->slotEnabled);
    editor->toggleFxSlotPower (slot);
    EXPECT_EQ (raw ("fxSlot1Enabled"), 1.0f);
    EXPECT_EQ (page().status.getText(), "REVERB ON");
    EXPECT_EQ (steps(), (juce::StringArray { "Toggle FX power", "Toggle FX power" }));
}

// Each language's meter labels fit their cells as the FX page sizes the
// telemetry strip, squeezed no further than the 0.72 its drawing allows
// (French "RÉDUCTION DE GAIN" was cut to "RÉDUCTION DE G…"). A cell the strip
// has no room for shows nothing.
TEST_F (FxPageFixture, TelemetryLabelsFitTheirCellsInEveryLanguage)
{
    const struct Restore
    {
        ~Restore() { kvane::ui::setInterfaceLanguage ("en", false); }
    } restore;
    auto& strip = *page().telemetry;
    ASSERT_GT (strip.getWidth(), 0);
    kvane::FxMeterReadout readout {};
    for (const auto& locale : kvane::ui::languageCatalogue().locales)
    {
        ASSERT_TRUE (kvane::ui::setInterfaceLanguage (locale.code, false));
        const auto font = kvane::ui::fontForLanguage (9.0f, juce::Font::bold);
        for (const bool parallel : { false, true })
        {
            strip.setData (readout, 0, 9, parallel); // a compressor: its gain-reduction meter is live
            for (const auto& cell : kvane::ui::layoutTelemetryCells (strip.getLocalBounds(), strip))
            {
                if (cell.area.getWidth() <= 0)
                    continue;
                const auto label = kvane::ui::translate (cell.label);
                EXPECT_LE (font.getStringWidthFloat (label) * 0.72f, (float) cell.area.getWidth())
                    << locale.code << ": " << label;
            }
        }
    }
}

// An effect's tone filter in Hz is a control of its own beside the TONE page:
// its caption reads as a tone control, never as the page's name, and fits its
// box in every language at the largest text size.
TEST_F (FxPageFixture, ToneDialsOfTheEffectsReadAsToneControlsInEveryLanguage)
{
    const struct Restore
    {
        int size = kvane::ui::textSizeIndex();
        ~Restore()
        {
            kvane::ui::setTextSizeIndex (size, false);
            kvane::ui::setInterfaceLanguage ("en", false);
        }
    } restore;
    kvane::ui::setTextSizeIndex ((int) kvane::ui::textSizePercentages.size() - 1, false);
    for (const int kind : { 12, 13, 15, 19, 20 })
    {
        processor.changeFxSlotKind (9, kind);
        editor->selectFxSlot (9);
        int tone = -1;
        for (int k = 0; k < 16; ++k)
            if (page().paramCaptions[(size_t) k].isVisible()
                && kvane::ui::withoutContext (page().paramCaptions[(size_t) k].getText()) == "TONE")
                tone = k;
        ASSERT_GE (tone, 0) << kind;
        auto& caption = page().paramCaptions[(size_t) tone];
        for (const auto& locale : kvane::ui::languageCatalogue().locales)
        {
            ASSERT_TRUE (kvane::ui::setInterfaceLanguage (locale.code, false));
            const auto shown = kvane::ui::translate (caption.getText()); // catalogue: the kind table's caption
            EXPECT_FALSE (shown.contains ("{")) << locale.code;
            if (locale.code != "en")
                EXPECT_NE (shown, kvane::ui::translate ("TONE")) << locale.code << ", kind " << kind << ": the page's name";
            for (const auto& fit : kvane::test::textsNarrowerThan (caption))
                ADD_FAILURE() << locale.code << ", kind " << kind << ": \"" << fit.text << "\" needs " << fit.needed << " px, has "
                              << fit.available;
        }
        kvane::ui::setInterfaceLanguage ("en", false);
    }
}
