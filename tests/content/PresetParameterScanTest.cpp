// The preset loader reads the parameter pairs with a scanner and falls back to
// the XML parser for anything the scanner does not accept: both ways must
// give the same document, pairs and refusals for every file.

#include "content/PresetParameterScan.h"
#include "PresetTestSupport.h"

#include <cmath>
#include <cstring>

using kvane::test::PresetLibraryFixture;

namespace
{
// Compares the bits, so 0.0 and -0.0 count as different and even the smallest rounding difference
// shows. NaN is never equal to itself and can have several bit patterns, so two NaNs are accepted
// as the same.
bool sameValue (double a, double b)
{
    return std::memcmp (&a, &b, sizeof (double)) == 0 || (std::isnan (a) && std::isnan (b));
}

// Compares the scanned reading of a file with the whole parse; returns
// whether the scanner was used.
bool expectSameReading (const juce::File& file, const juce::String& label)
{
    // The first call may use the scanner or fall back on its own; the second always parses the
    // whole file and serves as the reference.
    const auto fast = kvane::presetfile::readPresetDocument (file);
    const auto full = kvane::presetfile::readPresetDocumentParsed (file);
    // Two null roots also agree: a document that the parser refuses must be refused by the other
    // way too.
    EXPECT_EQ (fast.root == nullptr, full.root == nullptr) << label;
    EXPECT_EQ (fast.hasParameters, full.hasParameters) << label;
    if (fast.root != nullptr && full.root != nullptr)
    {
        EXPECT_EQ (fast.root->getTagName(), full.root->getTagName()) << label;
        EXPECT_EQ (fast.root->getNumAttributes(), full.root->getNumAttributes()) << label;
        // "Parameters" is not in this list, because its content is compared through the pairs
        // below.
        for (const auto* child : { "Metadata", "Dependencies", "PatternBanks", "FxRackState" })
        {
            const auto* a = fast.root->getChildByName (child);
            // A child may be missing as long as it is missing on both sides. The false passed to
            // isEquivalentTo makes the order of the attributes count as well.
            const auto* b = full.root->getChildByName (child);
            EXPECT_EQ (a == nullptr, b == nullptr) << label << " " << child;
            if (a != nullptr && b != nullptr)
                EXPECT_TRUE (a->isEquivalentTo (b, false)) << label << " " << child;
        }
    }
    EXPECT_EQ (fast.pairs.size(), full.pairs.size()) << label;
    // The size check above does not stop the test, so the loop ends with the shorter list and
    // still shows the first pairs that differ.
    for (size_t i = 0; i < std::min (fast.pairs.size(), full.pairs.size()); ++i)
    {
        EXPECT_EQ (fast.pairs[i].id, full.pairs[i].id) << label << " pair " << i;
        EXPECT_TRUE (sameValue (fast.pairs[i].value, full.pairs[i].value))
            << label << " pair " << i << ": " << fast.pairs[i].value << " vs " << full.pairs[i].value;
    }
    // Agreement alone would also pass if the scanner never ran, so callers check this result
    // against the way they expect.
    return fast.scanned;
}
} // namespace

