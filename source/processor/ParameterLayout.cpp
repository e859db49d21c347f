/*
 * Turns tables of parameter rows into the JUCE parameter list, in a fixed order.
 * buildLayoutParameters runs each layout block on one builder; add and addMembers pass rows to
 * addRow, which expands the placeholders in ID and name and creates one parameter per inner value.
 * All parameters end in push, which also records their position when an index was given. Float and
 * choice parameters of effect slot 1 are remembered on the way, so copySlotOneFamily can only
 * repeat what was added before it is called, and takeParameters comes last.
 */
#include "processor/ParameterLayout.h"

#include "engine/scene/SceneCustomTargets.h"
#include "engine/modulation/ModulationTargets.h"
#include "processor/TempoDivisions.h"
#include "processor/parameters/LayoutBlocks.h"
#include "params/RowCells.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace kvane
{
namespace
{
using params::SharedList;
using params::Var;

// Both ends are included: 0 to 127 gives 128 entries.
juce::StringArray numberedList (const char* prefix, int first, int last)
{
    juce::StringArray list;
    list.ensureStorageAllocated (last - first + 1);

    for (int i = first; i <= last; ++i)
        list.add (juce::String (prefix) + juce::String (i));

    return list;
}

juce::StringArray buildSharedList (SharedList list)
{
    switch (list)
    {
        case SharedList::None:
            return {};

        case SharedList::ModSources:
        {
            juce::StringArray names;
            for (int i = 0; i < numModSources; ++i)
                names.add (getModSourceName (i));
            return names;
        }

        case SharedList::ModDestinations:
        {
            juce::StringArray names;
            for (int i = 0; i < numModDestinationChoices; ++i)
                names.add (getModDestinationName (i));
            return names;
        }

        case SharedList::FxTargets:
        {
            juce::StringArray names;
            for (int i = 0; i < numLegacyFxTargetChoices; ++i)
                names.add (getFxModDestinationName (i));
            return names;
        }

        case SharedList::MacroControllers:
        {
            // "Off" takes index 0 and shifts the rest, so CC 7 is choice 8 here, whereas in the
            // ModControllers list the choice index is the CC number itself.
            auto names = numberedList ("CC ", 0, 127);
            names.insert (0, "Off");
            return names;
        }

        case SharedList::ModControllers:
            return numberedList ("CC ", 0, 127);

        case SharedList::MidiChannels:
            return numberedList ("", params::midiChannelNumbers.first, params::midiChannelNumbers.last);

        case SharedList::MpeMemberChannels:
            return numberedList ("", params::mpeMemberChannelNumbers.first, params::mpeMemberChannelNumbers.last);

        case SharedList::MsegPointCounts:
            return numberedList ("", params::msegPointCountNumbers.first, params::msegPointCountNumbers.last);

        case SharedList::MsegPoints:
            return numberedList ("", params::msegPointNumbers.first, params::msegPointNumbers.last);

        case SharedList::SceneCustomTargets:
        {
            juce::StringArray names;
            for (const auto& target : sceneCustomTargets)
                names.add (target.displayName);
            return names;
        }

        case SharedList::SyncDivisions:
            return getSyncDivisionNames();

        case SharedList::DelayDivisions:
            return getDelaySyncDivisionNames();

        case SharedList::PreDelayDivisions:
            return getPreDelayDivisionNames();
    }

    return {};
}

// Both arrays are indexed by the Env value minus 1 and must stay in step: Env 1 is "ampEnv" in IDs
// and "AMP ENV" in names.
constexpr std::array<const char*, 4> envelopeIdPrefixes { "ampEnv", "env2", "env3", "env4" };
constexpr std::array<const char*, 4> envelopeNamePrefixes { "AMP ENV", "ENV 2", "ENV 3", "ENV 4" };

bool isSlotOneId (const juce::String& id)
{
    // "fxSlot1" followed by a digit is slot 10-16, not slot 1.
    return id.startsWith ("fxSlot1") && ! juce::CharacterFunctions::isDigit (id[7]);
}
} // namespace

ParameterLayoutBuilder::ParameterLayoutBuilder (ParameterValueIndex* valueIndex) : index (valueIndex)
{
    parameters.reserve (numLayoutParameters);
    slotOneFamily.reserve (256);
    slotOneKeys.reserve (256);

    // The array position is cast to the enum, so the lists sit at their enum values and
    // getSharedList can index directly.
    for (std::size_t i = 0; i < sharedLists.size(); ++i)
        sharedLists[i] = buildSharedList (static_cast<SharedList> (i));
}

void ParameterLayoutBuilder::addFloatParameter (const juce::String& id, const juce::String& name,
                                                juce::NormalisableRange<float> range, float defaultValue, ParameterKey key)
{
    auto parameter = std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 1 }, name, range, defaultValue,
                                                                  juce::AudioParameterFloatAttributes {});
    // This has to come before push, which takes the pointer away. The remembered address stays
    // valid because the parameter object itself does not move.
    remember (*parameter, key);
    push (std::move (parameter), key);
}

