/*
 * Covers preset files from reading to writing. Two readers are checked side by side:
 * readPresetHeader fills an entry for the catalogue, while loadPresetFile applies the parameters
 * and explains a refusal in the status text. Both have to agree on what they accept, and a refused
 * file must leave the current sound alone, which several tests check by setting masterGain
 * beforehand. The remaining tests cover the header cache, the document the library writes and the
 * atomic replacement of a file.
 */
#include "PresetTestSupport.h"
#include "TestHelpers.h"

#include "content/ContentIdentifiers.h"
#include "platform/AtomicXmlFile.h"

using kvane::test::PresetLibraryFixture;
using Entry = KorvanePresetLibrary::PresetEntry;

TEST_F (PresetLibraryFixture, VersionRulesForHeaderAndLoader)
{
    struct Case
    {
        const char* attributes;
        bool listed;
        const char* loadStatus; // null: loads
    };
    // Missing attributes are accepted. Format and reader version may go up to 2, whereas 2 is
    // already too new for the two schema versions. Zero and negative formats are refused with a
    // message of their own. In each row the file is listed exactly when it loads.
    const Case cases[] = {
        { "", true, nullptr },
        { "formatVersion=\"2\" presetId=\"user:x\"", true, nullptr },
        { "formatVersion=\"3\"", false, "Preset was created by a newer Korvane format." },
        { "formatVersion=\"0\"", false, "Preset format is too old or invalid." },
        { "formatVersion=\"-1\"", false, "Preset format is too old or invalid." },
        { "minimumReaderVersion=\"2\"", true, nullptr },
        { "minimumReaderVersion=\"3\"", false, "Preset requires a newer Korvane reader." },
        { "stateSchemaVersion=\"2\"", false, "Preset state schema is newer than this Korvane build." },
        { "dependencySchemaVersion=\"2\"", false, "Preset dependency schema is newer than this Korvane build." },
    };
    int n = 0;
    for (const auto& c : cases)
    {
        // The counter gives each case a path of its own, so a header remembered for an earlier
        // case cannot answer for this one.
        const auto file = writePreset (scratch ("v" + juce::String (n++) + ".korvanepreset"), c.attributes, "<Parameters/>");
        Entry e;
        EXPECT_EQ (KorvanePresetLibrary::readPresetHeader (file, e), c.listed) << c.attributes;
        const bool loaded = library().loadPresetFile (file);
        EXPECT_EQ (loaded, c.loadStatus == nullptr) << c.attributes;
        if (c.loadStatus != nullptr)
            EXPECT_EQ (library().getStatusText(), c.loadStatus) << c.attributes;
    }

    // No version attributes at all: a legacy file under a legacy id.
    const auto old = writePreset (scratch ("old.korvanepreset"), "presetId=\"user:ignored\"", "");
    Entry e;
    ASSERT_TRUE (KorvanePresetLibrary::readPresetHeader (old, e));
    EXPECT_TRUE (e.legacy);
    EXPECT_EQ (e.formatVersion, 1);
    EXPECT_EQ (e.id, kvane::makeLegacyPresetId (old.getFullPathName()));
    EXPECT_EQ (e.name, "old");
    EXPECT_EQ (e.author, "Brindle Mill Audio");

    // This is valid XML with the wrong root element, so it is refused for what it contains and not
    // because parsing failed.
    const auto notPreset = scratch ("other.korvanepreset");
    notPreset.replaceWithText ("<Other/>");
    EXPECT_FALSE (KorvanePresetLibrary::readPresetHeader (notPreset, e));
    EXPECT_FALSE (library().loadPresetFile (notPreset));
    EXPECT_EQ (library().getStatusText(), "Invalid preset file.");
}

TEST_F (PresetLibraryFixture, StarterIdsAreHonouredOnlyInsideFactoryContent)
{
    // Both files carry the same attributes, so any difference in the resulting id comes from the
    // folder alone.
    const auto attributes = juce::String ("formatVersion=\"2\" presetId=\"factory:starter:v1:pad\"");
    const auto inside = writePreset (contentRoot().getChildFile ("FactoryContent/abc/Presets/Pad.korvanepreset"), attributes, "");
    const auto outside = writePreset (userFolder().getChildFile ("Pad.korvanepreset"), attributes, "");
    Entry e;
    ASSERT_TRUE (KorvanePresetLibrary::readPresetHeader (inside, e));
    EXPECT_EQ (e.id, "factory:starter:v1:pad");
    ASSERT_TRUE (KorvanePresetLibrary::readPresetHeader (outside, e));
    EXPECT_EQ (e.id, kvane::makeLegacyPresetId (outside.getFullPathName()));
}

