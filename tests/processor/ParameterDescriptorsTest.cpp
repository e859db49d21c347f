// The parameter descriptors are the one home of every parameter's facts: the host
// layout, the engine's defaults and the snapshot fill must all agree with them.
// One walk over the host layout finds each parameter's row and compares; a fresh
// processor's first snapshot must equal the engine record's own defaults for the
// fields those defaults read from the descriptors.

#include "processor/KorvaneAudioProcessor.h"
#include "processor/ParameterLayoutTestSupport.h"

#include "effects/ExtendedFxDescriptors.h"
#include "params/Descriptors.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string_view>

namespace
{
using kvane::params::Row;
using kvane::params::Var;

constexpr const char* envelopeIds[] { "ampEnv", "env2", "env3", "env4" };

// The values a pattern's variables take in one ID, by variable.
struct Bindings
{
    std::array<int, 7> values {};
    std::array<bool, 7> bound {};

    void set (Var v, int value)
    {
        values[(std::size_t) v] = value;
        bound[(std::size_t) v] = true;
    }
};

Var varOf (std::string_view token)
{
    if (token == "N") return Var::N;
    if (token == "C") return Var::C;
    if (token == "B") return Var::B;
    if (token == "K") return Var::K;
    if (token == "P") return Var::P;
    if (token == "Env") return Var::Env;
    return Var::None;
}

// Whether id spells pattern with some values of its variables (numbers of one or
// two digits, letters A-D, envelope prefixes), trying each split in turn.
bool matches (std::string_view pattern, std::string_view id, Bindings& b)
{
    if (pattern.empty())
        return id.empty();

    if (pattern[0] != '<')
        return ! id.empty() && id[0] == pattern[0] && matches (pattern.substr (1), id.substr (1), b);

    const auto close = pattern.find ('>');
    const auto token = pattern.substr (1, close - 1);
    const auto rest = pattern.substr (close + 1);
    const auto var = varOf (token);

    if (var == Var::C)
    {
        if (id.empty() || id[0] < 'A' || id[0] > 'D')
            return false;
        b.set (var, id[0] - 'A' + 1);
        return matches (rest, id.substr (1), b);
    }

    if (var == Var::Env)
    {
        for (int e = 0; e < 4; ++e)
            if (id.substr (0, std::string_view (envelopeIds[e]).size()) == envelopeIds[e])
            {
                b.set (var, e + 1);
                if (matches (rest, id.substr (std::string_view (envelopeIds[e]).size()), b))
                    return true;
            }
        return false;
    }

    for (std::size_t digits = 1; digits <= 2 && digits <= id.size(); ++digits)
    {
        int value = 0;
        bool allDigits = true;
        for (std::size_t i = 0; i < digits; ++i)
        {
            allDigits = allDigits && id[i] >= '0' && id[i] <= '9';
            value = value * 10 + (id[i] - '0');
        }
        if (! allDigits)
            break;
        b.set (var, value);
        if (matches (rest, id.substr (digits), b))
            return true;
    }
    return false;
}

struct Found
{
    const Row* row = nullptr;
    int member = 0;
    int inner = 0;
};

// The row an ID comes from: a row that names it literally first, else a pattern
// row whose inner loop covers the ID's inner value.
std::optional<Found> findRow (const juce::String& id)
{
    const std::string text = id.toStdString();
    std::optional<Found> patternMatch;

    for (const auto& family : kvane::params::allFamilies)
        for (const auto& row : family)
        {
            if (text == row.id)
                return Found { &row, 0, 0 };

            Bindings b;
            if (patternMatch || ! matches (row.id, text, b))
                continue;

            Found f { &row };
            for (int v = 1; v < 7; ++v)
            {
                if (! b.bound[(std::size_t) v])
                    continue;
                if (static_cast<Var> (v) == row.inner.var)
                    f.inner = b.values[(std::size_t) v];
                else
                    f.member = b.values[(std::size_t) v];
            }
            if (row.inner.var == Var::None || (f.inner >= row.inner.from && f.inner <= row.inner.to))
                patternMatch = f;
        }

    return patternMatch;
}

bool isExtendedKindParameter (const juce::String& id)
{
    if (! id.startsWith ("fxSlot"))
        return false;
    const auto afterSlot = id.substring (6).trimCharactersAtStart ("0123456789");
    for (const auto& kind : kvane::extendedFxDescriptors)
        if (afterSlot.startsWith (kind.id))
            return true;
    return false;
}

bool isCopiedSlot (const juce::String& id)
{
    return id.startsWith ("fxSlot") && id.substring (6).getIntValue() >= 9;
}

int itemCount (const char* items)
{
    return juce::StringArray::fromTokens (items, "|", "").size();
}
} // namespace

