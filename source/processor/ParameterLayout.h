#pragma once

#include "params/ParameterRows.h"
#include "processor/ParameterValueIndex.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <initializer_list>
#include <memory>
#include <unordered_map>
#include <vector>

/** Every host parameter of the synth, in host order (5,737 of them). Built once per
    processor, before its parameter tree exists; reads no state. */
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

/** The same, recording where each parameter goes into index (which the processor
    resolves once its tree owns the layout). */
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout (kvane::ParameterValueIndex& index);

namespace kvane
{
inline constexpr int numLayoutParameters = 5737;

/** The same parameters as createParameterLayout, as a plain list in host order, for
    code that needs to look at them before a parameter tree owns them. */
std::vector<std::unique_ptr<juce::RangedAudioParameter>> buildLayoutParameters (ParameterValueIndex* index = nullptr);

/** Builds the parameter list: walks family tables and keeps what the slot copy needs.

    Every float and choice parameter goes through addFloatParameter or
    addChoiceParameter, which also remember the parameters of FX slot 1 (IDs
    "fxSlot1" + a non-digit) in creation order; copySlotOneFamily later repeats
    exactly those for other slots.

    With an index, each parameter made with a key has its host index recorded under
    that key (rows record their cell; copies of slot 1 the same cell of their own
    slot). */
class ParameterLayoutBuilder
{
public:
    explicit ParameterLayoutBuilder (ParameterValueIndex* index = nullptr);

    void addFloatParameter (const juce::String& id, const juce::String& name,
                            juce::NormalisableRange<float> range, float defaultValue, ParameterKey key = {});
    void addChoiceParameter (const juce::String& id, const juce::String& name,
                             const juce::StringArray& choices, int defaultIndex, ParameterKey key = {});
    void addIntParameter (const juce::String& id, const juce::String& name, int minimum, int maximum, int defaultValue,
                          ParameterKey key = {});
    void addBoolParameter (const juce::String& id, const juce::String& name, bool defaultValue, ParameterKey key = {});

    /** The rows once, with no loop variable. */
    void add (params::Rows rows);

    /** For each member from..to of the loop variable, every row of every table in turn. */
    void addMembers (params::Var var, int from, int to, std::initializer_list<params::Rows> tables);

    /** Copies of the remembered slot-1 parameters for the slots firstSlot..lastSlot:
        same kind, range or choices and default; "fxSlot1" in the ID and "FX Slot 1 "
        in the name replaced by the slot's own number. */
    void copySlotOneFamily (int firstSlot, int lastSlot);

    const juce::StringArray& getSharedList (params::SharedList list) const;

    int getNumParameters() const noexcept { return static_cast<int> (parameters.size()); }
    const juce::RangedAudioParameter& parameterAt (int index) const;

    std::vector<std::unique_ptr<juce::RangedAudioParameter>> takeParameters();

private:
    struct Bindings
    {
        params::Var memberVar = params::Var::None;
        int member = 0;
        params::Var innerVar = params::Var::None;
        int inner = 0;
    };

    void addRow (const params::Row& row, int ordinal, Bindings bindings);
    juce::String expand (const char* pattern, const Bindings& bindings) const;
    const juce::StringArray& choicesOf (const params::Row& row);
    void push (std::unique_ptr<juce::RangedAudioParameter> parameter, const ParameterKey& key);
    void remember (juce::RangedAudioParameter& parameter, const ParameterKey& key);

    ParameterValueIndex* index = nullptr;
    std::vector<std::unique_ptr<juce::RangedAudioParameter>> parameters;
    std::vector<juce::RangedAudioParameter*> slotOneFamily;
    std::vector<ParameterKey> slotOneKeys;
    std::array<juce::StringArray, params::numSharedLists> sharedLists;
    std::unordered_map<const char*, juce::StringArray> inlineLists;
};
} // namespace kvane
