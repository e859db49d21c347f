// The slots of the effective values: every ID resolved once into its
// parameter, stored value and place in the published frame, so that a refresh
// while a sound plays writes numbers instead of building strings and searching
// the parameter tree. Also the push of the values onto the bound controls.

#include "editor/EffectiveValues.h"
#include "editor/EditorVisibility.h"

#include "effects/ExtendedFxDescriptors.h"
#include "engine/scene/SceneCustomTargets.h"
#include "processor/KorvaneAudioProcessor.h"
#include "ui/ComponentProperties.h"
#include "ui/KorvaneDial.h"
#include "ui/ParameterBinding.h"
#include "ui/SliderVisibleStep.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

namespace props = kvane::ui::props;

namespace
{
juce::String number (int n) { return juce::String (n); }

// The IDs of oscillator n (1-4); oscillator 1 keeps its older names.
juce::String oscillatorId (int n, const char* suffix, const char* firstName)
{
    return n == 1 ? juce::String (firstName) : "osc" + number (n) + suffix;
}
// What a knob was last asked to be drawn with: its shown position (0-1),
// whether it stood apart from its own value, the text of its text box.
const juce::Identifier drawnPositionKey ("kvaneDrawnPosition"), drawnApartKey ("kvaneDrawnApart"), drawnTextKey ("kvaneDrawnText");
} // namespace

KorvaneAudioProcessorEditor::EffectiveValues::EffectiveValues (KorvaneAudioProcessor& p, ControlEnablement& e)
    : processor (p), enablement (e), evaluatedSnapshot (std::make_unique<kvane::SceneEvaluationState>()),
      liveInputs (std::make_unique<kvane::SceneEvaluationState>()), inputs (std::make_unique<kvane::EngineParameters>()),
      evaluated (std::make_unique<kvane::EngineParameters>()), display (std::make_unique<kvane::SceneEvaluationState>()),
      macros (std::make_unique<kvane::GlobalModulationResult>())
{
    qualityModeSlot = slotOf ("qualityMode");
    for (int r = 2; r < kvane::numSceneCustomTargets; ++r)
    {
        const auto& row = kvane::sceneCustomTargets[(std::size_t) r];
        const juce::String id (row.parameterId), unit (row.unit);
        sceneRows.push_back ({ slotOf (id), id.isNotEmpty() ? juce::Identifier (id) : juce::Identifier(),
                               unit == "%" || unit == "pan" ? 100.0f : 1.0f });
    }
    for (int n = 1; n <= 4; ++n)
        oscillators[(std::size_t) n - 1] = { slotOf (oscillatorId (n, "WavetablePosition", "wavetablePosition")),
                                             slotOf (oscillatorId (n, "CoarseSemitones", "coarseSemitones")),
                                             slotOf (oscillatorId (n, "FineCents", "fineCents")),
                                             slotOf (oscillatorId (n, "Pan", "pan")),
                                             slotOf (oscillatorId (n, "Gain", "oscillatorGain")),
                                             slotOf ("osc" + number (n) + "WarpAmount") };
    filters[0] = { slotOf ("filterCutoffHz"), slotOf ("filterResonance"),   slotOf ("filterDriveDb"),
                   slotOf ("filter1Mix"),     slotOf ("filterKeyTracking"), slotOf ("filter1CutoffSpread") };
    filters[1] = { slotOf ("filter2CutoffHz"), slotOf ("filter2Resonance"),   slotOf ("filter2DriveDb"),
                   slotOf ("filter2Mix"),      slotOf ("filter2KeyTracking"), slotOf ("filter2CutoffSpread") };
    legacyFx = { slotOf ("fxDistDriveDb"), slotOf ("fxDelayMix"), slotOf ("fxReverbMix"), slotOf ("fxChorusMix") };
    subGain = slotOf ("subGain");
    noiseGain = slotOf ("noiseGain");
    masterGain = slotOf ("masterGain");
    fmAmount = slotOf ("fmAmount");
    ringAmount = slotOf ("ringAmount");
    filterStereoSpread = slotOf ("filterStereoSpread");
    filterBalance = slotOf ("filterBalance");
    vectorAmount = slotOf ("vectorAmount");
    vectorX = slotOf ("vectorX");
    vectorY = slotOf ("vectorY");
    vectorSculptMode = slotOf ("vectorSculptMode");
    for (int s = 1; s <= 16; ++s)
    {
        const auto prefix = "fxSlot" + number (s);
        auto& slot = fxSlots[(std::size_t) s - 1];
        slot.input = slotOf (prefix + "InputDb");
        slot.output = slotOf (prefix + "OutputDb");
        slot.mix = slotOf (prefix + "Mix");
        slot.distortionDrive = slotOf (prefix + "DistDriveDb");
    }
}

