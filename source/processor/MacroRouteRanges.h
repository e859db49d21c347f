#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>

namespace kvane
{
// The range a macro drives one modulation route over, -1..1 each way.
struct MacroRouteRange
{
    bool enabled = false;
    float minimum = 0.0f;
    float maximum = 0.0f;
};

// The audio side's copy of the per-route macro ranges of "Macro2State". The
// message thread writes it and the audio thread reads it once per block, so
// every field is an atomic: a block may see a route half updated (the next
// block sees it whole), but never a torn value.
class MacroRouteRangeCache
{
public:
    static constexpr int numRoutes = 64;

    static float clampRange (float v) noexcept { return std::isfinite (v) ? std::clamp (v, -1.0f, 1.0f) : 0.0f; }

    MacroRouteRange get (int route) const noexcept
    {
        const auto r = index (route);
        return { enabled[r].load (std::memory_order_relaxed), minimum[r].load (std::memory_order_relaxed),
                 maximum[r].load (std::memory_order_relaxed) };
    }

    void set (int route, const MacroRouteRange& range) noexcept
    {
        const auto r = index (route);
        minimum[r].store (clampRange (range.minimum), std::memory_order_relaxed);
        maximum[r].store (clampRange (range.maximum), std::memory_order_relaxed);
        enabled[r].store (range.enabled, std::memory_order_relaxed);
        changes.fetch_add (1, std::memory_order_release);
    }

    // Moves with every set: a block that reads the ranges after seeing a
    // count sees them at least as new as that count.
    std::uint32_t getChangeCount() const noexcept { return changes.load (std::memory_order_acquire); }

    // Reloads every route from a "Macro2State" tree; an invalid tree reads as
    // all ranges off.
    void loadFrom (const juce::ValueTree& macroState)
    {
        for (int r = 0; r < numRoutes; ++r)
            loadRoute (macroState, r);
    }

    // Reloads one route from a "Macro2State" tree.
    void loadRoute (const juce::ValueTree& macroState, int route)
    {
        const auto stem = "route" + juce::String (std::clamp (route, 0, numRoutes - 1) + 1);
        set (route, { static_cast<bool> (macroState.getProperty (stem + "Enabled", false)),
                      static_cast<float> (static_cast<double> (macroState.getProperty (stem + "Min", 0.0))),
                      static_cast<float> (static_cast<double> (macroState.getProperty (stem + "Max", 0.0))) });
    }

private:
    static size_t index (int route) noexcept { return static_cast<size_t> (std::clamp (route, 0, numRoutes - 1)); }

    std::array<std::atomic<bool>, numRoutes> enabled {};
    std::array<std::atomic<float>, numRoutes> minimum {}, maximum {};
    std::atomic<std::uint32_t> changes { 0 };
};

// Keeps the cache in step with the "Macro2State" child of the state root, so
// an undo or redo of a range edit, a restored state or a preset load reaches
// the audio side without anyone having to remember to reload it.
class MacroRouteRangeFollower : private juce::ValueTree::Listener
{
public:
    MacroRouteRangeFollower (juce::ValueTree& stateRoot, MacroRouteRangeCache& cacheToFollow)
        : root (stateRoot), cache (cacheToFollow)
    {
        root.addListener (this);
    }

    ~MacroRouteRangeFollower() override { root.removeListener (this); }

private:
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& key) override
    {
        // Called for every parameter value the state takes: the type is
        // named once rather than looked up in the string pool each time.
        static const juce::Identifier macroStateType ("Macro2State");
        if (! tree.hasType (macroStateType) || tree.getParent() != root)
            return;
        const auto name = key.toString();
        if (name.startsWith ("route"))
            cache.loadRoute (tree, name.substring (5).getIntValue() - 1);
    }

    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override
    {
        if (parent == root && child.hasType ("Macro2State"))
            cache.loadFrom (root.getChildWithName ("Macro2State"));
    }

    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int) override
    {
        if (parent == root && child.hasType ("Macro2State"))
            cache.loadFrom (root.getChildWithName ("Macro2State"));
    }

    void valueTreeRedirected (juce::ValueTree&) override { cache.loadFrom (root.getChildWithName ("Macro2State")); }

    juce::ValueTree& root;
    MacroRouteRangeCache& cache;
};
} // namespace kvane
