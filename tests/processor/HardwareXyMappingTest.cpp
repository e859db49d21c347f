/*
 * Tests the hardware XY mapping inside a whole processor: from MIDI message to vector parameter,
 * and from mapping to file and back. handleHardwareXyMidi takes a message and keeps the new
 * position pending; the processor's timer or flushHardwareXyToParameters then writes it to the
 * parameters. The mapping is saved as MidiXY.xml below the application-data root, and a new
 * processor reads it when it is constructed. The fixture therefore redirects that root before any
 * processor exists. Scene edits, learning and range capture each change what an incoming message
 * does.
 */
#include "platform/AppDataPaths.h"
#include "processor/KorvaneAudioProcessor.h"
#include "services/diagnostics/DiagnosticService.h"
#include "TestHelpers.h"

#include <gtest/gtest.h>

using kvane::HardwareXyAxis;
using kvane::HardwareXyMapping;

using kvane::test::setPlainValue;

namespace juce
{
// JUCE's own one-message step of the Linux message loop; modal loops are off
// in this build, so the tests pump the queue with it.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
// Runs the message loop until the processor's timer has done what the test
// waits for. The deadline is generous: under sanitizers on a loaded machine a
// request-poll period can stretch far beyond its nominal length.
template <typename Done>
bool pumpMessagesUntil (Done&& done)
{
    const auto until = juce::Time::getMillisecondCounter() + 10000;
    // The condition is tested before the deadline, so work that is already done succeeds without
    // pumping a message.
    while (! done())
    {
        if (juce::Time::getMillisecondCounter() >= until)
            return false;
        // Passing true returns at once when the queue is empty; the short sleep then keeps the
        // loop from spinning until the timer posts something.
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    }
    return true;
}

// Gives each test its own application-data root, so mapping files never leak
// from one test into the next processor.
struct HardwareXyFixture : public ::testing::Test
{
    juce::File previousRoot, root;

    void SetUp() override
    {
        // Must be read before the override is set, or TearDown would restore the temporary folder.
        previousRoot = kvane::platform::getUserApplicationDataRoot();
        // createTempFile only picks an unused name; the folder exists once createDirectory has
        // run.
        root = juce::File::createTempFile ("korvane-xy");
        root.createDirectory();
        kvane::platform::setUserApplicationDataRootOverride (root);
    }

