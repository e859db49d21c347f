/*
 * Checks how the library keeps favourites and recents in its browser state file. The loading test
 * writes a file first and then constructs a new processor, whose library picks the state up;
 * refused files must leave both lists empty. The other tests change the lists through the
 * fixture's library and read the file back. Favourites reach the file at once, while recents wait
 * in memory for a flush, another write or the library's destruction.
 */
#include "PresetTestSupport.h"
#include "TestHelpers.h"

using kvane::test::PresetLibraryFixture;

namespace
{
// Mixes in entries the loader has to drop: a repeated favourite, one with an empty id, an unknown
// element, and r0 once before the loop and again inside it.
juce::String browserStateWith (int recents, int version = 1)
{
    juce::String text ("<KorvanePresetBrowserState version=\"" + juce::String (version) + "\">");
    text << "<Favorite id=\"fav\"/><Favorite id=\"fav\"/><Favorite id=\"\"/><Other id=\"x\"/>";
    text << "<Recent id=\"r0\"/>";
    for (int i = 0; i < recents; ++i)
        text << "<Recent id=\"r" << i << "\"/>";
    return text + "</KorvanePresetBrowserState>";
}

void writeBrowserState (const juce::String& text)
{
    // Writing the file does not create missing parent folders, so this has to come first.
    KorvanePresetLibrary::getPresetsFolder().createDirectory();
    KorvanePresetLibrary::getBrowserStateFile().replaceWithText (text);
}
} // namespace

TEST_F (PresetLibraryFixture, BrowserStateLoadsBoundedListsOnce)
{
    writeBrowserState (browserStateWith (30));
    KorvaneAudioProcessor other;
    auto& lib = other.getPresetLibrary();
    EXPECT_EQ (lib.getFavoriteIds(), juce::StringArray ("fav"));
    // Of 30 different ids the first 20 are kept. The repeated r0 must not take a second place, or
    // the last one would be r18 instead of r19.
    ASSERT_EQ (lib.getRecentIds().size(), 20);
    EXPECT_EQ (lib.getRecentIds()[19], "r19");
    EXPECT_EQ (lib.getRecentIndex ("r0"), 0);

    // A newer version, a foreign root element and text that is not XML all end the same way, with
    // empty lists.
    for (const auto& refused : { browserStateWith (3, 2), juce::String ("<Other/>"), juce::String ("junk") })
    {
        writeBrowserState (refused);
        KorvaneAudioProcessor p;
        EXPECT_TRUE (p.getPresetLibrary().getFavoriteIds().isEmpty());
        EXPECT_TRUE (p.getPresetLibrary().getRecentIds().isEmpty());
    }

    // Nor is a document type, however the file spells its "<!".
    const auto withDocumentType = "<!DOCTYPE KorvanePresetBrowserState [<!ENTITY f \"fav\">]>"
                                  + browserStateWith (3).replace ("id=\"fav\"", "id=\"&f;\"");
    // If the document type were accepted, &f; would expand to "fav" and the three recents would
    // load, so empty lists show that the whole file was refused.
    for (const auto& hidden : kvane::test::encodingsThatHideMarkup (withDocumentType))
    {
        KorvanePresetLibrary::getBrowserStateFile().replaceWithData (hidden.bytes.getData(), hidden.bytes.getSize());
        KorvaneAudioProcessor p;
        EXPECT_TRUE (p.getPresetLibrary().getFavoriteIds().isEmpty()) << hidden.encoding;
        EXPECT_TRUE (p.getPresetLibrary().getRecentIds().isEmpty()) << hidden.encoding;
    }

    // Above the size limit nothing is read.
    auto big = browserStateWith (3);
    // Spaces after the root element leave the document well formed, so its size is the only reason
    // to refuse it.
    big << juce::String::repeatedString (" ", (int) KorvanePresetLibrary::maxBrowserStateFileBytes);
    writeBrowserState (big);
    KorvaneAudioProcessor p;
    EXPECT_TRUE (p.getPresetLibrary().getFavoriteIds().isEmpty());
}

