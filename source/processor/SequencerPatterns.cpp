// Sequencer patterns: copy and paste, clear, randomize, rotate and the eight
// stored banks of "PatternBanks". Every change is one named undo step.

#include "processor/KorvaneAudioProcessor.h"

#include <cmath>

namespace
{
// The names are part of the parameter IDs, and their order is the lane index used by the value
// tables in the clear and randomize methods; all three must change together.
const char* const laneNames[] = { "Pitch", "Velocity", "Gate", "Probability", "Ratchet", "Mod" };
constexpr int numLanes = 6;
constexpr int numSteps = 32;

juce::String laneId (int step, int lane)
{
    // Steps count from 0 in code and from 1 in the IDs: step 0, lane 2 is "seq1Gate".
    return "seq" + juce::String (step + 1) + laneNames[lane];
}

// The parameters a pattern consists of, in snapshot order: "seqRate",
// "seqLength", then the six lanes of steps 1 to 32.
const juce::StringArray& patternParameterIds()
{
    // Built once on first use and then shared: 2 + 32 * 6 = 194 IDs.
    static const juce::StringArray ids = [] {
        juce::StringArray list { "seqRate", "seqLength" };
        for (int step = 0; step < numSteps; ++step)
            for (int lane = 0; lane < numLanes; ++lane)
                list.add (laneId (step, lane));
        return list;
    }();
    return ids;
}

int clampBank (int bank) noexcept
{
    // An outside number goes to the nearest bank rather than failing, so 9 means index 7.
    return juce::jlimit (0, 7, bank);
}

// The "bankIndex" of a stored pattern; -1 when it has none or it is not a
// plain bank number (banks come from presets and projects).
int bankIndexOf (const juce::ValueTree& pattern)
{
    const auto v = static_cast<double> (pattern.getProperty ("bankIndex", -1));
    // The range test comes before the cast because converting a NaN or a huge double to int is
    // undefined.
    return std::isfinite (v) && v >= 0.0 && v <= 7.0 ? static_cast<int> (v) : -1;
}

void writeNormalised (juce::RangedAudioParameter& p, float normalised)
{
    // Each write is a complete gesture of its own, so the host sees a matched begin and end for
    // every parameter.
    p.beginChangeGesture();
    p.setValueNotifyingHost (normalised);
    p.endChangeGesture();
}

// Writes a plain value unless the normalised value would move by under 1e-6.
void writePlainIfChanged (juce::AudioProcessorValueTreeState& parameters, const juce::String& id, float plain)
{
    if (auto* p = parameters.getParameter (id))
    {
        const float normalised = p->convertTo0to1 (plain);
        // getValue is normalised, hence the conversion before comparing. Unchanged parameters
        // cause no gesture and no host notification.
        if (std::abs (normalised - p->getValue()) >= 1.0e-6f)
            writeNormalised (*p, normalised);
    }
}
} // namespace

//==============================================================================
void KorvaneAudioProcessor::beginNamedUndoStep (const juce::String& name)
{
    // The parameter tree records parameter values into the undo history from a
    // timer. Flushing first keeps earlier edits out of this step, and flushing
    // again at the end keeps this step's writes in it.
    parameters.copyState();
    // Must be paired with endNamedUndoStep; changes made in between are collected under this name.
    undoManager.beginNewTransaction (name);
}

void KorvaneAudioProcessor::endNamedUndoStep()
{
    parameters.copyState();
    // Opens a fresh unnamed transaction so that the user's next edit does not join the finished
    // step.
    undoManager.beginNewTransaction();
}

juce::ValueTree KorvaneAudioProcessor::createPatternSnapshot() const
{
    juce::ValueTree snapshot ("PatternSnapshot");
    // Values are stored normalised, 0-1, under their parameter IDs, which is the form
    // applyPatternSnapshot writes back. A parameter that does not exist is left out.
    for (const auto& id : patternParameterIds())
        if (const auto* p = parameters.getParameter (id))
            snapshot.setProperty (id, static_cast<double> (p->getValue()), nullptr);
    return snapshot;
}