    void TearDown() override
    {
        // The root is put back first, so it no longer points into the folder being deleted. This
        // also undoes an override that a test set for itself.
        kvane::platform::setUserApplicationDataRootOverride (previousRoot);
        root.deleteRecursively();
    }
};

HardwareXyAxis controllerAxis (int number, int channel = 0)
{
    HardwareXyAxis a;
    a.source = HardwareXyAxis::controller7Bit;
    a.controller = number;
    a.channel = channel;
    return a;
}

// Enabled, with both axes on any channel. autoDepth keeps its default, which is on, so a test that
// wants the depth left alone has to switch it off.
HardwareXyMapping mappingOnControllers (int x, int y)
{
    HardwareXyMapping m;
    m.enabled = true;
    m.x = controllerAxis (x);
    m.y = controllerAxis (y);
    return m;
}

// Gives the value in the parameter's own units: vectorX runs to 100 and rests at 50, unlike the 0
// to 1 of getValue.
float plain (KorvaneAudioProcessor& p, const juce::String& id)
{
    return p.getParameterTree().getRawParameterValue (id)->load();
}

// A snapshot in normalised values, keyed by ID, for comparing the processor before and after a
// test. Parameters without an ID are left out.
std::map<juce::String, float> everyParameterValue (KorvaneAudioProcessor& p)
{
    std::map<juce::String, float> values;
    for (auto* parameter : p.getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
            values[withId->paramID] = parameter->getValue();
    return values;
}

// The tests edit this text by searching for exact pieces such as enabled="1" and the line break
// before <HardwareXY, so a change in spelling or spacing here can turn those replacements into
// no-ops. The values differ from the defaults, which lets a test tell a loaded file from an
// ignored one.
juce::String validMappingText()
{
    return R"(<?xml version="1.0" encoding="UTF-8"?>)"
           "\r\n<HardwareXY version=\"1\" enabled=\"1\" autoDepth=\"0\">\r\n"
           "  <Axis source=\"1\" controller=\"21\" channel=\"2\" inverted=\"1\" minimum=\"0.1\" maximum=\"0.9\"/>\r\n"
           "  <Axis source=\"3\" controller=\"17\" channel=\"0\" inverted=\"0\" minimum=\"0\" maximum=\"1\"/>\r\n"
           "</HardwareXY>\r\n";
}
} // namespace

TEST_F (HardwareXyFixture, HardwareMovesReachTheVectorThroughTheMessageThread)
{
    KorvaneAudioProcessor p;
    // The second argument decides whether the mapping is also saved; false leaves the file alone.
    ASSERT_TRUE (p.setHardwareXyMapping (mappingOnControllers (1, 2), false));
    // Starts from no depth so that the rise caused by autoDepth can be seen.
    setPlainValue (p.getParameterTree(), "vectorAmount", 0.0f);

    p.handleHardwareXyMidi (juce::MidiMessage::controllerEvent (1, 1, 127));
    // The engine sees the position at once; the parameter only after the push.
    EXPECT_EQ (p.getEffectiveVectorValue (4, 0, 0.5f), 1.0f);
    EXPECT_EQ (plain (p, "vectorX"), 50.0f);
    EXPECT_EQ (p.getEffectiveVectorValue (0, 2, 0.0f), 1.0f); // autoDepth raised bank 0's depth

    ASSERT_TRUE (pumpMessagesUntil ([&] { return plain (p, "vectorX") == 100.0f; }));
    EXPECT_EQ (plain (p, "vectorAmount"), 100.0f);
    EXPECT_EQ (p.getEffectiveVectorValue (4, 0, 0.25f), 0.25f); // published: the parameter rules

    p.handleHardwareXyMidi (juce::MidiMessage::controllerEvent (1, 2, 0));
    // Writes the pending position at once, without running the message loop.
    p.flushHardwareXyToParameters();
    EXPECT_EQ (plain (p, "vectorY"), 0.0f);
}

TEST_F (HardwareXyFixture, PositionsFollowTheSceneBankAndAutoDepthCanBeOff)
{
    KorvaneAudioProcessor p;
    auto mapping = mappingOnControllers (1, 2);
    mapping.autoDepth = false;
    p.setHardwareXyMapping (mapping, false);
    setPlainValue (p.getParameterTree(), "sceneOwnXY", 1.0f);
    // With sceneOwnXY on, bank 2 is the current bank, so X goes to scenePosition2X and the shared
    // vectorX stays at its centre, 50.
    setPlainValue (p.getParameterTree(), "homeSceneBank", 2.0f);
    setPlainValue (p.getParameterTree(), "vectorAmount", 0.0f);

    p.handleHardwareXyMidi (juce::MidiMessage::controllerEvent (3, 1, 0));
    p.flushHardwareXyToParameters();
    EXPECT_EQ (plain (p, "scenePosition2X"), 0.0f);
    EXPECT_EQ (plain (p, "vectorX"), 50.0f);
    EXPECT_EQ (plain (p, "vectorAmount"), 0.0f);
}

TEST_F (HardwareXyFixture, SceneEditsKeepHardwareMovesOut)
{
    KorvaneAudioProcessor p;
    p.setHardwareXyMapping (mappingOnControllers (1, 2), false);

    p.handleHardwareXyMidi (juce::MidiMessage::controllerEvent (1, 1, 127));
    p.beginSceneEdit(); // pushes what was pending first
    EXPECT_EQ (plain (p, "vectorX"), 100.0f);
    p.beginSceneEdit(); // nested

    p.handleHardwareXyMidi (juce::MidiMessage::controllerEvent (1, 1, 0));
    // Ends only the inner edit. One is still open, so the next message and flush leave vectorX at
    // 100.
    p.endSceneEdit();
    p.handleHardwareXyMidi (juce::MidiMessage::controllerEvent (1, 1, 0));
    p.flushHardwareXyToParameters();
    EXPECT_EQ (plain (p, "vectorX"), 100.0f);

    p.endSceneEdit();
    // After the outer edit has ended the same message gets through and moves X to 0.
    p.handleHardwareXyMidi (juce::MidiMessage::controllerEvent (1, 1, 0));
    p.flushHardwareXyToParameters();
    EXPECT_EQ (plain (p, "vectorX"), 0.0f);
}

TEST_F (HardwareXyFixture, ANewMappingDropsUnpublishedPositions)
{
    KorvaneAudioProcessor p;
    p.setHardwareXyMapping (mappingOnControllers (1, 2), false);
    p.handleHardwareXyMidi (juce::MidiMessage::controllerEvent (1, 1, 127));
    // The 127 received under the old mapping is still pending here. Storing a new mapping discards
    // it, so the flush writes nothing to vectorX.
    p.setHardwareXyMapping (mappingOnControllers (5, 6), false);
    p.flushHardwareXyToParameters();
    EXPECT_EQ (plain (p, "vectorX"), 50.0f);
}

TEST_F (HardwareXyFixture, LearnSavesTheMappingFile)
{
    KorvaneAudioProcessor p;
    p.armMacroMidiLearn (3);
    // Macro learn and XY learn exclude each other; the later request wins.
    p.armHardwareXyLearn (5); // axis clamps to Y and withdraws the macro learn
    EXPECT_EQ (p.getHardwareXyLearnAxis(), 1);
    EXPECT_EQ (p.getMacroMidiLearnTarget(), -1);

    p.handleHardwareXyMidi (juce::MidiMessage::controllerEvent (4, 74, 10));
    // From 10 to 90 is 80 / 127 of travel, far more than a learn needs, so the axis is stored
    // within this call.
    p.handleHardwareXyMidi (juce::MidiMessage::controllerEvent (4, 74, 90));
    EXPECT_EQ (p.getHardwareXyLearnAxis(), -1);
    // Handling the message does not touch the disk; the file appears once the message loop has
    // run.
    EXPECT_FALSE (KorvaneAudioProcessor::getMidiXyFile().existsAsFile());

    const auto file = KorvaneAudioProcessor::getMidiXyFile();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return file.existsAsFile(); }));
    EXPECT_EQ (file, root.getChildFile ("Brindle Mill Audio").getChildFile ("Korvane").getChildFile ("MidiXY.xml"));

    // A second processor shows that the learned axis, including its channel, survives the trip
    // through the file.
    KorvaneAudioProcessor next;
    const auto y = next.getHardwareXy().getAxis (1);
    EXPECT_TRUE (next.getHardwareXy().isEnabled());
    EXPECT_EQ (y.source, HardwareXyAxis::controller7Bit);
    EXPECT_EQ (y.controller, 74);
    EXPECT_EQ (y.channel, 4);
}