KorvaneAudioProcessorEditor::EffectiveValues::~EffectiveValues() = default;

int KorvaneAudioProcessorEditor::EffectiveValues::findSlot (const juce::String& id) const
{
    const auto found = slotByName.find (id);
    return found != slotByName.end() ? found->second : -1;
}

int KorvaneAudioProcessorEditor::EffectiveValues::slotOf (const juce::String& id)
{
    if (const int found = findSlot (id); found >= 0)
        return found;
    auto& tree = processor.getParameterTree();
    Slot slot;
    slot.id = id;
    if (id.isNotEmpty())
        slot.key = juce::Identifier (id);
    slot.parameter = tree.getParameter (id);
    slot.stored = tree.getRawParameterValue (id);
    const int index = (int) slots.size();
    slots.push_back (std::move (slot));
    current.push_back (0.0);
    isSet.push_back (0);
    slotByName.emplace (id, index);
    return index;
}

void KorvaneAudioProcessorEditor::EffectiveValues::set (int slot, double value)
{
    if (! std::isfinite (value))
        return;
    auto& flag = isSet[(std::size_t) slot];
    if (flag == 0)
    {
        flag = 1;
        setOrder.push_back (slot);
    }
    current[(std::size_t) slot] = value;
}

void KorvaneAudioProcessorEditor::EffectiveValues::clearValues()
{
    for (const int slot : setOrder)
        isSet[(std::size_t) slot] = 0;
    setOrder.clear();
}

double KorvaneAudioProcessorEditor::EffectiveValues::getEffectiveValue (const juce::String& id) const
{
    if (const int slot = findSlot (id); slot >= 0 && isSet[(std::size_t) slot] != 0)
        return current[(std::size_t) slot];
    return raw (id);
}

void KorvaneAudioProcessorEditor::EffectiveValues::setEffectiveValue (const juce::String& id, double value)
{
    if (id.isNotEmpty() && std::isfinite (value))
        set (slotOf (id), value);
}

void KorvaneAudioProcessorEditor::EffectiveValues::resolveFxKindSlots (int slotIndex, int kind)
{
    auto& slot = fxSlots[(std::size_t) slotIndex];
    if (slot.kind == kind)
        return;
    slot.kind = kind;
    slot.generic.clear();
    const auto prefix = "fxSlot" + number (slotIndex + 1);
    // The four named parameters of the built-in characters, in the order the
    // display reads their offsets.
    const auto named = [&] (std::array<const char*, 4> suffixes) {
        for (std::size_t k = 0; k < 4; ++k)
            slot.named[k] = slotOf (prefix + suffixes[k]);
    };
    if (kind == 11)
        named ({ "ReactorTwist", "ReactorBodyHz", "ReactorBite", "ReactorCoupling" });
    else if (kind == 12)
        named ({ "FerrixMetal", "FerrixToneHz", "FerrixAttack", "FerrixRaw" });
    else if (kind == 13)
        named ({ "ThermionHeat", "ThermionBody", "ThermionPressure", "ThermionToneHz" });
    else if (kind >= 14)
    {
        const auto& descriptor = kvane::getExtendedFxDescriptor (kind);
        for (int m = 1; m <= descriptor.parameterCount; ++m)
        {
            const auto& parameter = descriptor.parameters[(std::size_t) m - 1];
            slot.generic.push_back ({ slotOf (prefix + descriptor.id + "P" + number (m)), juce::String (parameter.unit) == " Hz",
                                      parameter.minimum, parameter.maximum });
        }
    }
}

