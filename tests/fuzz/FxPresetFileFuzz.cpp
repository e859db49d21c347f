// Seeded mutation fuzzing of the ".kvfx" reader and the FX preset import,
// built with the address and undefined-behaviour sanitizers. A ".kvfx" file
// from anywhere is untrusted: none may crash or touch memory it does not own,
// and a refused file changes nothing (no parameter, no rack tree, no undo step).
//
//   korvane_fuzz_fxpreset [rounds] [seed]   (default 2,000 rounds)

#include "HiddenMarkupSeeds.h"
#include "platform/AppDataPaths.h"
#include "processor/FxPresetFile.h"
#include "processor/KorvaneAudioProcessor.h"

#include <cstdio>
#include <cstdlib>
#include <random>

namespace
{
void mutate (juce::MemoryBlock& bytes, std::mt19937& random)
{
    static const char tokens[] = "<>/=\"' KorvaneFxPresetValueidvaluekindschemabranch-0.9e+nanINF&#;";
    static const char* const snippets[] = {
        "schema=\"2\"", "schema=\"1.0\"", "kind=\"rack\"", "kind=\"effect\"", "value=\"nan\"", "value=\"-inf\"",
        "value=\"1e309\"", "value=\"100.005\"", "value=\"100.02\"", "<Value id=\"Mix\" value=\"50\"/>",
        "<Value id=\"fxSlot10Mix\" value=\"5\"/>", "<Value id=\"0Mix\" value=\"5\"/>", "<Value id=\"HoldCc\" value=\"64\"/>",
        "<FxRackState position1=\"99\" routingMode=\"7\"/>", "<FxRackState/>", "branch=\"-4\"", "&#0;", "<![CDATA[",
        "<!--", "<a><a><a><a><a><a><a><a>"
    };
    const int mutations = 1 + (int) (random() % 8);
    for (int m = 0; m < mutations && bytes.getSize() > 0; ++m)
    {
        const auto at = random() % bytes.getSize();
        switch (random() % 5)
        {
            case 0: bytes[at] = (char) random(); break;
            case 1: bytes.setSize (std::max<size_t> (1, at)); break;
            case 2: bytes[at] = tokens[random() % (sizeof (tokens) - 1)]; break;
            case 3: bytes.removeSection (at, std::min<size_t> (random() % 256, bytes.getSize() - at)); break;
            default:
            {
                const auto* s = snippets[random() % std::size (snippets)];
                bytes.insert (s, std::strlen (s), at);
                break;
            }
        }
    }
}

// Replaces the text of one attribute (after the n-th `name="`) by a token.
void replaceAttribute (juce::MemoryBlock& bytes, const char* name, const char* token, std::mt19937& random)
{
    const std::string text ((const char*) bytes.getData(), bytes.getSize());
    const auto key = std::string (name) + "=\"";
    std::vector<size_t> starts;
    for (auto at = text.find (key); at != std::string::npos; at = text.find (key, at + 1))
        starts.push_back (at + key.size());
    if (starts.empty())
        return;
    const auto start = starts[random() % starts.size()];
    const auto end = text.find ('"', start);
    if (end == std::string::npos)
        return;
    const auto changed = text.substr (0, start) + token + text.substr (end);
    bytes.replaceAll (changed.data(), changed.size());
}

// Changes that keep the file XML, so that they reach the import's checks.
void mutateValues (juce::MemoryBlock& bytes, std::mt19937& random)
{
    static const char* const values[] = { "0", "-0.004", "100.005", "100.02", "1e3", "-1e309", "nan", "inf", "", " 5 ",
                                          "12abc", "0x10", "1.0", "2", "-24.01", "12.009", "3.4e38", "-", ".", "5e",
                                          "18000", "0.5", "29", "31", "-1" };
    static const char* const ids[] = { "Mix", "0Mix", "HoldCc", "HoldLatch", "TypeCode", "fxSlot1Mix", "fxSlot10Mix",
                                       "fxLevelMatch", "fxDryDb", "masterGain", "SpaceP7", "SpaceP17", "", "Nothing",
                                       "fxSlot16LimitV2Mode", "fxSlot0Mix", "fxSlot17Mix" };
    const int changes = 1 + (int) (random() % 3);
    for (int c = 0; c < changes; ++c)
    {
        switch (random() % 6)
        {
            case 0: case 1: case 2: replaceAttribute (bytes, "value", values[random() % std::size (values)], random); break;
            case 3: replaceAttribute (bytes, "id", ids[random() % std::size (ids)], random); break;
            case 4: replaceAttribute (bytes, "schema", values[random() % std::size (values)], random); break;
            default: replaceAttribute (bytes, "branch", values[random() % std::size (values)], random); break;
        }
    }
}

// What an import may change: every parameter and the rack tree.
struct Fingerprint
{
    std::vector<float> values;
    juce::String rack;
    bool operator== (const Fingerprint& o) const { return values == o.values && rack == o.rack; }
};

Fingerprint fingerprint (KorvaneAudioProcessor& processor)
{
    Fingerprint f;
    for (auto* p : processor.getParameters())
        f.values.push_back (p->getValue());
    f.rack = processor.getParameterTree().state.getChildWithName ("FxRackState").toXmlString();
    return f;
}

juce::MemoryBlock bytesOf (const juce::ValueTree& document, const juce::File& file)
{
    if (! kvane::fxpreset::writeFile (file, document))
        std::abort();
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes;
}

void fail (const char* what, long round)
{
    std::fprintf (stderr, "round %ld: %s\n", round, what);
    std::abort();
}
} // namespace