TEST_F (HardwareXyFixture, TheFileIsUtf8XmlWithCrLfLines)
{
    KorvaneAudioProcessor p;
    ASSERT_TRUE (p.setHardwareXyMapping (mappingOnControllers (1, 2), true));
    // Loaded as bytes, so that a byte-order mark or a changed line ending cannot be hidden by text
    // loading.
    juce::MemoryBlock bytes;
    ASSERT_TRUE (KorvaneAudioProcessor::getMidiXyFile().loadFileAsData (bytes));
    const auto text = bytes.toString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
    EXPECT_NE ((unsigned char) bytes[0], 0xef); // no byte-order mark
    EXPECT_TRUE (text.contains ("<HardwareXY version=\"1\" enabled=\"1\" autoDepth=\"1\">"));
    // With the CR LF pairs removed, a line feed that is left over must have stood alone.
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n'));
}

TEST_F (HardwareXyFixture, TreesOfAnotherVersionOrWithMissingAxesRead)
{
    KorvaneAudioProcessor p;
    p.setHardwareXyMapping (mappingOnControllers (1, 2), false);

    auto tree = p.createHardwareXyTree();
    // An unknown version rejects the whole tree. The false put in "enabled" makes this visible,
    // since the mapping stays enabled.
    tree.setProperty ("version", 2, nullptr);
    tree.setProperty ("enabled", false, nullptr);
    p.applyHardwareXyTree (tree);
    EXPECT_TRUE (p.getHardwareXy().isEnabled());
    EXPECT_EQ (p.getHardwareXy().getAxis (0).controller, 1);

    // Version 1 with only an X axis: Y reads as the initial axis.
    juce::ValueTree partial ("HardwareXY");
    // Missing properties have defaults of their own: enabled reads as false, autoDepth as true and
    // the X controller as 16.
    partial.setProperty ("version", 1, nullptr);
    juce::ValueTree x ("Axis");
    x.setProperty ("source", 4, nullptr);
    partial.appendChild (x, nullptr);
    p.applyHardwareXyTree (partial);
    const auto m = p.getHardwareXy().load();
    EXPECT_FALSE (m.enabled);
    EXPECT_TRUE (m.autoDepth);
    EXPECT_EQ (m.x.source, HardwareXyAxis::channelPressure);
    EXPECT_EQ (m.x.controller, 16);
    EXPECT_EQ (m.y.source, HardwareXyAxis::none);
    EXPECT_EQ (m.y.controller, 16);

    // An Axis child without attributes takes the read defaults (Y: 17).
    partial.appendChild (juce::ValueTree ("Axis"), nullptr);
    // A missing Axis child and an empty one differ: without the child Y keeps controller 16, with
    // it the default for reading the second axis, 17, applies.
    p.applyHardwareXyTree (partial);
    EXPECT_EQ (p.getHardwareXy().getAxis (1).controller, 17);
}

