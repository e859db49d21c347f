/*
 * Checks how the processor saves its state to a binary chunk and restores it from one. Tests get a
 * chunk from saveState, from chunkOf for hand-built XML, or by altering bytes, pass it to a
 * processor's setStateInformation, and then compare parameter values, state children or logged
 * events. The cases cover a full round trip, incomplete and out-of-range states, chunks that must
 * be refused, random mutations, a pending hardware position and the host bypass. A processor is
 * usually moved away from its initial sound before a restore, so that a value left behind can be
 * told from one that was restored.
 */
#include "processor/KorvaneAudioProcessor.h"
#include "services/diagnostics/DiagnosticService.h"
#include "TestHelpers.h"

#include <gtest/gtest.h>

#include <random>

using kvane::HardwareXyAxis;
using kvane::test::setPlainValue;

namespace
{
juce::MemoryBlock saveState (KorvaneAudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

void restore (KorvaneAudioProcessor& p, const juce::MemoryBlock& block)
{
    p.setStateInformation (block.getData(), (int) block.getSize());
}

// Wraps the XML in the binary framing that getXmlFromBinary reads, so a test can restore a
// document that no processor saved.
juce::MemoryBlock chunkOf (const juce::XmlElement& xml)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (xml, block);
    return block;
}

// Values are listed by parameter position, so lists from two processors compare directly as long
// as both create their parameters in the same order.
std::vector<float> normalisedValues (KorvaneAudioProcessor& p)
{
    std::vector<float> values;
    for (auto* parameter : p.getParameters())
        values.push_back (parameter->getValue());
    return values;
}

// Events of this process's diagnostics log, as their names, in order.
juce::StringArray loggedEvents (KorvaneAudioProcessor& p)
{
    auto& service = p.getDiagnosticService();
    // Writes out pending events before the file is read; without it the newest ones could be
    // missing.
    service.flush();
    juce::StringArray names;
    for (const auto& line : juce::StringArray::fromLines (service.getLogFile().loadFileAsString()))
        if (line.contains (" event="))
            names.add (line.fromFirstOccurrenceOf (" event=", false, false).upToFirstOccurrenceOf (" ", false, false));
    return names;
}

// Sets every parameter to a random legal value (on its steps, as a host
// that moved it would leave it).
void scramble (KorvaneAudioProcessor& p, unsigned seed)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    for (auto* parameter : p.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            ranged->setValueNotifyingHost (ranged->convertTo0to1 (ranged->convertFrom0to1 (unit (random))));
}
} // namespace

TEST (StateChunk, RoundTripRestoresEveryParameterAndStateChild)
{
    KorvaneAudioProcessor source;
    scramble (source, 7);
    auto& tree = source.getParameterTree().state;
    // Names, banks and the skin are not parameters; they show that children and properties of the
    // state travel in the chunk too.
    tree.getOrCreateChildWithName ("SceneMetadata", nullptr).setProperty ("name0", "Verse", nullptr);
    tree.getOrCreateChildWithName ("PatternBanks", nullptr).appendChild (juce::ValueTree ("PatternSnapshot"), nullptr);
    tree.setProperty ("uiSkin", 2, nullptr);
    HardwareXyAxis axis;
    axis.source = 1;
    axis.controller = 74;
    source.getHardwareXy().setAxis (1, axis);
    source.getHardwareXy().setEnabled (true);

    const auto chunk = saveState (source);

    KorvaneAudioProcessor target;
    restore (target, chunk);

    EXPECT_EQ (normalisedValues (target), normalisedValues (source));
    const auto& restored = target.getParameterTree().state;
    EXPECT_EQ (restored.getChildWithName ("SceneMetadata").getProperty ("name0").toString(), "Verse");
    EXPECT_EQ (restored.getChildWithName ("PatternBanks").getNumChildren(), 1);
    EXPECT_EQ ((int) restored.getProperty ("uiSkin"), 2);
    // The hardware XY settings arrive through the chunk but must end up in their own object, not
    // as a child of the live state.
    EXPECT_FALSE (restored.getChildWithName ("HardwareXY").isValid());
    EXPECT_TRUE (target.getHardwareXy().isEnabled());
    EXPECT_EQ (target.getHardwareXy().getAxis (1).controller, 74);
}