void ParameterLayoutBuilder::addChoiceParameter (const juce::String& id, const juce::String& name,
                                                 const juce::StringArray& choices, int defaultIndex, ParameterKey key)
{
    auto parameter = std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { id, 1 }, name, choices, defaultIndex,
                                                                   juce::AudioParameterChoiceAttributes {});
    remember (*parameter, key);
    push (std::move (parameter), key);
}

// Int and bool parameters are not passed to remember, so copySlotOneFamily does not repeat them
// for other slots.
void ParameterLayoutBuilder::addIntParameter (const juce::String& id, const juce::String& name,
                                              int minimum, int maximum, int defaultValue, ParameterKey key)
{
    push (std::make_unique<juce::AudioParameterInt> (juce::ParameterID { id, 1 }, name, minimum, maximum, defaultValue,
                                                     juce::AudioParameterIntAttributes {}),
          key);
}

void ParameterLayoutBuilder::addBoolParameter (const juce::String& id, const juce::String& name, bool defaultValue,
                                               ParameterKey key)
{
    push (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { id, 1 }, name, defaultValue,
                                                      juce::AudioParameterBoolAttributes {}),
          key);
}

void ParameterLayoutBuilder::push (std::unique_ptr<juce::RangedAudioParameter> parameter, const ParameterKey& key)
{
    // The size before the append is the index the new parameter will get; recording after
    // push_back would be one too high.
    if (index != nullptr)
        index->record (key, static_cast<int> (parameters.size()));

    parameters.push_back (std::move (parameter));
}

void ParameterLayoutBuilder::remember (juce::RangedAudioParameter& parameter, const ParameterKey& key)
{
    if (isSlotOneId (parameter.paramID))
    {
        // The two vectors grow together, so entry i of one belongs to entry i of the other. The
        // pointers do not own anything; parameters does.
        slotOneFamily.push_back (&parameter);
        slotOneKeys.push_back (key);
    }
}

void ParameterLayoutBuilder::add (params::Rows rows)
{
    const auto family = params::familyIndexOf (rows);
    jassert (family >= 0 && rows.members.var == Var::None); // a family with members goes through addMembers
    // A table that is not a known family gets -1: its parameters are still made, but with an empty
    // key. Otherwise the ordinal counts through all families, so the third row of a family
    // starting at 40 is 42.
    const auto first = family < 0 ? -1 : params::firstRowOfFamily[static_cast<std::size_t> (family)];

    for (std::size_t r = 0; r < rows.size; ++r)
        addRow (rows.data[r], first < 0 ? -1 : first + static_cast<int> (r), {});
}

void ParameterLayoutBuilder::addMembers (Var var, int from, int to, std::initializer_list<params::Rows> tables)
{
    // The member loop is the outer one, so tables a and b over members 1 to 2 come out as a1, b1,
    // a2, b2. Swapping the loops would change the parameter order and with it every recorded
    // position.
    for (int member = from; member <= to; ++member)
        for (const auto& rows : tables)
        {
            const auto family = params::familyIndexOf (rows);
            // The members made lie inside the family's own loop, so each has a cell.
            jassert (family >= 0 && rows.members.var == var && member >= rows.members.from && member <= rows.members.to);
            const auto first = family < 0 ? -1 : params::firstRowOfFamily[static_cast<std::size_t> (family)];

            for (std::size_t r = 0; r < rows.size; ++r)
                addRow (rows.data[r], first < 0 ? -1 : first + static_cast<int> (r), { var, member, Var::None, 0 });
        }
}

