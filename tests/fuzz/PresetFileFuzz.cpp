// Seeded mutation fuzzing of the preset readers, built with the address and
// undefined-behaviour sanitizers: the header reader (catalogue) and the full
// loader. A ".korvanepreset" from anywhere is untrusted: none may crash or
// touch memory it does not own, and a refused file changes nothing.
//
//   korvane_fuzz_preset [rounds] [seed]   (default 2,000 rounds)

#include "HiddenMarkupSeeds.h"
#include "platform/AppDataPaths.h"
#include "processor/KorvaneAudioProcessor.h"

#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

namespace
{
void mutate (juce::MemoryBlock& bytes, std::mt19937& random)
{
    static const char tokens[] = "<>/=\"' KorvanePresetParametersMetadataDependenciesvalueid-0.9e+nanINF&#;";
    static const char* const snippets[] = { "formatVersion=\"3\"", "value=\"nan\"", "value=\"-inf\"", "value=\"1e309\"",
                                            "<Parameters>", "</Parameters>", "<Parameter id=\"masterGain\" value=\"7\"/>",
                                            "&#0;", "<![CDATA[", "<!--", "presetId=\"factory:starter:v1:x\"",
                                            "<FxRackState position1=\"99\"/>", "<Macro2State name1=\"&amp;\"/>" };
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

// What a load may change: every parameter value and the sound's children.
juce::String soundFingerprint (KorvaneAudioProcessor& processor)
{
    juce::String text;
    for (auto* p : processor.getParameters())
        text << juce::String (p->getValue(), 7) << ",";
    for (auto* type : { "PatternBanks", "Macro2State", "SceneMetadata", "FxRackState" })
        text << processor.getParameterTree().state.getChildWithName (type).toXmlString();
    for (auto* key : { "oscAWavetableId", "oscBWavetableId", "oscCWavetableId", "oscDWavetableId" })
        text << processor.getParameterTree().state.getProperty (key).toString();
    return text;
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

    const auto home = juce::File::createTempFile ("korvane-fuzz-presets");
    home.createDirectory();
    kvane::platform::setUserApplicationDataRootOverride (home);

    long accepted = 0, refused = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        KorvaneAudioProcessor processor;
        auto& library = processor.getPresetLibrary();

        // Seeds: a full preset written by the library, and a small one.
        processor.getParameterTree().state.getOrCreateChildWithName ("SceneMetadata", nullptr).setProperty ("a", 1, nullptr);
        juce::MemoryOutputStream full;
        library.writePresetFile ("user:seed", "2026-01-01T00:00:00.000Z", "Seed", "Pad", "", "", nullptr)->writeTo (full);
        const juce::String small ("<?xml version=\"1.0\"?><KorvanePreset formatVersion=\"2\" presetId=\"user:s\" name=\"S\">"
                                  "<Metadata brightness=\"70\"/><Dependencies><Wavetable oscillator=\"A\" id=\"user:a.wav\"/>"
                                  "</Dependencies><Parameters><Parameter id=\"filterCutoffHz\" value=\"0.25\"/>"
                                  "<Parameter id=\"macro1CC\" value=\"1\"/></Parameters><PatternBanks/></KorvanePreset>");
        // The full one first; the small one also in UTF-16, and with a
        // self-referencing document type in each encoding that hides its "<!"
        // from a scan of the raw bytes.
        std::vector<juce::MemoryBlock> seeds { full.getMemoryBlock(), juce::MemoryBlock (small.toRawUTF8(), small.getNumBytesAsUTF8()) };
        for (const auto& text : { small, kvane::fuzz::withSelfReferencingEntity (small, "KorvanePreset") })
            for (auto& s : kvane::fuzz::hiddenMarkupSeeds (text))
                seeds.push_back (std::move (s));

        const auto file = KorvanePresetLibrary::getUserPresetsFolder().getChildFile ("Fuzz.korvanepreset");
        file.getParentDirectory().createDirectory();
        std::mt19937 random (seed);
        for (long round = 0; round < rounds; ++round)
        {
            auto bytes = seeds[round % 16 == 0 ? 0 : round % 4 != 1 ? 1 : 2 + random() % (seeds.size() - 2)];
            mutate (bytes, random);
            file.replaceWithData (bytes.getData(), bytes.getSize());
            // A new time for every round: the header cache must not answer.
            file.setLastModificationTime (juce::Time (1700000000000 + round * 1000));

            KorvanePresetLibrary::PresetEntry entry;
            KorvanePresetLibrary::readPresetHeader (file, entry);

            // Loading costs far more than reading a header: every fourth file.
            if (round % 4 != 0)
                continue;
            const auto before = soundFingerprint (processor);
            if (library.loadPresetFile (file))
            {
                ++accepted;
                for (auto* p : processor.getParameters())
                    if (! (p->getValue() >= 0.0f && p->getValue() <= 1.0f))
                        fail ("a parameter outside 0..1 after a load", round);
            }
            else
            {
                ++refused;
                if (library.getStatusText().isEmpty())
                    fail ("a refusal without its message", round);
                if (soundFingerprint (processor) != before)
                    fail ("a refused file changed the sound", round);
            }
        }
        std::printf ("%ld mutated preset files read without a fault (every fourth loaded: %ld accepted, %ld refused)\n", rounds, accepted, refused);
    }

    home.deleteRecursively();
    return 0;
}