void KorvaneAudioProcessor::applyPatternSnapshot (const juce::ValueTree& snapshot, const juce::String& undoName)
{
    // Returns before a step is opened, so an invalid snapshot leaves no trace in the undo history.
    if (! snapshot.isValid())
        return;

    // Snapshots come from presets and projects: only the sequencer's own
    // parameters may be written, whatever else the tree names.
    const auto& allowed = patternParameterIds();
    beginNamedUndoStep (undoName);
    // Goes by what the snapshot contains: a pattern parameter it lacks keeps its present value.
    for (int i = 0; i < snapshot.getNumProperties(); ++i)
    {
        const auto name = snapshot.getPropertyName (i).toString();
        // This also passes over "bankIndex" and "name", which storeSequencerBank adds to its
        // snapshots.
        if (! allowed.contains (name))
            continue;
        auto* p = parameters.getParameter (name);
        const auto value = static_cast<double> (snapshot.getProperty (name));
        if (p == nullptr || ! std::isfinite (value))
            continue;
        // An out-of-range value is held to the normalised range, so 1.4 is written as 1.0.
        writeNormalised (*p, static_cast<float> (juce::jlimit (0.0, 1.0, value)));
    }
    endNamedUndoStep();
}

juce::ValueTree KorvaneAudioProcessor::getPatternBanks()
{
    auto banks = parameters.state.getChildWithName ("PatternBanks");
    if (! banks.isValid())
    {
        banks = juce::ValueTree ("PatternBanks");
        // Adding the container is undoable too, so undoing the first store removes it again.
        // Loading and querying look it up themselves and never create it.
        parameters.state.appendChild (banks, &undoManager);
    }
    return banks;
}

//==============================================================================
void KorvaneAudioProcessor::copySequencerPattern()
{
    patternClipboard = createPatternSnapshot();
}

bool KorvaneAudioProcessor::pasteSequencerPattern()
{
    // Before the first copy the clipboard has no such type, and the call fails without an undo
    // step.
    if (! patternClipboard.hasType ("PatternSnapshot"))
        return false;
    applyPatternSnapshot (patternClipboard, "Paste sequencer pattern");
    return true;
}

void KorvaneAudioProcessor::clearSequencerPattern()
{
    // Plain values in the order of laneNames: pitch 0, velocity 100, gate 80, probability 100,
    // ratchet 1, mod 0. Rate and length are not touched.
    constexpr float cleared[numLanes] = { 0.0f, 100.0f, 80.0f, 100.0f, 1.0f, 0.0f };

    beginNamedUndoStep ("Clear sequencer pattern");
    for (int step = 0; step < numSteps; ++step)
        for (int lane = 0; lane < numLanes; ++lane)
            writePlainIfChanged (parameters, laneId (step, lane), cleared[lane]);
    endNamedUndoStep();
}

void KorvaneAudioProcessor::randomizeSequencerPattern()
{
    constexpr float pitches[12] = { -12.0f, -7.0f, -5.0f, -2.0f, 0.0f, 2.0f, 3.0f, 5.0f, 7.0f, 10.0f, 12.0f, 14.0f };
    auto& random = juce::Random::getSystemRandom();

    beginNamedUndoStep ("Randomize sequencer pattern");
    for (int step = 0; step < numSteps; ++step)
    {
        const int pitch = random.nextInt (12);
        const float r1 = random.nextFloat(), r2 = random.nextFloat(), r3 = random.nextFloat(),
                    r4 = random.nextFloat(), r5 = random.nextFloat();
        // nextFloat stays below 1, so velocity runs from 62 to 100, gate from 40 to 95 and
        // probability from 68 to 100. Ratchet tests the higher threshold first: about 6% of steps
        // get 3, 16% get 2 and the rest 1.
        const float values[numLanes] = { pitches[pitch], 62.0f + 38.0f * r1, 40.0f + 55.0f * r2, 68.0f + 32.0f * r3,
                                         r4 > 0.94f ? 3.0f : (r4 > 0.78f ? 2.0f : 1.0f), 100.0f * r5 };
        for (int lane = 0; lane < numLanes; ++lane)
            writePlainIfChanged (parameters, laneId (step, lane), values[lane]);
    }
    endNamedUndoStep();
}

