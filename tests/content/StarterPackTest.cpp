// The embedded starter pack: it is what the generator makes (byte for byte),
// it installs into the content root and verifies, and every one of its
// presets loads through the library and plays its own wavetables.

#include "content/ContentIdentifiers.h"
#include "content/StarterContentInstaller.h"
#include "starterpack/StarterPackBuilder.h"
#include "starterpack/StarterWavetables.h"
#include "PresetTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace
{
juce::MemoryBlock embeddedPack()
{
    const auto pack = kvane::getEmbeddedStarterPack();
    return { pack.data, pack.size };
}

float chordPeak (KorvaneAudioProcessor& p)
{
    juce::MidiBuffer on;
    for (int note : { 48, 55, 60, 63 })
        on.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
    float peak = 0.0f;
    for (int block = 0; block < 40; ++block)
    {
        juce::AudioBuffer<float> buffer (2, 512);
        buffer.clear();
        juce::MidiBuffer midi = block == 0 ? on : juce::MidiBuffer();
        p.processBlock (buffer, midi);
        for (int ch = 0; ch < 2; ++ch)
            for (int s = 0; s < 512; ++s)
            {
                const float x = buffer.getSample (ch, s);
                if (! std::isfinite (x))
                    return std::nanf ("");
                peak = std::max (peak, std::abs (x));
            }
    }
    return peak;
}
} // namespace

// Two generations give the same bytes, and they are the bytes the build
// embeds. When the presets' parameters change, the committed pack has to be
// made again: build korvane_make_starter_pack and run it with
// resources/KorvaneStarter.zip.
TEST (StarterPack, RegeneratingGivesTheEmbeddedBytes)
{
    const auto first = kvane::starterpack::buildStarterPack();
    ASSERT_TRUE (first.ok) << first.error;
    const auto second = kvane::starterpack::buildStarterPack();
    ASSERT_TRUE (second.ok) << second.error;
    EXPECT_TRUE (first.zip == second.zip);
    EXPECT_TRUE (first.zip == embeddedPack())
        << "resources/KorvaneStarter.zip is out of date: regenerate it with korvane_make_starter_pack";

    juce::MemoryInputStream in (first.zip, false);
    juce::ZipFile zip (in);
    ASSERT_EQ (zip.getNumEntries(), 41);
    EXPECT_EQ (zip.getEntry (0)->filename, "manifest.json");
    const auto paths = kvane::starterpack::starterPackEntryPaths();
    for (int i = 0; i < paths.size(); ++i)
    {
        const auto* entry = zip.getEntry (i + 1);
        EXPECT_EQ (entry->filename, paths[i]);
        EXPECT_GT (entry->uncompressedSize, 0);
        EXPECT_LT (entry->uncompressedSize, 4194304) << paths[i];
    }
}

using StarterPackInstall = kvane::test::PresetLibraryFixture;

// The processor's first scan installs the pack into the (redirected) content
// root; the folder verifies against the pack's own manifest, the catalogues
// list its 24 presets and 8 wavetables, and each preset plays its tables.
TEST_F (StarterPackInstall, InstallsVerifiesAndEveryPresetLoadsAndSounds)
{
    kvane::test::useEmbeddedStarterPack();
    processor = std::make_unique<KorvaneAudioProcessor>();
    const auto pack = embeddedPack();
    const auto folder = kvane::installStarterContent (contentRoot());
    ASSERT_EQ (folder, contentRoot().getChildFile ("FactoryContent")
                           .getChildFile (kvane::sha256Hex (pack.getData(), pack.getSize()).substring (0, 24)));

    juce::MemoryBlock manifestBytes;
    ASSERT_TRUE (folder.getChildFile ("manifest.json").loadFileAsData (manifestBytes));
    kvane::StarterContentManifest manifest;
    ASSERT_TRUE (manifest.parse (manifestBytes));
    EXPECT_EQ (manifest.getNumFiles(), 40);
    EXPECT_TRUE (manifest.isInstalledIn (folder));

    std::set<juce::String> tableIds;
    for (const auto& e : processor->getWavetableLibrary().getEntries())
        if (e.id.startsWith (kvane::starterContentIdPrefix))
        {
            tableIds.insert (e.id);
            EXPECT_EQ (e.frameSize, 2048) << e.id;
            EXPECT_EQ (e.frames, 64) << e.id;
        }
    ASSERT_EQ (tableIds.size(), 8u);

    std::vector<juce::String> presetIds;
    for (const auto& e : library().getEntries())
        if (e.id.startsWith (kvane::starterContentIdPrefix))
            presetIds.push_back (e.id);
    ASSERT_EQ (presetIds.size(), 24u);
    EXPECT_EQ (std::set<juce::String> (presetIds.begin(), presetIds.end()).size(), 24u);

    processor->prepareToPlay (48000.0, 512);
    for (const auto& id : presetIds)
    {
        ASSERT_TRUE (library().loadPresetById (id)) << id;
        EXPECT_EQ (library().getCurrentPresetId(), id);
        // Oscillator A always plays a starter table, and no slot lost its table.
        EXPECT_TRUE (tableIds.count (processor->getOscillatorWavetableId (0)) == 1) << id;
        for (int slot = 0; slot < 4; ++slot)
            EXPECT_TRUE (processor->getMissingOscillatorWavetableId (slot).isEmpty()) << id << " slot " << slot;

        processor->getEngine().reset();
        processor->getEngine().resetFxTails();
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer none;
        processor->processBlock (buffer, none);
        const float peak = chordPeak (*processor);
        EXPECT_FALSE (std::isnan (peak)) << id;
        EXPECT_GT (peak, 1.0e-3f) << id;
    }
}
