#pragma once

#include "engine/live/SceneEvaluationState.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace kvane
{
// Hands the engine's live state from the audio thread to the editor without a
// lock. One writer publishes whole records under a sequence counter that is
// odd while it writes; readers copy the record and keep the copy only when the
// counter was even and unchanged around it, else they try again (three tries
// in all). The record's words are atomics (release stores, acquire loads), so
// a copy that overlaps a publication is detected and dropped rather than being
// a data race, and the writer never waits and never allocates.
class LiveStatePublisher
{
public:
    static constexpr int numWords = static_cast<int> (sizeof (SceneEvaluationState) / sizeof (std::uint32_t));

    // Writer side (the audio thread).
    void publish (const SceneEvaluationState& state) noexcept;

    // Reader side (any other thread): a consistent copy with its sequence
    // word set, or false when nothing is published yet or every try met a
    // publication in progress.
    bool tryRead (SceneEvaluationState& result) const noexcept;

    // 0 before the first publication; grows by 2 with each one.
    std::uint32_t getSequence() const noexcept { return uiSnapshotSequence.load (std::memory_order_acquire); }

private:
    std::atomic<std::uint32_t> uiSnapshotSequence { 0 };
    std::array<std::atomic<std::uint32_t>, (std::size_t) numWords> words {};
};
} // namespace kvane