TEST (ParameterDescriptors, EveryHostParameterHasTheRangeAndDefaultOfItsDescriptor)
{
    using kvane::test::as;
    using kvane::test::defaultOf;

    int fromRows = 0, fromExtendedKinds = 0;

    for (const auto& parameter : kvane::test::BuiltLayout::get().all())
    {
        const auto& id = parameter->paramID;
        const auto found = findRow (id);

        if (! found)
        {
            EXPECT_TRUE (isExtendedKindParameter (id)) << id << " has no descriptor";
            ++fromExtendedKinds;
            continue;
        }

        ++fromRows;
        const auto& row = *found->row;
        const float def = kvane::params::defaultOf (row, found->member, found->inner);

        switch (row.kind)
        {
            case kvane::params::Kind::Float:
            {
                const auto* p = as<juce::AudioParameterFloat> (parameter.get());
                ASSERT_NE (p, nullptr) << id;
                const auto& range = p->getNormalisableRange();
                EXPECT_EQ (range.start, row.minimum) << id;
                EXPECT_EQ (range.end, row.maximum) << id;
                EXPECT_EQ (range.interval, row.interval) << id;
                // Slots 9-16 are copies of slot 1 whose defaults went through the
                // normalised range once, so they may sit a rounding away.
                if (isCopiedSlot (id))
                    EXPECT_NEAR (defaultOf (*p), def, (row.maximum - row.minimum) * 1.0e-6f) << id;
                else
                    EXPECT_EQ (defaultOf (*p), def) << id;

                if (row.scaling == kvane::params::Scaling::Skew)
                    EXPECT_EQ (range.skew, row.scalingValue) << id;
                else if (row.scaling == kvane::params::Scaling::Centre)
                    EXPECT_NEAR (range.convertFrom0to1 (0.5f), row.scalingValue, row.scalingValue * 1.0e-5f) << id;
                else
                    EXPECT_EQ (range.skew, 1.0f) << id;
                break;
            }

            case kvane::params::Kind::Choice:
            {
                const auto* p = as<juce::AudioParameterChoice> (parameter.get());
                ASSERT_NE (p, nullptr) << id;
                EXPECT_EQ (defaultOf (*p), static_cast<int> (def)) << id;
                if (row.items != nullptr)
                    EXPECT_EQ (juce::StringArray::fromTokens (row.items, "|", ""), p->choices) << id;
                break;
            }

            case kvane::params::Kind::Int:
            {
                const auto* p = as<juce::AudioParameterInt> (parameter.get());
                ASSERT_NE (p, nullptr) << id;
                EXPECT_EQ (p->getRange().getStart(), static_cast<int> (row.minimum)) << id;
                EXPECT_EQ (p->getRange().getEnd(), static_cast<int> (row.maximum)) << id;
                EXPECT_EQ (defaultOf (*p), static_cast<int> (def)) << id;
                break;
            }

            case kvane::params::Kind::Bool:
            {
                const auto* p = as<juce::AudioParameterBool> (parameter.get());
                ASSERT_NE (p, nullptr) << id;
                EXPECT_EQ (defaultOf (*p), def >= 0.5f) << id;
                break;
            }
        }
    }

    // Everything but the extended kinds' settings (their own descriptor table:
    // Mode, P1.., Sync and Division per kind and slot) comes from a row.
    int extendedPerSlot = 0;
    for (const auto& kind : kvane::extendedFxDescriptors)
        extendedPerSlot += kind.parameterCount + 3;
    EXPECT_EQ (fromExtendedKinds, 16 * extendedPerSlot);
    EXPECT_EQ (fromRows + fromExtendedKinds, kvane::numLayoutParameters);
}

