#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <bit>
#include <cstdint>
#include <utility>

namespace kvane
{
// Tells the audio thread which families of parameters moved since its last
// look, so a block without changes keeps the snapshot it already has instead
// of reading thousands of values again, and a block in which only effect
// parameters moved reads only those.
//
// It listens to every parameter of the tree. The tree stores a new plain value
// before it calls its listeners, so a block that takes the change flag (an
// exchange, before it reads a single value) either sees the new value or finds
// the flag raised again at the next block. A flag seen clear is not taken (an
// exchange is a full barrier, costly in a block that changes nothing); one
// raised after that look is taken next block. The callback may run on any
// thread (host automation arrives on the audio thread): one atomic store,
// nothing else.
//
// Code that stores into a parameter's plain value directly, past the parameter
// object, reaches no listener; it calls markAllChanged.
class ParameterChangeTracker
{
public:
    // The families: the effects (every ID that starts with "fx", all read by
    // the effects part of the fill and by nothing else) and everything else.
    // Of the effects, each rack slot's own parameters ("fxSlot<N>...", read
    // only by that slot's part of the fill) are a family of their own, so a
    // host moving one slot parameter has that slot filled and compared alone.
    // Of the others, the modulators' and routes' ("lfo", "mseg", "env",
    // "mod...") are a family apart: they fill kilobytes of their own that the
    // rest of the sound leaves alone, and the other way round.
    static constexpr std::uint32_t soundFamily = 1u, effectsFamily = 2u;
    static constexpr int numSlots = 16;
    static constexpr std::uint32_t slotFamily (int slot) noexcept { return 4u << slot; }
    static constexpr std::uint32_t allSlotFamilies = (4u << numSlots) - 4u; // slotFamily (0) to slotFamily (15)
    static constexpr std::uint32_t modulationFamily = 4u << numSlots;
    static constexpr std::uint32_t allFamilies = soundFamily | effectsFamily | allSlotFamilies | modulationFamily;
    static std::uint32_t familyOf (const juce::String& parameterId) noexcept;

    ParameterChangeTracker() = default;
    ~ParameterChangeTracker();

    // Listens to every parameter the processor holds (message thread, once,
    // after the tree is made). Starts with everything changed.
    void attach (juce::AudioProcessorValueTreeState& tree);

    // Any thread.
    void markAllChanged() noexcept { mark (allFamilies); }
    void mark (std::uint32_t families) noexcept
    {
        revision.fetch_add (1, std::memory_order_relaxed);
        changed.fetch_or (families, std::memory_order_release);
    }
    // Moves with every change; the editor compares it between its refreshes
    // (it must not take the audio thread's flags). Any thread.
    std::uint64_t getRevision() const noexcept { return revision.load (std::memory_order_acquire); }

    // Audio thread: the families that changed since the last call, cleared.
    std::uint32_t takeChanges() noexcept
    {
        return changed.load (std::memory_order_acquire) == 0u ? 0u : changed.exchange (0u, std::memory_order_acquire);
    }

private:
    struct FamilyListener : juce::AudioProcessorValueTreeState::Listener
    {
        FamilyListener (ParameterChangeTracker& t, std::uint32_t f) : tracker (t), family (f) {}
        void parameterChanged (const juce::String&, float) override { tracker.mark (family); }
        ParameterChangeTracker& tracker;
        const std::uint32_t family;
    };

    // One listener per family, at the family bit's index.
    FamilyListener& listenerFor (const juce::String& id) noexcept
    {
        return listeners[(std::size_t) std::countr_zero (familyOf (id))];
    }

    juce::AudioProcessorValueTreeState* attachedTree = nullptr;
    std::atomic<std::uint32_t> changed { allFamilies };
    std::atomic<std::uint64_t> revision { 0 };
    std::array<FamilyListener, 3 + numSlots> listeners { makeListeners (std::make_index_sequence<3 + numSlots>()) };

    template <std::size_t... bit>
    std::array<FamilyListener, sizeof...(bit)> makeListeners (std::index_sequence<bit...>) noexcept
    {
        return { FamilyListener { *this, 1u << bit }... };
    }

    JUCE_DECLARE_NON_COPYABLE (ParameterChangeTracker)
};
} // namespace kvane
