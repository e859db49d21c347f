#pragma once

#include "processor/ParameterLayout.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kvane::test
{
// The layout, built once for all tests that only read it, with lookups by ID and
// by 1-based position (the numbering the host order is described in).
class BuiltLayout
{
public:
    static const BuiltLayout& get()
    {
        static const BuiltLayout layout;
        return layout;
    }

    int size() const { return static_cast<int> (parameters.size()); }

    const juce::RangedAudioParameter& at (int position) const { return *parameters[static_cast<std::size_t> (position - 1)]; }

    juce::String idAt (int position) const { return at (position).paramID; }

    const juce::RangedAudioParameter* find (const juce::String& id) const
    {
        const auto it = positions.find (id.toStdString());
        return it == positions.end() ? nullptr : &at (it->second);
    }

    int positionOf (const juce::String& id) const
    {
        const auto it = positions.find (id.toStdString());
        return it == positions.end() ? 0 : it->second;
    }

    const std::vector<std::unique_ptr<juce::RangedAudioParameter>>& all() const { return parameters; }

private:
    BuiltLayout() : parameters (buildLayoutParameters())
    {
        for (std::size_t i = 0; i < parameters.size(); ++i)
            positions.emplace (parameters[i]->paramID.toStdString(), static_cast<int> (i) + 1);
    }

    std::vector<std::unique_ptr<juce::RangedAudioParameter>> parameters;
    std::map<std::string, int> positions;
};

template <typename Parameter>
const Parameter* as (const juce::RangedAudioParameter* p)
{
    return dynamic_cast<const Parameter*> (p);
}

// A parameter of a freshly built layout still holds its default, exactly as it was
// given (getDefaultValue would pass it through the normalised range).
inline float defaultOf (const juce::AudioParameterFloat& p) { return p.get(); }
inline int defaultOf (const juce::AudioParameterChoice& p) { return p.getIndex(); }
inline int defaultOf (const juce::AudioParameterInt& p) { return p.get(); }
inline bool defaultOf (const juce::AudioParameterBool& p) { return p.get(); }
} // namespace kvane::test
