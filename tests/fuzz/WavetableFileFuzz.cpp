// Seeded mutation fuzzing of the wavetable file readers, built with the
// address and undefined-behaviour sanitizers: WAV import (decode, layout
// detection, frame extraction, bank build) and ".korvanewt" analysis files.
// A WAV or analysis file from anywhere is untrusted: none may crash or touch
// memory it does not own, and a refused import leaves nothing behind.
//
//   korvane_fuzz_wavetable [rounds]   (default 2,000)

#include "HiddenMarkupSeeds.h"
#include "content/KorvaneWavetableLibrary.h"
#include "platform/AppDataPaths.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

namespace
{
// Builds sine WAVs and analysis texts as seeds, then in each round damages one of each and puts
// them through the library. The WAV goes to an inbox and is imported: a success must be deletable,
// a refusal must carry a message and no id, and the user folder must be empty afterwards. Only
// then is the analysis file for that WAV written and read. Broken expectations end in fail, while
// memory faults are left to the sanitizers.
juce::MemoryBlock makeWav (int channels, int bits, int samples, double period)
{
    juce::MemoryOutputStream* out = new juce::MemoryOutputStream();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (out, 48000.0, (unsigned) channels, bits, {}, 0));
    juce::AudioBuffer<float> buffer (channels, samples);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (c, i, 0.7f * (float) std::sin (2.0 * M_PI * i / period + c));
    writer->writeFromAudioSampleBuffer (buffer, 0, samples);
    // The writer owns the stream and frees it when it goes, so the bytes are copied out while it
    // still lives. Flushing first brings the lengths in the WAV header up to date with the samples
    // written.
    writer->flush();
    juce::MemoryBlock bytes (out->getData(), out->getDataSize());
    return bytes;
}

juce::MemoryBlock text (const char* t)
{
    return juce::MemoryBlock (t, std::strlen (t));
}

// Edits in place, each on the size the last one left. Cutting keeps at least one byte, but a
// removal can empty a block of up to 63 bytes, which ends the loop before a modulo by zero.
void mutate (juce::MemoryBlock& bytes, std::mt19937& random)
{
    static const char tokens[] = "RIFFWAVEfmt data\xff\x7f\x00\x01<>\"=/ 0.9e-";
    const int mutations = 1 + (int) (random() % 8);
    for (int m = 0; m < mutations && bytes.getSize() > 0; ++m)
    {
        // Headers matter most: bias positions towards the first 64 bytes.
        const auto at = (random() % 2 == 0) ? random() % std::min<size_t> (64, bytes.getSize()) : random() % bytes.getSize();
        switch (random() % 5)
        {
            case 0: bytes[at] = (char) random(); break;
            case 1: bytes.setSize (std::max<size_t> (1, at)); break;
            // The tokens include a zero byte, so their count has to come from sizeof; strlen would
            // stop before the markup characters. The minus one drops only the terminator.
            case 2: bytes[at] = tokens[random() % (sizeof (tokens) - 1)]; break;
            case 3: bytes.removeSection (at, std::min<size_t> (random() % 64, bytes.getSize() - at)); break;
            default:
            {
                // A length field set to something large or odd.
                const std::uint32_t values[] = { 0xffffffffu, 0x7fffffffu, 0u, 1u, 3u, 0x01000001u };
                // All four bytes have to fit: in a 44-byte block position 40 is the last that
                // does, and from 41 on this edit changes nothing.
                if (at + 4 <= bytes.getSize())
                    bytes.copyFrom (&values[random() % 6], (int) at, 4);
                break;
            }
        }
    }
}

// Aborting skips the clean-up at the end of main, so the temporary home stays behind with the
// round's Fuzz.wav in its inbox.
void fail (const char* what, long round)
{
    std::fprintf (stderr, "round %ld: %s\n", round, what);
    std::abort();
}
} // namespace

