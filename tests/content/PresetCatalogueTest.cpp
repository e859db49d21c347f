/*
 * Checks which presets the catalogue lists, in what order and under which ids. Built-in presets
 * come first, followed by those found in files; a starter pack adds presets that come from files
 * yet count as factory content. Tests that need files or a pack prepare them first and then call
 * rescan(), since the library built by the fixture has already made its list. The tag test needs
 * no library and works on single entries.
 */
#include "PresetTestSupport.h"

#include "content/ContentIdentifiers.h"
#include "content/StarterContentInstaller.h"

using kvane::test::PresetLibraryFixture;
using Entry = KorvanePresetLibrary::PresetEntry;

TEST (PresetCatalogueTags, CategoryThenNameRows)
{
    struct Case
    {
        const char* category;
        const char* name;
        const char* character;
        const char* genre;
        const char* tags;
        int brightness, motion, cpu;
        bool mpe;
    };
    // The category is compared without regard to case and gives the basic row; the name can then
    // refine it. "Tape Space Bass" keeps the bass numbers 38, 28 and 36, but its character turns
    // from Warm to Dark and "tape delay driven" is appended to the tags. In the last case the name
    // "metal keys" adds nothing to a Lead.
    const Case cases[] = {
        { "Init", "Init", "Neutral", "Utility", "init clean default", 50, 0, 5, false },
        { "Utility", "OSC D Filter Check", "", "", "", 50, 50, 50, false },
        { "bass", "Any", "Warm", "Electronic", "bass low mono punch", 38, 28, 36, false },
        { "BASS", "Tape Space Bass", "Dark", "Electronic", "bass low mono punch tape delay driven", 38, 28, 36, false },
        { "Keys", "Metal Keys", "Metallic", "Electronic", "keys glass metallic fm ringmod", 82, 44, 42, false },
        { "Atmosphere", "Nuclear Atmosphere", "Dark", "Cinematic", "atmosphere texture evolving cinematic nuclear noise dual-filter", 32, 84, 68, false },
        { "Performance", "Pressure Sweep", "Expressive", "Electronic", "performance macro aftertouch expressive pressure modwheel mpe", 60, 66, 48, true },
        { "Sequence", "Vadev Azedaza", "Motion", "Electronic", "sequence rhythmic movement phaser sync", 62, 86, 52, false },
        { "Lead", "metal keys", "Bright", "Electronic", "lead wide performance", 72, 55, 46, false },
    };
    for (const auto& c : cases)
    {
        // A fresh entry for each case keeps tags and numbers of the previous one from showing
        // through.
        Entry e;
        e.category = c.category;
        e.name = c.name;
        e.assignFactoryTags();
        EXPECT_EQ (e.character, c.character) << c.name;
        EXPECT_EQ (e.genre, c.genre) << c.name;
        EXPECT_EQ (e.tags, c.tags) << c.name;
        EXPECT_EQ (e.brightness, c.brightness) << c.name;
        EXPECT_EQ (e.motion, c.motion) << c.name;
        EXPECT_EQ (e.cpu, c.cpu) << c.name;
        EXPECT_EQ (e.mpe, c.mpe) << c.name;
    }
}

TEST_F (PresetLibraryFixture, WithoutFilesTheCatalogueIsTheBuiltInList)
{
    const auto& entries = library().getEntries();
    // Equal sizes mean that nothing but the built-in list was found, which the checks on the first
    // entry rely on.
    ASSERT_EQ (entries.size(), library().getFactoryPresets().size());
    const auto& init = entries.front();
    EXPECT_EQ (init.id, "factory:init");
    EXPECT_EQ (init.name, "Init");
    EXPECT_EQ (init.bank, "Factory");
    EXPECT_EQ (init.author, "Brindle Mill Audio");
    EXPECT_EQ (init.builtInIndex, 0);
    EXPECT_EQ (init.source, 0);
    EXPECT_EQ (init.character, "Neutral");
    EXPECT_FALSE (init.description.contains ("Modern v1.1"));
    EXPECT_TRUE (userFolder().isDirectory());

    // Nothing has been loaded yet: a new library already reports Init as the current preset.
    EXPECT_EQ (library().getCurrentPresetId(), "factory:init");
    EXPECT_EQ (library().getStatusText(), "Ready");
}

