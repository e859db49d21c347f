#include "engine/live/LiveStatePublisher.h"

#include <cstring>
#include <type_traits>

namespace kvane
{
static_assert (std::is_trivially_copyable_v<SceneEvaluationState>, "the live state is copied word by word");
static_assert (sizeof (SceneEvaluationState) % sizeof (std::uint32_t) == 0, "the live state is whole words");

void LiveStatePublisher::publish (const SceneEvaluationState& state) noexcept
{
    const auto s = uiSnapshotSequence.load (std::memory_order_relaxed);

    // Odd while writing. Each word is a release store, so a reader that sees
    // any new word also sees the odd value on its second look at the counter.
    uiSnapshotSequence.store (s + 1, std::memory_order_relaxed);

    const auto* bytes = reinterpret_cast<const unsigned char*> (&state);
    for (std::size_t i = 0; i < words.size(); ++i)
    {
        std::uint32_t word;
        std::memcpy (&word, bytes + i * sizeof word, sizeof word);
        words[i].store (word, std::memory_order_release);
    }

    // Even when complete; 0 stays reserved for "nothing published yet", so a
    // counter that wraps after billions of blocks skips it.
    auto next = s + 2;
    if (next == 0)
        next = 2;
    uiSnapshotSequence.store (next, std::memory_order_release);
}

bool LiveStatePublisher::tryRead (SceneEvaluationState& result) const noexcept
{
    auto* bytes = reinterpret_cast<unsigned char*> (&result);

    for (int attempt = 0; attempt < 3; ++attempt)
    {
        const auto before = uiSnapshotSequence.load (std::memory_order_acquire);
        if (before == 0 || (before & 1u) != 0)
            continue;

        // Acquire loads keep the second look at the counter after every word.
        for (std::size_t i = 0; i < words.size(); ++i)
        {
            const auto word = words[i].load (std::memory_order_acquire);
            std::memcpy (bytes + i * sizeof word, &word, sizeof word);
        }

        if (uiSnapshotSequence.load (std::memory_order_relaxed) == before)
        {
            result.sequence = static_cast<std::int32_t> (before);
            return true;
        }
    }
    return false;
}
} // namespace kvane
