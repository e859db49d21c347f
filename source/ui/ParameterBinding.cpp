#include "ui/ParameterBinding.h"

#include "ui/ComponentProperties.h"
#include "ui/TextHelpers.h"

#include <cmath>
#include <cstdlib>

namespace kvane::ui
{
namespace
{
void registerControl (const ParameterBinding* binding, juce::AudioProcessorValueTreeState& state,
                      juce::Component& control)
{
    boundSliderRegistry().push_back ({ binding, &state, juce::Component::SafePointer<juce::Component> (&control) });
}

void tagControl (juce::Component& control, const juce::String& parameterId)
{
    auto& properties = control.getProperties();
    properties.set (props::kvaneParameterId, parameterId);
    const int accent = getModulationSourceAccentIndex (parameterId);
    if (accent >= 0)
        properties.set (props::accentRole, accent);
}

bool endsWithAny (const juce::String& s, std::initializer_list<const char*> suffixes)
{
    for (auto* suffix : suffixes)
        if (s.endsWith (suffix))
            return true;
    return false;
}
} // namespace

ParameterBinding::ParameterBinding (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId,
                                    juce::Slider& slider)
    : sliderAttachment (std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (state, parameterId,
                                                                                                 slider))
{
}

ParameterBinding::ParameterBinding (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId,
                                    juce::ComboBox& box)
    : comboAttachment (std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (state, parameterId,
                                                                                                 box))
{
}

ParameterBinding::~ParameterBinding()
{
    releaseParameterControl (this);
}

std::vector<BoundControl>& boundSliderRegistry()
{
    static std::vector<BoundControl> registry;
    return registry;
}

std::unique_ptr<ParameterBinding> attachParameterSlider (juce::AudioProcessorValueTreeState& state,
                                                         const juce::String& parameterId, juce::Slider& slider)
{
    auto binding = std::make_unique<ParameterBinding> (state, parameterId, slider);
    tagControl (slider, parameterId);
    slider.getProperties().remove (props::kvaneEffectiveValue);
    slider.getProperties().remove (props::kvaneEffectivePosition);
    registerControl (binding.get(), state, slider);
    return binding;
}

std::unique_ptr<ParameterBinding> attachComboBox (juce::AudioProcessorValueTreeState& state,
                                                  const juce::String& parameterId, juce::ComboBox& box)
{
    auto binding = std::make_unique<ParameterBinding> (state, parameterId, box);
    tagControl (box, parameterId);
    box.getProperties().remove (props::kvaneEffectiveChoiceText);
    registerControl (binding.get(), state, box);
    return binding;
}

void releaseParameterControl (const ParameterBinding* binding)
{
    auto& registry = boundSliderRegistry();
    for (auto it = registry.begin(); it != registry.end();)
    {
        if (it->binding != binding)
        {
            ++it;
            continue;
        }
        if (auto* control = it->control.getComponent())
            for (const auto* key : props::bindingKeys)
                control->getProperties().remove (*key);
        it = registry.erase (it);
    }
}

int getModulationSourceAccentIndex (const juce::String& id)
{
    if (id.startsWith ("ampEnv") || id == "attackMs" || id == "decayMs" || id == "sustainPercent"
        || id == "releaseMs" || id == "velocityAmount")
        return 0;
    static const std::pair<const char*, int> prefixes[] = {
        { "lfo1", 1 }, { "lfo2", 3 }, { "lfo3", 7 }, { "lfo4", 2 },  { "env2", 4 },
        { "env3", 5 }, { "env4", 0 }, { "mseg1", 6 }, { "mseg2", 2 },
    };
    for (const auto& [prefix, accent] : prefixes)
        if (id.startsWith (prefix))
            return accent;
    return -1;
}

void configureParameterSlider (juce::Slider& slider, const juce::String& id)
{
    const int accent = getModulationSourceAccentIndex (id);
    if (accent >= 0)
        slider.getProperties().set (props::accentRole, accent);

    const bool envelopeTime =
        id == "attackMs" || id == "decayMs" || id == "releaseMs" || id == "ampEnvHoldMs"
        || ((id.startsWith ("env2") || id.startsWith ("env3") || id.startsWith ("env4"))
            && endsWithAny (id, { "AttackMs", "HoldMs", "DecayMs", "ReleaseMs" }));
    const bool lfo = id.startsWith ("lfo");
    const bool lfoDelay = lfo && endsWithAny (id, { "DelayMs", "FadeInMs" });
    const bool lfoSlew = lfo && id.endsWith ("SlewMs");
    const bool lfoRate = lfo && endsWithAny (id, { "RateHz", "RateHz2" });
    if (! (envelopeTime || lfoDelay || lfoSlew || lfoRate))
        return;

    const double centre = lfoRate ? 1.0 : lfoSlew ? 10.0 : 250.0;
    const double lo = slider.getMinimum(), hi = slider.getMaximum();
    if (centre > lo && centre < hi)
    {
        juce::NormalisableRange<double> range (lo, hi, slider.getInterval());
        range.skew = std::log (0.5) / std::log ((centre - lo) / (hi - lo));
        slider.setNormalisableRange (range);
    }
    if (id == "releaseMs" || id.endsWith ("ReleaseMs"))
        slider.setTooltip ("Release runs from the current envelope level to zero after Note Off. A zero level has no "
                           "tail. ENV 2-4 act while the AMP envelope keeps the voice alive.");
}

double getFrameParameterValue (const juce::Component& component, const juce::String& parameterId, double fallback,
                               bool wantStatic)
{
    const auto& key = wantStatic ? props::kvaneStaticFrame : props::kvaneEffectiveFrame;
    const juce::Identifier id (parameterId);
    for (auto* c = &component; c != nullptr; c = c->getParentComponent())
        if (auto* frame = c->getProperties()[key].getDynamicObject())
            if (frame->hasProperty (id))
                return static_cast<double> (frame->getProperty (id));
    return fallback;
}

double effectiveSliderValue (const juce::Slider& slider)
{
    if (slider.isMouseButtonDown())
        return slider.getValue();
    return static_cast<double> (slider.getProperties().getWithDefault (props::kvaneEffectiveValue, slider.getValue()));
}

juce::String formatParameterValue (double value, double step, const juce::String& unit, bool compact)
{
    if (compact)
    {
        const double magnitude = std::abs (value);
        if (unit == "Hz" && magnitude >= 1000.0)
            return formatNumber (value / 1000.0, 0.01) + " kHz";
        if (unit == "ms" && magnitude >= 1000.0)
            return formatNumber (value / 1000.0, 0.01) + " s";
        if (unit == "%" || unit == "dB" || unit == "ct")
            return formatNumber (value, juce::jmax (0.1, step)) + " " + unit;
        if ((unit == "Hz" && magnitude >= 100.0) || unit == "ms")
            return formatNumber (value, juce::jmax (0.1, step)) + " " + unit;
        if (unit == "x")
            return formatNumber (value, juce::jmax (0.01, step)) + " x";
    }
    return formatNumber (value, step) + (unit.isNotEmpty() ? " " + unit : juce::String());
}

std::optional<double> parseTypedValue (const juce::String& typed)
{
    auto text = typed.trim().replaceCharacter (',', '.');
    if (text.startsWithChar ('+'))
    {
        text = text.substring (1);
        if (text.startsWithChar ('+') || text.startsWithChar ('-'))
            return std::nullopt;
    }
    if (text.isEmpty())
        return std::nullopt;
    const auto utf8 = text.toStdString();
    char* end = nullptr;
    const double value = std::strtod (utf8.c_str(), &end);
    // strtod also takes hexadecimal, "inf" and "nan"; only decimal and
    // exponent notation are ours.
    if (end != utf8.c_str() + utf8.size() || ! std::isfinite (value)
        || text.containsAnyOf ("xXnNiI"))
        return std::nullopt;
    return value;
}
} // namespace kvane::ui