void ParameterLayoutBuilder::addRow (const params::Row& row, int ordinal, Bindings bindings)
{
    const auto emit = [this, &row, ordinal] (const Bindings& b)
    {
        const auto id = expand (row.id, b);
        const auto name = expand (row.name, b);
        // A default function takes precedence over the row's fixed value, so members of one row
        // can start at different settings.
        const auto def = row.defaultOf != nullptr ? row.defaultOf (b.member, b.inner) : row.defaultValue;
        const auto key = ordinal < 0 ? ParameterKey {} : ParameterKey::row (ordinal, b.member, b.inner);

        // The default is a float for every kind: choice and int cut off its fraction, and bool
        // counts 0.5 and above as true.
        switch (row.kind)
        {
            case params::Kind::Float:
            {
                juce::NormalisableRange<float> range (row.minimum, row.maximum, row.interval);

                // Centre names the value that lies halfway along the control: for 0 to 100 with
                // centre 25, JUCE works out a skew of 0.5. Skew is taken as that exponent
                // directly. With any other scaling the range stays linear.
                if (row.scaling == params::Scaling::Centre)
                    range.setSkewForCentre (row.scalingValue);
                else if (row.scaling == params::Scaling::Skew)
                    range.skew = row.scalingValue;

                addFloatParameter (id, name, range, def, key);
                break;
            }

            case params::Kind::Choice:
                addChoiceParameter (id, name, choicesOf (row), static_cast<int> (def), key);
                break;

            case params::Kind::Int:
                addIntParameter (id, name, static_cast<int> (row.minimum), static_cast<int> (row.maximum), static_cast<int> (def), key);
                break;

            case params::Kind::Bool:
                addBoolParameter (id, name, def >= 0.5f, key);
                break;
        }
    };

    if (row.inner.var == Var::None)
    {
        emit (bindings);
        return;
    }

    // bindings is this call's own copy, so the loop can overwrite inner without touching the
    // caller's member values. Inner values 1 to 3 give three neighbouring parameters for the same
    // member.
    bindings.innerVar = row.inner.var;

    for (int value = row.inner.from; value <= row.inner.to; ++value)
    {
        bindings.inner = value;
        emit (bindings);
    }
}

// Copies the pattern and replaces each <token> with the number, letter or envelope prefix bound to
// it: with N at 3, "fxSlot<N>Mix" becomes "fxSlot3Mix".
juce::String ParameterLayoutBuilder::expand (const char* pattern, const Bindings& bindings) const
{
    // Looks at the member variable first, then the inner one. When neither matches, value is left
    // alone and false sends the token chain on to its next branch.
    const auto valueOf = [&bindings] (Var var, int& value)
    {
        if (bindings.memberVar == var)
            value = bindings.member;
        else if (bindings.innerVar == var)
            value = bindings.inner;
        else
            return false;

        return true;
    };

    // Holds at most 191 characters; append asserts on longer text and cuts it off.
    char text[192];
    std::size_t length = 0;

    const auto append = [&text, &length] (const char* fragment)
    {
        while (*fragment != 0 && length < sizeof (text) - 1)
            text[length++] = *fragment++;

        jassert (*fragment == 0); // names and IDs are far shorter than the buffer
    };

    for (const char* p = pattern; *p != 0;)
    {
        // A '<' with no '>' after it is copied as an ordinary character.
        const char* close = *p == '<' ? std::strchr (p, '>') : nullptr;

        if (close == nullptr)
        {
            const char single[2] = { *p++, 0 };
            append (single);
            continue;
        }

        const std::string token (p + 1, close);
        char number[16] = {};
        int value = 0;

        if (token == "N" && valueOf (Var::N, value))
            std::snprintf (number, sizeof (number), "%d", value);
        else if (token == "C" && (valueOf (Var::C, value) || valueOf (Var::N, value)))
            number[0] = static_cast<char> ('A' + value - 1);
        else if (token == "B" && valueOf (Var::B, value))
            std::snprintf (number, sizeof (number), "%d", value);
        else if (token == "B+1" && valueOf (Var::B, value))
            std::snprintf (number, sizeof (number), "%d", value + 1);
        else if (token == "K" && valueOf (Var::K, value))
            std::snprintf (number, sizeof (number), "%d", value);
        else if (token == "P" && valueOf (Var::P, value))
            std::snprintf (number, sizeof (number), "%d", value);
        else if (token == "Env" && valueOf (Var::Env, value))
            append (envelopeIdPrefixes[static_cast<std::size_t> (value - 1)]);
        else if (token == "EnvName" && valueOf (Var::Env, value))
            append (envelopeNamePrefixes[static_cast<std::size_t> (value - 1)]);
        else
            jassertfalse; // a pattern names a variable its table is not looped over

        // The envelope tokens have already appended their text and left number empty, so this adds
        // nothing for them. An unknown token vanishes from the result in builds without
        // assertions.
        append (number);
        p = close + 1;
    }

    // text carries no terminating zero, so the length must be passed.
    return juce::String (text, length);
}