void KorvaneAudioProcessor::rotateSequencerPattern (int direction)
{
    const auto* lengthValue = parameters.getRawParameterValue ("seqLength");
    const float length = lengthValue != nullptr ? lengthValue->load() : 0.0f;
    if (! std::isfinite (length) || length < 1.0f)
        return;
    // The length is capped before the cast so that a huge value still fits an int, then limited to
    // the existing steps. A length of 16.9 rotates 16 steps.
    const int count = std::min (static_cast<int> (std::min (length, 1000.0f)), numSteps);
    if (count <= 1)
        return;

    // All values are read before the first write, because each step written is also the source of
    // another.
    std::array<std::array<float, numLanes>, numSteps> before {};
    for (int step = 0; step < count; ++step)
        for (int lane = 0; lane < numLanes; ++lane)
            if (const auto* p = parameters.getParameter (laneId (step, lane)))
                before[(size_t) step][(size_t) lane] = p->getValue();

    const bool left = direction < 0;
    beginNamedUndoStep (left ? "Rotate sequencer left" : "Rotate sequencer right");
    for (int d = 0; d < count; ++d)
    {
        // Adding count before subtracting 1 keeps the remainder from going negative. With 8 steps,
        // rotating right fills step 0 from 7, and rotating left fills step 7 from 0. Steps beyond
        // the length stay as they are.
        const int source = left ? (d + 1) % count : (d + count - 1) % count;
        for (int lane = 0; lane < numLanes; ++lane)
            if (auto* p = parameters.getParameter (laneId (d, lane)))
                writeNormalised (*p, before[(size_t) source][(size_t) lane]);
    }
    endNamedUndoStep();
}

//==============================================================================
void KorvaneAudioProcessor::storeSequencerBank (int bank)
{
    const int b = clampBank (bank);
    beginNamedUndoStep ("Store sequencer bank " + juce::String (b + 1));

    // Fetched inside the open step, so a newly created container belongs to the same undo.
    auto banks = getPatternBanks();
    // Runs backwards because removing a child shifts the ones after it. It does not stop at the
    // first match, so duplicates from a loaded project go too.
    for (int i = banks.getNumChildren(); --i >= 0;)
        if (bankIndexOf (banks.getChild (i)) == b)
            banks.removeChild (i, &undoManager);

    auto snapshot = createPatternSnapshot();
    // Set before the snapshot joins the tree, so these need no undo entries; the append below
    // brings them along.
    snapshot.setProperty ("bankIndex", b, nullptr);
    snapshot.setProperty ("name", "Pattern " + juce::String (b + 1), nullptr);
    banks.appendChild (snapshot, &undoManager);

    endNamedUndoStep();
}

bool KorvaneAudioProcessor::loadSequencerBank (int bank)
{
    const int b = clampBank (bank);
    const auto banks = parameters.state.getChildWithName ("PatternBanks");
    for (const auto& child : banks)
    {
        // If several children carry the same index, the first one is loaded. An empty bank falls
        // through to false and opens no undo step.
        if (bankIndexOf (child) == b)
        {
            applyPatternSnapshot (child, "Load sequencer bank " + juce::String (b + 1));
            return true;
        }
    }
    return false;
}

bool KorvaneAudioProcessor::hasSequencerBank (int bank) const
{
    const int b = clampBank (bank);
    // Without a "PatternBanks" child the lookup yields an invalid tree with no children, so the
    // loop does not run.
    for (const auto& child : parameters.state.getChildWithName ("PatternBanks"))
        if (bankIndexOf (child) == b)
            return true;
    return false;
}
