// The FX presets menu: its items, factory loads, and .kvfx files read only
// through the rack's bounded reader, every refusal shown and changing nothing.

#include "editor/UndoSteps.h"
#include "editor/pages/fx/FxPresetsMenu.h"
#include "processor/KorvaneAudioProcessor.h"
#include "processor/SceneQueries.h"

#include <gtest/gtest.h>

namespace
{
struct FxPresetsMenuFixture : public ::testing::Test
{
    KorvaneAudioProcessor processor;
    juce::Component owner;
    int slot = 0;
    kvane::editor::fx::FxPresetsMenu menu { processor, owner, [this] { return slot; } };
    juce::StringArray failures;
    struct Chosen
    {
        bool save = false, rack = false;
        int slot = -1;
        juce::ValueTree document;
    } chosen;
    juce::TemporaryFile folder;

    void SetUp() override
    {
        ASSERT_TRUE (folder.getFile().createDirectory());
        menu.reportFailure = [this] (const juce::String& title, const juce::String& message) { failures.add (title + ": " + message); };
        menu.chooseFile = [this] (bool save, bool rack, int s, juce::ValueTree document) { chosen = { save, rack, s, document }; };
    }
    void TearDown() override { folder.getFile().deleteRecursively(); }

    juce::File file (const char* name) { return folder.getFile().getChildFile (name); }
    std::array<int, 16> kinds()
    {
        std::array<int, 16> k {};
        for (int s = 0; s < 16; ++s)
            k[(size_t) s] = processor.getFxSlotKind (s);
        return k;
    }
};
} // namespace

TEST_F (FxPresetsMenuFixture, MenuItems)
{
    std::map<int, juce::String> items;
    std::function<void (const juce::PopupMenu&)> walk = [&] (const juce::PopupMenu& m) {
        for (juce::PopupMenu::MenuItemIterator it (m); it.next();)
            if (it.getItem().subMenu != nullptr)
                walk (*it.getItem().subMenu);
            else if (it.getItem().itemID != 0)
                items[it.getItem().itemID] = it.getItem().text;
    };
    walk (kvane::editor::fx::FxPresetsMenu::build());
    EXPECT_EQ (items[1], "Save effect...");
    EXPECT_EQ (items[4], "Load rack...");
    EXPECT_EQ (items[20], "Ambient Send");
    EXPECT_EQ (items[22], "Parallel Texture");
    EXPECT_EQ (items[1448], "Room");
    EXPECT_EQ (items.count (1000 + 32 * 29 + 1), 1u);
    EXPECT_EQ (items.size(), 4u + 3u + 12 + 8 + 7 + 6 + 8 + 4 + 5 + 6 + 2 + 6 + 5 + 3 + 5 + 5 + 4 + 2);

    // A factory effect goes into the slot chosen when the item is picked.
    slot = 5;
    menu.handlePresetMenuResult (1000 + 32 * 15 + 2);
    EXPECT_EQ (processor.getFxSlotKind (5), 15);
    EXPECT_EQ (kvane::readParameterOrZero (processor.getParameterTree(), "fxSlot6EchoMode"), 2.0f);
}

TEST_F (FxPresetsMenuFixture, EffectAndRackFilesRoundTripAndRefusalsChangeNothing)
{
    slot = 2;
    processor.changeFxSlotKind (2, 14);
    menu.handlePresetMenuResult (kvane::editor::fx::FxPresetsMenu::saveEffect);
    ASSERT_TRUE (chosen.save);
    EXPECT_EQ (chosen.slot, 2);
    slot = 9; // the selection changes while the dialog is open
    ASSERT_TRUE (menu.handlePresetFile (file ("space.kvfx"), chosen.save, chosen.rack, chosen.slot, chosen.document));
    menu.handlePresetMenuResult (kvane::editor::fx::FxPresetsMenu::saveRack);
    ASSERT_TRUE (menu.handlePresetFile (file ("rack.kvfx"), chosen.save, chosen.rack, chosen.slot, chosen.document));
    EXPECT_TRUE (failures.isEmpty());

    // Loading the effect into slot 9.
    menu.handlePresetMenuResult (kvane::editor::fx::FxPresetsMenu::loadEffect);
    EXPECT_FALSE (chosen.save);
    EXPECT_EQ (chosen.slot, 9);
    EXPECT_TRUE (menu.handlePresetFile (file ("space.kvfx"), false, false, chosen.slot, {}));
    EXPECT_EQ (processor.getFxSlotKind (9), 14);
    EXPECT_TRUE (failures.isEmpty());

    // Refusals: a rack file as an effect, a 2 MB file, a file that is not XML.
    const juce::String expected = "FX preset: The preset could not be saved or loaded. Check the file and its format.";
    juce::MemoryBlock big (2 * 1024 * 1024, true);
    ASSERT_TRUE (file ("big.kvfx").replaceWithData (big.getData(), big.getSize()));
    ASSERT_TRUE (file ("text.kvfx").replaceWithText ("not a preset"));
    // A well-formed effect document behind a document type: the reader refuses
    // document types (entity expansion) before anything is parsed.
    auto withDoctype = file ("space.kvfx").loadFileAsString();
    withDoctype = withDoctype.replaceFirstOccurrenceOf ("?>", "?>\r\n<!DOCTYPE KorvaneFxPreset [<!ENTITY a \"aaaa\">]>");
    ASSERT_TRUE (withDoctype.contains ("DOCTYPE"));
    ASSERT_TRUE (file ("doctype.kvfx").replaceWithText (withDoctype));
    const auto before = kinds();
    for (const char* name : { "rack.kvfx", "big.kvfx", "text.kvfx", "missing.kvfx", "doctype.kvfx" })
    {
        SCOPED_TRACE (name);
        failures.clear();
        EXPECT_FALSE (menu.handlePresetFile (file (name), false, false, 4, {}));
        EXPECT_EQ (failures, juce::StringArray { expected });
        EXPECT_EQ (kinds(), before);
    }
    // An effect file is no rack either.
    failures.clear();
    EXPECT_FALSE (menu.handlePresetFile (file ("space.kvfx"), false, true, 0, {}));
    EXPECT_EQ (failures.size(), 1);

    // A cancelled chooser is no failure.
    failures.clear();
    EXPECT_TRUE (menu.handlePresetFile ({}, false, false, 0, {}));
    EXPECT_TRUE (failures.isEmpty());
}