TEST (ParameterDescriptors, ChoiceLimitsOfTheFillAreTheLastItemOfTheirList)
{
    // highestOf counts the items of a row's own list; a few rows checked against
    // the built choices, so the count and the layout's split agree.
    EXPECT_EQ (kvane::params::highestOf ("osc<N>WarpMode"), itemCount (kvane::params::descriptor ("osc<N>WarpMode").items) - 1);
    EXPECT_EQ (kvane::params::highestOf ("vectorMotionSyncRate"), 8);
    EXPECT_EQ (kvane::params::highestOf ("unisonVoices"), 8);
    EXPECT_EQ (kvane::params::lowestOf ("unisonVoices"), 1);
}

TEST (ParameterDescriptors, AFreshProcessorsSnapshotEqualsTheEngineDefaults)
{
    // The record's defaults are compile-time reads of the descriptors; the fill
    // converts the same defaults at run time. Both routes must agree, or a sound
    // would start differently from a freshly loaded one. Integers and switches
    // agree exactly; the tree keeps a float default through its normalised range,
    // so a skewed one (LFO and motion rates) may come back an ulp away.
    KorvaneAudioProcessor processor;
    processor.prepareToPlay (48000.0, 64);
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
    const auto& filled = processor.getBlockParameters();
    const kvane::EngineParameters defaults;

    using EP = kvane::EngineParameters;
    struct FloatField { const char* name; float EP::* field; };
    struct IntField { const char* name; std::int32_t EP::* field; };
    struct BoolField { const char* name; bool EP::* field; };

    // clang-format off
    const FloatField floats[] {
        { "fmIndex", &EP::fmIndex }, { "osc1WavetablePosition", &EP::osc1WavetablePosition },
        { "unisonDetuneCents", &EP::unisonDetuneCents }, { "stereoSpread", &EP::stereoSpread },
        { "osc2WavetablePosition", &EP::osc2WavetablePosition }, { "osc3WavetablePosition", &EP::osc3WavetablePosition },
        { "osc4WavetablePosition", &EP::osc4WavetablePosition }, { "filter1CutoffHz", &EP::filter1CutoffHz },
        { "filter2CutoffHz", &EP::filter2CutoffHz }, { "filter1Mix", &EP::filter1Mix }, { "filter2Mix", &EP::filter2Mix },
        { "filterBalance", &EP::filterBalance }, { "vectorX", &EP::vectorX }, { "vectorY", &EP::vectorY },
        { "vectorSculptAmount", &EP::vectorSculptAmount }, { "nebulaSizeMs", &EP::nebulaSizeMs },
        { "nebulaSpread", &EP::nebulaSpread }, { "nebulaTravel", &EP::nebulaTravel },
        { "vectorMotionRateHz", &EP::vectorMotionRateHz }, { "vectorMotionDepthX", &EP::vectorMotionDepthX },
        { "vectorMotionDepthY", &EP::vectorMotionDepthY }, { "ampAttackSeconds", &EP::ampAttackSeconds },
        { "ampDecaySeconds", &EP::ampDecaySeconds }, { "ampSustain", &EP::ampSustain },
        { "ampReleaseSeconds", &EP::ampReleaseSeconds }, { "velocityAmount", &EP::velocityAmount },
        { "pitchBendRange", &EP::pitchBendRange }, { "mpeMemberBendRange", &EP::mpeMemberBendRange },
        { "mpeMasterBendRange", &EP::mpeMasterBendRange }, { "arpGate", &EP::arpGate },
        { "finishWidth", &EP::finishWidth }, { "finishMix", &EP::finishMix },
    };
    const IntField ints[] {
        { "unisonVoices", &EP::unisonVoices }, { "qualityMode", &EP::qualityMode },
        { "filter1DriveStyle", &EP::filter1DriveStyle }, { "filter2DriveStyle", &EP::filter2DriveStyle },
        { "filter1VowelB", &EP::filter1VowelB }, { "filter2VowelB", &EP::filter2VowelB },
        { "vectorMotionSyncRate", &EP::vectorMotionSyncRate }, { "midiInputChannel", &EP::midiInputChannel },
        { "mpeMemberChannels", &EP::mpeMemberChannels }, { "modMidiCcNumber", &EP::modMidiCcNumber },
        { "arpRate", &EP::arpRate }, { "arpOctaves", &EP::arpOctaves }, { "seqRate", &EP::seqRate },
        { "seqLength", &EP::seqLength }, { "fixedVelocityLevel", &EP::fixedVelocityLevel },
    };
    const BoolField bools[] {
        { "filter1StereoEnabled", &EP::filter1StereoEnabled }, { "filter2StereoEnabled", &EP::filter2StereoEnabled },
        { "filter1SceneCutoffEnabled", &EP::filter1SceneCutoffEnabled },
        { "filter2SceneCutoffEnabled", &EP::filter2SceneCutoffEnabled }, { "finishGainMatch", &EP::finishGainMatch },
    };
    // clang-format on

    for (const auto& f : floats)
        EXPECT_FLOAT_EQ (filled.*f.field, defaults.*f.field) << f.name;
    for (const auto& f : ints)
        EXPECT_EQ (filled.*f.field, defaults.*f.field) << f.name;
    for (const auto& f : bools)
        EXPECT_EQ (filled.*f.field, defaults.*f.field) << f.name;

    for (std::size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ (filled.chordIntervals[i], defaults.chordIntervals[i]) << i;
        EXPECT_EQ (filled.lfos[i].shape, defaults.lfos[i].shape) << i;
        EXPECT_FLOAT_EQ (filled.lfos[i].rateHz, defaults.lfos[i].rateHz) << i;
        EXPECT_FLOAT_EQ (filled.lfos[i].phase, defaults.lfos[i].phase) << i;
    }
    for (std::size_t i = 0; i < 3; ++i)
    {
        const auto& a = filled.modEnvelopes[i];
        const auto& b = defaults.modEnvelopes[i];
        EXPECT_FLOAT_EQ (a.attackSeconds, b.attackSeconds) << i;
        EXPECT_FLOAT_EQ (a.decaySeconds, b.decaySeconds) << i;
        EXPECT_FLOAT_EQ (a.sustain, b.sustain) << i;
        EXPECT_FLOAT_EQ (a.releaseSeconds, b.releaseSeconds) << i;
    }
    for (std::size_t s = 0; s < 32; ++s)
    {
        EXPECT_FLOAT_EQ (filled.seqSteps[s].velocity, defaults.seqSteps[s].velocity) << s;
        EXPECT_FLOAT_EQ (filled.seqSteps[s].gate, defaults.seqSteps[s].gate) << s;
        EXPECT_FLOAT_EQ (filled.seqSteps[s].probability, defaults.seqSteps[s].probability) << s;
        EXPECT_EQ (filled.seqSteps[s].ratchet, defaults.seqSteps[s].ratchet) << s;
    }
    for (std::size_t o = 0; o < 4; ++o)
    {
        const auto& a = filled.fmOperators[o];
        const auto& b = defaults.fmOperators[o];
        EXPECT_FLOAT_EQ (a.level, b.level) << o;
        EXPECT_FLOAT_EQ (a.attackSeconds, b.attackSeconds) << o;
    }
}