TEST_F (PresetLibraryFixture, MetadataRatingsAndDependencies)
{
    const auto file = writePreset (
        scratch ("m.korvanepreset"), "formatVersion=\"2\" presetId=\"user:m\" oscBWavetableId=\"user:B.wav\"",
        "<Metadata bank=\"Mine\" brightness=\"250\" motion=\"-5\" cpu=\"70\" mpe=\"1\" type=\"Pad\"/>"
        "<Dependencies schemaVersion=\"1\"><Wavetable oscillator=\"a\" id=\"user:lower.wav\"/>"
        "<Wavetable oscillator=\"C\" id=\"\"/><Wavetable oscillator=\"D\" id=\"user:D1.wav\"/>"
        "<Wavetable oscillator=\"D\" id=\"user:D2.wav\"/></Dependencies><Parameters/>");
    Entry e;
    ASSERT_TRUE (KorvanePresetLibrary::readPresetHeader (file, e));
    EXPECT_EQ (e.bank, "Mine");
    EXPECT_EQ (e.category, "Pad");
    // Ratings are limited to 0 to 100: 250 becomes 100, -5 becomes 0 and 70 stays as it is.
    EXPECT_EQ (e.brightness, 100);
    EXPECT_EQ (e.motion, 0);
    EXPECT_EQ (e.cpu, 70);
    EXPECT_TRUE (e.mpe);
    // Entries 0 to 3 belong to oscillators A to D. The lower-case "a" does not count as A and the
    // empty id for C is ignored, so both keep factory:core. B comes from the attribute on the root
    // element, and of the two entries for D the later one wins.
    EXPECT_EQ (e.wavetableIds[0], "factory:core");
    EXPECT_EQ (e.wavetableIds[1], "user:B.wav");
    EXPECT_EQ (e.wavetableIds[2], "factory:core");
    EXPECT_EQ (e.wavetableIds[3], "user:D2.wav");

    const auto bare = writePreset (scratch ("bare.korvanepreset"), "formatVersion=\"2\" presetId=\"user:bare\"", "");
    // The entry still holds the values of the file before, such as brightness 100 and mpe set. The
    // reader has to put defaults in their place, or the old values would stay.
    ASSERT_TRUE (KorvanePresetLibrary::readPresetHeader (bare, e));
    EXPECT_EQ (e.bank, "User");
    EXPECT_EQ (e.category, "User");
    EXPECT_EQ (e.brightness, 50);
    EXPECT_FALSE (e.mpe);
}

TEST_F (PresetLibraryFixture, HeaderCacheServesUnchangedFilesWithoutReadingThem)
{
    const auto file = writePreset (scratch ("c.korvanepreset"), "formatVersion=\"2\" presetId=\"user:c\" name=\"Cached\"", "<Parameters/>");
    Entry e;
    ASSERT_TRUE (KorvanePresetLibrary::readPresetHeader (file, e));

    // Same size and time, different bytes: a hit returns the cached header.
    const auto time = file.getLastModificationTime();
    const auto size = file.getSize();
    // Each "x" is one byte, so the new content has exactly the old size but is no longer a preset.
    file.replaceWithText (juce::String::repeatedString ("x", (int) size));
    // Rewriting the file changed its time. Size and time must both match the remembered ones for
    // the cache to answer.
    ASSERT_TRUE (file.setLastModificationTime (time));
    ASSERT_EQ (file.getSize(), size);
    ASSERT_TRUE (KorvanePresetLibrary::readPresetHeader (file, e));
    EXPECT_EQ (e.name, "Cached");

    // A new modification time makes the next read parse the file again.
    ASSERT_TRUE (file.setLastModificationTime (time + juce::RelativeTime::seconds (5)));
    EXPECT_FALSE (KorvanePresetLibrary::readPresetHeader (file, e));
}