int main (int argc, char** argv)
{
    const long rounds = argc > 1 ? std::atol (argv[1]) : 2000;
    const auto seed = static_cast<unsigned> (argc > 2 ? std::atol (argv[2]) : 20261214);

    const auto home = juce::File::createTempFile ("korvane-fuzz-fxpresets");
    home.createDirectory();
    kvane::platform::setUserApplicationDataRootOverride (home);

    long accepted = 0, refused = 0, unread = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        KorvaneAudioProcessor processor;
        auto& undo = processor.getUndoManager();

        // Seeds: an effect (a Space in slot 3 on branch B) and a whole rack.
        processor.addFxEffect (14);
        processor.addFxEffect (4);
        processor.setFxSlotBranch (0, 1);
        processor.setFxRoutingTopology (1);
        const auto file = home.getChildFile ("Fuzz.kvfx");
        const juce::MemoryBlock effectSeed = bytesOf (processor.exportFxPreset (0, false), file);
        const juce::MemoryBlock rackSeed = bytesOf (processor.exportFxPreset (0, true), file);
        // The effect in UTF-16 and a self-referencing document type in each
        // encoding that hides its "<!" from a scan of the raw bytes.
        auto encodedSeeds = kvane::fuzz::hiddenMarkupSeeds (effectSeed.toString());
        for (auto& s : kvane::fuzz::hiddenMarkupSeeds (
                 kvane::fuzz::withSelfReferencingEntity (effectSeed.toString(), "KorvaneFxPreset")))
            encodedSeeds.push_back (std::move (s));

        std::mt19937 random (seed);
        for (long round = 0; round < rounds; ++round)
        {
            // A rack document is fifteen times the size: every sixteenth round.
            const bool rack = round % 16 == 0;
            auto bytes = rack ? rackSeed : round % 8 == 1 ? encodedSeeds[random() % encodedSeeds.size()] : effectSeed;
            // Most rounds keep the file XML and reach the import; the rest
            // also break it at the byte level.
            mutateValues (bytes, random);
            if (random() % 4 == 0)
                mutate (bytes, random);
            file.replaceWithData (bytes.getData(), bytes.getSize());

            const auto document = kvane::fxpreset::readFile (file, rack ? "rack" : "effect");
            if (! document.isValid())
            {
                ++unread;
                continue;
            }

            processor.getParameterTree().copyState();
            undo.clearUndoHistory();
            const auto before = fingerprint (processor);
            if (processor.importFxPreset (document, (int) (random() % 20) - 2))
            {
                ++accepted;
                for (auto* p : processor.getParameters())
                    if (! (p->getValue() >= 0.0f && p->getValue() <= 1.0f))
                        fail ("a parameter outside 0..1 after an import", round);
                std::array<bool, 16> used {};
                for (int i = 0; i < 16; ++i)
                    used[(size_t) processor.getFxSlotAtPosition (i)] = true;
                if (std::find (used.begin(), used.end(), false) != used.end())
                    fail ("the rack order is not a permutation after an import", round);
            }
            else
            {
                ++refused;
                processor.getParameterTree().copyState();
                if (! (fingerprint (processor) == before))
                    fail ("a refused file changed the sound", round);
                if (undo.canUndo())
                    fail ("a refused file left an undo step", round);
            }
        }
        std::printf ("%ld mutated FX preset files read without a fault: %ld not read, %ld imports accepted, %ld refused\n",
                     rounds, unread, accepted, refused);
    }

    home.deleteRecursively();
    return 0;
}