TEST_F (PresetLibraryFixture, ScannedParameterPairsAgreeWithTheWholeParse)
{
    // Rows marked false are not all broken files. Many are valid XML, such as a comment, a numeric
    // entity or blanks around "=", which the scanner leaves to the parser. In every row both
    // readings must still agree, including the order of the pairs and repeated ids.
    const struct
    {
        const char* label;
        // Several rows put a misleading "Parameters" first. When the first one stands inside a
        // comment, a plain text search would give masterGain 1, while the parser sees only the
        // second element and gives voiceLimit 0.3. With two real elements side by side the first
        // counts, and the scanner may take it.
        const char* parameters; // the document's body after Metadata
        // The scanner may also take values that are not clean numbers, like "abc", "" or
        // "-0.5e-3x", provided it reads them to the same double as the parser does. Refusing a
        // value is left to the load, not to the reading.
        bool scanned;           // whether the scanner may take it
    } cases[] = {
        { "catalogue order", "<Parameters><Parameter id=\"masterGain\" value=\"0.25\" group=\"Master\" name=\"Gain\"/>"
                             "<Parameter id=\"voiceLimit\" value=\"0.5\"/></Parameters>", true },
        { "out of order and repeated", "<Parameters>\r\n  <Parameter id=\"voiceLimit\" value=\"1\"/>\r\n"
                                       "  <Parameter id=\"masterGain\" value=\"0.1\"/><Parameter id=\"voiceLimit\" value=\"0.2\"/>\r\n"
                                       "</Parameters>", true },
        { "missing id or value, unknown id", "<Parameters><Parameter value=\"0.3\"/><Parameter id=\"masterGain\"/>"
                                             "<Parameter id=\"noSuchThing\" value=\"0.7\"/><Parameter/></Parameters>", true },
        { "wrapped lines, single quotes, named entities", "<Parameters><Parameter id='masterGain'\r\n   value='0.4' group=\"A &amp; B\"\r\n"
                                                         "   name=\"&lt;Gain&gt; &quot;x&apos;\"/></Parameters>", true },
        { "values strtod reads partly", "<Parameters><Parameter id=\"a\" value=\"abc\"/><Parameter id=\"b\" value=\"1e999\"/>"
                                        "<Parameter id=\"c\" value=\"-0.5e-3x\"/><Parameter id=\"d\" value=\"\"/>"
                                        "<Parameter id=\"e\" value=\"+.5\"/></Parameters>", true },
        { "empty element", "<Parameters/>", true },
        { "empty with blanks", "<Parameters >\n</Parameters>", true },
        { "no parameters", "", false },
        { "comment inside", "<Parameters><!-- <Parameter id=\"masterGain\" value=\"1\"/> --><Parameter id=\"voiceLimit\" value=\"0\"/></Parameters>", false },
        { "numeric entity in id", "<Parameters><Parameter id=\"master&#71;ain\" value=\"0.9\"/></Parameters>", false },
        { "entity in value", "<Parameters><Parameter id=\"masterGain\" value=\"0&#46;9\"/></Parameters>", false },
        { "unknown entity elsewhere", "<Parameters><Parameter id=\"masterGain\" value=\"0.9\" name=\"&bogus;\"/></Parameters>", false },
        { "element with an end tag", "<Parameters><Parameter id=\"masterGain\" value=\"0.9\"></Parameter></Parameters>", false },
        { "nested element", "<Parameters><Parameter id=\"masterGain\" value=\"0.9\"/><Group><Parameter id=\"voiceLimit\" value=\"0\"/></Group></Parameters>", false },
        { "text between", "<Parameters>x<Parameter id=\"masterGain\" value=\"0.9\"/></Parameters>", false },
        { "other tag case", "<Parameters><parameter id=\"masterGain\" value=\"0.9\"/><PARAMETER id=\"voiceLimit\" value=\"0\"/></Parameters>", false },
        { "longer tag", "<Parameters><ParameterX id=\"masterGain\" value=\"0.9\"/></Parameters>", false },
        { "attributes not apart", "<Parameters><Parameter id=\"masterGain\"value=\"0.9\"/></Parameters>", false },
        { "blanks around =", "<Parameters><Parameter id = \"masterGain\" value=\"0.9\"/></Parameters>", false },
        { "value twice", "<Parameters><Parameter id=\"masterGain\" value=\"0.9\" value=\"0.1\"/></Parameters>", false },
        { "id twice", "<Parameters><Parameter id=\"masterGain\" id=\"voiceLimit\" value=\"0.1\"/></Parameters>", false },
        { "blank inside a value", "<Parameters><Parameter id=\"masterGain\" value=\" 0.9\"/></Parameters>", false },
        { "unclosed quote", "<Parameters><Parameter id=\"masterGain\" value=\"0.9/></Parameters>", false },
        { "no end tag", "<Parameters><Parameter id=\"masterGain\" value=\"0.9\"/>", false },
        { "start tag with attributes", "<Parameters count=\"1\"><Parameter id=\"masterGain\" value=\"0.9\"/></Parameters>", false },
        { "start tag broken", "<Parameters !!><Parameter id=\"masterGain\" value=\"0.9\"/></Parameters>", false },
        { "CDATA inside", "<Parameters><![CDATA[<Parameter id=\"masterGain\" value=\"0.9\"/>]]></Parameters>", false },
        { "first Parameters in a comment", "<!-- <Parameters><Parameter id=\"masterGain\" value=\"1\"/></Parameters> -->"
                                           "<Parameters><Parameter id=\"voiceLimit\" value=\"0.3\"/></Parameters>", false },
        { "first Parameters inside another element", "<Extra><Parameters><Parameter id=\"masterGain\" value=\"1\"/></Parameters></Extra>"
                                                     "<Parameters><Parameter id=\"voiceLimit\" value=\"0.3\"/></Parameters>", false },
        { "a differently cased Parameters first", "<PARAMETERS><Parameter id=\"masterGain\" value=\"1\"/></PARAMETERS>"
                                                  "<Parameters><Parameter id=\"voiceLimit\" value=\"0.3\"/></Parameters>", false },
        { "second Parameters ignored", "<Parameters><Parameter id=\"masterGain\" value=\"1\"/></Parameters>"
                                       "<Parameters><Parameter id=\"voiceLimit\" value=\"0.3\"/></Parameters>", true },
        { "broken elsewhere in the document", "<Parameters><Parameter id=\"masterGain\" value=\"1\"/></Parameters><Broken", false },
    };

    const auto file = userFolder().getChildFile ("Scan.korvanepreset");
    for (const auto& c : cases)
    {
        // Metadata and Dependencies stand before the tested text, so the scanner has to find
        // "Parameters" further on, and the comparison has other children to check.
        writePreset (file, "formatVersion=\"2\" name=\"Scan\"",
                     juce::String ("<Metadata bank=\"User\"/><Dependencies schemaVersion=\"1\"/>") + c.parameters);
        // Two checks in one: the helper compares the readings, and its result tells whether the
        // scanner was used exactly where the row says so.
        EXPECT_EQ (expectSameReading (file, c.label), c.scanned) << c.label;
    }

    // With a UTF-8 byte-order mark it is still scanned.
    writePreset (file, "formatVersion=\"2\" name=\"Scan\"", "<Parameters><Parameter id=\"masterGain\" value=\"0.5\"/></Parameters>");
    // Takes the text just written, so that the mark in front is the only difference from a file
    // that is known to be scanned.
    const auto plain = file.loadFileAsString();
    juce::MemoryOutputStream withMark;
    withMark.write ("\xEF\xBB\xBF", 3);
    // The stream operator writes the text as UTF-8 without a closing zero byte; writeString would
    // add one to the end of the file.
    withMark << plain;
    file.replaceWithData (withMark.getData(), withMark.getDataSize());
    EXPECT_TRUE (expectSameReading (file, "UTF-8 byte-order mark"));

    // The same document in UTF-16 goes to the whole parse.
    const juce::String text ("<?xml version=\"1.0\"?><KorvanePreset formatVersion=\"2\"><Parameters>"
                             "<Parameter id=\"masterGain\" value=\"0.5\"/></Parameters></KorvanePreset>");
    for (const bool bigEndian : { false, true })
    {
        juce::MemoryOutputStream utf16;
        // The mark is U+FEFF: FE FF when the high byte comes first, FF FE when the low byte does.
        // The characters below must be written in the same order.
        utf16.writeByte (bigEndian ? (char) 0xFE : (char) 0xFF);
        utf16.writeByte (bigEndian ? (char) 0xFF : (char) 0xFE);
        // The text is plain ASCII, so each character fits in one 16-bit unit and no surrogate
        // pairs are needed.
        for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
            bigEndian ? utf16.writeShortBigEndian ((short) *p) : utf16.writeShort ((short) *p);
        file.replaceWithData (utf16.getData(), utf16.getDataSize());
        EXPECT_FALSE (expectSameReading (file, bigEndian ? "UTF-16BE" : "UTF-16LE"));
    }
}