TEST_F (PresetLibraryFixture, OversizedFilesAreRefusedBeforeParsing)
{
    const auto file = writePreset (scratch ("big.korvanepreset"), "formatVersion=\"2\" presetId=\"user:big\"", "<Parameters/>");
    {
        // The inner block closes the stream, so everything is on disk before the file is read.
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());
        // The spaces go after the root element. The document stays well formed and exceeds the
        // limit by its original length, so only its size can get it refused.
        out.setPosition (file.getSize());
        out.writeRepeatedByte (' ', (size_t) KorvanePresetLibrary::maxPresetFileBytes);
    }
    Entry e;
    EXPECT_FALSE (KorvanePresetLibrary::readPresetHeader (file, e));
    // A marker value: if it is unchanged afterwards, the refused file touched no parameter.
    setValue ("masterGain", 0.3f);
    EXPECT_FALSE (library().loadPresetFile (file));
    EXPECT_EQ (library().getStatusText(), "Invalid preset file.");
    EXPECT_FLOAT_EQ (value ("masterGain"), 0.3f);
}

// The entities here stay small: a has 8 characters, b has 64 and c has 512. Parsing them would
// succeed quickly, so the refusal has to come from the document type itself and not from running
// out of resources.
TEST_F (PresetLibraryFixture, DocumentTypesAndDeepNestingAreRefusedBeforeParsing)
{
    // Entities that expand to each other grow without bound inside the XML
    // parser, and each level of nesting is one level of its recursion: such
    // files are refused unparsed, like an oversized one.
    const juce::String bomb = "<?xml version=\"1.0\"?>\n<!DOCTYPE KorvanePreset [<!ENTITY a \"aaaaaaaa\">"
                              "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;\">]>\n"
                              "<KorvanePreset formatVersion=\"2\" presetId=\"user:bomb\" name=\"&c;\"><Parameters/></KorvanePreset>\n";
    // All the elements are closed properly and there is no document type, which leaves the 100
    // nested levels as the only reason for a refusal.
    const juce::String deep = "<?xml version=\"1.0\"?>\n<KorvanePreset formatVersion=\"2\" presetId=\"user:deep\"><Parameters/>"
                              + juce::String::repeatedString ("<x>", 100) + juce::String::repeatedString ("</x>", 100)
                              + "</KorvanePreset>\n";
    // UTF-16 and over-long UTF-8 hide the document type's "<!" from a scan
    // of the raw bytes.
    std::vector<kvane::test::EncodedText> files { { "UTF-8", { bomb.toRawUTF8(), bomb.getNumBytesAsUTF8() } },
                                                  { "UTF-8 deep", { deep.toRawUTF8(), deep.getNumBytesAsUTF8() } } };
    for (auto& hidden : kvane::test::encodingsThatHideMarkup (bomb))
        files.push_back (std::move (hidden));
    // The label travels with the bytes, so a failed check names the variant that got through.
    for (const auto& [encoding, bytes] : files)
    {
        const auto file = scratch ("refused.korvanepreset");
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
        Entry e;
        EXPECT_FALSE (KorvanePresetLibrary::readPresetHeader (file, e)) << encoding;
        setValue ("masterGain", 0.3f);
        EXPECT_FALSE (library().loadPresetFile (file)) << encoding;
        EXPECT_EQ (library().getStatusText(), "Invalid preset file.") << encoding;
        EXPECT_FLOAT_EQ (value ("masterGain"), 0.3f) << encoding;
    }
}

TEST_F (PresetLibraryFixture, AWrittenPresetSavedAgainAsUtf16StillLoads)
{
    // A text editor may save a preset as UTF-16: the reader decodes before it
    // looks at the markup, so such a file loads like the original. The
    // author's name is not ASCII, so the UTF-8 file is decoded too.
    const auto author = juce::String::fromUTF8 ("J\xc3\xbcrgen \xe4\xbd\x90\xe8\x97\xa4");
    setValue ("masterGain", 0.6f);
    ASSERT_TRUE (library().saveUserPresetAs ("Wide", "Pad", author, "")) << library().getStatusText();
    // The library chooses the file's name and place, so the test searches the user folder with its
    // subfolders and expects exactly one result.
    const auto written = userFolder().findChildFiles (juce::File::findFiles, true, "*.korvanepreset");
    ASSERT_EQ (written.size(), 1);
    const auto saved = written[0];
    const auto text = saved.loadFileAsString();
    // These are the encodings used for the refused document above. Since a normal preset loads in
    // each of them, it is the document type that gets refused there and not the encoding.
    for (const auto& encoded : kvane::test::encodingsThatHideMarkup (text))
    {
        const auto file = scratch (juce::String ("Wide ") + encoded.encoding + ".korvanepreset");
        ASSERT_TRUE (file.replaceWithData (encoded.bytes.getData(), encoded.bytes.getSize()));
        Entry e;
        EXPECT_TRUE (KorvanePresetLibrary::readPresetHeader (file, e)) << encoded.encoding;
        EXPECT_EQ (e.author, author) << encoded.encoding;
        // The gain is moved away from the saved 0.6 before each load, so finding 0.6 afterwards
        // proves that this file supplied it.
        setValue ("masterGain", 0.3f);
        EXPECT_TRUE (library().loadPresetFile (file)) << encoded.encoding << ": " << library().getStatusText();
        EXPECT_NEAR (value ("masterGain"), 0.6f, 1e-4f) << encoded.encoding;
    }
}