TEST_F (HardwareXyFixture, OversizedFilesAndDocumentTypesAreRefusedBeforeParsing)
{
    const auto file = KorvaneAudioProcessor::getMidiXyFile();
    ASSERT_TRUE (file.getParentDirectory().createDirectory());

    // A valid mapping padded beyond the limit with a comment.
    auto padded = validMappingText().replace ("</HardwareXY>", "<!--" + juce::String::repeatedString ("x", 70000) + "--></HardwareXY>");
    // The padding is an XML comment, so the content stays valid and its size is the reason for the
    // refusal.
    ASSERT_TRUE (file.replaceWithText (padded));
    {
        // The file is read during construction, so each case needs a fresh processor after the
        // file has been written.
        KorvaneAudioProcessor p;
        EXPECT_FALSE (p.getHardwareXy().isEnabled());
    }

    // A valid mapping behind a document type, spelt so that a scan of the
    // raw bytes does not see its "<!".
    const auto withDocumentType = validMappingText().replace ("\r\n<HardwareXY", "\r\n<!DOCTYPE HardwareXY [<!ENTITY on \"1\">]>\r\n<HardwareXY")
                                      .replace ("enabled=\"1\"", "enabled=\"&on;\"");
    // replace returns the text unchanged when nothing matches. Without the entity in place, the
    // loop would not test what it is meant to.
    ASSERT_TRUE (withDocumentType.contains ("&on;"));
    for (const auto& hidden : kvane::test::encodingsThatHideMarkup (withDocumentType))
    {
        ASSERT_TRUE (file.replaceWithData (hidden.bytes.getData(), hidden.bytes.getSize()));
        KorvaneAudioProcessor p;
        // The entity stands for 1, so a reader that accepted the document type and expanded it
        // would end up with an enabled mapping.
        EXPECT_FALSE (p.getHardwareXy().isEnabled()) << hidden.encoding;
    }

    // The counterpart: the same mapping without padding or document type loads, so the refusals
    // above are not due to its content.
    ASSERT_TRUE (file.replaceWithText (validMappingText()));
    KorvaneAudioProcessor p;
    const auto m = p.getHardwareXy().load();
    EXPECT_TRUE (m.enabled);
    EXPECT_FALSE (m.autoDepth);
    EXPECT_EQ (m.x.controller, 21);
    EXPECT_EQ (m.x.channel, 2);
    EXPECT_TRUE (m.x.inverted);
    EXPECT_NEAR (m.x.minimum, 0.1f, 1e-4f);
    EXPECT_EQ (m.y.source, HardwareXyAxis::pitchWheel);
}

