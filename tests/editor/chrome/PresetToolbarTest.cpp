/*
 * Checks how library entries become the rows of the preset list, how the current preset is found
 * among them, and how the toolbar and header behave in a real editor. The first two tests feed
 * hand-made entries to free functions and need no window. The others build a processor and an
 * editor, call the buttons' onClick handlers directly and read back texts, toggles and enabled
 * states. Rows number their presets from 1, while the selection lookup returns an index from 0, or
 * -1 for none.
 */
#include "ChromeTestSupport.h"
#include "editor/chrome/SavePresetDrawer.h"

#include <gtest/gtest.h>

namespace
{
// A source of 0 puts the entry under [FACTORY] and 1 under [USER]; legacy adds the "[LEGACY v1]"
// suffix to its row.
KorvanePresetLibrary::PresetEntry entry (const char* id, const char* name, const char* category, int source, bool legacy = false)
{
    KorvanePresetLibrary::PresetEntry e;
    e.id = id;
    e.name = name;
    e.category = category;
    e.source = source;
    e.legacy = legacy;
    return e;
}

// Flattens the rows into one string so that a case can state order, headings and ids together: a
// separator becomes "---", a heading "[USER]", a preset "1 Pad  /  Mine".
juce::String describe (const std::vector<kvane::editor::PresetListRow>& rows)
{
    juce::StringArray parts;
    for (const auto& row : rows)
        parts.add (row.kind == kvane::editor::PresetListRow::separator ? juce::String ("---")
                   : row.kind == kvane::editor::PresetListRow::heading ? "[" + row.text + "]"
                                                                       : juce::String (row.itemId) + " " + row.text);
    return parts.joinIntoString (" | ");
}
} // namespace

TEST (PresetToolbar, ListRowsHaveHeadingsOnlyForTheOriginsPresent)
{
    using Entries = std::vector<KorvanePresetLibrary::PresetEntry>;
    // Ids run on across headings without a gap: in the last case the factory preset is 1 and the
    // user presets are 2 and 3. The separator belongs to the user group and appears even when no
    // factory rows come before it.
    const std::pair<Entries, const char*> cases[] = {
        { {}, "" },
        { { entry ("f1", "Init", "Init", 0), entry ("f2", "Deep", "Bass", 0) }, "[FACTORY] | 1 Init  /  Init | 2 Bass  /  Deep" },
        { { entry ("u1", "Mine", "Pad", 1) }, "--- | [USER] | 1 Pad  /  Mine" },
        { { entry ("f1", "Init", "Init", 0), entry ("u1", "Old", "Lead", 1, true), entry ("u2", "New", "Keys", 1) },
          "[FACTORY] | 1 Init  /  Init | --- | [USER] | 2 Lead  /  Old  [LEGACY v1] | 3 Keys  /  New" },
    };
    for (const auto& [entries, expected] : cases)
    {
        const auto rows = kvane::editor::presetListRows (entries);
        EXPECT_EQ (describe (rows), expected);
        juce::StringArray ids;
        for (const auto& row : rows)
            if (row.kind == kvane::editor::PresetListRow::preset)
                ids.add (row.presetId);
        EXPECT_EQ (ids.size(), (int) entries.size());

        // The list box holds the presets only, under the rows' ids.
        juce::ComboBox box;
        // Starts with a leftover id to show that filling the box replaces the array and does not
        // append to it.
        juce::StringArray boxIds { "stale" };
        kvane::editor::fillPresetListBox (box, rows, boxIds);
        EXPECT_EQ (boxIds, ids);
        ASSERT_EQ (box.getNumItems(), (int) entries.size());
        for (const auto& row : rows)
            if (row.kind == kvane::editor::PresetListRow::preset)
                EXPECT_EQ (box.getItemText (box.indexOfItemId (row.itemId)), row.text);
    }
}

TEST (PresetToolbar, SelectionFindsTheCurrentPresetByIdThenByNameAndOrigin)
{
    // Two entries share the name "Init" and differ in origin, so a match by name alone could pick
    // the wrong one.
    const std::vector<KorvanePresetLibrary::PresetEntry> entries { entry ("f1", "Init", "Init", 0), entry ("u1", "Init", "Pad", 1),
                                                                   entry ("u2", "Wide", "Pad", 1) };
    struct Case
    {
        const char* id;
        const char* name;
        int source, listLength, expected;
    };
    // In the last case "u2" sits at index 2, but a list length of 2 admits only indexes 0 and 1,
    // so the result is -1 although id, name and origin all match.
    const Case cases[] = {
        { "u2", "anything", 0, 3, 2 }, // the id wins
        { "", "Init", 1, 3, 1 },       // a restored project: no id, name and origin
        { "gone", "Init", 0, 3, 0 },   // an unknown id falls back to the name
        { "", "Init", 2, 3, -1 },      // no entry of that origin
        { "u2", "Wide", 1, 2, -1 },    // only entries within the list count
    };
    for (const auto& c : cases)
        EXPECT_EQ (kvane::editor::presetListIndexFor (entries, c.listLength, c.id, c.name, c.source), c.expected) << c.id << c.name;
}

