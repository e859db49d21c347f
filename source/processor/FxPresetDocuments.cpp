// FX presets as documents: one slot's effect or the whole rack as a
// "KorvaneFxPreset" tree, and that tree applied back. A document comes from
// a file of unknown origin, so the import checks all of it before it writes
// anything: a refused document leaves the sound and the undo history alone.

#include "processor/KorvaneAudioProcessor.h"

#include <cmath>
#include <unordered_set>

namespace
{
const juce::Identifier documentType ("KorvaneFxPreset");
const juce::Identifier rackStateType ("FxRackState");
const juce::Identifier valueType ("Value");

const juce::StringArray& rackLevelIds()
{
    static const juce::StringArray ids { "fxRackMode", "fxRackParallelMix", "fxSendDb", "fxReturnDb", "fxDryDb" };
    return ids;
}

juce::String slotPrefix (int slot)
{
    return "fxSlot" + juce::String (juce::jlimit (0, 15, slot) + 1);
}

// A hold pedal belongs to the player's set-up, not to the sound of an effect.
bool isHoldSetting (const juce::String& id)
{
    return id.contains ("HoldCc") || id.contains ("HoldLatch");
}

// "fxSlot1" must not take "fxSlot12...": the prefix is followed by a non-digit.
bool continuesSlotPrefix (const juce::String& rest)
{
    return rest.isNotEmpty() && ! juce::CharacterFunctions::isDigit (rest[0]);
}

// A plain decimal number: optional sign, digits with at most one point, and
// an optional exponent. Everything else (words, "nan", "inf", hexadecimal,
// trailing text) is not a value.
bool isDecimalNumber (const juce::String& text)
{
    auto p = text.getCharPointer();
    if (*p == '+' || *p == '-')
        ++p;
    int digits = 0;
    while (juce::CharacterFunctions::isDigit (*p))
        ++p, ++digits;
    if (*p == '.')
        for (++p; juce::CharacterFunctions::isDigit (*p); ++p)
            ++digits;
    if (digits == 0)
        return false;
    if (*p == 'e' || *p == 'E')
    {
        ++p;
        if (*p == '+' || *p == '-')
            ++p;
        if (! juce::CharacterFunctions::isDigit (*p))
            return false;
        while (juce::CharacterFunctions::isDigit (*p))
            ++p;
    }
    return p.isEmpty();
}

// The number a property holds: a number, or text that is a decimal number.
bool readNumber (const juce::var& v, double& number)
{
    if (v.isInt() || v.isInt64() || v.isDouble() || v.isBool())
        number = static_cast<double> (v);
    else if (v.isString() && isDecimalNumber (v.toString().trim()))
        number = v.toString().trim().getDoubleValue();
    else
        return false;
    return std::isfinite (number);
}

struct CheckedValue
{
    juce::String id;
    float value;
};
} // namespace

juce::ValueTree KorvaneAudioProcessor::exportFxPreset (int slot, bool wholeRack) const
{
    const int s = juce::jlimit (0, 15, slot);
    const auto prefix = slotPrefix (s);

    juce::ValueTree document (documentType);
    document.setProperty ("schema", 1, nullptr);
    document.setProperty ("kind", wholeRack ? "rack" : "effect", nullptr);
    if (! wholeRack)
        document.setProperty ("branch", getFxSlotBranch (s), nullptr);

    for (auto* parameter : getParameters())
    {
        const auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (parameter);
        if (ranged == nullptr || isHoldSetting (ranged->paramID))
            continue;

        const auto& id = ranged->paramID;
        juce::String written;
        if (wholeRack && (id.startsWith ("fxSlot") || rackLevelIds().contains (id)))
            written = id;
        else if (! wholeRack && id.startsWith (prefix) && continuesSlotPrefix (id.substring (prefix.length())))
            written = id.substring (prefix.length());
        else
            continue;

        juce::ValueTree value (valueType);
        value.setProperty ("id", written, nullptr);
        value.setProperty ("value", static_cast<double> (ranged->convertFrom0to1 (ranged->getValue())), nullptr);
        document.appendChild (value, nullptr);
    }

    if (wholeRack)
        if (const auto rack = parameters.state.getChildWithName (rackStateType); rack.isValid())
            document.appendChild (rack.createCopy(), nullptr);
    return document;
}

bool KorvaneAudioProcessor::importFxPreset (const juce::ValueTree& document, int slot)
{
    const int s = juce::jlimit (0, 15, slot);
    double schema = 0.0;
    if (! document.hasType (documentType) || ! readNumber (document.getProperty ("schema"), schema) || schema != 1.0)
        return false;

    const auto kind = document.getProperty ("kind").toString();
    const bool rackMode = kind == "rack";
    if (! rackMode && kind != "effect")
        return false;

    // Everything is checked before the first write.
    const auto prefix = slotPrefix (s);
    std::vector<CheckedValue> values;
    std::unordered_set<std::string> seen;
    juce::ValueTree rackState;
    for (const auto& child : document)
    {
        if (child.hasType (rackStateType))
        {
            if (! rackMode)
                return false;
            if (! rackState.isValid())
                rackState = child;
            continue;
        }
        if (! child.hasType (valueType) || ! child.hasProperty ("id"))
            return false;

        const auto id = child.getProperty ("id").toString();
        juce::String fullId;
        if (rackMode)
        {
            if (! id.startsWith ("fxSlot") && ! rackLevelIds().contains (id))
                return false;
            fullId = id;
        }
        else
        {
            // A leading digit would reach another slot ("0Mix" on slot 1 is
            // slot 10's mix).
            if (! continuesSlotPrefix (id))
                return false;
            fullId = prefix + id;
        }

        const auto* parameter = parameters.getParameter (fullId);
        double value = 0.0;
        if (parameter == nullptr || ! readNumber (child.getProperty ("value"), value)
            || ! seen.insert (fullId.toStdString()).second)
            return false;

        // A file rounds what it was given: a hair outside the range is the range.
        const auto& range = parameter->getNormalisableRange();
        if (value < static_cast<double> (range.start) - 0.01 || value > static_cast<double> (range.end) + 0.01)
            return false;
        values.push_back ({ fullId, static_cast<float> (value) });
    }
    if (values.empty())
        return false;

    beginNamedUndoStep (rackMode ? "Load FX rack preset" : "Load FX effect preset");
    for (const auto& v : values)
        setParameterValue (v.id, v.value);

    if (rackMode && rackState.isValid())
    {
        auto rack = getFxRackState();
        rack.copyPropertiesAndChildrenFrom (rackState, &undoManager);
        // A rack file is read as the current format: one whose tree lacks
        // "bankSchema" must not have the global settings of whatever sound is
        // loaded copied over every slot it just set.
        if (static_cast<int> (rack.getProperty ("bankSchema", 0)) < 1)
            rack.setProperty ("bankSchema", 1, &undoManager);
        syncFxRackStateFromTree();
    }
    endNamedUndoStep();

    // Importing into a slot leaves its rack position alone; its branch is the
    // saved one, as a step of its own.
    if (! rackMode)
        setFxSlotBranch (s, static_cast<int> (document.getProperty ("branch", 0)));
    return true;
}
