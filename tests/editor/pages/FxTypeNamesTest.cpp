// Effect kind names, families, accents, menu item codes and the effect menu.

#include "KorvaneBinaryData.h"
#include "editor/pages/fx/FxSlotEditorTable.h"
#include "effects/ExtendedFxDescriptors.h"
#include "effects/FxKinds.h"
#include "ui/FxTypeNames.h"
#include "ui/LanguageCatalogue.h"
#include "ui/Translate.h"

#include <gtest/gtest.h>

namespace
{
struct Found
{
    juce::String path; // family > [kind >] item
    bool ticked = false;
};

// Every item of a menu with its path of sub-menu names.
void collect (const juce::PopupMenu& menu, const juce::String& path, std::map<int, Found>& items, juce::StringArray& subMenus)
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.subMenu != nullptr)
        {
            subMenus.add (path + item.text);
            collect (*item.subMenu, path + item.text + " > ", items, subMenus);
        }
        else if (item.itemID != 0)
            items[item.itemID] = { path + item.text, item.isTicked };
    }
}
} // namespace

TEST (FxTypeNames, NamesFamiliesAndAccentsTable)
{
    struct Row
    {
        int code;
        const char* name;
        const char* family;
        int accent;
    };
    const Row rows[] {
        { 0, "Empty", "FX", 0 },           { -1, "Empty", "FX", 0 },
        { 30, "Empty", "FX", 0 },          { 1, "Distortion", "Distortion", 2 },
        { 2, "Chorus", "Modulation", 0 },  { 5, "Reverb", "Reverb", 1 },
        { 8, "3-Band EQ", "EQ", 5 },       { 10, "Limiter", "Dynamics", 6 },
        { 12, "Ferrix", "OskelFXs", 7 },   { 13, "Thermion", "OskelFXs", 7 },
        { 14, "Space Reverb", "Reverb", 1 }, { 16, "Pitch / Harmony", "Pitch", 3 },
        { 17, "Stereo Tools", "Stereo", 5 }, { 20, "Lo-Fi", "Lo-Fi", 6 },
        { 22, "Spectral / Formant", "Spectral", 7 }, { 25, "Flanger Extended", "Modulation", 0 },
        { 26, "4-Band Parametric EQ", "EQ", 5 }, { 27, "Dynamics Tools", "Dynamics", 6 },
        { 29, "Lookahead Limiter", "Dynamics", 6 },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.code);
        EXPECT_EQ (kvane::getFxTypeDisplayName (row.code), row.name);
        EXPECT_EQ (kvane::getFxTypeFamilyName (row.code), row.family);
        EXPECT_EQ (kvane::ui::getFxFamilyAccentIndex (row.code), row.accent);
    }
}

TEST (FxTypeNames, MenuItemDecodeTable)
{
    struct Row
    {
        int id, kind, mode;
    };
    const Row rows[] { { 0, 0, -1 },     { 1, 1, -1 },     { 13, 13, -1 },  { 14, 0, -1 },   { 999, 0, -1 },
                       { 1000, 0, -1 },  { 1447, 0, -1 },  { 1448, 14, 0 },  { 1459, 14, 11 }, { 1460, 0, -1 },
                       { 1705, 22, 1 },  { 1706, 0, -1 },  { 1929, 29, 1 },  { 1930, 0, -1 }, { 1960, 0, -1 }, { -5, 0, -1 } };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.id);
        const auto choice = kvane::ui::decodeFxMenuItem (row.id);
        EXPECT_EQ (choice.kind, row.kind);
        EXPECT_EQ (choice.mode, row.mode);
        if (row.kind > 0)
            EXPECT_EQ (kvane::ui::getFxMenuItemId (row.kind, row.mode), row.id);
    }
    EXPECT_EQ ((kvane::ui::FxMenuChoice { 14, 1 }.getModeParameterId (2)), "fxSlot3SpaceMode");
}