bool KorvaneAudioProcessorEditor::EffectiveValues::publishValues (juce::Component& editor)
{
    auto& frame = effectiveFrame->getProperties();
    // An entry no refresh set any more leaves the frame; the rest keep their order.
    const auto kept = (std::size_t) std::count_if (frameOrder.begin(), frameOrder.end(),
                                                   [this] (int slot) { return isSet[(std::size_t) slot] != 0; });
    if (kept != frameOrder.size())
    {
        std::vector<int> order;
        order.reserve (kept);
        for (const int slot : frameOrder)
            if (isSet[(std::size_t) slot] != 0)
                order.push_back (slot);
            else
            {
                frame.remove (slots[(std::size_t) slot].key);
                slots[(std::size_t) slot].framePosition = -1;
            }
        frameOrder = std::move (order);
        for (std::size_t k = 0; k < frameOrder.size(); ++k)
            slots[(std::size_t) frameOrder[k]].framePosition = (int) k;
    }

    // Values held to their parameters' ranges, written in place.
    auto& properties = editor.getProperties();
    bool changed = properties[props::kvaneEffectiveFrame].getDynamicObject() != effectiveFrame.get();
    for (const int index : setOrder)
    {
        auto& slot = slots[(std::size_t) index];
        auto& value = current[(std::size_t) index];
        if (slot.parameter != nullptr)
        {
            const auto& range = slot.parameter->getNormalisableRange();
            value = std::clamp (value, (double) range.start, (double) range.end);
        }
        if (slot.framePosition < 0)
        {
            slot.framePosition = frame.size();
            frameOrder.push_back (index);
            frame.set (slot.key, value);
            changed = true;
        }
        else if (auto* shown = frame.getVarPointerAt (slot.framePosition))
        {
            changed = changed || std::abs ((double) *shown - value) > 1e-6;
            *shown = value;
        }
    }
    if (properties[props::kvaneEffectiveFrame].getDynamicObject() != effectiveFrame.get())
        properties.set (props::kvaneEffectiveFrame, juce::var (effectiveFrame.get()));
    return changed;
}

bool KorvaneAudioProcessorEditor::EffectiveValues::isLocked (int index)
{
    auto& slot = slots[(std::size_t) index];
    if (slot.locked < 0)
        slot.locked = locks.isLocked (slot.id) ? 1 : 0;
    return slot.locked != 0;
}

void KorvaneAudioProcessorEditor::EffectiveValues::applyToControls()
{
    const auto& registry = kvane::ui::boundSliderRegistry();
    // Controls that are gone leave entries behind: forgotten once they outnumber the living.
    if (applied.size() > 2 * registry.size() + 64)
        applied.clear();
    for (const auto& bound : registry)
        if (bound.state == &processor.getParameterTree() && bound.control != nullptr)
            applyToControl (*bound.control);
}

