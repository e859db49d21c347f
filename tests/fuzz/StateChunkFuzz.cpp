// Seeded mutation fuzzing of the state restore, built with the address and
// undefined-behaviour sanitizers. Every chunk a host could hand back is
// untrusted: none may crash, leak or touch memory it does not own.
//
//   korvane_fuzz_state [rounds]   (default 2,000)

#include "HiddenMarkupSeeds.h"
#include "platform/AppDataPaths.h"
#include "processor/KorvaneAudioProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <random>
#include <vector>

namespace
{
// Saves one processor's state as the seed chunk, frames two altered variants of its text the same
// way, then restores damaged copies into a second processor. makeSeed fills in the parameters and
// serializes them, mutate damages a copy in place, and main joins the two. The generators start
// from constants, so a rerun of the same build repeats the same chunks. One target lives through
// the whole loop, so a fault may depend on chunks restored before it.
juce::MemoryBlock makeSeed (KorvaneAudioProcessor& p)
{
    std::mt19937 random (99);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    for (auto* parameter : p.getParameters())
        parameter->setValueNotifyingHost (unit (random));
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

// Applies up to eight edits, each placed within the size the previous one left. A removal can
// empty the chunk: with 10 bytes, position 0 and a drawn length of 63 it takes min(63, 10) = 10,
// and the loop condition then prevents a modulo by zero.
void mutate (juce::MemoryBlock& chunk, std::mt19937& random)
{
    static const char tokens[] = "<>\"=/ 0.9e-PARAMid";
    const int mutations = 1 + (int) (random() % 8);
    for (int m = 0; m < mutations && chunk.getSize() > 0; ++m)
    {
        const auto at = random() % chunk.getSize();
        switch (random() % 4)
        {
            case 0: chunk[at] = (char) random(); break;
            case 1: chunk.setSize (std::max<size_t> (1, at)); break;
            case 2: chunk[at] = tokens[random() % (sizeof (tokens) - 1)]; break;
            default: chunk.removeSection (at, std::min<size_t> (random() % 64, chunk.getSize() - at)); break;
        }
    }
}
} // namespace

int main (int argc, char** argv)
{
    const long rounds = argc > 1 ? std::atol (argv[1]) : 2000;

    const auto home = juce::File::createTempFile ("korvane-fuzz-home");
    home.createDirectory();
    kvane::platform::setUserApplicationDataRootOverride (home);

    {
        juce::ScopedJuceInitialiser_GUI juce;
        KorvaneAudioProcessor source;
        const auto seed = makeSeed (source);

        // The same state behind a self-referencing document type, plainly and
        // with its "<!" spelt over-long (the chunk's text is UTF-8).
        std::vector<juce::MemoryBlock> hidden;
        {
            const auto text = juce::String::fromUTF8 (static_cast<const char*> (seed.getData()) + 8, (int) seed.getSize() - 8);
            const auto withEntity = kvane::fuzz::withSelfReferencingEntity (text, juce::parseXML (text)->getTagName());
            for (const auto& variant : { juce::MemoryBlock (withEntity.toRawUTF8(), withEntity.getNumBytesAsUTF8()),
                                         kvane::fuzz::hiddenMarkupSeeds (withEntity).back() })
            {
                juce::MemoryOutputStream chunk;
                chunk.writeInt (0x21324356);
                // The length counts the zero byte written after the text: a 100-byte variant gives
                // 101, and a chunk of 109 bytes.
                chunk.writeInt ((int) variant.getSize() + 1);
                chunk << variant;
                chunk.writeByte (0);
                hidden.push_back (chunk.getMemoryBlock());
            }
        }

        KorvaneAudioProcessor target;
        std::mt19937 random (20261213);
        for (long round = 0; round < rounds; ++round)
        {
            // Rounds 1, 17, 33 and so on take the hidden seeds by turns: 1 / 16 = 0 picks the
            // first, 17 / 16 = 1 the second. Working on a copy keeps the seeds intact.
            auto chunk = round % 16 == 1 ? hidden[(size_t) (round / 16) % hidden.size()] : seed;
            mutate (chunk, random);
            target.setStateInformation (chunk.getData(), (int) chunk.getSize());
        }
        std::printf ("%ld mutated state chunks restored without a fault\n", rounds);
    }

    home.deleteRecursively();
    return 0;
}
