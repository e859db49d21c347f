// Entry point JUCE's VST3 client and stand-alone wrapper call to create the
// processor for one plug-in instance.

#include "processor/KorvaneAudioProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new KorvaneAudioProcessor();
}
