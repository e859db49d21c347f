#include "processor/TempoDivisions.h"

namespace kvane
{
namespace
{
// Every base value appears plain, dotted and as a triplet, in that order.
juce::StringArray expandDivisionForms (std::initializer_list<const char*> bases)
{
    juce::StringArray names;

    for (auto* base : bases)
    {
        const juce::String plain (base);
        names.add (plain);
        names.add (plain + " D");
        names.add (plain + " T");
    }

    return names;
}
} // namespace

const juce::StringArray& getSyncDivisionNames()
{
    static const juce::StringArray names = expandDivisionForms (
        { "1/64", "1/32", "1/16", "1/8", "1/4", "1/2", "1/1", "2/1", "4/1", "8/1", "16/1" });
    return names;
}

const juce::StringArray& getDelaySyncDivisionNames()
{
    static const juce::StringArray names = []
    {
        // Only the plain quarter note follows the eighth-note triplet.
        auto list = expandDivisionForms ({ "1/64", "1/32", "1/16", "1/8" });
        list.add ("1/4");
        return list;
    }();
    return names;
}

const juce::StringArray& getPreDelayDivisionNames()
{
    static const juce::StringArray names = []
    {
        auto list = expandDivisionForms ({ "1/128", "1/64", "1/32" });
        list.add ("1/16");
        return list;
    }();
    return names;
}
} // namespace kvane