TEST_F (PresetLibraryFixture, HeaderStopsBeforeParametersButFallsBackForOddDocuments)
{
    // "<Parameters" inside a comment before the metadata: the shortened text
    // does not parse, the whole document does.
    const auto file = writePreset (scratch ("odd.korvanepreset"), "formatVersion=\"2\" presetId=\"user:odd\"",
                                   "<!-- <Parameters> --><Metadata bank=\"Odd\"/><Parameters/>");
    Entry e;
    ASSERT_TRUE (KorvanePresetLibrary::readPresetHeader (file, e));
    // The text cut at the first "<Parameters" ends inside an open comment, before the metadata.
    // "Odd" can therefore only come from the second attempt with the whole document.
    EXPECT_EQ (e.bank, "Odd");
}

TEST_F (PresetLibraryFixture, WrittenDocumentFollowsTheFormat)
{
    auto xml = library().writePresetFile ("user:w", "2026-01-01T00:00:00.000Z", "W", "Pad", "Me", "Desc", nullptr);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getIntAttribute ("formatVersion"), 2);
    EXPECT_EQ (xml->getStringAttribute ("pluginVersion"), "0.0.49");
    const auto* metadata = xml->getChildByName ("Metadata");
    ASSERT_NE (metadata, nullptr);
    EXPECT_EQ (metadata->getStringAttribute ("bank"), "User");
    EXPECT_EQ (metadata->getStringAttribute ("type"), "Pad");
    // With no metadata supplied, the writer stores 50 and 0, the same values the header reader
    // assumes when the element is missing.
    EXPECT_EQ (metadata->getIntAttribute ("brightness"), 50);
    EXPECT_EQ (metadata->getIntAttribute ("mpe"), 0);
    // All four oscillators get an entry, although this test has not selected a wavetable for any
    // of them.
    EXPECT_EQ (xml->getChildByName ("Dependencies")->getNumChildElements(), 4);

    const auto* list = xml->getChildByName ("Parameters");
    ASSERT_NE (list, nullptr);
    int written = 0;
    for (const auto* p : list->getChildIterator())
    {
        const auto id = p->getStringAttribute ("id");
        // The controller assignments of the macros are not part of a preset, so loading one has
        // nothing to say about them.
        EXPECT_FALSE (id.startsWith ("macro") && id.endsWith ("CC")) << id;
        ++written;
    }
    int macroControllers = 0;
    for (const auto& record : library().getParameterCatalogue())
        macroControllers += (record.id.startsWith ("macro") && record.id.endsWith ("CC")) ? 1 : 0;
    // Pins down the number of ids that are left out. If they were renamed, the check inside the
    // loop above would find nothing to object to and still pass.
    EXPECT_EQ (macroControllers, 8);
    // Apart from those eight, no parameter may be missing or written twice without the count
    // giving it away.
    EXPECT_EQ (written, (int) library().getParameterCatalogue().size() - macroControllers);
    // The list begins with the same parameter as the catalogue.
    EXPECT_EQ (list->getChildElement (0)->getStringAttribute ("id"), library().getParameterCatalogue().front().id);
}

TEST_F (PresetLibraryFixture, AtomicWriteReplacesWholeOrLeavesTheTarget)
{
    const auto target = scratch ("doc.xml");
    target.replaceWithText ("old");
    juce::XmlElement doc ("Doc");
    doc.setAttribute ("a", 1);
    ASSERT_TRUE (KorvanePresetLibrary::writeXmlAtomically (target, doc));
    const auto text = target.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
    // Only doc.xml may be left in the folder, so any temporary file used for the write has to be
    // gone.
    EXPECT_EQ (target.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles), 1);

    const auto missingFolder = scratch ("gone").getChildFile ("deeper/doc.xml");
    // The write does not create missing folders: it reports failure and leaves nothing at the
    // target path.
    EXPECT_FALSE (KorvanePresetLibrary::writeXmlAtomically (missingFolder, doc));
    EXPECT_FALSE (missingFolder.exists());
}