TEST_F (HardwareXyFixture, AFailedSaveIsReportedAndKeepsTheMapping)
{
    KorvaneAudioProcessor p;

    // The data folder cannot be made: its would-be parent is a plain file.
    const auto blocker = root.getChildFile ("blocker");
    ASSERT_TRUE (blocker.replaceWithText ("not a folder"));
    // Set after p was built, so only the save meets the unusable folder.
    kvane::platform::setUserApplicationDataRootOverride (blocker.getChildFile ("inside"));

    EXPECT_FALSE (p.setHardwareXyMapping (mappingOnControllers (9, 10), true));
    // The mapping takes effect in memory even though the call returned false, so false means "not
    // saved", not "not applied".
    EXPECT_EQ (p.getHardwareXy().getAxis (0).controller, 9);
    EXPECT_TRUE (p.getHardwareXy().isEnabled());

    auto& diagnostics = p.getDiagnosticService();
    ASSERT_TRUE (diagnostics.isEnabled());
    // Written out first, because the check below reads the log from disk.
    ASSERT_TRUE (diagnostics.flush());
    // The instance number ties the entry to this processor, and the trailing " a=" makes sure the
    // event name matches to its end.
    const auto expected = "instance=" + juce::String (p.getInstanceId()) + " event="
                          + kvane::services::diagnostics::getEventName (13) + " a=";
    EXPECT_TRUE (diagnostics.getLogFile().loadFileAsString().contains (expected));
}

TEST_F (HardwareXyFixture, RangeCaptureNeedsTravelOnEveryMappedAxis)
{
    KorvaneAudioProcessor p;
    HardwareXyMapping none;
    p.setHardwareXyMapping (none, false);
    p.beginHardwareXyRangeCapture(); // nothing mapped: no capture
    EXPECT_FALSE (p.isHardwareXyRangeCaptureActive());

    p.setHardwareXyMapping (mappingOnControllers (1, 2), false);
    p.beginHardwareXyRangeCapture();
    EXPECT_TRUE (p.isHardwareXyRangeCaptureActive());
    p.handleHardwareXyMidi (juce::MidiMessage::controllerEvent (1, 1, 20));
    p.handleHardwareXyMidi (juce::MidiMessage::controllerEvent (1, 1, 110));
    EXPECT_FALSE (p.isHardwareXyRangeCaptureReady()); // Y has not moved
    // Finishing too early returns false and leaves the capture running, so the missing axis can
    // still be moved.
    EXPECT_FALSE (p.finishHardwareXyRangeCapture());
    EXPECT_TRUE (p.isHardwareXyRangeCaptureActive());

    p.handleHardwareXyMidi (juce::MidiMessage::controllerEvent (1, 2, 30));
    p.handleHardwareXyMidi (juce::MidiMessage::controllerEvent (1, 2, 60));
    EXPECT_TRUE (p.isHardwareXyRangeCaptureReady());
    EXPECT_EQ (plain (p, "vectorX"), 50.0f); // capturing moves nothing
    EXPECT_TRUE (p.finishHardwareXyRangeCapture());
    EXPECT_FALSE (p.isHardwareXyRangeCaptureActive());

    const auto m = p.getHardwareXy().load();
    // The lowest and highest values seen become the axis range: 20 / 127 is about 0.157 and 110 /
    // 127 about 0.866.
    EXPECT_NEAR (m.x.minimum, 20.0f / 127.0f, 1e-4f);
    EXPECT_NEAR (m.x.maximum, 110.0f / 127.0f, 1e-4f);
    EXPECT_NEAR (m.y.maximum, 60.0f / 127.0f, 1e-4f);
    // Finishing a capture saves the mapping, although it was set without saving above.
    EXPECT_TRUE (KorvaneAudioProcessor::getMidiXyFile().existsAsFile());

    // Arming a learn ends a capture.
    p.beginHardwareXyRangeCapture();
    p.armHardwareXyLearn (0);
    EXPECT_FALSE (p.isHardwareXyRangeCaptureActive());
}