TEST (StateChunk, EmptyRootGivesDefaultsAndLogsLoadThenApply)
{
    KorvaneAudioProcessor p;
    // Moves the parameters off their defaults, so the defaults found below must come from the
    // restore.
    scramble (p, 3);
    restore (p, chunkOf (juce::XmlElement ("KorvaneState")));

    for (auto* parameter : p.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        ASSERT_FLOAT_EQ (ranged->convertFrom0to1 (ranged->getValue()), ranged->convertFrom0to1 (ranged->getDefaultValue()))
            << parameter->getName (64);
    }

    const auto events = loggedEvents (p);
    const int loaded = events.indexOf ("state_loaded");
    // Stops the test if the event is missing: indexOf would give -1, and the next check would then
    // look at the first entry of the log.
    ASSERT_GE (loaded, 0);
    EXPECT_EQ (events[loaded + 1], "sound_state_applied");
    EXPECT_EQ (p.getPresetLibrary().getCurrentPresetName(), "Project State");
}

TEST (StateChunk, StateWithSlotsOneToEightGetsDefaultsForTheRest)
{
    KorvaneAudioProcessor source;
    setPlainValue (source.getParameterTree(), "fxSlot3Mix", 40.0f);
    auto xml = source.getParameterTree().copyState().createXml();
    // Removes the slots from 9 up, to imitate a state that knows only eight. The next element is
    // fetched before the removal, because removeChildElement deletes the child.
    for (auto* child = xml->getFirstChildElement(); child != nullptr;)
    {
        auto* next = child->getNextElement();
        const auto id = child->getStringAttribute ("id");
        // "fxSlot12Mix" leaves "12Mix", read as 12 and removed; "fxSlot3Mix" gives 3 and stays.
        if (id.startsWith ("fxSlot") && id.substring (6).getIntValue() >= 9)
            xml->removeChildElement (child, true);
        child = next;
    }

    KorvaneAudioProcessor target;
    // Slot 12 is absent from the chunk, so this 10 must give way to the default; slot 3 is
    // present, so its 90 must become the stored 40.
    setPlainValue (target.getParameterTree(), "fxSlot12Mix", 10.0f);
    setPlainValue (target.getParameterTree(), "fxSlot3Mix", 90.0f);
    restore (target, chunkOf (*xml));

    auto* slot12 = target.getParameterTree().getParameter ("fxSlot12Mix");
    EXPECT_FLOAT_EQ (slot12->getValue(), slot12->getDefaultValue());
    EXPECT_FLOAT_EQ (target.getParameterTree().getRawParameterValue ("fxSlot3Mix")->load(), 40.0f);

    // No ID is completed twice.
    juce::StringArray ids;
    for (const auto& child : target.getParameterTree().copyState())
        if (child.hasProperty ("id"))
            ids.add (child.getProperty ("id").toString());
    const auto count = ids.size();
    // The argument false makes the comparison case sensitive. An unchanged count means that no ID
    // occurs twice in the state.
    ids.removeDuplicates (false);
    EXPECT_EQ (ids.size(), count);
}