TEST_F (PresetLibraryFixture, FavouritesAndRecentsAreSavedWhole)
{
    // An empty id is turned down before anything is written, so the file does not even come into
    // being.
    EXPECT_FALSE (library().toggleFavorite (""));
    EXPECT_FALSE (KorvanePresetLibrary::getBrowserStateFile().exists());

    ASSERT_TRUE (library().toggleFavorite ("a"));
    ASSERT_TRUE (library().setFavorite ("b", true));
    ASSERT_TRUE (library().toggleFavorite ("a"));
    EXPECT_EQ (library().getFavoriteIds(), juce::StringArray ("b"));

    // Ids r0 to r20 are one more than the list holds, which pushes out r0. Adding r5 again moves
    // it to the front instead of listing it twice, so the size stays at 20.
    for (int i = 0; i < 21; ++i)
        library().addRecent ("r" + juce::String (i));
    library().addRecent ("r5");
    EXPECT_EQ (library().getRecentIds().size(), 20);
    EXPECT_EQ (library().getRecentIndex ("r5"), 0);
    EXPECT_EQ (library().getRecentIndex ("r0"), -1);

    // The order is now r5, r20, r19 and so on down, which puts r10 at index 11. A rename must keep
    // that place and not count as a new use.
    const int position = library().getRecentIndex ("r10");
    library().renamePresetIdInBrowserState ("r10", "n10");
    EXPECT_EQ (library().getRecentIndex ("n10"), position);
    // r12 is already listed, so the renamed entry merges with it and the list shrinks from 20 to
    // 19.
    library().renamePresetIdInBrowserState ("r11", "r12");
    EXPECT_EQ (library().getRecentIndex ("r11"), -1);
    EXPECT_EQ (library().getRecentIds().size(), 19);

    ASSERT_TRUE (library().clearRecents());
    const auto xml = juce::parseXML (KorvanePresetLibrary::getBrowserStateFile());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getIntAttribute ("version"), 1);
    EXPECT_EQ (xml->getNumChildElements(), 1);
    EXPECT_TRUE (xml->getChildElement (0)->hasTagName ("Favorite"));
    // Only the state file itself may remain: a temporary file left behind by one of the many
    // writes would raise the count.
    EXPECT_EQ (KorvanePresetLibrary::getPresetsFolder().getNumberOfChildFiles (juce::File::findFiles, "*"), 1);
}

TEST_F (PresetLibraryFixture, RecentsAreWrittenLaterButNeverLost)
{
    const auto file = KorvanePresetLibrary::getBrowserStateFile();
    ASSERT_TRUE (library().setFavorite ("fav", true));
    // The favourite was written immediately, so this text is the baseline that the recents below
    // must not change.
    const auto written = file.loadFileAsString();

    // Stepping through presets does not rewrite the file at every step...
    library().loadInitPreset();
    library().addRecent ("r1");
    EXPECT_TRUE (library().hasPendingBrowserState());
    EXPECT_EQ (file.loadFileAsString(), written);

    // ...the delayed write (or any other write) takes everything along...
    library().flushBrowserState();
    EXPECT_FALSE (library().hasPendingBrowserState());
    auto xml = juce::parseXML (file);
    ASSERT_NE (xml, nullptr);
    EXPECT_NE (xml->getChildByAttribute ("id", "r1"), nullptr);

    // ...and whatever still waits is written when the library goes.
    library().addRecent ("r2");
    EXPECT_EQ (juce::parseXML (file)->getChildByAttribute ("id", "r2"), nullptr);
    processor.reset();
    xml = juce::parseXML (file);
    ASSERT_NE (xml, nullptr);
    // With a single favourite stored, the newest recent at position 1 shows that favourites are
    // written first and recents follow, newest first.
    ASSERT_NE (xml->getChildElement (1), nullptr);
    EXPECT_EQ (xml->getChildElement (1)->getStringAttribute ("id"), "r2");
    EXPECT_NE (xml->getChildByAttribute ("id", "fav"), nullptr);

    KorvaneAudioProcessor reopened;
    EXPECT_EQ (reopened.getPresetLibrary().getRecentIndex ("r2"), 0);
}
