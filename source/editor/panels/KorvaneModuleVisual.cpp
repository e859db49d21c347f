/*
 * Draws the picture of one module, chosen by kind and index, and repaints it only when something
 * it shows has changed. The constructor turns the list from watchedIdsFor into value pointers;
 * refreshIfChanged hashes the current values, with some processor state, into a signature and
 * compares it with the last one. A value comes from the effective frame found on this component or
 * a parent, or else from the parameter's atomic. The signature and the value getters share that
 * path, so what is compared is also what is read. paint then picks the drawing method by kind.
 */
#include "editor/panels/KorvaneModuleVisual.h"

#include "editor/EditorVisibility.h"
#include "editor/panels/KeptPicture.h"
#include "editor/panels/ModuleCard.h"
#include "editor/panels/ModuleVisualShapes.h"
#include "editor/panels/PhaseShapePicture.h"
#include "processor/KorvaneAudioProcessor.h"
#include "ui/ComponentProperties.h"
#include "ui/DrawingHelpers.h"
#include "ui/InterfaceLanguage.h"
#include "ui/KorvaneLookAndFeel.h"
#include "ui/TextSizePreference.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// The 64-bit FNV-1a constants. Signatures are compared only with earlier ones of the same object,
// so even an address may go into them.
constexpr std::uint64_t fnvOffset = 0xCBF29CE484222325ull;
constexpr std::uint64_t fnvPrime = 0x100000001B3ull;

// Takes the low byte first and always all eight, so zeros count too and the order matters: 1 then
// 2 gives another result than 2 then 1. The multiplication is meant to wrap.
std::uint64_t fold (std::uint64_t signature, std::uint64_t value) noexcept
{
    for (int byte = 0; byte < 8; ++byte)
        signature = (signature ^ ((value >> (8 * byte)) & 0xFFu)) * fnvPrime;
    return signature;
}

// Hashes the bit pattern, so the smallest change counts. 0.0 and -0.0 differ here, which costs no
// more than an extra repaint.
std::uint64_t foldFloat (std::uint64_t signature, float value) noexcept
{
    std::uint32_t bits = 0;
    std::memcpy (&bits, &value, sizeof bits);
    return fold (signature, bits);
}

// For example "osc", 2 and "WarpMode" give "osc2WarpMode".
juce::String numbered (const char* prefix, int n, const char* suffix) { return prefix + juce::String (n) + suffix; }
} // namespace