void KorvaneAudioProcessorEditor::EffectiveValues::applyToControl (juce::Component& c)
{
    if (editorHasWindow && ! kvane::editor::isVisibleInHierarchy (c))
        return;
    auto& properties = c.getProperties();
    auto& known = applied[&c];
    if (const auto& boundId = properties[props::kvaneParameterId]; ! (known.id == boundId) || known.id.isVoid())
    {
        known = {};
        known.id = boundId;
        const auto id = boundId.toString();
        known.slot = id.isNotEmpty() ? slotOf (id) : -1;
    }
    if (known.slot < 0)
        return;
    const int slot = known.slot;

    if (auto* slider = dynamic_cast<juce::Slider*> (&c))
    {
        // The lock is one opinion of the control's one enablement owner; a
        // control that was never locked keeps whatever its rules say.
        const bool locked = isLocked (slot);
        const double effective = eff (slot), own = slider->getValue(), minimum = slider->getMinimum(), maximum = slider->getMaximum();
        auto* parent = slider->getParentComponent();
        // The drawing reads the positions of its last ask: a part of the
        // knob painted later (something over it asked) draws the pointer
        // where the rest of the knob shows it, not where it crept to since.
        const auto askToDraw = [&] (double shown, const kvane::ui::SliderLook& look) {
            const double position = slider->valueToProportionOfLength (shown);
            properties.set (props::kvaneEffectivePosition, position);
            if (std::abs (shown - slider->getValue()) > 1e-5)
                properties.set (props::kvaneModLivePosition, position);
            else
                properties.remove (props::kvaneModLivePosition);
            properties.set (drawnPositionKey, look.position);
            properties.set (drawnApartKey, look.apart);
            properties.set (drawnTextKey, look.text);
            slider->repaint();
            // A plain component (a page) draws nothing of its own: only
            // the slider's area of it changes. Repainting all of it would
            // repaint every control on the page whenever one knob moves.
            if (parent != nullptr && typeid (*parent) == typeid (juce::Component))
                parent->repaint (slider->getBoundsInParent());
        };
        if (known.valid && known.value == effective && known.ownValue == own && known.minimum == minimum && known.maximum == maximum
            && known.locked == locked && properties.contains (props::kvaneEffectiveValue))
        {
            // A value that came to rest within a step of where its knob was
            // drawn is drawn once more where it stands, as a fresh editor draws it.
            if (! known.drawnExactly)
            {
                known.drawnExactly = true;
                const double v = std::clamp (effective, minimum, maximum);
                askToDraw (v, kvane::ui::sliderLookFor (*slider, v));
            }
            return;
        }
        // A slider whose own value moved paints itself again whole.
        const bool ownMoved = known.valid && known.ownValue != own;
        known.valid = true;
        known.value = effective;
        known.ownValue = own;
        known.minimum = minimum;
        known.maximum = maximum;
        known.locked = locked;
        const bool wasLocked = (bool) properties.getWithDefault (props::kvaneSceneLocked, false);
        properties.set (props::kvaneSceneLocked, locked);
        if (locked != wasLocked)
            enablement.setSceneLocked (*slider, locked);

        const double v = std::clamp (effective, minimum, maximum);
        // A control just bound (or bound again) has no value yet, and no drawing of one.
        const bool shownBefore = properties.contains (props::kvaneEffectiveValue);
        const double old = shownBefore ? (double) properties[props::kvaneEffectiveValue] : v + 1.0;
        auto* dial = dynamic_cast<KorvaneDial*> (parent);
        // A dial shows the value as text in the boxed style, and in the plain
        // style while the knob has keyboard focus; otherwise only its caption.
        const bool readoutShown = dial != nullptr && (dial->largeReadout || slider->hasKeyboardFocus (true));
        const bool moved = std::abs (v - old) > 1e-6;
        const auto readoutBefore = readoutShown && moved ? dial->readoutText() : juce::String();
        properties.set (props::kvaneEffectiveValue, v);

        // The knob is drawn again only once what its drawing shows changed:
        // its modulated look came or went, its text box reads another number,
        // or its position moved a visible step from where it was last asked
        // to be drawn. A slow modulation moves most knobs by a fraction of a
        // pixel a tick, and each repaint draws the knob, its dial and the page
        // behind it for the same pixels. Measured from the last drawing, a
        // creep still shows as soon as it adds up to a step; a value that
        // comes back to the knob's own by less than a step still loses its
        // modulated look and its number.
        const auto look = kvane::ui::sliderLookFor (*slider, v);
        kvane::ui::SliderLook drawn;
        if (shownBefore && properties.contains (drawnPositionKey))
        {
            drawn.position = (double) properties[drawnPositionKey];
            drawn.apart = (bool) properties[drawnApartKey];
            drawn.text = properties[drawnTextKey].toString();
        }
        known.drawnExactly = ! shownBefore || ownMoved || kvane::ui::looksVisiblyDifferent (*slider, drawn, look)
                             || ! properties.contains (props::kvaneEffectivePosition);
        if (known.drawnExactly)
            askToDraw (v, look);
        if (moved)
        {
            if (dial != nullptr)
            {
                dial->updateTooltip();
                if (readoutShown && dial->readoutText() != readoutBefore)
                    dial->repaint();
            }
            else if (parent != nullptr && typeid (*parent) != typeid (juce::Component))
                parent->repaint(); // a component of its own kind may draw the value anywhere
        }
        return;
    }

    if (auto* box = dynamic_cast<juce::ComboBox*> (&c))
    {
        const int i = (int) std::lround (eff (slot));
        const auto text = i >= 0 && i < box->getNumItems() ? box->getItemText (i) : box->getText();
        if (text != properties[props::kvaneEffectiveChoiceText].toString())
        {
            properties.set (props::kvaneEffectiveChoiceText, text);
            box->repaint();
            for (auto* child : box->getChildren())
                child->repaint();
        }
    }
}
