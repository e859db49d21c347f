/*
 * Exports one slot or the whole rack as a preset document, loads such documents back and checks
 * that each is taken whole or refused without a trace. exportFxPreset returns a ValueTree and
 * importFxPreset applies one as undoable steps, while hand-built trees probe the limits of what it
 * accepts. The file tests pass the same trees through writeFile and readFile, and feed the reader
 * oversized, deeply nested and malformed text. Undo checks compare full parameter snapshots, so
 * pending values are settled and the history cleared before a snapshot is taken.
 */
#include "platform/AtomicXmlFile.h"
#include "processor/FxPresetFile.h"
#include "processor/KorvaneAudioProcessor.h"
#include "TestHelpers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

using kvane::test::setPlainValue;

namespace
{
// Lets the parameter tree record pending values and forgets the history.
void settle (KorvaneAudioProcessor& p)
{
    // The flush comes first because it can add undoable actions of its own, which the clearing
    // then drops.
    p.getParameterTree().copyState();
    p.getUndoManager().clearUndoHistory();
}

// Reads the value in the parameter's own units. The id must name an existing parameter, or the
// pointer is null.
float plain (KorvaneAudioProcessor& p, const juce::String& id)
{
    return p.getParameterTree().getRawParameterValue (id)->load();
}

// Normalised values by parameter id, compared exactly when a test expects a refused or undone load
// to leave nothing behind.
std::map<juce::String, float> parameterValues (KorvaneAudioProcessor& p)
{
    std::map<juce::String, float> values;
    for (auto* parameter : p.getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
            values[withId->paramID] = parameter->getValue();
    return values;
}

// The normalised values of one slot's parameters, by suffix.
std::map<juce::String, float> slotValues (KorvaneAudioProcessor& p, int slot)
{
    const auto prefix = "fxSlot" + juce::String (slot + 1);
    std::map<juce::String, float> values;
    // The prefix alone is not enough: "fxSlot1" also begins "fxSlot10Mix", whose rest "0Mix"
    // starts with a digit and is dropped. The rest is cut before the prefix is checked, which is
    // harmless because it is used only once both tests pass.
    for (const auto& [id, value] : parameterValues (p))
        if (const auto rest = id.substring (prefix.length());
            id.startsWith (prefix) && rest.isNotEmpty() && ! juce::CharacterFunctions::isDigit (rest[0]))
            values[rest] = value;
    return values;
}

// Builds a document by hand, with values as text, the way they arrive from XML. Ids are whole
// parameter ids for a rack and bare suffixes such as "Mix" for an effect.
juce::ValueTree document (const juce::String& kind, std::initializer_list<std::pair<const char*, const char*>> values,
                          const char* schema = "1")
{
    juce::ValueTree d ("KorvaneFxPreset");
    d.setProperty ("schema", schema, nullptr);
    d.setProperty ("kind", kind, nullptr);
    for (const auto& [id, value] : values)
    {
        juce::ValueTree v ("Value");
        v.setProperty ("id", id, nullptr);
        // A null value leaves the property out, which gives the case of a missing value.
        if (value != nullptr)
            v.setProperty ("value", value, nullptr);
        d.appendChild (v, nullptr);
    }
    return d;
}

// Slot 1 as a Delay on branch B with its own levels and settings.
void makeDelayInSlotOne (KorvaneAudioProcessor& p)
{
    auto& tree = p.getParameterTree();
    // Slot indices count from 0, so index 0 is fxSlot1. Kind 4 is stored as a TypeCode of 5, one
    // more than the kind.
    p.setFxSlotKindParameters (0, 4);
    setPlainValue (tree, "fxSlot1Enabled", 0.0f);
    setPlainValue (tree, "fxSlot1InputDb", -4.5f);
    setPlainValue (tree, "fxSlot1OutputDb", 3.0f);
    setPlainValue (tree, "fxSlot1Mix", 42.0f);
    setPlainValue (tree, "fxSlot1Quality", 1.0f);
    setPlainValue (tree, "fxSlot1DelayTimeLeftMs", 333.3f);
    setPlainValue (tree, "fxSlot1DelayFeedback", 55.5f);
    setPlainValue (tree, "fxSlot1SpaceP2", 0.37f);
    setPlainValue (tree, "fxSlot1LimitV2Mode", 1.0f);
    // Set so that the tests can see the hold controller stay out of an export.
    setPlainValue (tree, "fxSlot1HoldCc", 20.0f);
    p.setFxSlotBranch (0, 1);
    settle (p);
}
} // namespace

TEST (FxPresetDocuments, AnEffectExportHoldsExactlyItsSlot)
{
    KorvaneAudioProcessor p;
    makeDelayInSlotOne (p);
    // A trap for prefix matching: if slot 10 were taken for part of slot 1, its mix of 12 would
    // turn up as "0Mix".
    setPlainValue (p.getParameterTree(), "fxSlot10Mix", 12.0f);

    // A slot below the range is clamped to 0, so -3 exports the slot prepared above.
    const auto d = p.exportFxPreset (-3, false);
    EXPECT_EQ (d.getType().toString(), "KorvaneFxPreset");
    ASSERT_EQ (d.getNumProperties(), 3);
    // The order of the properties counts too, since it becomes the order of the attributes in the
    // written file.
    EXPECT_EQ (d.getPropertyName (0).toString(), "schema");
    EXPECT_EQ (d.getPropertyName (1).toString(), "kind");
    EXPECT_EQ (d.getPropertyName (2).toString(), "branch");
    EXPECT_EQ (d.getProperty ("kind").toString(), "effect");
    EXPECT_EQ ((int) d.getProperty ("branch"), 1);

    // The number of exported parameters of one slot. A new slot parameter changes it, and the rack
    // total in the next test along with it.
    EXPECT_EQ (d.getNumChildren(), 244);
    std::map<juce::String, double> written;
    for (const auto& v : d)
    {
        const auto id = v.getProperty ("id").toString();
        EXPECT_TRUE (v.hasType ("Value"));
        EXPECT_FALSE (id.startsWith ("fxSlot")) << id;
        EXPECT_FALSE (juce::CharacterFunctions::isDigit (id[0])) << id; // no slot-10 parameters
        EXPECT_FALSE (id.contains ("HoldCc") || id.contains ("HoldLatch")) << id;
        written[id] = (double) v.getProperty ("value");
    }
    // The map merges equal ids, so the same count here as for the children proves that no id was
    // written twice.
    EXPECT_EQ (written.size(), 244u);
    EXPECT_NEAR (written.at ("Mix"), 42.0, 1e-4);
    EXPECT_NEAR (written.at ("DelayTimeLeftMs"), 333.3, 1e-3);
    EXPECT_EQ (written.at ("TypeCode"), 5.0);
    EXPECT_FALSE (p.getUndoManager().canUndo());
}

TEST (FxPresetDocuments, ARackExportHoldsEverySlotTheRackLevelsAndTheTree)
{
    KorvaneAudioProcessor p;
    p.setFxRoutingTopology (2);
    // With the rack flag set the slot number does not narrow the export: 5 is passed, yet values
    // from slots 1 and 16 are present.
    const auto d = p.exportFxPreset (5, true);
    EXPECT_EQ (d.getProperty ("kind").toString(), "rack");
    EXPECT_FALSE (d.hasProperty ("branch"));
    // 16 slots of 244 values make 3904, and the five rack settings from fxRackMode to fxDryDb
    // bring it to 3909. The rack tree follows as the last child, at index 3909.
    ASSERT_EQ (d.getNumChildren(), 3909 + 1);
    const auto rack = d.getChild (3909);
    EXPECT_TRUE (rack.hasType ("FxRackState"));
    EXPECT_EQ ((int) rack.getProperty ("routingMode"), 2);

    juce::StringArray ids;
    for (int i = 0; i < 3909; ++i)
        ids.add (d.getChild (i).getProperty ("id").toString());
    for (auto* id : { "fxRackMode", "fxRackParallelMix", "fxSendDb", "fxReturnDb", "fxDryDb", "fxSlot16Mix", "fxSlot1TypeCode" })
        EXPECT_TRUE (ids.contains (id)) << id;
    // Left out are the level match, the hold controls of the slots and the legacy global effect
    // settings.
    for (auto* id : { "fxLevelMatch", "fxSlot1HoldCc", "fxSlot16HoldLatch", "fxDelayFeedback" })
        EXPECT_FALSE (ids.contains (id)) << id;
}

TEST (FxPresetDocuments, AnEffectLoadsIntoAnotherSlotWithItsBranchButNotItsPosition)
{
    KorvaneAudioProcessor p;
    makeDelayInSlotOne (p);
    setPlainValue (p.getParameterTree(), "fxSlot6HoldCc", 70.0f);
    setPlainValue (p.getParameterTree(), "fxSlot6HoldLatch", 1.0f);
    // Takes the slot away from its initial place, so that a position reset or copied by the load
    // would show.
    p.moveFxSlot (5, 3);
    settle (p);
    const auto position = p.getFxSlotPosition (5);
    const auto holdCc = plain (p, "fxSlot6HoldCc");

    ASSERT_TRUE (p.importFxPreset (p.exportFxPreset (0, false), 5));

    auto source = slotValues (p, 0);
    auto target = slotValues (p, 5);
    // The hold settings are the target's own and are compared separately below, so they leave both
    // maps.
    for (auto* hold : { "HoldCc", "HoldLatch" })
        source.erase (hold), target.erase (hold);
    // Values are exported in plain units and normalised again on import, hence the small
    // tolerance. A suffix absent from the target makes at() throw and fails the test.
    for (const auto& [suffix, value] : source)
        EXPECT_NEAR (target.at (suffix), value, 1e-6f) << suffix;
    EXPECT_EQ (p.getFxSlotKind (5), 4);
    EXPECT_EQ (p.getFxSlotBranch (5), 1);
    EXPECT_EQ (p.getFxSlotPosition (5), position);
    EXPECT_EQ (plain (p, "fxSlot6HoldCc"), holdCc);
    EXPECT_EQ (plain (p, "fxSlot6HoldLatch"), 1.0f);

    // The values and the branch are two steps.
    EXPECT_EQ (p.getUndoManager().getUndoDescription(), "Change FX branch");
    // The branch was changed last, so the first undo takes back only that and uncovers the step
    // that holds the values.
    p.getUndoManager().undo();
    EXPECT_EQ (p.getUndoManager().getUndoDescription(), "Load FX effect preset");
}

TEST (FxPresetDocuments, ImportAcceptsOrRefusesTheWholeDocument)
{
    struct Case
    {
        const char* name;
        juce::ValueTree doc;
        bool accepted;
    };

    // A ValueTree is a handle to shared data, so the child is added to the caller's document too.
    // Each case passes a freshly built one.
    auto withRackState = [] (juce::ValueTree d) {
        d.appendChild (juce::ValueTree ("FxRackState"), nullptr);
        return d;
    };
    // The type of a ValueTree is fixed when it is made, so another root name needs a new tree with
    // the contents copied over.
    auto retyped = [] (juce::ValueTree d) {
        juce::ValueTree other ("KorvanePreset");
        other.copyPropertiesAndChildrenFrom (d, nullptr);
        return other;
    };
    auto withChild = [] (juce::ValueTree d, const char* type) {
        d.appendChild (juce::ValueTree (type), nullptr);
        return d;
    };

    // Mix runs from 0 to 100 and a small overshoot is tolerated: 100.005 passes, 100.02 and -0.02
    // do not. In the refused pair the second value is valid, which shows that one bad entry stops
    // the whole document. Schema is matched by value, so "1.0" counts as 1. Numbers must be finite
    // and fill the whole text: "5e1" is 50, while "50dB" and "1e999" are refused.
    const Case cases[] = {
        { "a hair above the range", document ("rack", { { "fxSlot1Mix", "100.005" } }), true },
        { "outside the widened range", document ("rack", { { "fxSlot1Mix", "100.02" }, { "fxSlot2Mix", "50" } }), false },
        { "below the widened range", document ("rack", { { "fxSlot1Mix", "-0.02" } }), false },
        { "schema 1.0", document ("rack", { { "fxSlot1Mix", "50" } }, "1.0"), true },
        { "schema 2", document ("rack", { { "fxSlot1Mix", "50" } }, "2"), false },
        { "schema missing", document ("rack", { { "fxSlot1Mix", "50" } }, ""), false },
        { "a repeated id", document ("rack", { { "fxSlot1Mix", "50" }, { "fxSlot1Mix", "60" } }), false },
        { "a repeated effect id", document ("effect", { { "Mix", "50" }, { "Mix", "50" } }), false },
        { "only the rack tree", withRackState (document ("rack", {})), false },
        { "an effect with a rack tree", withRackState (document ("effect", { { "Mix", "50" } })), false },
        { "an empty document", document ("effect", {}), false },
        { "an effect's hold controller", document ("effect", { { "HoldCc", "64" } }), true },
        { "a rack level", document ("rack", { { "fxDryDb", "-3" } }), true },
        { "level match is no rack setting", document ("rack", { { "fxLevelMatch", "1" } }), false },
        { "a synth parameter in a rack", document ("rack", { { "masterGain", "0.5" } }), false },
        { "an id of no parameter", document ("rack", { { "fxSlot1Nothing", "1" } }), false },
        { "an effect id reaching slot 10", document ("effect", { { "0Mix", "5" } }), false },
        { "a missing value", document ("effect", { { "Mix", nullptr } }), false },
        { "not a number", document ("effect", { { "Mix", "nan" } }), false },
        { "infinite", document ("effect", { { "Mix", "inf" } }), false },
        { "too large for a double", document ("effect", { { "Mix", "1e999" } }), false },
        { "a word", document ("effect", { { "Mix", "fifty" } }), false },
        { "trailing text", document ("effect", { { "Mix", "50dB" } }), false },
        { "an exponent", document ("effect", { { "Mix", "5e1" } }), true },
        { "an unknown kind", document ("bank", { { "fxSlot1Mix", "50" } }), false },
        { "another root", retyped (document ("rack", { { "fxSlot1Mix", "50" } })), false },
        { "an unexpected child", withChild (document ("effect", { { "Mix", "50" } }), "Parameter"), false },
    };

    for (const auto& c : cases)
    {
        KorvaneAudioProcessor p;
        // Both targets, fxSlot1 for racks and fxSlot4 for effects loaded at index 3, start at 30,
        // so an accepted mix of 50 or 100 is a real change and leaves an undo step.
        setPlainValue (p.getParameterTree(), "fxSlot1Mix", 30.0f);
        setPlainValue (p.getParameterTree(), "fxSlot4Mix", 30.0f);
        settle (p);
        const auto before = parameterValues (p);
        const auto rackBefore = p.getFxRackState().createCopy();

        EXPECT_EQ (p.importFxPreset (c.doc, 3), c.accepted) << c.name;
        // Brings the written parameters into the tree, and so into the undo history, before
        // canUndo is asked.
        p.getParameterTree().copyState();
        if (c.accepted)
        {
            EXPECT_TRUE (p.getUndoManager().canUndo()) << c.name;
            continue;
        }
        // A refusal must leave no undo step, no changed parameter and no changed rack tree.
        EXPECT_FALSE (p.getUndoManager().canUndo()) << c.name;
        EXPECT_EQ (parameterValues (p), before) << c.name;
        EXPECT_TRUE (p.getFxRackState().isEquivalentTo (rackBefore)) << c.name;
    }
}

TEST (FxPresetDocuments, AcceptedValuesLandClampedInTheirSlot)
{
    KorvaneAudioProcessor p;
    // The overshoot that import tolerates is not kept: 100.005 lands as 100 and -0.004 as 0, both
    // exactly.
    ASSERT_TRUE (p.importFxPreset (document ("rack", { { "fxSlot1Mix", "100.005" }, { "fxSlot12DelayFeedback", "-0.004" } }), 0));
    EXPECT_EQ (plain (p, "fxSlot1Mix"), 100.0f);
    EXPECT_EQ (plain (p, "fxSlot12DelayFeedback"), 0.0f);
    EXPECT_EQ (p.getUndoManager().getUndoDescription(), "Load FX rack preset");

    // Slot 99 is clamped to index 15, fxSlot16. The hold controller is written here because the
    // document names it, although an export leaves it out.
    ASSERT_TRUE (p.importFxPreset (document ("effect", { { "HoldCc", "64" }, { "Mix", "25" } }), 99));
    EXPECT_EQ (plain (p, "fxSlot16HoldCc"), 64.0f);
    EXPECT_EQ (plain (p, "fxSlot16Mix"), 25.0f);
}

TEST (FxPresetDocuments, ARackLoadUndoesToTheExactPreviousState)
{
    KorvaneAudioProcessor p;
    makeDelayInSlotOne (p);
    p.addFxEffect (20);
    p.setFxRoutingTopology (1);
    auto saved = p.exportFxPreset (0, true);

    // Another rack and a legacy delay that a migration would spread.
    p.clearFxRack();
    p.addFxEffect (9);
    p.setFxRoutingTopology (2);
    setPlainValue (p.getParameterTree(), "fxDelayFeedback", 77.0f);
    settle (p);
    const auto before = parameterValues (p);
    const auto rackBefore = p.getFxRackState().createCopy();

    // A rack tree without "bankSchema" is still taken as the current format.
    auto tree = saved.getChildWithName ("FxRackState");
    // The child is a handle into the saved document, so these edits change what is imported. The
    // routing mode of 7 is out of range and must end as 2, both in the running topology and in the
    // rack tree.
    tree.removeProperty ("bankSchema", nullptr);
    tree.setProperty ("routingMode", 7, nullptr);
    ASSERT_TRUE (p.importFxPreset (saved, 0));
    EXPECT_EQ (p.getFxSlotKind (0), 4);
    EXPECT_EQ (p.getFxSlotBranch (0), 1);
    EXPECT_EQ (p.getFxRoutingTopology(), 2);
    EXPECT_NEAR (plain (p, "fxSlot1DelayFeedback"), 55.5f, 1e-3f);
    // 77 in this slot would mean that the load had set off the legacy migration and spread the
    // global delay feedback.
    EXPECT_NE (plain (p, "fxSlot3DelayFeedback"), 77.0f);
    EXPECT_EQ ((int) p.getFxRackState().getProperty ("bankSchema"), 1);
    EXPECT_EQ ((int) p.getFxRackState().getProperty ("routingMode"), 2);

    EXPECT_EQ (p.getUndoManager().getUndoDescription(), "Load FX rack preset");
    ASSERT_TRUE (p.getUndoManager().undo());
    // Undo restores the trees; the running topology is then read from them again before it is
    // compared.
    p.syncRuntimeFromStateTrees();
    EXPECT_EQ (parameterValues (p), before);
    EXPECT_TRUE (p.getFxRackState().isEquivalentTo (rackBefore));
    EXPECT_EQ (p.getFxRoutingTopology(), 2);
    EXPECT_FALSE (p.getUndoManager().canUndo());
}

//==============================================================================
class FxPresetFiles : public ::testing::Test
{
protected:
    // The temporary file is deleted along with the fixture, so each test has its own. It must be
    // declared before the member below, which is initialised from it.
    juce::TemporaryFile temp { ".kvfx" };
    juce::File file = temp.getFile();
};

TEST_F (FxPresetFiles, AWrittenEffectReadsBackAndLoads)
{
    KorvaneAudioProcessor p;
    makeDelayInSlotOne (p);
    ASSERT_TRUE (kvane::fxpreset::writeFile (file, p.exportFxPreset (0, false)));

    const auto text = file.loadFileAsString();
    // Pins the exact header, including the CR LF after it and the attribute order of the root
    // element.
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n")) << text.substring (0, 60);
    EXPECT_TRUE (text.contains ("<KorvaneFxPreset schema=\"1\" kind=\"effect\" branch=\"1\">"));

    // The reader is told which kind to expect, and an effect file asked for as a rack gives an
    // invalid tree.
    EXPECT_FALSE (kvane::fxpreset::readFile (file, "rack").isValid());
    const auto d = kvane::fxpreset::readFile (file, "effect");
    ASSERT_TRUE (d.isValid());
    ASSERT_TRUE (p.importFxPreset (d, 7));
    EXPECT_EQ (p.getFxSlotKind (7), 4);
    EXPECT_NEAR (plain (p, "fxSlot8DelayTimeLeftMs"), plain (p, "fxSlot1DelayTimeLeftMs"), 1e-4f);
}

TEST_F (FxPresetFiles, OversizedDeepOrBrokenFilesAreNotRead)
{
    struct Case
    {
        const char* name;
        juce::String text;
    };
    const juce::String small ("<KorvaneFxPreset schema=\"1\" kind=\"rack\"><Value id=\"fxSlot1Mix\" value=\"5\"/></KorvaneFxPreset>");
    // Pads with trailing spaces, which leave the XML well formed. The text is plain ASCII, so
    // characters equal bytes and the file gets exactly the size asked for.
    const auto padTo = [&small] (juce::int64 size) {
        return small + juce::String::repeatedString (" ", (int) size - small.length());
    };
    // Well-formed documents that would parse, but only through a deep recursion.
    juce::String nested, quoted;
    // Both strings nest 40 elements. In the second, the attribute value "/>" looks like the end of
    // an empty element, so a scan that ignored quotes would take each level as closed and miss the
    // depth.
    for (int i = 0; i < 40; ++i)
        nested << "<a>", quoted << "<a x=\"/>\">";
    for (int i = 0; i < 40; ++i)
        nested << "</a>", quoted << "</a>";
    // The root is left open so that the cases can put their own content before the closing tag.
    const juce::String open ("<KorvaneFxPreset schema=\"1\" kind=\"rack\"><Value id=\"fxSlot1Mix\" value=\"5\"/>");

    const Case cases[] = {
        { "2 MB", small + juce::String::repeatedString (" ", 2 * 1024 * 1024) },
        { "one byte over", padTo (kvane::fxpreset::maxFileBytes + 1) },
        { "deeply nested", open + nested + "</KorvaneFxPreset>" },
        { "nested behind quoted tag ends", open + quoted + "</KorvaneFxPreset>" },
        { "self-referencing entity", "<!DOCTYPE KorvaneFxPreset [<!ENTITY a \"&a;\">]>" + open + "<Value id=\"&a;\" value=\"1\"/></KorvaneFxPreset>" },
        { "not XML", "KorvaneFxPreset schema=1" },
        { "empty", "" },
    };
    for (const auto& c : cases)
    {
        // Written without a Unicode header and with line endings untouched, so that the size on
        // disk is the length of the text.
        ASSERT_TRUE (file.replaceWithText (c.text, false, false, nullptr)) << c.name;
        EXPECT_FALSE (kvane::fxpreset::readFile (file, "rack").isValid()) << c.name;
    }

    // A document type however the file spells it: in UTF-16 or over-long
    // UTF-8 its "<!" is not the two bytes a scan of the raw file looks for.
    // The entity is harmless here; a self-referencing one would never end.
    const auto withDocumentType = "<!DOCTYPE KorvaneFxPreset [<!ENTITY e \"5\">]>"
                                  + open.replace ("value=\"5\"", "value=\"&e;\"") + "</KorvaneFxPreset>";
    for (const auto& hidden : kvane::test::encodingsThatHideMarkup (withDocumentType))
    {
        ASSERT_TRUE (file.replaceWithData (hidden.bytes.getData(), hidden.bytes.getSize())) << hidden.encoding;
        EXPECT_FALSE (kvane::fxpreset::readFile (file, "rack").isValid()) << hidden.encoding;
    }
    // Without one, a document reads in each of those encodings.
    for (const auto& plain : kvane::test::encodingsThatHideMarkup (small))
    {
        ASSERT_TRUE (file.replaceWithData (plain.bytes.getData(), plain.bytes.getSize())) << plain.encoding;
        EXPECT_TRUE (kvane::fxpreset::readFile (file, "rack").isValid()) << plain.encoding;
    }

    // The limit is inclusive: a file of exactly maxFileBytes is read, while one byte more was
    // refused above.
    ASSERT_TRUE (file.replaceWithText (padTo (kvane::fxpreset::maxFileBytes), false, false, nullptr));
    EXPECT_EQ (file.getSize(), kvane::fxpreset::maxFileBytes);
    EXPECT_TRUE (kvane::fxpreset::readFile (file, "rack").isValid());
    // A file that does not exist gives an invalid tree, just as an unreadable one does.
    EXPECT_FALSE (kvane::fxpreset::readFile (file.getSiblingFile ("missing.kvfx"), "rack").isValid());
}

TEST (FxPresetFileScan, CountsOnlyRealElementsAndRefusesDocumentTypes)
{
    // The last argument is the deepest nesting allowed, with the root counted as level 1.
    const auto nests = [] (const char* text, int depth) { return kvane::platform::isPlainXmlDocument (text, std::strlen (text), depth); };
    // A "<" inside a quoted value, a comment or a CDATA section opens nothing, so the depth here
    // stays at 2.
    EXPECT_TRUE (nests ("<a><b/><c x=\"<\"/><!-- <d><d><d> --><![CDATA[<e><e>]]></a>", 2));
    EXPECT_FALSE (nests ("<a><b><c/></b></a>", 1));
    // Siblings do not add up: four closed elements under the root are still at level 2.
    EXPECT_TRUE (nests ("<?xml version=\"1.0\"?><a><b/><b/><b/><b/></a>", 2));
    // The quoted "/>" does not close b, so c stands at level 3. Taken as a tag end, it would put c
    // at level 2, within the limit.
    EXPECT_FALSE (nests ("<a><b x='/>'><c>", 2));
    // The nesting is far below 5, so it is the document type alone that gets this refused.
    EXPECT_FALSE (nests ("<!DOCTYPE a [<!ENTITY e \"x\">]><a/>", 5));
}
