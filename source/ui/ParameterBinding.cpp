/*
 * Ties sliders, combo boxes and buttons to processor parameters, so that a user's action becomes
 * one undo step and a parameter change shows in the control. An attach function builds a
 * ParameterBinding, whose attachment carries values and whose ActionSteps listens for user
 * actions; for sliders and combo boxes it also tags the control and enters it in a registry.
 * applyingParameter is set while a box or button is being updated from its parameter, so that the
 * change is not written back. Destroying the binding undoes the registration. The remaining
 * functions read effective values for display and turn numbers into text and back.
 */
#include "ui/ParameterBinding.h"

#include "ui/ComponentProperties.h"
#include "ui/FrameParameterValue.h"
#include "ui/TextHelpers.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace kvane::ui
{
namespace
{
// The registry holds plain binding pointers, which stay valid because the binding's destructor
// removes its entries. The control is held by a SafePointer and may go first.
void registerControl (const ParameterBinding* binding, juce::AudioProcessorValueTreeState& state,
                      juce::Component& control)
{
    boundSliderRegistry().push_back ({ binding, &state, juce::Component::SafePointer<juce::Component> (&control) });
}

void tagControl (juce::Component& control, const juce::String& parameterId)
{
    auto& properties = control.getProperties();
    properties.set (props::kvaneParameterId, parameterId);
    // A parameter without an accent leaves an accentRole already on the control as it is.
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

// The first source that applies wins: the stored title, then a button's text, then the component's
// title. A stored title is used even when it is empty, while an empty button text is passed over.
juce::String controlCaption (const juce::Component& control)
{
    // In English: the localising pass puts a translated accessible title on
    // controls that name themselves and on buttons (their text stays ours).
    const auto& properties = control.getProperties();
    if (properties.contains (props::kvaneAccessibleTitle))
        return properties[props::kvaneAccessibleTitle].toString();
    if (const auto* button = dynamic_cast<const juce::Button*> (&control); button != nullptr && button->getButtonText().isNotEmpty())
        return button->getButtonText();
    return control.getTitle();
}

// One opener serves the whole process, so it is given the parameter tree to tell processors apart.
// Living inside the function, it exists before its first use from any other static object.
UndoStepOpener& undoStepOpener()
{
    static UndoStepOpener opener;
    return opener;
}

void setUndoStepOpener (UndoStepOpener opener) { undoStepOpener() = std::move (opener); }

// Opens a step when a user action starts and closes it when it ends. A slider
// reports both ends of every action (JUCE wraps drags, typed values, keys,
// the wheel and double-click resets in drag notifications); a choice and a
// click are one moment, in which the step is opened, the value written and
// the step closed.
class ParameterBinding::ActionSteps : private juce::Slider::Listener,
                                      private juce::ComboBox::Listener,
                                      private juce::Button::Listener
{
public:
    // Each constructor sets one of the three pointers and leaves the others null, which the
    // destructor and caption rely on to find the control.
    ActionSteps (ParameterBinding& b, juce::Slider& s) : binding (b), slider (&s) { s.addListener (this); }
    ActionSteps (ParameterBinding& b, juce::ComboBox& c) : binding (b), box (&c) { c.addListener (this); }
    ActionSteps (ParameterBinding& b, juce::Button& t) : binding (b), button (&t) { t.addListener (this); }

    // The listener is removed through a plain pointer, so the control must still exist when its
    // binding is destroyed.
    ~ActionSteps() override
    {
        if (slider != nullptr)
            slider->removeListener (this);
        if (box != nullptr)
            box->removeListener (this);
        if (button != nullptr)
            button->removeListener (this);
    }

private:
    // Returns a token that keeps the undo step open for as long as it is held. With no opener set
    // it is null, and values are still written, only without a step.
    std::shared_ptr<void> open()
    {
        auto& opener = undoStepOpener();
        return opener ? opener (binding.state, binding.getParameterId(), caption()) : nullptr;
    }

    juce::String caption() const
    {
        const juce::Component* control = slider != nullptr ? (juce::Component*) slider
                                         : box != nullptr  ? (juce::Component*) box
                                                           : (juce::Component*) button;
        return control != nullptr ? controlCaption (*control) : juce::String();
    }

    // The token is kept in a member because the action spans two callbacks. If the binding goes in
    // the middle of a drag, the member's destruction lets the token go as well.
    void sliderDragStarted (juce::Slider*) override { step = open(); }
    void sliderDragEnded (juce::Slider*) override { step.reset(); }
    void sliderValueChanged (juce::Slider*) override {}

    void comboBoxChanged (juce::ComboBox*) override
    {
        // As JUCE's combo box attachment maps the selected index; nothing
        // selected writes nothing.
        const int index = box->getSelectedItemIndex();
        const int count = box->getNumItems();
        // While applyingParameter is set, the change came from the parameter and not from the
        // user, so no step is opened and nothing is written.
        if (index < 0 || binding.valueAttachment == nullptr || binding.applyingParameter)
            return;
        // Spreads the items evenly over 0-1: item 2 of 5 gives 2 / 4 = 0.5. A box with one item
        // gives 0 and avoids a division by zero.
        const float normalised = count > 1 ? (float) index / (float) (count - 1) : 0.0f;
        // The token needs a name: an unnamed one would be released at once, before the value is
        // written.
        const auto scoped = open();
        // The attachment takes a plain value, not a normalised one, hence the conversion.
        binding.valueAttachment->setValueAsCompleteGesture (binding.parameter->convertFrom0to1 (normalised));
    }

    void buttonClicked (juce::Button*) override
    {
        if (binding.valueAttachment == nullptr || binding.applyingParameter)
            return;
        const auto scoped = open();
        // A click writes the button's toggle state, 1 for on and 0 for off, converted to the
        // parameter's own range.
        binding.valueAttachment->setValueAsCompleteGesture (
            binding.parameter->convertFrom0to1 (button->getToggleState() ? 1.0f : 0.0f));
    }

    ParameterBinding& binding;
    juce::Slider* slider = nullptr;
    juce::ComboBox* box = nullptr;
    juce::Button* button = nullptr;
    std::shared_ptr<void> step;
};

ParameterBinding::ParameterBinding (juce::AudioProcessorValueTreeState& s, const juce::String& parameterId,
                                    juce::Slider& slider)
    : state (s), parameter (s.getParameter (parameterId))
{
    // An unknown parameter ID leaves the binding inert, with no attachment and no ActionSteps, and
    // its control works on unbound.
    if (parameter == nullptr)
        return;
    // No undo manager for JUCE's attachment: it would open unnamed
    // transactions of its own inside ours.
    sliderAttachment = std::make_unique<juce::SliderParameterAttachment> (*parameter, slider, nullptr);
    steps = std::make_unique<ActionSteps> (*this, slider);
}

ParameterBinding::ParameterBinding (juce::AudioProcessorValueTreeState& s, const juce::String& parameterId,
                                    juce::ComboBox& box)
    : state (s), parameter (s.getParameter (parameterId))
{
    if (parameter == nullptr)
        return;
    juce::Component::SafePointer<juce::ComboBox> safeBox (&box);
    // The box shows the parameter (the item of its index) and tells its
    // listeners, as JUCE's combo box attachment does; the box's own changes
    // are written by ActionSteps.
    valueAttachment = std::make_unique<juce::ParameterAttachment> (
        *parameter,
        [this, safeBox] (float plain) {
            // The attachment may call back after the box has been deleted; the SafePointer is then
            // null.
            if (safeBox == nullptr)
                return;
            const int count = safeBox->getNumItems();
            // The reverse of the mapping in comboBoxChanged: 0.5 with 5 items gives 0.5 x 4 = item
            // 2. Rounding absorbs small float errors.
            const int index = count > 1 ? juce::roundToInt (parameter->convertTo0to1 (plain) * (float) (count - 1)) : 0;
            if (safeBox->getSelectedItemIndex() == index)
                return;
            // The notification must be synchronous: comboBoxChanged then runs while the flag is
            // still set. A later one would find it cleared and write the value back as a user's
            // action.
            const juce::ScopedValueSetter<bool> showing (applyingParameter, true);
            safeBox->setSelectedItemIndex (index, juce::sendNotificationSync);
        },
        nullptr);
    // The present value is shown before ActionSteps starts to listen, so setting up the control is
    // not taken for a choice.
    valueAttachment->sendInitialUpdate();
    steps = std::make_unique<ActionSteps> (*this, box);
}

ParameterBinding::ParameterBinding (juce::AudioProcessorValueTreeState& s, const juce::String& parameterId,
                                    juce::Button& button)
    : state (s), parameter (s.getParameter (parameterId))
{
    if (parameter == nullptr)
        return;
    juce::Component::SafePointer<juce::Button> safeButton (&button);
    valueAttachment = std::make_unique<juce::ParameterAttachment> (
        *parameter,
        [this, safeButton] (float plain) {
            if (safeButton == nullptr)
                return;
            const juce::ScopedValueSetter<bool> showing (applyingParameter, true);
            // A synchronous notification also calls buttonClicked, which returns early because the
            // flag is set. Values from 0.5 upwards count as on.
            safeButton->setToggleState (parameter->convertTo0to1 (plain) >= 0.5f, juce::sendNotificationSync);
        },
        nullptr);
    valueAttachment->sendInitialUpdate();
    steps = std::make_unique<ActionSteps> (*this, button);
}

ParameterBinding::~ParameterBinding()
{
    // The listeners go first, while the attachments they write through still exist.
    steps.reset();
    releaseParameterControl (this);
}

juce::String ParameterBinding::getParameterId() const
{
    return parameter != nullptr ? parameter->getParameterID() : juce::String();
}

std::vector<BoundControl>& boundSliderRegistry()
{
    static std::vector<BoundControl> registry;
    return registry;
}

// A binding is returned, and the slider tagged and registered, even when the parameter does not
// exist. Destroy an older binding of the same slider before this call: its release clears the
// binding properties on the control, including those just set here.
std::unique_ptr<ParameterBinding> attachParameterSlider (juce::AudioProcessorValueTreeState& state,
                                                         const juce::String& parameterId, juce::Slider& slider)
{
    auto binding = std::make_unique<ParameterBinding> (state, parameterId, slider);
    tagControl (slider, parameterId);
    // Values left from an earlier binding would otherwise be shown for the new parameter, as
    // effectiveSliderValue prefers the stored one.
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

// Unlike sliders and boxes, the button is neither tagged nor registered here; tagParameterButton
// does the tagging.
std::unique_ptr<ParameterBinding> attachButton (juce::AudioProcessorValueTreeState& state,
                                                const juce::String& parameterId, juce::Button& button)
{
    return std::make_unique<ParameterBinding> (state, parameterId, button);
}

// An empty ID takes the tag off again. Releasing a binding does not do so for a button attached
// here, since it has no registry entry.
void tagParameterButton (juce::Button& button, const juce::String& parameterId)
{
    auto& properties = button.getProperties();
    if (parameterId.isEmpty())
        properties.remove (props::kvaneParameterId);
    else
        properties.set (props::kvaneParameterId, parameterId);
}

// Does nothing for a binding that was never registered, so the destructor can call it in every
// case.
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
        // erase returns the entry after the removed one, so the loop must not step forward as
        // well.
        it = registry.erase (it);
    }
}

// Maps a parameter to its modulation source's accent by the start of its ID: "lfo1RateHz" gives 1
// and "env2AttackMs" 4. Some sources share an accent, such as lfo4 and mseg2 with 2. -1 means that
// the parameter belongs to none of them.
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

// Call this after attaching the parameter: it reads the slider's limits, and JUCE's slider
// attachment sets a range of its own that would replace the one made here.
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

    // The value to stand at the middle of the travel: 1 for rates, 10 for slew, 250 for the other
    // times.
    const double centre = lfoRate ? 1.0 : lfoSlew ? 10.0 : 250.0;
    const double lo = slider.getMinimum(), hi = slider.getMaximum();
    // The centre must lie strictly inside the range. At the lower end the logarithm below would be
    // of 0, and at the upper end its value 0 would be the divisor.
    if (centre > lo && centre < hi)
    {
        juce::NormalisableRange<double> range (lo, hi, slider.getInterval());
        // Solves proportion ^ skew = 0.5 for the centre. With a range of 0-4000 and centre 250 the
        // proportion is 0.0625, so the skew is 0.25.
        range.skew = std::log (0.5) / std::log ((centre - lo) / (hi - lo));
        slider.setNormalisableRange (range);
    }
    if (id == "releaseMs" || id.endsWith ("ReleaseMs"))
        slider.setTooltip ("Release runs from the current envelope level to zero after Note Off. A zero level has no "
                           "tail. ENV 2-4 act while the AMP envelope keeps the voice alive.");
}

// Building the Identifier looks the text up in JUCE's string pool, so code that asks often does
// better to keep one and call the other overload.
double getFrameParameterValue (const juce::Component& component, const juce::String& parameterId, double fallback,
                               bool wantStatic)
{
    return getFrameParameterValue (component, juce::Identifier (parameterId), fallback, wantStatic);
}

double getFrameParameterValue (const juce::Component& component, const juce::Identifier& id, double fallback, bool wantStatic)
{
    const auto& key = wantStatic ? props::kvaneStaticFrame : props::kvaneEffectiveFrame;
    // Searches from the component outwards, and the nearest frame that holds the parameter wins. A
    // frame without it does not end the search.
    for (auto* c = &component; c != nullptr; c = c->getParentComponent())
        if (auto* frame = c->getProperties()[key].getDynamicObject())
            if (frame->hasProperty (id))
                return static_cast<double> (frame->getProperty (id));
    return fallback;
}

double effectiveSliderValue (const juce::Slider& slider)
{
    // During a press the slider's own value is used, so the display follows the hand and not a
    // stored effective value.
    if (slider.isMouseButtonDown())
        return slider.getValue();
    return static_cast<double> (slider.getProperties().getWithDefault (props::kvaneEffectiveValue, slider.getValue()));
}

// The compact form shortens large Hz and ms values and limits the decimals. Units or sizes with no
// compact rule, such as 50 Hz, fall through to the full form at the end.
juce::String formatParameterValue (double value, double step, const juce::String& unit, bool compact)
{
    if (compact)
    {
        const double magnitude = std::abs (value);
        if (unit == "Hz" && magnitude >= 1000.0)
            return formatNumber (value / 1000.0, 0.01) + " kHz";
        if (unit == "ms" && magnitude >= 1000.0)
            return formatNumber (value / 1000.0, 0.01) + " s";
        // The larger step wins: a step of 0.01 is shown to 0.1, while a step of 1 stays 1.
        if (unit == "%" || unit == "dB" || unit == "ct")
            return formatNumber (value, juce::jmax (0.1, step)) + " " + unit;
        // Values of 1000 and more have already returned above, so ms here means less than a
        // second.
        if ((unit == "Hz" && magnitude >= 100.0) || unit == "ms")
            return formatNumber (value, juce::jmax (0.1, step)) + " " + unit;
        if (unit == "x")
            return formatNumber (value, juce::jmax (0.01, step)) + " x";
    }
    return formatNumber (value, step) + (unit.isNotEmpty() ? " " + unit : juce::String());
}

// Accepts a whole text that is one finite number, with a comma or a point: "1,5" gives 1.5 and
// "1e3" 1000. A unit or a second separator, as in "5 Hz" or "1,000.5", gives nothing.
std::optional<double> parseTypedValue (const juce::String& typed)
{
    auto text = typed.trim().replaceCharacter (',', '.');
    if (text.startsWithChar ('+'))
    {
        // from_chars takes no leading plus, so it is cut off. A second sign is refused, or "+-5"
        // would pass as -5.
        text = text.substring (1);
        if (text.startsWithChar ('+') || text.startsWithChar ('-'))
            return std::nullopt;
    }
    if (text.isEmpty())
        return std::nullopt;
    const auto utf8 = text.toStdString();
    // from_chars, not strtod: a host may switch the process's numbers to a
    // comma decimal point, and strtod would then stop at the '.' every
    // typed comma has become. It also takes "inf" and "nan"; only decimal
    // and exponent notation are ours.
    double value = 0.0;
    const auto [end, error] = std::from_chars (utf8.data(), utf8.data() + utf8.size(), value);
    // Stopping before the end means that text is left over, and a number too large for a double,
    // such as "1e999", comes back as an error.
    if (error != std::errc() || end != utf8.data() + utf8.size() || ! std::isfinite (value)
        || text.containsAnyOf ("xXnNiI"))
        return std::nullopt;
    return value;
}
} // namespace kvane::ui
