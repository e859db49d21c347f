// Writes the starter pack ZIP to the path given (resources/KorvaneStarter.zip
// in the source tree is what the build embeds).

#include "starterpack/StarterPackBuilder.h"

#include <juce_cryptography/juce_cryptography.h>
#include <juce_events/juce_events.h>

#include <iostream>

int main (int argc, char** argv)
{
    // Exactly one argument is accepted; exit code 2 marks wrong usage, 1 a failed build or a
    // failed write.
    if (argc != 2)
    {
        std::cerr << "usage: korvane_make_starter_pack OUTPUT.zip\n";
        return 2;
    }
    // Must exist before the build, which creates an audio processor, and stays alive until main
    // returns.
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto result = kvane::starterpack::buildStarterPack();
    if (! result.ok)
    {
        std::cerr << "starter pack: " << result.error << "\n";
        return 1;
    }
    // getChildFile returns an absolute argument as it stands, so only a relative one is resolved
    // against the working directory.
    const auto target = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]));
    if (! target.replaceWithData (result.zip.getData(), result.zip.getSize()))
    {
        std::cerr << "cannot write " << target.getFullPathName() << "\n";
        return 1;
    }
    std::cout << target.getFullPathName() << ": " << result.zip.getSize() << " bytes, SHA-256 "
              << juce::SHA256 (result.zip.getData(), result.zip.getSize()).toHexString() << "\n";
    return 0;
}
