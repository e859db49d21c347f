/*
 * The tests load presets by file, id and index and check what reaches the parameters, the state
 * children, the status text and the undo history. Most write a small preset file with the
 * fixture's helper, load it through the library and read the values back as normalised numbers
 * from 0 to 1. A preset known by id or index must be in the library's list first, hence the rescan
 * after a file is written by hand.
 */
#include "PresetTestSupport.h"

#include <cmath>

using kvane::test::PresetLibraryFixture;

namespace
{
// Counts the starts of change gestures, by which the host learns that a parameter is being moved.
// The other two callbacks are pure virtual in JUCE and need empty bodies.
struct GestureCounter : juce::AudioProcessorListener
{
    int gestures = 0;
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++gestures; }
};

// A missing child gives a text of its own, so a child lost on one side shows up as a difference
// instead of an empty string.
juce::String childXml (const juce::ValueTree& state, const char* type)
{
    const auto child = state.getChildWithName (type);
    return child.isValid() ? child.toXmlString() : juce::String ("(none)");
}
} // namespace

TEST_F (PresetLibraryFixture, SavedPresetReproducesEveryParameterAndStateChildInAFreshProcessor)
{
    // The fixed seed gives the same values in every run, so a failure can be repeated.
    juce::Random random (20261214);
    for (auto* p : processor->getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (p); withId != nullptr
            && KorvanePresetLibrary::isPresetParameter (withId->paramID))
            p->setValueNotifyingHost (random.nextFloat());

    auto& state = tree().state;
    state.getOrCreateChildWithName ("PatternBanks", nullptr).setProperty ("mark", "banks", nullptr);
    state.getOrCreateChildWithName ("Macro2State", nullptr).setProperty ("name3", "Mine", nullptr);
    state.getOrCreateChildWithName ("SceneMetadata", nullptr).setProperty ("mark", "scenes", nullptr);
    state.getOrCreateChildWithName ("FxRackState", nullptr).setProperty ("mark", "rack", nullptr);

    ASSERT_TRUE (library().saveUserPresetAs ("Round Trip", "Pad", "", ""));
    const auto id = library().getCurrentPresetId();
    // copyState first writes the current parameter values into the tree, and this copy is then the
    // reference for the children and the wavetable ids.
    const auto saved = tree().copyState();

    // A second processor with its own library, so no value can simply be left over from the one
    // that saved.
    KorvaneAudioProcessor fresh;
    auto& freshLibrary = fresh.getPresetLibrary();
    ASSERT_TRUE (freshLibrary.loadPresetById (id)) << freshLibrary.getStatusText();
    EXPECT_EQ (freshLibrary.getStatusText(), "User / Pad / Round Trip");

    const auto& before = processor->getParameters();
    const auto& after = fresh.getParameters();
    // Must stop the test on failure, because the loop below uses one index for both lists.
    ASSERT_EQ (before.size(), after.size());
    // Counts every parameter that is off by 0.000001 or more, but only the first nine are reported
    // by name, so a broken load does not flood the output.
    int differing = 0;
    for (int i = 0; i < before.size(); ++i)
    {
        const auto paramId = dynamic_cast<juce::AudioProcessorParameterWithID*> (before[i])->paramID;
        if (! KorvanePresetLibrary::isPresetParameter (paramId))
            continue;
        // Within the library's own change threshold: a normalised value passes
        // through the parameter's plain range on the way.
        if (std::abs (before[i]->getValue() - after[i]->getValue()) >= 0.000001f && ++differing < 10)
            ADD_FAILURE() << paramId << " " << before[i]->getValue() << " != " << after[i]->getValue();
    }
    EXPECT_EQ (differing, 0);

    const auto restored = fresh.getParameterTree().copyState();
    for (auto* type : { "PatternBanks", "Macro2State", "SceneMetadata", "FxRackState" })
        EXPECT_EQ (childXml (restored, type), childXml (saved, type)) << type;
    for (auto* key : { "oscAWavetableId", "oscDWavetableId" })
        EXPECT_EQ (restored.getProperty (key).toString(), saved.getProperty (key).toString());
}