int main (int argc, char** argv)
{
    const long rounds = argc > 1 ? std::atol (argv[1]) : 2000;

    const auto home = juce::File::createTempFile ("korvane-fuzz-wavetables");
    home.createDirectory();
    kvane::platform::setUserApplicationDataRootOverride (home);
    const auto inbox = home.getChildFile ("inbox");
    inbox.createDirectory();

    long imported = 0, refused = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        KorvaneWavetableLibrary library;
        const auto userFolder = KorvaneWavetableLibrary::getUserWavetableFolder();

        // Lengths and periods give both whole and broken cycle counts: 4096 / 2048 is two cycles,
        // 3000 / 512 about 5.86, and the last seed is only 100 samples long.
        const juce::MemoryBlock wavSeeds[] = { makeWav (1, 16, 4096, 2048.0), makeWav (2, 24, 3000, 512.0),
                                               makeWav (1, 32, 2048, 2048.0), makeWav (2, 8, 6000, 100.0),
                                               makeWav (1, 16, 100, 25.0) };
        const juce::String written ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<KorvaneWavetable version=\"2\" "
                                    "frameSize=\"2048\" sourceFrames=\"64\" frames=\"64\" sampleRate=\"48000.0\" "
                                    "confidence=\"0.8830022811889648\" sampledAudio=\"0\"/>\r\n");
        std::vector<juce::MemoryBlock> analysisSeeds {
            text (written.toRawUTF8()),
            text ("<korvanewavetable version=\"1\" frames=\"3\" sampledAudio=\"yes\"/>"),
            text (("<KorvaneWavetable>" + juce::String::repeatedString ("<a>", 3000) + "</KorvaneWavetable>").toRawUTF8()),
        };
        // The written form in UTF-16, and with a self-referencing document
        // type in plain UTF-8 and in each encoding that hides its "<!".
        const auto withEntity = kvane::fuzz::withSelfReferencingEntity (written, "KorvaneWavetable");
        analysisSeeds.push_back (text (withEntity.toRawUTF8()));
        for (const auto& t : { written, withEntity })
            for (auto& s : kvane::fuzz::hiddenMarkupSeeds (t))
                analysisSeeds.push_back (std::move (s));

        std::mt19937 random (20261214);
        for (long round = 0; round < rounds; ++round)
        {
            auto wavBytes = wavSeeds[random() % std::size (wavSeeds)];
            mutate (wavBytes, random);
            const auto source = inbox.getChildFile ("Fuzz.wav");
            source.replaceWithData (wavBytes.getData(), wavBytes.getSize());

            const auto result = library.importWav (source);
            if (result.success)
            {
                ++imported;
                juce::String error;
                // Loading has to come before the deletion below, which takes the imported
                // wavetable away. Only imports that succeed in rounds 0, 8, 16 and so on get this
                // far.
                if (round % 8 == 0)
                    library.loadBank (result.wavetableId, error, true);
                if (! library.deleteUserWavetable (result.wavetableId, error))
                    fail ("could not remove an import", round);
            }
            else
            {
                ++refused;
                if (result.message.isEmpty() || result.wavetableId.isNotEmpty())
                    fail ("a refusal without its message", round);
            }
            // Checked after both outcomes, so it catches a deletion that missed something as well
            // as a refused import that had already written. The inbox must therefore stay outside
            // this folder.
            if (userFolder.getNumberOfChildFiles (juce::File::findFilesAndDirectories) != 0)
                fail ("a file was left behind in the user folder", round);

            // The analysis file of a WAV: read leniently, never trusted.
            auto analysisBytes = analysisSeeds[random() % analysisSeeds.size()];
            mutate (analysisBytes, random);
            // Nothing in this loop removes the analysis file, so a later import can run with the
            // previous round's one still in place.
            KorvaneWavetableLibrary::getAnalysisFile (source).replaceWithData (analysisBytes.getData(), analysisBytes.getSize());
            KorvaneWavetableLibrary::Entry entry;
            KorvaneWavetableLibrary::readAnalysisCache (source, entry);
        }
        std::printf ("%ld mutated WAV and analysis files read without a fault (%ld imported, %ld refused)\n", rounds,
                     imported, refused);
    }

    home.deleteRecursively();
    return 0;
}