const juce::StringArray& ParameterLayoutBuilder::choicesOf (const params::Row& row)
{
    if (row.list != SharedList::None)
        return getSharedList (row.list);

    // Each distinct items key is split once at the '|' signs and then reused: "Off|On" becomes a
    // list of two choices.
    auto found = inlineLists.find (row.items);

    if (found == inlineLists.end())
        found = inlineLists.emplace (row.items, juce::StringArray::fromTokens (row.items, "|", "")).first;

    return found->second;
}

const juce::StringArray& ParameterLayoutBuilder::getSharedList (SharedList list) const
{
    return sharedLists[static_cast<std::size_t> (list)];
}

// Repeats the remembered slot 1 parameters for each slot from firstSlot to lastSlot, one whole
// slot after another. firstSlot must be above 1: a copy for slot 1 would repeat existing IDs and
// be remembered itself.
void ParameterLayoutBuilder::copySlotOneFamily (int firstSlot, int lastSlot)
{
    // Iterate by index: the copies are not remembered (their IDs start "fxSlot9" or
    // "fxSlot1" + digit), so the remembered set stays the same while it is copied.
    const auto remembered = slotOneFamily.size();

    for (int slot = firstSlot; slot <= lastSlot; ++slot)
    {
        const auto idPrefix = "fxSlot" + juce::String (slot);
        const auto namePrefix = "FX Slot " + juce::String (slot) + " ";

        for (std::size_t i = 0; i < remembered; ++i)
        {
            auto& source = *slotOneFamily[i];
            const auto key = slotOneKeys[i].forSlot (slot);
            // The first 7 characters are "fxSlot1", so for slot 12 "fxSlot1Mix" becomes
            // "fxSlot12Mix".
            const auto id = idPrefix + source.paramID.substring (7);
            const auto name = source.getName (128).replace ("FX Slot 1 ", namePrefix);
            // JUCE reports the default normalised to 0-1, while the add methods expect it in the
            // parameter's own units; for a choice that is the index, rounded to undo float error.
            const auto def = source.convertFrom0to1 (source.getDefaultValue());

            if (auto* choiceSource = dynamic_cast<juce::AudioParameterChoice*> (&source))
                addChoiceParameter (id, name, choiceSource->choices, juce::roundToInt (def), key);
            else if (auto* floatSource = dynamic_cast<juce::AudioParameterFloat*> (&source))
                addFloatParameter (id, name, floatSource->getNormalisableRange(), def, key);
        }
    }

    jassert (slotOneFamily.size() == remembered);
}

const juce::RangedAudioParameter& ParameterLayoutBuilder::parameterAt (int index) const
{
    return *parameters[static_cast<std::size_t> (index)];
}

std::vector<std::unique_ptr<juce::RangedAudioParameter>> ParameterLayoutBuilder::takeParameters()
{
    // The raw pointers must not outlive the handover, as the caller owns the parameters from here
    // on. The builder is spent afterwards, and parameterAt has nothing left to return.
    slotOneFamily.clear();
    slotOneKeys.clear();
    return std::move (parameters);
}

std::vector<std::unique_ptr<juce::RangedAudioParameter>> buildLayoutParameters (ParameterValueIndex* index)
{
    ParameterLayoutBuilder builder (index);

    for (const auto& block : layoutBlocks)
    {
        [[maybe_unused]] const auto start = builder.getNumParameters();
        block.build (builder);
        // Checking count and first ID block by block pins a shifted layout to the block that
        // caused it. The first ID is read at start, so a block has to add at least one parameter.
        jassert (builder.getNumParameters() - start == block.count);
        jassert (builder.parameterAt (start).paramID == block.firstId);
    }

    jassert (builder.getNumParameters() == numLayoutParameters);
    return builder.takeParameters();
}
} // namespace kvane

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    auto parameters = kvane::buildLayoutParameters();
    // The layout takes the parameters over by moving each pointer out of the vector, keeping their
    // order.
    return { parameters.begin(), parameters.end() };
}

// Builds the same layout and also fills index with each parameter's position in the list, under
// the key of its row, member and inner value.
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout (kvane::ParameterValueIndex& index)
{
    auto parameters = kvane::buildLayoutParameters (&index);
    return { parameters.begin(), parameters.end() };
}