TEST (StateChunk, BadChunksAreRefusedAndLeaveTheSoundAlone)
{
    KorvaneAudioProcessor source;
    const auto valid = saveState (source);

    auto wrongMagic = valid;
    // Flipping bits in the first byte spoils the magic number and leaves the rest intact.
    static_cast<char*> (wrongMagic.getData())[0] ^= 0x55;
    auto truncated = valid;
    // The header still announces the full length, but half of the data is gone.
    truncated.setSize (valid.getSize() / 2);
    // Eight zero bytes: room for the header and no text after it.
    juce::MemoryBlock tiny (8, true);
    auto hugeLength = valid;
    juce::ByteOrder::littleEndianInt (hugeLength.getData()); // header sanity
    // Bytes 4 to 7 hold the length, lowest byte first. 0x7f in the top byte announces over two
    // billion bytes while keeping the signed number positive.
    static_cast<juce::uint8*> (hugeLength.getData())[7] = 0x7f;
    juce::MemoryBlock garbage (4096);
    for (size_t i = 0; i < garbage.getSize(); ++i)
        garbage[i] = (char) (i * 131);

    // The valid document behind a document type (a harmless entity here; a
    // self-referencing one never ends), also with its "<!" spelt over-long,
    // and nested far deeper than any state.
    const auto document = juce::AudioProcessor::getXmlFromBinary (valid.getData(), (int) valid.getSize());
    ASSERT_NE (document, nullptr);
    // Written without the XML header, because a document type is put in front of this text and a
    // header may not follow one.
    const auto text = document->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()).toStdString();
    // Builds the framing by hand, since these texts are not ones an XmlElement would write: magic
    // number, length including the final zero, text, zero byte.
    const auto chunkOfText = [] (const std::string& t) {
        juce::MemoryOutputStream out;
        out.writeInt (0x21324356);
        out.writeInt ((int) t.size() + 1);
        out.write (t.data(), t.size());
        out.writeByte (0);
        return out.getMemoryBlock();
    };
    const auto withDocumentType = "<!DOCTYPE " + document->getTagName().toStdString() + " [<!ENTITY e \"x\">]>" + text;
    auto overLong = withDocumentType;
    // C0 A1 is a two-byte spelling of '!': the low bits 00000 and 100001 combine to 0x21. A plain
    // search for "<!" misses it, though a lenient decoder would still read it so. Replaced text no
    // longer matches, so the loop moves on.
    for (auto at = overLong.find ("<!"); at != std::string::npos; at = overLong.find ("<!", at))
        overLong.replace (at, 2, "<\xC0\xA1");
    const auto nested = [&text] (int depth) {
        // The last "</" opens the root's closing tag, so the nested elements go inside the root
        // and the document stays well formed.
        const auto close = text.rfind ("</");
        std::string deep;
        for (int i = 0; i < depth; ++i)
            deep += "<a>";
        for (int i = 0; i < depth; ++i)
            deep += "</a>";
        return text.substr (0, close) + deep + text.substr (close);
    };
    const auto documentType = chunkOfText (withDocumentType);
    const auto hiddenDocumentType = chunkOfText (overLong);
    const auto deep = chunkOfText (nested (200));
    const auto deepest = chunkOfText (nested (100000));

    const std::pair<const char*, const juce::MemoryBlock*> cases[] = {
        { "wrong magic", &wrongMagic }, { "truncated", &truncated }, { "8 bytes", &tiny },
        { "length beyond the data", &hugeLength }, { "garbage", &garbage }, { "document type", &documentType },
        { "over-long document type", &hiddenDocumentType }, { "200 deep", &deep }, { "100,000 deep", &deepest },
    };

    for (const auto& [name, chunk] : cases)
    {
        // A new processor for each case, so one chunk cannot affect the result of the next.
        KorvaneAudioProcessor p;
        setPlainValue (p.getParameterTree(), "filterCutoffHz", 2500.0f);
        const auto before = normalisedValues (p);
        restore (p, *chunk);
        EXPECT_EQ (normalisedValues (p), before) << name;
        // The rejection must be the newest event, so nothing may be logged after it.
        EXPECT_EQ (loggedEvents (p).strings.getLast(), "state_rejected") << name;
    }
}

TEST (StateChunk, ForeignRootIsIgnoredWithoutAnEvent)
{
    // Unlike the refused chunks above, this one is well formed and merely has another root tag, so
    // neither the sound nor the log may change.
    KorvaneAudioProcessor p;
    setPlainValue (p.getParameterTree(), "filterCutoffHz", 2500.0f);
    const auto before = normalisedValues (p);
    // The log may already hold events, so its length is compared with this count and not with
    // zero.
    const auto eventsBefore = loggedEvents (p).size();

    juce::XmlElement other ("SomeOtherSynth");
    other.createNewChildElement ("PARAM")->setAttribute ("id", "filterCutoffHz");
    restore (p, chunkOf (other));

    EXPECT_EQ (normalisedValues (p), before);
    EXPECT_EQ (loggedEvents (p).size(), eventsBefore);
}

TEST (StateChunk, OutOfRangeAndNonNumericValuesAreClampedOrDefaulted)
{
    juce::XmlElement xml ("KorvaneState");
    // 1e30 still fits in a float, so it is clamped to the top of the range and -7 to the bottom;
    // "nan" and "hello" give no usable number and fall back to the default.
    const std::pair<const char*, const char*> stored[] = {
        { "filterCutoffHz", "1e30" }, { "masterGain", "nan" }, { "voiceLimit", "-7" }, { "pan", "hello" },
    };
    for (const auto& [id, value] : stored)
    {
        auto* e = xml.createNewChildElement ("PARAM");
        e->setAttribute ("id", id);
        e->setAttribute ("value", value);
    }

    KorvaneAudioProcessor p;
    restore (p, chunkOf (xml));
    auto& tree = p.getParameterTree();
    const auto plain = [&tree] (const char* id) { return tree.getRawParameterValue (id)->load(); };
    const auto defaultOf = [&tree] (const char* id) {
        auto* parameter = tree.getParameter (id);
        return parameter->convertFrom0to1 (parameter->getDefaultValue());
    };
    EXPECT_FLOAT_EQ (plain ("filterCutoffHz"), tree.getParameter ("filterCutoffHz")->getNormalisableRange().end);
    EXPECT_FLOAT_EQ (plain ("masterGain"), defaultOf ("masterGain"));
    EXPECT_FLOAT_EQ (plain ("voiceLimit"), tree.getParameter ("voiceLimit")->getNormalisableRange().start);
    EXPECT_FLOAT_EQ (plain ("pan"), defaultOf ("pan"));
}