TEST_F (PresetLibraryFixture, FilesAreListedInPathOrderWithUniqueIds)
{
    const auto presets = KorvanePresetLibrary::getPresetsFolder();
    const auto v2 = [] (const juce::String& id) { return "formatVersion=\"2\" presetId=\"" + id + "\""; };
    // Six files are written and four get listed. Two claim the same id, one claims the id of a
    // built-in preset and one has no version attributes. Hidden lies in a folder that is neither
    // the presets folder itself nor User, and NotXml cannot be parsed, so these two are left out.
    const auto a = writePreset (userFolder().getChildFile ("a/Same.korvanepreset"), v2 ("user:same") + " name=\"A\"", "<Parameters/>");
    const auto b = writePreset (userFolder().getChildFile ("B.korvanepreset"), v2 ("user:same") + " name=\"B\"", "<Parameters/>");
    const auto fake = writePreset (userFolder().getChildFile ("Fake.korvanepreset"), v2 ("factory:init"), "<Parameters/>");
    const auto legacy = writePreset (presets.getChildFile ("Old.korvanepreset"), "name=\"Old\"", "<Parameters/>");
    writePreset (presets.getChildFile ("Elsewhere/Hidden.korvanepreset"), v2 ("user:hidden"), "<Parameters/>");
    presets.getChildFile ("User/NotXml.korvanepreset").replaceWithText ("not xml");
    library().rescan();

    const auto& all = library().getEntries();
    // Files follow the built-in list.
    const auto builtIns = library().getFactoryPresets().size();
    ASSERT_EQ (all.size(), builtIns + 4);
    // The slice starts one entry early, at the last built-in preset, so the files are entries 1 to
    // 4.
    const std::vector<KorvanePresetLibrary::PresetEntry> entries (all.begin() + (long) builtIns - 1, all.end());
    // Paths compare upper-cased: ".../USER/A/SAME" < ".../USER/B" < ".../USER/FAKE"; "Presets/Old" before all.
    EXPECT_EQ (entries[1].file, legacy);
    EXPECT_TRUE (entries[1].legacy);
    EXPECT_EQ (entries[1].id, kvane::makeLegacyPresetId (legacy.getFullPathName()));
    EXPECT_EQ (entries[2].file, a);
    // The first file in path order keeps the id it shares with the next one.
    EXPECT_EQ (entries[2].id, "user:same");
    EXPECT_EQ (entries[3].file, b);
    // The later file gets a suffix computed from its own path, so its id does not depend on how
    // many copies exist.
    EXPECT_EQ (entries[3].id, "user:same:copy:" + kvane::makePathHashDigits (b.getFullPathName()));
    EXPECT_EQ (entries[4].file, fake);
    // A file may not take over a built-in preset's id, and gets one made from its path instead.
    EXPECT_EQ (entries[4].id, kvane::makeLegacyPresetId (fake.getFullPathName()));
    for (size_t i = 1; i < entries.size(); ++i)
    {
        // Source 1 together with index -1 marks a preset that comes from a file and has no place
        // in the built-in list.
        EXPECT_EQ (entries[i].source, 1);
        EXPECT_EQ (entries[i].builtInIndex, -1);
    }
    EXPECT_EQ (library().findPreset ("user:hidden"), nullptr);
}

TEST_F (PresetLibraryFixture, StarterPresetsNeedTheirPrefixAndKeepTheFactorySource)
{
    kvane::test::TestPack pack;
    pack.add ("Presets/Deep/Glass.korvanepreset",
              juce::String ("<KorvanePreset formatVersion=\"2\" presetId=\"factory:starter:v1:glass\" name=\"Glass\"><Parameters/></KorvanePreset>"));
    pack.add ("Presets/Other.korvanepreset",
              juce::String ("<KorvanePreset formatVersion=\"2\" presetId=\"user:other\" name=\"Other\"><Parameters/></KorvanePreset>"));
    const auto zip = pack.zip();
    kvane::setStarterPackOverride ({ zip.getData(), zip.getSize() });
    // Declared after zip, the guard runs before zip is destroyed, so the override is gone before
    // the bytes it was given.
    const juce::ScopeGuard restore { [] { kvane::test::useNoStarterPack(); } };

    library().rescan();
    const auto* glass = library().findPreset ("factory:starter:v1:glass");
    ASSERT_NE (glass, nullptr);
    // Source and index are independent: a starter preset counts as factory content although it is
    // not in the built-in list.
    EXPECT_EQ (glass->source, 0);
    EXPECT_EQ (glass->builtInIndex, -1);
    // The second preset in the pack lacks the factory:starter: prefix and is skipped, so the pack
    // adds one entry and not two.
    EXPECT_EQ (library().findPreset ("user:other"), nullptr);
    EXPECT_EQ (library().getEntries().size(), library().getFactoryPresets().size() + 1);

    // The same file in the user folder is not starter content.
    writePreset (userFolder().getChildFile ("Glass.korvanepreset"),
                 "formatVersion=\"2\" presetId=\"factory:starter:v1:glass\" name=\"Glass\"", "<Parameters/>");
    library().rescan();
    // The copy in the user folder is listed last, under an id made from its path. The starter id
    // therefore still belongs to the pack's preset, which is the one loaded next.
    EXPECT_TRUE (library().getEntries().back().id.startsWith ("user:legacy:"));

    ASSERT_TRUE (library().loadPresetById ("factory:starter:v1:glass"));
    EXPECT_TRUE (library().getStatusText().startsWith ("Factory / "));
    // The preset was read from a file, yet no current file is reported for it.
    EXPECT_EQ (library().getCurrentFile(), juce::File());
}

TEST_F (PresetLibraryFixture, BuiltInsAddedWithTheFactoryHelpersAreListedInOrder)
{
    // The argument is the length the list ends up with, so the last index is 31.
    addBuiltIns (32);
    const auto& entries = library().getEntries();
    ASSERT_EQ (entries.size(), 32u);
    EXPECT_EQ (entries[31].builtInIndex, 31);
    EXPECT_EQ (entries[31].id, "factory:hybrid-horizon");

    KorvanePresetLibrary::FactoryPresetDefinition d;
    d.setOverride ("lfo3RateHz2", 0.18f);
    d.setOverride ("masterGain", 1.0f);
    // Setting an id a second time replaces the value in place: two overrides remain, and
    // lfo3RateHz2 is still the first, now with 5.2.
    d.setOverride ("lfo3RateHz2", 5.2f);
    ASSERT_EQ (d.overrides.size(), 2u);
    EXPECT_EQ (d.overrides[0].id, "lfo3RateHz2");
    EXPECT_FLOAT_EQ (d.overrides[0].value, 5.2f);
}