TEST (FxTypeNames, TheMenuListsEveryKindAndModeUnderItsFamilyAndTicksTheCurrentOne)
{
    std::map<int, Found> items;
    juce::StringArray subMenus;
    collect (kvane::ui::buildFxTypeMenu ("REPLACE Space Reverb", 14, 1), {}, items, subMenus);

    // The eleven families in order, then the kinds that share a family.
    const juce::StringArray families { "Reverb", "Delay", "Pitch", "Stereo", "Modulation", "Distortion",
                                       "OskelFXs", "Lo-Fi", "Granular", "Spectral", "EQ / Dynamics" };
    juce::StringArray topLevel;
    for (const auto& name : subMenus)
        if (! name.contains (" > "))
            topLevel.add (name);
    EXPECT_EQ (topLevel, families);

    struct Row
    {
        int id;
        const char* path;
    };
    const Row rows[] { { 5, "Reverb > Reverb" },
                       { 1448, "Reverb > Space Reverb > Room" },
                       { 1459, "Reverb > Space Reverb > Distorted" },
                       { 1512, "Pitch > " }, // the single member's modes sit directly under the family
                       { 12, "OskelFXs > Ferrix" },
                       { 1832, "EQ / Dynamics > 4-Band Parametric EQ > " },
                       { 9, "EQ / Dynamics > Compressor" } };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.id);
        ASSERT_EQ (items.count (row.id), 1u);
        EXPECT_TRUE (items[row.id].path.startsWith (row.path)) << items[row.id].path;
    }
    EXPECT_FALSE (subMenus.contains ("Pitch > Pitch / Harmony"));
    // 13 base kinds plus every mode of the 16 extended kinds.
    EXPECT_EQ (items.size(), 13u + 12 + 8 + 7 + 6 + 8 + 4 + 5 + 6 + 2 + 6 + 5 + 3 + 5 + 5 + 4 + 2);

    // Only the current kind and mode are ticked: Space Reverb in Hall.
    for (const auto& [id, found] : items)
        EXPECT_EQ (found.ticked, id == 1449) << id;

    // A base kind ticks its one item; nothing ticks nothing.
    items.clear();
    collect (kvane::ui::buildFxTypeMenu ("REPLACE Ferrix", 12, -1), {}, items, subMenus);
    for (const auto& [id, found] : items)
        EXPECT_EQ (found.ticked, id == 12) << id;
    items.clear();
    collect (kvane::ui::buildFxTypeMenu ("ADD EFFECT", 0, -1), {}, items, subMenus);
    for (const auto& [id, found] : items)
        EXPECT_FALSE (found.ticked) << id;
}

// The effect menu is drawn translated: every family, every kind, every
// extended kind's sub-menu ("Space Reverb", "Character Delay") and every mode
// of an extended kind ("Tape", "BBD", "Hall") has a text of its own in every
// language, unless it is a name the interface never translates. The FX slot
// editor's mode selector holds the same mode texts.
TEST (FxTypeNames, EveryFamilyAndKindOfTheMenuReadsInEveryLanguage)
{
    std::map<int, Found> items;
    juce::StringArray subMenus;
    collect (kvane::ui::buildFxTypeMenu ("ADD EFFECT", 0, -1), {}, items, subMenus);
    juce::StringArray texts;
    for (const auto& path : subMenus)
        texts.addIfNotAlreadyThere (path.fromLastOccurrenceOf (" > ", false, false));
    juce::StringArray modes;
    for (const auto& [id, found] : items)
        (id < 1000 ? texts : modes).addIfNotAlreadyThere (found.path.fromLastOccurrenceOf (" > ", false, false));
    ASSERT_TRUE (texts.contains ("Space Reverb") && texts.contains ("Character Delay") && texts.contains ("Flanger"));
    ASSERT_TRUE (modes.contains ("Tape") && modes.contains ("BBD") && modes.contains ("Hall") && modes.contains ("Inter-sample Peak"));

    // The slot editor's mode selector offers each kind's modes as the menu does.
    for (int kind = kvane::firstExtendedFxKind; kind <= kvane::lastExtendedFxKind; ++kind)
    {
        const auto selector = kvane::editor::fx::controlsForKind (kind).mode;
        ASSERT_TRUE (selector.present) << kind;
        for (int m = 0; m < selector.items.size(); ++m)
        {
            EXPECT_EQ (items[kvane::ui::getFxMenuItemId (kind, m)].path.fromLastOccurrenceOf (" > ", false, false),
                       selector.items[m]) << kind << " " << m;
            // English reads as the effect names its mode.
            EXPECT_EQ (kvane::ui::withoutContext (selector.items[m]),
                       juce::String (kvane::getExtendedFxDescriptor (kind).modeNames[(std::size_t) m]));
        }
    }
    texts.addArray (modes);

    const auto catalogue = kvane::ui::parseLanguageCatalogue (juce::String::fromUTF8 (
        KorvaneBinaryData::KorvaneLanguages_json, KorvaneBinaryData::KorvaneLanguages_jsonSize));
    const auto& kept = kvane::ui::neverTranslatedTerms();
    for (const auto& locale : catalogue.locales)
    {
        const auto* table = catalogue.findTable (locale.code);
        ASSERT_NE (table, nullptr) << locale.code;
        for (const auto& text : texts)
            if (! kept.contains (text, true) && text.isNotEmpty())
                EXPECT_TRUE (kvane::ui::lookupTranslation (*table, text).isNotEmpty()) << locale.code << ": \"" << text << "\"";
    }
}