TEST (StateChunk, MutatedChunksNeverCrash)
{
    // A seeded mutation loop over a valid chunk; the sanitizer build runs the
    // same loop, so memory errors surface there too.
    KorvaneAudioProcessor source;
    scramble (source, 11);
    const auto seed = saveState (source);

    KorvaneAudioProcessor target;
    std::mt19937 random (1234);
    // The environment variable allows longer runs without a rebuild.
    const int rounds = juce::SystemStats::getEnvironmentVariable ("KORVANE_FUZZ_ROUNDS", "300").getIntValue();
    for (int round = 0; round < rounds; ++round)
    {
        // Each round starts again from the valid chunk, so damage does not build up, while the
        // target keeps whatever the earlier rounds loaded.
        auto chunk = seed;
        const int mutations = 1 + (int) (random() % 8);
        for (int m = 0; m < mutations; ++m)
        {
            const auto at = random() % chunk.getSize();
            switch (random() % 3)
            {
                case 0: chunk[at] = (char) random(); break;
                // Keeps at least one byte, since the next mutation takes a remainder by the
                // chunk's size and must not divide by zero.
                case 1: chunk.setSize (std::max<size_t> (1, at)); break;
                // Characters that matter to XML and numbers, so some damage gets past the framing
                // into the parser; 11 leaves out the string's closing zero.
                default: chunk[at] = "<>\"=/ 0.9e-"[random() % 11]; break;
            }
        }
        target.setStateInformation (chunk.getData(), (int) chunk.getSize());
    }
    SUCCEED();
}

TEST (StateChunk, PendingHardwareXyPositionIsSavedWithoutMovingTheParameter)
{
    KorvaneAudioProcessor p;
    HardwareXyAxis x;
    x.source = 1; // controller 16, any channel
    x.controller = 16;
    p.getHardwareXy().setAxis (0, x);
    p.getHardwareXy().setEnabled (true);
    const float before = p.getParameterTree().getRawParameterValue ("vectorX")->load();

    p.handleHardwareXyMidi (juce::MidiMessage::controllerEvent (1, 16, 127));

    // Saved before handleAsyncUpdate has run, while the controller's 127, full scale and so 100,
    // is still waiting to reach vectorX.
    const auto chunk = saveState (p);
    auto xml = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
    ASSERT_NE (xml, nullptr);
    // Stays -1 if the chunk has no vectorX entry, which fails the check below.
    double saved = -1.0;
    for (auto* e : xml->getChildWithTagNameIterator ("PARAM"))
        if (e->getStringAttribute ("id") == "vectorX")
            saved = e->getDoubleAttribute ("value");
    EXPECT_DOUBLE_EQ (saved, 100.0);
    EXPECT_EQ (p.getParameterTree().getRawParameterValue ("vectorX")->load(), before);

    // The next push still sets the parameter.
    p.handleAsyncUpdate();
    EXPECT_FLOAT_EQ (p.getParameterTree().getRawParameterValue ("vectorX")->load(), 100.0f);
}

TEST (StateChunk, TheHostsBypassIsKeptWithTheSound)
{
    // The bypass is the processor's own parameter (no longer the client's,
    // which kept it in its private data): saved while on, restored always.
    KorvaneAudioProcessor p;
    const auto plain = saveState (p);
    p.getBypassParameter()->setValueNotifyingHost (1.0f);
    const auto bypassed = saveState (p);
    EXPECT_NE (plain, bypassed);

    KorvaneAudioProcessor other;
    restore (other, bypassed);
    EXPECT_EQ (other.getBypassParameter()->getValue(), 1.0f);
    EXPECT_FALSE (other.getParameterTree().state.hasProperty ("hostBypass")); // not part of the sound's tree
    // Saving again must give the same bytes, so the restore neither lost nor added anything.
    EXPECT_EQ (saveState (other), bypassed);

    // Restoring the chunk saved without bypass must also switch it off again, not leave it as it
    // was.
    restore (other, plain);
    EXPECT_EQ (other.getBypassParameter()->getValue(), 0.0f);
    EXPECT_EQ (saveState (other), plain);
}