TEST_F (PresetLibraryFixture, LocksKeepTheirParametersAndTheRack)
{
    // Each value differs from the 0.5 and the "mine" set before each load, so the result shows
    // whether the file's value or the old one won. filterCutoffHz is under neither lock and has to
    // load in every row.
    const auto file = writePreset (scratch ("l.korvanepreset"), "formatVersion=\"2\" presetId=\"user:l\"",
                                   "<Parameters><Parameter id=\"masterGain\" value=\"0.9\"/>"
                                   "<Parameter id=\"fxSlot3Mix\" value=\"0.1\"/><Parameter id=\"filterCutoffHz\" value=\"0.2\"/>"
                                   "</Parameters><FxRackState mark=\"file\"/>");
    struct Case
    {
        const char* lock;
        bool masterKept, fxKept;
    };
    for (const auto& c : { Case { nullptr, false, false }, Case { "lockMaster", true, false }, Case { "lockFx", false, true } })
    {
        // All rows share one processor, so the locks of the row before are taken off first.
        tree().state.setProperty ("lockMaster", false, nullptr);
        tree().state.setProperty ("lockFx", false, nullptr);
        if (c.lock != nullptr)
            tree().state.setProperty (c.lock, true, nullptr);
        setValue ("masterGain", 0.5f);
        setValue ("fxSlot3Mix", 0.5f);
        // lockFx guards the whole rack child as well as the single parameters: with it the mark
        // stays "mine", without it the file's child takes over.
        tree().state.getOrCreateChildWithName ("FxRackState", nullptr).setProperty ("mark", "mine", nullptr);

        ASSERT_TRUE (library().loadPresetFile (file));
        const auto label = c.lock != nullptr ? c.lock : "none";
        EXPECT_FLOAT_EQ (value ("masterGain"), c.masterKept ? 0.5f : 0.9f) << label;
        EXPECT_FLOAT_EQ (value ("fxSlot3Mix"), c.fxKept ? 0.5f : 0.1f) << label;
        EXPECT_NEAR (value ("filterCutoffHz"), 0.2f, 1e-4) << label;
        EXPECT_EQ (tree().state.getChildWithName ("FxRackState").getProperty ("mark").toString(), c.fxKept ? "mine" : "file")
            << label;
    }
}

TEST_F (PresetLibraryFixture, FileValuesAreClampedCheckedAndMacroControllersSurvive)
{
    tree().getParameter ("macro2CC")->setValueNotifyingHost (0.5f);
    // Read back instead of assuming 0.5, since the parameter may round what it is given.
    const float macroController = value ("macro2CC");
    // 1.5 is clamped to 1.0, the unknown id is passed over without failing the load, and the 0 for
    // macro2CC is ignored because macro controllers are not taken from a preset.
    const auto file = writePreset (scratch ("v.korvanepreset"), "formatVersion=\"2\" presetId=\"user:v\"",
                                   "<Parameters><Parameter id=\"masterGain\" value=\"1.5\"/>"
                                   "<Parameter id=\"macro2CC\" value=\"0\"/><Parameter id=\"noSuchParameter\" value=\"1\"/>"
                                   "</Parameters>");
    ASSERT_TRUE (library().loadPresetFile (file));
    EXPECT_FLOAT_EQ (value ("masterGain"), 1.0f);
    EXPECT_FLOAT_EQ (value ("macro2CC"), macroController);

    // Refused files change nothing, whatever the refusal.
    setValue ("masterGain", 0.25f);
    struct Case
    {
        const char* body;
        const char* status;
    };
    // In the second row a good cutoff of 0.1 stands before the bad gain. The cutoff must still
    // keep its old value, which holds only if all values are checked before the first is applied.
    const Case refusals[] = {
        { "", "Preset contains no parameter data." },
        { "<Parameters><Parameter id=\"filterCutoffHz\" value=\"0.1\"/><Parameter id=\"masterGain\" value=\"nan\"/></Parameters>",
          "Preset contains an invalid parameter value." },
        { "<Parameters><Parameter id=\"masterGain\" value=\"inf\"/></Parameters>", "Preset contains an invalid parameter value." },
    };
    const float cutoff = value ("filterCutoffHz");
    for (const auto& c : refusals)
    {
        const auto bad = writePreset (scratch ("bad.korvanepreset"), "formatVersion=\"2\"", c.body);
        EXPECT_FALSE (library().loadPresetFile (bad));
        EXPECT_EQ (library().getStatusText(), c.status);
        EXPECT_FLOAT_EQ (value ("masterGain"), 0.25f);
        EXPECT_FLOAT_EQ (value ("filterCutoffHz"), cutoff);
    }

    // An empty "Parameters" resets every unlocked preset parameter.
    const auto empty = writePreset (scratch ("e.korvanepreset"), "formatVersion=\"2\"", "<Parameters/>");
    ASSERT_TRUE (library().loadPresetFile (empty));
    EXPECT_FLOAT_EQ (value ("masterGain"), tree().getParameter ("masterGain")->getDefaultValue());
    EXPECT_FLOAT_EQ (value ("macro2CC"), macroController);
}