// The order of the list is binding, because getWatchedValue reads by position. New identifiers
// belong at the end of a kind's list, or the positions used for that kind must change with them.
juce::StringArray KorvaneModuleVisual::watchedIdsFor (int kind, int index)
{
    juce::StringArray ids;
    switch (kind)
    {
        case vectorCore:
        case vectorMotion:
            ids = { "vectorX", "vectorY", "vectorAmount", "vectorMotionEnabled", "vectorMotionShape",
                    "vectorMotionDepthX", "vectorMotionDepthY", "vectorMotionPhaseDegrees", "homeSceneBank",
                    "sceneCustomEnabled", "sceneOwnXY" };
            // After the 11 identifiers above come ten for each bank: the X position, four X
            // anchors, then the same for Y. scenePosition2Y is therefore at 11 + 2 * 10 + 5 = 36.
            for (int b = 0; b < 4; ++b)
                for (const char* axis : { "X", "Y" })
                {
                    ids.add ("scenePosition" + juce::String (b) + axis);
                    for (int a = 0; a < 4; ++a)
                        ids.add ("sceneAnchor" + juce::String (b) + juce::String (a) + axis);
                }
            break;
        case signalFlow:
            // What the diagram draws, and only that: the oscillators' levels
            // are no part of it, and their effective values move with every
            // frame of a vector motion.
            ids = { "filterRouting", "filterSplitMode", "filterStrictSerial", "osc1FilterRoute", "osc2FilterRoute",
                    "osc3FilterRoute", "osc4FilterRoute", "finishEnabled" };
            break;
        case oscillatorWarp:
        {
            // The index counts from 0 and the identifiers from 1. The first oscillator's position
            // has no number: index 0 gives wavetablePosition, index 1 osc2WavetablePosition.
            const int n = index + 1;
            ids = { numbered ("osc", n, "WarpMode"), numbered ("osc", n, "WarpAmount"),
                    index == 0 ? juce::String ("wavetablePosition") : numbered ("osc", n, "WavetablePosition") };
            break;
        }
        case unisonField:
            ids = { "unisonVoices", "detuneCents", "stereoSpread", "unisonCurve", "unisonRandomDetune", "unisonRandomPan" };
            break;
        case macrosA:
        case macrosB:
            for (int m = 1; m <= 8; ++m)
                ids.add (numbered ("macro", m, ""));
            break;
        case lfo:
            for (const char* suffix : { "Wave", "PhaseDegrees", "WaveExtension", "Polarity" })
                ids.add (numbered ("lfo", index + 1, suffix));
            break;
        case sequencer:
            ids.add ("seqLength");
            // Step s has its pitch at 1 + 3 * (s - 1), after the length at 0: step 5 starts at 13.
            for (int s = 1; s <= 32; ++s)
                for (const char* suffix : { "Pitch", "Velocity", "Gate" })
                    ids.add (numbered ("seq", s, suffix));
            break;
        case envelope:
            // The first envelope has names of its own. Both lists run attack, hold, decay,
            // sustain, release and then the three curves, so a position means the same for each
            // envelope.
            if (index == 0)
                ids = { "attackMs", "ampEnvHoldMs", "decayMs", "sustainPercent", "releaseMs", "ampEnvAttackCurve",
                        "ampEnvDecayCurve", "ampEnvReleaseCurve" };
            else
                for (const char* suffix : { "AttackMs", "HoldMs", "DecayMs", "Sustain", "ReleaseMs", "AttackCurve",
                                            "DecayCurve", "ReleaseCurve" })
                    ids.add (numbered ("env", index + 1, suffix));
            break;
        case fxFlow:
            // Slot s has its type at 2 * (s - 1) and its switch right after: slot 3 is at 4 and 5.
            for (int s = 1; s <= 16; ++s)
            {
                ids.add (numbered ("fxSlot", s, "Type"));
                ids.add (numbered ("fxSlot", s, "Enabled"));
            }
            break;
        default: break;
    }
    return ids;
}

// Clicks pass through to whatever lies beneath. The stored value pointers belong to the
// processor's parameter tree, so the processor must outlive this component.
KorvaneModuleVisual::KorvaneModuleVisual (KorvaneAudioProcessor& p, int visualKind, int visualIndex)
    : processor (p), kind (visualKind), index (visualIndex), watchedParameterIds (watchedIdsFor (visualKind, visualIndex))
{
    setInterceptsMouseClicks (false, false);
    setAccessible (false);
    setComponentID ("detail.visual." + juce::String (kind) + "." + juce::String (index));

    // The identifiers and value atomics are looked up once: the refresh
    // reads every watched value on each tick.
    auto& tree = processor.getParameterTree();
    watched.reserve ((size_t) watchedParameterIds.size());
    for (const auto& id : watchedParameterIds)
        watched.push_back ({ juce::Identifier (id), tree.getRawParameterValue (id) });
}

KorvaneModuleVisual::~KorvaneModuleVisual() = default;

// The search starts at this component, so the nearest frame wins. The pointer is borrowed from the
// property that owns the object: use it within the call and do not store it.
const juce::DynamicObject* KorvaneModuleVisual::findEffectiveFrame() const
{
    for (auto* c = static_cast<const juce::Component*> (this); c != nullptr; c = c->getParentComponent())
        if (auto* frame = c->getProperties()[kvane::ui::props::kvaneEffectiveFrame].getDynamicObject())
            return frame;
    return nullptr;
}

// A value in the frame takes precedence over the parameter's own setting. The const_cast only
// serves to reach getProperties; nothing is written.
float KorvaneModuleVisual::displayedValue (const Watched& w, const juce::DynamicObject* frame) const
{
    if (frame != nullptr)
        if (const auto* value = const_cast<juce::DynamicObject*> (frame)->getProperties().getVarPointer (w.id))
            return (float) static_cast<double> (*value);
    return w.raw != nullptr ? w.raw->load (std::memory_order_relaxed) : 0.0f;
}