TEST_F (HardwareXyFixture, RandomlyDamagedMappingFilesNeverBreakAnything)
{
    const auto file = KorvaneAudioProcessor::getMidiXyFile();
    ASSERT_TRUE (file.getParentDirectory().createDirectory());

    KorvaneAudioProcessor p;
    const auto before = everyParameterValue (p);
    const auto valid = validMappingText();
    // Pieces that upset number parsing, markup nesting or the document-type check. The empty one
    // turns an edit into a plain deletion.
    const char* const fragments[] = { "nan", "inf", "-1e400", "99999999999", "\"", "<", ">", "&amp;", "&#0;",
                                      "<Axis/>", "</Axis>", "version=\"1\"", "<!DOCTYPE x [<!ENTITY a \"b\">]>", "" };

    // A fixed seed gives the same damaged texts on each run, so a failing round can be repeated.
    juce::Random random (4711);
    for (int round = 0; round < 300; ++round)
    {
        auto text = valid;
        // Runs one to four times. Each edit removes at most five characters, so the text cannot
        // become empty, which nextInt would not accept as a range.
        for (int edits = 1 + random.nextInt (4); --edits >= 0;)
        {
            const int at = random.nextInt (text.length());
            const int length = random.nextInt (6);
            text = text.substring (0, at) + fragments[random.nextInt ((int) std::size (fragments))]
                   + text.substring (at + length);
        }
        ASSERT_TRUE (file.replaceWithText (text));
        // Loads into the same processor in each round, so harm done by one file would carry into
        // the next.
        p.loadMidiXyFile();

        const auto m = p.getHardwareXy().load();
        for (int a = 0; a < 2; ++a)
        {
            const auto& axis = m.axis (a);
            EXPECT_GE (axis.source, 0);
            EXPECT_LE (axis.source, 4);
            EXPECT_LE (axis.controller, axis.source == HardwareXyAxis::controllerPair ? 31 : 127);
            EXPECT_LE (axis.channel, 16);
            // The smallest span is 0.001; the slightly lower bound allows for rounding at both
            // ends. A NaN limit would fail here too, since comparisons with NaN are false.
            EXPECT_GE (axis.maximum - axis.minimum, 0.0009f) << text;
        }
        // Driving the loaded mapping stays inside the vector parameters.
        p.handleHardwareXyMidi (juce::MidiMessage::controllerEvent (1 + random.nextInt (16), 21, random.nextInt (128)));
        p.handleHardwareXyMidi (juce::MidiMessage::pitchWheel (1 + random.nextInt (16), random.nextInt (16384)));
        p.flushHardwareXyToParameters();
    }

    // Only the XY positions and depths may have moved.
    const auto isXyTarget = [] (const juce::String& id) {
        // Fifteen is the length of IDs such as "scenePosition2X"; a longer ID with the same start
        // still has to be unchanged.
        return id == "vectorX" || id == "vectorY" || id == "vectorAmount"
               || (id.startsWith ("scenePosition") && id.length() == 15) || id.startsWith ("sceneLayerDepth");
    };
    // The same processor supplied both snapshots, so each ID is found in before, and values that
    // were not written must match exactly.
    for (const auto& [id, value] : everyParameterValue (p))
        if (! isXyTarget (id))
            EXPECT_EQ (value, before.at (id)) << id;
}
