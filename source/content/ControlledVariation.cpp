/*
 * Plans random or mutated parameter values without applying them. Each candidate is first filtered
 * by its kind, id and group, then by the locks, and what remains draws from one random sequence
 * started by the seed. Stepped parameters move to another step, continuous ones blend towards a
 * random value or shift slightly. The sequence is shared by all candidates, so their order and the
 * number of draws each one takes are part of the result.
 */
#include "content/ControlledVariation.h"

#include "processor/OscillatorSlotRules.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace kvane
{
namespace
{
using Texts = std::initializer_list<const char*>;

bool startsWith (const std::string& text, const char* prefix)
{
    return text.rfind (prefix, 0) == 0;
}

bool startsWithAny (const std::string& text, Texts prefixes)
{
    for (auto* p : prefixes)
        if (startsWith (text, p))
            return true;
    return false;
}

bool equalsAny (const std::string& text, Texts names)
{
    for (auto* n : names)
        if (text == n)
            return true;
    return false;
}

bool containsAny (const std::string& text, Texts parts)
{
    for (auto* p : parts)
        if (text.find (p) != std::string::npos)
            return true;
    return false;
}

// Stepped parameters worth re-rolling: engines, shapes, waves and filter
// models. Other choices (routing, modes, switches) would break a sound.
bool isWhitelistedStepped (const std::string& id)
{
    if (equalsAny (id, { "subWaveform", "noiseType", "noiseExtension", "fm4Algorithm" }))
        return true;
    if (startsWith (id, "osc") && containsAny (id, { "WarpMode", "Engine", "SourceShape" }))
        return true;
    if (startsWith (id, "lfo") && containsAny (id, { "Wave" }))
        return true;
    return id.size() >= 6 && startsWith (id, "filter")
           && containsAny (id, { "Model", "Response", "Slope", "DriveStyle", "Type" });
}

// The unit value of a draw, in single precision as the plan is defined.
float unitOf (std::uint32_t draw) noexcept
{
    // The largest draws round up to 2^32 when converted to float, so the result can be exactly 1.0
    // and the range is 0 to 1 inclusive.
    return static_cast<float> (draw) * 2.3283064365386963e-10f; // 2^-32
}
} // namespace

// The section decides first, and the id's prefix is consulted only when no section rule matches.
// An id starting with "filter" in a section starting with "FX" therefore belongs to the effects
// group.
VariationGroup classifyParameterGroup (const std::string& section, const std::string& id)
{
    if (startsWith (section, "OSC ") || equalsAny (section, { "Unison", "Sub / Noise", "Cross Mod", "Rizovi Dire" }))
        return VariationGroup::OscillatorGroup;
    if (startsWith (section, "Filter"))
        return VariationGroup::FilterGroup;
    if (section == "Modulation Matrix" || startsWithAny (section, { "LFO ", "ENV ", "MSEG " }))
        return VariationGroup::ModulationGroup;
    if (startsWith (section, "FX"))
        return VariationGroup::EffectsGroup;
    if (startsWith (section, "Performance"))
        return VariationGroup::PerformanceGroup;
    if (equalsAny (section, { "Amp", "Voice" }))
        return VariationGroup::VoiceGroup;
    if (startsWith (id, "fx"))
        return VariationGroup::EffectsGroup;
    if (startsWithAny (id, { "mod", "lfo", "env", "mseg" }))
        return VariationGroup::ModulationGroup;
    if (startsWith (id, "filter"))
        return VariationGroup::FilterGroup;
    if (startsWithAny (id, { "arp", "seq", "chord" }))
        return VariationGroup::PerformanceGroup;
    return VariationGroup::ExcludedGroup;
}

bool isVariableParameter (const VariationCandidate& c)
{
    // Fewer than two steps must be refused here: the planner divides by numSteps - 1 and takes a
    // remainder by it.
    if (c.discrete && (! isWhitelistedStepped (c.parameterId) || c.numSteps < 2))
        return false;
    return std::isfinite (c.value) && ! c.parameterId.empty()
           && ! equalsAny (c.parameterId, { "masterGain", "qualityMode", "performanceTempoBpm" })
           && ! containsAny (c.parameterId, { "CC", "SynthTargetCode" })
           && classifyParameterGroup (c.sectionName, c.parameterId) != VariationGroup::ExcludedGroup;
}

std::vector<VariationChange> planControlledVariation (const std::vector<VariationCandidate>& candidates,
                                                      const ControlledVariationRequest& request)
{
    std::vector<VariationChange> plan;
    // Written so that a NaN amount counts as nothing to do.
    const float c = request.amount > 0.0f ? std::min (request.amount, 1.0f) : 0.0f;
    if (! (c > 0.0f))
        return plan;
    plan.reserve (candidates.size());

    // Seed 0 is replaced by a fixed number, so it gives the same plan as that number would.
    std::uint32_t state = request.seed != 0 ? request.seed : 2654435769u;
    const auto draw = [&state] { return state = oscillatorslots::nextRandomState (state); };

    for (const auto& candidate : candidates)
    {
        if (! isVariableParameter (candidate))
            continue;
        const auto group = static_cast<int> (classifyParameterGroup (candidate.sectionName, candidate.parameterId));
        // A locked candidate is skipped before it draws, so changing a lock also shifts the random
        // numbers that later candidates receive. The bound on group keeps the index inside the six
        // locks.
        if (group >= 6 || request.locks[static_cast<size_t> (group)])
            continue;

        const float v = std::clamp (candidate.value, 0.0f, 1.0f);
        const float u1 = unitOf (draw());
        float next = v;

        if (candidate.discrete)
        {
            // The amount acts as the chance of a change: at 0.25 about a quarter of the stepped
            // candidates get past this. One that stops here has used one draw, one that goes on
            // uses two.
            if (u1 > c)
                continue;
            const int s = candidate.numSteps - 1;
            // Nearest current step: with 5 steps s is 4, and a value of 0.5 gives w = 2.
            const int w = static_cast<int> (std::round (static_cast<float> (s) * v));
            const std::uint32_t d2 = draw();
            int step;
            if (request.randomize)
            {
                // Picks among the other steps with equal weight by leaving a gap at w. With s = 4
                // and w = 2, r runs from 0 to 3 and gives steps 0, 1, 3 and 4.
                const int r = static_cast<int> (d2 % static_cast<std::uint32_t> (s));
                step = r < w ? r : r + 1;
            }
            else
            {
                // Mutating moves one step up or down by the draw's lowest bit. At either end the
                // clamp can hold the step where it is, and the threshold below then drops an
                // unchanged value.
                step = std::clamp ((d2 & 1u) != 0 ? w + 1 : w - 1, 0, s);
            }
            next = static_cast<float> (step) / static_cast<float> (s);
        }
        else if (request.randomize)
        {
            // No chance test here: the amount sets how far the value travels. From 0.2 with amount
            // 0.5 and a draw of 0.8 it reaches 0.5.
            next = v + c * (u1 - v);
        }
        else
        {
            if (u1 > c)
                continue;
            const float u2 = unitOf (draw());
            // The shift is at most 0.22 times the amount either way. With u2 = 0.75, amount 0.5
            // and v = 0.4 it adds 0.055 and gives 0.455.
            next = ((u2 * 2.0f - 1.0f) * 0.22f) * c + v;
        }

        next = std::clamp (next, 0.0f, 1.0f);
        // Leaves out changes too small to matter, so the plan may be shorter than the list of
        // candidates; it keeps their order.
        if (std::abs (next - v) >= 0.000001f)
            plan.push_back ({ candidate.catalogueIndex, next });
    }
    return plan;
}
} // namespace kvane