float KorvaneModuleVisual::getWatchedValue (int position) const
{
    if (! juce::isPositiveAndBelow (position, (int) watched.size()))
        return 0.0f;
    return displayedValue (watched[(size_t) position], findEffectiveFrame());
}

// A watched identifier uses its stored pointer. Any other costs a lookup in the tree and is not in
// the signature, so a change in it alone brings no repaint.
float KorvaneModuleVisual::getDisplayedValue (const juce::String& parameterId) const
{
    const int position = watchedParameterIds.indexOf (parameterId);
    if (position >= 0)
        return getWatchedValue (position);
    const Watched w { juce::Identifier (parameterId), processor.getParameterTree().getRawParameterValue (parameterId) };
    return displayedValue (w, findEffectiveFrame());
}

// The custom scene is bank 3 and overrides the home bank, which is held to 0 to 2: a value of 5
// gives 2.
int KorvaneModuleVisual::getSceneBank() const
{
    if (getDisplayedValue ("sceneCustomEnabled") >= 0.5f)
        return 3;
    return std::clamp ((int) getDisplayedValue ("homeSceneBank"), 0, 2);
}

// The parameters are in percent and the result in fractions, so 25 becomes 0.25. With its own XY
// switched on, a scene uses its bank's position, such as scenePosition3X for the custom one.
juce::Point<float> KorvaneModuleVisual::getVectorPosition() const
{
    if (getDisplayedValue ("sceneOwnXY") >= 0.5f)
    {
        const auto bank = juce::String (getSceneBank());
        return { getDisplayedValue ("scenePosition" + bank + "X") * 0.01f,
                 getDisplayedValue ("scenePosition" + bank + "Y") * 0.01f };
    }
    return { getDisplayedValue ("vectorX") * 0.01f, getDisplayedValue ("vectorY") * 0.01f };
}

// Whatever a picture shows has to be folded in here, or a change in it stays unseen until
// something else changes. For the vector kinds it also updates displayedVectorPosition, so it is
// more than a query.
std::uint64_t KorvaneModuleVisual::computeSignature (const kvane::SceneEvaluationState& snapshot, bool live)
{
    const auto* frame = findEffectiveFrame();
    std::uint64_t s = fold (fnvOffset, (std::uint64_t) (std::uint32_t) kind);
    for (const auto& w : watched)
        s = foldFloat (s, displayedValue (w, frame));

    // The address stands for the table, so a swapped bank counts even when no watched value moved.
    if (kind == oscillatorWarp)
        s = fold (s, (std::uint64_t) (std::uintptr_t) processor.getOscillatorWavetableBank (std::clamp (index, 0, 3)).get());
    if (kind == fxFlow)
    {
        s = fold (s, (std::uint64_t) processor.getFxRoutingTopology());
        const int active = processor.getActiveFxSlotCount();
        s = fold (s, (std::uint64_t) active);
        for (int n = 0; n < active; ++n)
        {
            const int slot = processor.getActiveFxSlot (n);
            // The factor 4 keeps slot and branch apart for branches 0 to 3: slot 5 on branch 2
            // gives 22. The slots are folded in sequence, so a new order changes the signature
            // too.
            s = fold (s, (std::uint64_t) (std::uint32_t) (slot * 4 + processor.getFxSlotBranch (slot)));
        }
    }
    if (kind == macrosA || kind == macrosB)
        for (int m = 0; m < 8; ++m)
        {
            // Colours and names are not among the watched parameters, so they are added here.
            s = fold (s, (std::uint64_t) (std::uint32_t) processor.getMacroColour (m));
            s = fold (s, (std::uint64_t) processor.getMacroName (m).hashCode64());
        }
    if (kind == vectorCore || kind == vectorMotion)
    {
        // The engine's position is where a sounding voice stands; with no
        // note held the marker shows the settings the next note starts from.
        displayedVectorPosition = getVectorPosition();
        if (live && snapshot.activeVoiceCount > 0)
            displayedVectorPosition = { snapshot.displayVectorX, snapshot.displayVectorY };
        s = foldFloat (foldFloat (s, displayedVectorPosition.x), displayedVectorPosition.y);
    }
    return s == 0 ? 1 : s; // 0 stays "never refreshed"
}