TEST_F (PresetLibraryFixture, LoadByIdResolvesNumbersAndPathAliases)
{
    addBuiltIns (32);
    // An empty number means Init. Anything else after "factory:" must be a whole number within the
    // list or a known name: "3a" is not read as 3, and the twenty-digit number is refused instead
    // of wrapping round to some valid index.
    const struct
    {
        const char* id;
        bool loads;
        const char* name;
    } cases[] = {
        { "factory:3", true, "Dark Reactor Pad" }, { "factory:", true, "Init" }, { "factory:3a", false, nullptr },
        { "factory:-1", false, nullptr },    { "factory:99", false, nullptr }, { "factory:99999999999999999999", false, nullptr },
        { "factory:analog-brass", true, "Analog Brass" }, { "user:nothing", false, nullptr },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (library().loadPresetById (c.id), c.loads) << c.id;
        if (c.loads)
            EXPECT_EQ (library().getCurrentPresetName(), c.name) << c.id;
        else
            EXPECT_EQ (library().getStatusText(), "Preset not found.") << c.id;
    }

    const auto file = writePreset (userFolder().getChildFile ("Alias.korvanepreset"),
                                   "formatVersion=\"2\" presetId=\"user:alias\" name=\"Alias\"", "<Parameters/>");
    library().rescan();
    // A file's full path after "user:" also finds the preset, but the current id becomes the one
    // written in the file, not the path.
    ASSERT_TRUE (library().loadPresetById ("user:" + file.getFullPathName()));
    EXPECT_EQ (library().getCurrentPresetId(), "user:alias");
    EXPECT_EQ (library().getCurrentFile(), file);

    EXPECT_FALSE (library().loadPresetAt (1000));
    EXPECT_EQ (library().getStatusText(), "Preset index is out of range.");
    // With 32 built-in presets the last valid index is 31, so 32 is the first one refused.
    EXPECT_FALSE (library().loadFactoryPreset (32));
    EXPECT_EQ (library().getStatusText(), "Invalid factory preset.");
}

TEST_F (PresetLibraryFixture, LegacyFilesSayHowToUpgrade)
{
    // There is no formatVersion attribute, and that makes it a legacy file.
    writePreset (KorvanePresetLibrary::getPresetsFolder().getChildFile ("Old.korvanepreset"), "name=\"Old\" category=\"Bass\"",
                 "<Parameters/>");
    library().rescan();
    // User presets follow the factory presets in the list, so the number of factory presets is the
    // index of the first user preset.
    ASSERT_TRUE (library().loadPresetAt ((int) library().getFactoryPresets().size()));
    EXPECT_EQ (library().getStatusText(), "User / Bass / Old  [Legacy v1 - save to upgrade]");
}

TEST_F (PresetLibraryFixture, ALoadIsOneUndoStepAndSendsNoGestureForEqualValues)
{
    addBuiltIns (2);
    setValue ("masterGain", 0.7f);
    // Called for its side effect: it moves the pending parameter value into the tree and so into
    // the undo history. Without it the value could end up in the transaction that is opened next.
    tree().copyState();
    processor->getUndoManager().beginNewTransaction ("edit");
    setValue ("filterCutoffHz", 0.1f);
    tree().copyState();
    const float master = value ("masterGain"), cutoff = value ("filterCutoffHz");

    ASSERT_TRUE (library().loadPresetAt (1));
    EXPECT_NE (value ("masterGain"), 0.7f);
    EXPECT_EQ (processor->getUndoManager().getUndoDescription(), "Load factory preset ZBQ Wide Saw");
    // One undo must take back the load and nothing more. If the load had joined the "edit"
    // transaction, the cutoff would fall back to its value before 0.1 as well.
    ASSERT_TRUE (processor->getUndoManager().undo());
    EXPECT_NEAR (value ("masterGain"), master, 1e-6);
    EXPECT_NEAR (value ("filterCutoffHz"), cutoff, 1e-6);

    // Loading the same sound again only touches what differs.
    ASSERT_TRUE (library().loadPresetAt (1));
    GestureCounter counter;
    processor->addListener (&counter);
    // The step of 0.0000005 is below the library's change threshold of 0.000001, so it counts as
    // no change. NaN must not start a gesture either.
    library().setParameterNormalised ("masterGain", value ("masterGain") + 0.0000005f);
    EXPECT_EQ (counter.gestures, 0);
    library().setParameterNormalised ("masterGain", std::nanf (""));
    EXPECT_EQ (counter.gestures, 0);
    // The counter lives on the stack, so it has to be taken off the processor before it goes out
    // of scope.
    processor->removeListener (&counter);
}

TEST_F (PresetLibraryFixture, InitLeavesTheDefaultChildrenBehind)
{
    tree().state.getOrCreateChildWithName ("SceneMetadata", nullptr);
    // Changed so that the check below can tell a child made anew from one that was merely left
    // alone.
    tree().state.getChildWithName ("Macro2State").setProperty ("name1", "Changed", nullptr);
    library().loadInitPreset();
    EXPECT_EQ (library().getStatusText(), "Factory / Init / Init");
    EXPECT_EQ (library().getCurrentPresetId(), "factory:init");
    EXPECT_FALSE (tree().state.getChildWithName ("SceneMetadata").isValid());
    // The processor makes both children again with their defaults.
    EXPECT_TRUE (tree().state.getChildWithName ("FxRackState").isValid());
    EXPECT_NE (tree().state.getChildWithName ("Macro2State").getProperty ("name1").toString(), "Changed");
    // Index 0 is the newest entry of the recent list.
    EXPECT_EQ (library().getRecentIndex ("factory:init"), 0);
    EXPECT_EQ (processor->getUndoManager().getUndoDescription(), "Init preset");
}