TEST_F (PresetLibraryFixture, WrittenPresetsAreScannedAndLoadInAnyOrder)
{
    const bool none[6] = {};
    library().wavetableRandomizer = nullptr;
    library().applyControlledVariation (99, 80.0f, true, none);
    // Gives only the XML in memory, despite the name; the file is made by writeXmlAtomically
    // below. Keeping the element allows a second file to be built from the same values.
    const auto xml = library().writePresetFile ("user:scan", KorvanePresetLibrary::currentTimeText(), "Scan", "Pad", "", "", nullptr);
    ASSERT_NE (xml, nullptr);
    const auto inOrder = userFolder().getChildFile ("In Order.korvanepreset");
    // Nothing has been saved through the library in this test, so the folder may not exist yet and
    // is made before the first write.
    userFolder().createDirectory();
    ASSERT_TRUE (KorvanePresetLibrary::writeXmlAtomically (inOrder, *xml));
    EXPECT_TRUE (expectSameReading (inOrder, "written by the library"));

    // The same parameters in reverse order, one of them listed twice (the
    // later one wins) and one unknown id in between.
    auto reversed = std::make_unique<juce::XmlElement> (*xml);
    auto* list = reversed->getChildByName ("Parameters");
    ASSERT_NE (list, nullptr);
    juce::Array<juce::XmlElement*> children;
    // The list owns its elements and deletes them when it is emptied, so copies are taken first.
    // These belong to nobody until addChildElement hands them back to the list.
    for (auto* p : list->getChildIterator())
        children.add (new juce::XmlElement (*p));
    list->deleteAllChildElements();
    // Counts down from the last element, and each one is added at the end, which turns the order
    // round.
    for (int i = children.size(); --i >= 0;)
        list->addChildElement (children[i]);
    // The reversed entries already hold masterGain with its real value. This later 0.0 replaces
    // it, and the last entry below has to replace the 0.0 again; if an earlier one won over it,
    // the two files would load differently.
    auto* stale = list->createNewChildElement ("Parameter");
    stale->setAttribute ("id", "masterGain");
    stale->setAttribute ("value", 0.0);
    auto* unknown = list->createNewChildElement ("Parameter");
    unknown->setAttribute ("id", "notAParameter");
    unknown->setAttribute ("value", 0.5);
    auto* last = list->createNewChildElement ("Parameter");
    last->setAttribute ("id", "masterGain");
    // Read from the untouched original, because the list being changed already holds the stale 0.0
    // as well.
    last->setAttribute ("value", xml->getChildByName ("Parameters")->getChildByAttribute ("id", "masterGain")->getDoubleAttribute ("value"));
    const auto outOfOrder = userFolder().getChildFile ("Out Of Order.korvanepreset");
    ASSERT_TRUE (KorvanePresetLibrary::writeXmlAtomically (outOfOrder, *reversed));
    EXPECT_TRUE (expectSameReading (outOfOrder, "reversed"));

    // Both files give every parameter exactly the same value.
    std::vector<std::vector<float>> loaded;
    for (const auto& file : { inOrder, outOfOrder })
    {
        // Both loads start from the same sound. Without this the second could pass merely because
        // the values of the first were still in place.
        library().loadInitPreset();
        ASSERT_TRUE (library().loadPresetFile (file)) << library().getStatusText();
        loaded.emplace_back();
        for (auto* p : processor->getParameters())
            loaded.back().push_back (p->getValue());
    }
    const auto& params = processor->getParameters();
    // Compared exactly, without a tolerance: both files hold the same numbers and go through the
    // same load, so the order of the entries must not change even the last bit.
    for (int i = 0; i < params.size(); ++i)
        EXPECT_EQ (loaded[0][(size_t) i], loaded[1][(size_t) i])
            << dynamic_cast<juce::AudioProcessorParameterWithID*> (params[i])->paramID;
}

TEST_F (PresetLibraryFixture, RefusedValuesAreRefusedWhicheverWayTheFileIsRead)
{
    const auto before = value ("masterGain");
    const auto file = userFolder().getChildFile ("Refused.korvanepreset");
    // The same overflowing value twice. The first body is one the scanner can take, while the
    // comment in the second sends it to the parser. 1e999 is too large for a double and becomes
    // infinity, and the load must refuse it with the same message either way.
    for (const auto* body : { "<Parameters><Parameter id=\"masterGain\" value=\"1e999\"/></Parameters>",
                              "<Parameters><!-- x --><Parameter id=\"masterGain\" value=\"1e999\"/></Parameters>" })
    {
        writePreset (file, "formatVersion=\"2\"", body);
        EXPECT_FALSE (library().loadPresetFile (file)) << body;
        EXPECT_EQ (library().getStatusText(), "Preset contains an invalid parameter value.") << body;
        // The refusal comes before anything is applied, so the exact old value is still there.
        EXPECT_EQ (value ("masterGain"), before);
    }
}