// A hidden component returns before its signature is updated, so changes made in the meantime are
// found at the first refresh after it shows.
void KorvaneModuleVisual::refreshIfChanged (const kvane::SceneEvaluationState& snapshot, bool live)
{
    if (! kvane::editor::isVisibleInHierarchy (*this))
        return;
    const auto s = computeSignature (snapshot, live);
    if (s != stateSignature)
    {
        stateSignature = s;
        ++repaintRequests;
        repaint();
    }
}

// A negative accent index means that the macro has no accent, and the primary text colour is used.
juce::Colour KorvaneModuleVisual::macroColour (int macro, const kvane::ui::ThemePalette& palette) const
{
    const int accent = kvane::ui::visuals::macroAccentIndex (processor.getMacroColour (macro));
    return accent < 0 ? palette.textPrimary : palette.accent (accent);
}

void KorvaneModuleVisual::paint (juce::Graphics& g)
{
    const auto* lf = dynamic_cast<const KorvaneLookAndFeel*> (&getLookAndFeel());
    if (lf == nullptr)
        return;
    const auto& palette = lf->getPalette();
    const auto bounds = getLocalBounds().toFloat();
    const float x = bounds.getX(), y = bounds.getY(), w = bounds.getWidth(), h = bounds.getHeight();

    switch (kind)
    {
        // These kinds get the full bounds and return before the card is drawn. Envelope and LFO
        // are also told whether the height is above 60.
        case macrosA: paintMacroWall (g, bounds, palette); return;
        case envelope: paintEnvelope (g, bounds, palette, h > 60.0f); return;
        case lfo: paintLfo (g, bounds, palette, h > 60.0f); return;
        default: break;
    }

    // The sequencer gives up less height: of 60 it keeps 52, the others 36. The limits at 0 stop a
    // tiny component from getting a negative size, such as 20 - 28 for the width.
    const float p = kind == sequencer ? 4.0f : 12.0f;
    const juce::Rectangle<float> inner { x + 14.0f, y + p, std::max (0.0f, w - 28.0f), std::max (0.0f, h - 2.0f * p) };
    if (kind == oscillatorWarp)
    {
        // Its wave follows a modulated position or warp at every frame; the
        // card, title and grid are kept as a picture.
        const auto key = juce::String (kvane::ui::languageRevision()) + "|" + juce::String (kvane::ui::textSizePreference().revision)
                         + "|" + juce::String::toHexString ((juce::int64) palette.surface.getARGB() << 32 | palette.panelLow.getARGB())
                         + juce::String::toHexString ((juce::int64) palette.outline.getARGB() << 32 | palette.shadow.getARGB())
                         + juce::String::toHexString ((juce::int64) palette.textMuted.getARGB() << 32 | palette.accent0.getARGB())
                         + "|" + juce::String (palette.shadowAlpha);
        // The lambda must draw into its own context, not into g. What the still part depends on
        // belongs in the key, or an old picture stays. Each hex number holds two colours: FF101010
        // and FF202020 become ff101010ff202020.
        kvane::ui::drawKeptPicture (g, *this, key, [&] (juce::Graphics& still) {
            kvane::ui::drawCachedPanelSurface (still, { x + 0.5f, y + 0.5f, std::max (0.0f, w - 1.0f), std::max (0.0f, h - 1.0f) },
                                               palette, palette.accent0);
            kvane::ui::visuals::drawPhaseShapeFrame (still, inner, palette, index);
        });
        // Comes after the kept picture, which would otherwise cover the wave.
        paintPhaseShape (g, inner, palette);
        return;
    }
    // The card goes first because the drawing methods below paint on top of it.
    kvane::ui::drawCachedPanelSurface (g, { x + 0.5f, y + 0.5f, std::max (0.0f, w - 1.0f), std::max (0.0f, h - 1.0f) },
                                       palette, palette.accent0);
    switch (kind)
    {
        case vectorCore:
        case vectorMotion: paintVector (g, inner, palette); break;
        case signalFlow: paintSignalFlow (g, inner, palette); break;
        case unisonField: paintUnison (g, inner, palette); break;
        case macrosB: paintMacroLevels (g, inner, palette); break;
        case sequencer: paintSequencer (g, inner, palette); break;
        case fxFlow: paintFxFlow (g, inner, palette); break;
        default: break;
    }
}