TEST (PresetToolbar, InitAndUndoWithAnEmptyHistory)
{
    KorvaneAudioProcessor processor;
    kvane::test::ChromeEditor editor (processor);
    auto& bar = editor->getPresetToolbar();
    auto& history = processor.getUndoManager();

    // INIT: "Init" and "User", whatever was there; the list follows the library.
    auto& save = editor->getSaveDrawer();
    save.getField (KorvaneSavePresetDrawer::nameField).setText ("Something else");
    save.getTypeList().setText ("Bass");
    bar.init.onClick();
    EXPECT_EQ (save.getField (KorvaneSavePresetDrawer::nameField).getText(), "Init");
    EXPECT_EQ (save.getTypeList().getText(), "User");
    EXPECT_EQ (bar.presetIds.size(), (int) processor.getPresetLibrary().getEntries().size());

    // With no history UNDO and REDO are disabled, say so, and a click changes nothing.
    history.clearUndoHistory();
    // The buttons take their state from this refresh, so it is called after the test changes the
    // history by hand.
    editor->updateStatusLine (false);
    for (auto* button : { &bar.undo, &bar.redo })
        EXPECT_FALSE (button->isEnabled());
    EXPECT_EQ (bar.undo.getTooltip(), "Nothing to undo");
    EXPECT_EQ (bar.redo.getTooltip(), "Nothing to redo");
    auto& tree = processor.getParameterTree().state;
    const auto state = tree.toXmlString();
    // Calling onClick directly gets past the disabled state, so the handlers themselves must cope
    // with an empty history.
    bar.undo.onClick();
    bar.redo.onClick();
    EXPECT_EQ (tree.toXmlString(), state);
    EXPECT_FALSE (history.canUndo() || history.canRedo());

    // One step: UNDO restores it and REDO becomes possible.
    history.beginNewTransaction ("Master");
    // Passing the undo manager records the change as a step of the "Master" transaction, whose
    // name the tooltip must end with. The unnamed transaction begun next keeps later changes out
    // of that step.
    tree.setProperty ("toolbarTestMark", 1, &history);
    history.beginNewTransaction();
    editor->updateStatusLine (false);
    ASSERT_TRUE (bar.undo.isEnabled());
    EXPECT_TRUE (bar.undo.getTooltip().endsWith ("Master")) << bar.undo.getTooltip();
    // No refresh is called after this click: the handler has to bring both buttons up to date
    // itself.
    bar.undo.onClick();
    // The property did not exist before the step, so undoing it removes the property altogether.
    EXPECT_FALSE (tree.hasProperty ("toolbarTestMark"));
    EXPECT_FALSE (bar.undo.isEnabled());
    EXPECT_TRUE (bar.redo.isEnabled());
}

TEST (PresetToolbar, HeaderTextsAndRoles)
{
    KorvaneAudioProcessor processor;
    kvane::test::ChromeEditor editor (processor);
    auto& header = editor->getHeader();
    auto& bar = editor->getPresetToolbar();
    EXPECT_EQ (header.options.getButtonText(), "OPTIONS");
    EXPECT_EQ (header.versionButton.getButtonText(), "v" JucePlugin_VersionString " / UPDATES");
    EXPECT_FALSE (bar.presetList.isVisible());
    for (auto* button : { &bar.previous, &bar.next, &bar.init, &bar.save, &header.options, &bar.undo, &bar.redo, &header.compare })
    {
        EXPECT_TRUE ((bool) button->getProperties()["chromeControl"]) << button->getButtonText();
        EXPECT_TRUE ((bool) button->getProperties()["quiet"]) << button->getButtonText();
    }
    EXPECT_TRUE ((bool) header.browse.getProperties()["primaryAction"]);

    // The hidden page choice: its items in menu order, each with page index + 1.
    auto& pages = editor->getPageSelector();
    // Menu order differs from page order, so the id and not the position tells the page:
    // "Wavetable" is ninth in the menu but has id 2, page index 1.
    const std::pair<const char*, int> items[] { { "Home", 1 },    { "Synth / Voice", 3 },    { "Tone / Character", 7 },
                                                { "Modulation", 4 }, { "FX Rack", 8 },          { "MSEG", 5 },
                                                { "Vector / Routing", 6 }, { "Macros / MIDI", 9 }, { "Wavetable", 2 },
                                                { "ARP / Sequencer", 10 }, { "Output / Finish", 11 } };
    ASSERT_EQ (pages.getNumItems(), 11);
    for (int i = 0; i < 11; ++i)
    {
        EXPECT_EQ (pages.getItemText (i), items[i].first) << i;
        EXPECT_EQ (pages.getItemId (i), items[i].second) << i;
    }
    // The synchronous notification changes the page before the next line reads it; id 7 means page
    // index 6.
    pages.setSelectedId (7, juce::sendNotificationSync);
    EXPECT_EQ (editor->getCurrentPage(), KorvaneAudioProcessorEditor::characterPageIndex);
    EXPECT_FALSE (pages.isVisible());

    // A/B's toggle follows the creative drawer; the save drawer turns it off.
    header.compare.onClick();
    // Calling onClick does not flip a JUCE button's own toggle, so the state seen here was set by
    // the editor's code.
    EXPECT_TRUE (header.compare.getToggleState());
    editor->setSaveDrawerVisible (true);
    EXPECT_FALSE (header.compare.getToggleState());
}
