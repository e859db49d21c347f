#pragma once

#include "engine/sources/WavetableBank.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace kvane
{
// Counts the audio thread's blocks: odd while one runs. A raw pointer the
// audio thread took at the start of a block is in use until the count moves
// on; one swapped out while the count was even can no longer be reached.
class AudioBlockSequence
{
public:
    void beginBlock() noexcept { count.fetch_add (1); }
    void endBlock() noexcept { count.fetch_add (1); }
    std::uint64_t current() const noexcept { return count.load(); }

    // Whether a pointer swapped out when current() read `mark` may still be
    // held by the audio thread.
    bool mayStillHold (std::uint64_t mark) const noexcept { return (mark & 1u) != 0 && current() == mark; }

private:
    std::atomic<std::uint64_t> count { 0 };
};

// Wavetable banks replaced in an oscillator slot while the audio thread may
// still hold them for the block it renders. Keeping a share here means a bank
// (tens of megabytes) is never freed on the audio thread; the message thread
// frees it once nobody else holds a share and, when the list watches the audio
// thread's blocks, once the block that may have taken it has ended. The audio
// thread never touches this list.
class RetiredWavetableBanks
{
public:
    RetiredWavetableBanks() = default;
    explicit RetiredWavetableBanks (const AudioBlockSequence& audioBlocks) : blocks (&audioBlocks) {}

    void retire (std::shared_ptr<const WavetableBank> bank)
    {
        const std::lock_guard<std::mutex> guard (lock);
        const auto mark = blocks != nullptr ? blocks->current() : 0;
        // The factory bank lives for the whole process and is never freed; a
        // bank already waiting here (it was in two slots) needs no second
        // share, which would keep it from ever reaching a count of one, only
        // the newer block mark.
        if (bank != nullptr && bank.get() != &WavetableBank::getFactoryBank())
        {
            const auto waiting = std::find_if (banks.begin(), banks.end(), [&bank] (const auto& e) { return e.bank == bank; });
            if (waiting == banks.end())
                banks.push_back ({ std::move (bank), mark });
            else
                waiting->blockMark = mark;
        }
        bank.reset(); // this call's own share must not count
        releaseUnusedLocked();
    }

    // Frees every retired bank that only this list still holds.
    void releaseUnused()
    {
        const std::lock_guard<std::mutex> guard (lock);
        releaseUnusedLocked();
    }

    size_t size()
    {
        const std::lock_guard<std::mutex> guard (lock);
        return banks.size();
    }

private:
    struct Entry
    {
        std::shared_ptr<const WavetableBank> bank;
        std::uint64_t blockMark = 0; // the audio block count when it was retired
    };

    void releaseUnusedLocked()
    {
        // A use count of 1 is this list alone: no slot and no preview can reach
        // the bank any more, so no new share can appear; the audio thread's
        // plain pointer is gone once its block has ended.
        banks.erase (std::remove_if (banks.begin(), banks.end(),
                                     [this] (const Entry& e) {
                                         return e.bank.use_count() <= 1
                                             && (blocks == nullptr || ! blocks->mayStillHold (e.blockMark));
                                     }),
                     banks.end());
    }

    const AudioBlockSequence* blocks = nullptr;
    std::mutex lock; // state restores may run on a host thread
    std::vector<Entry> banks;
};

// The four oscillator slots. The message thread (or a host thread restoring
// state) owns the banks through shared pointers; the audio thread reads plain
// pointers from lock-free atomics at the start of a block and uses them until
// its end. A replaced bank waits in the retired list until that block is over.
class OscillatorBankSlots
{
public:
    static_assert (std::atomic<const WavetableBank*>::is_always_lock_free);

    // Message or host thread.
    void publish (int slot, std::shared_ptr<const WavetableBank> bank)
    {
        const auto index = static_cast<std::size_t> (std::clamp (slot, 0, 3));
        std::shared_ptr<const WavetableBank> replaced;
        {
            const std::lock_guard<std::mutex> guard (ownerLock);
            replaced = std::exchange (owners[index], std::move (bank));
            if (holding)
            {
                // The bank the audio thread plays stays alive until release;
                // one published and replaced within the hold was never read.
                if (heldBack[index] == nullptr)
                    heldBack[index] = std::move (replaced);
            }
            else
            {
                current[index].store (owners[index].get());
            }
        }
        retired.retire (std::move (replaced));
    }

    // Message thread: while a change of the whole sound writes its parameters
    // the audio thread plays on with the banks it has (with the record it
    // holds), and the new banks take effect with the new record at release,
    // not in the middle of the old sound's last blocks.
    void hold()
    {
        const std::lock_guard<std::mutex> guard (ownerLock);
        holding = true;
    }
    void release()
    {
        std::array<std::shared_ptr<const WavetableBank>, 4> replaced;
        {
            const std::lock_guard<std::mutex> guard (ownerLock);
            holding = false;
            for (std::size_t i = 0; i < owners.size(); ++i)
            {
                current[i].store (owners[i].get());
                replaced[i] = std::move (heldBack[i]);
            }
        }
        for (auto& bank : replaced)
            retired.retire (std::move (bank));
    }

    std::shared_ptr<const WavetableBank> get (int slot) const
    {
        const std::lock_guard<std::mutex> guard (ownerLock);
        return owners[static_cast<std::size_t> (std::clamp (slot, 0, 3))];
    }

    void releaseRetired() { retired.releaseUnused(); }
    std::size_t numRetired() { return retired.size(); }

    // Audio thread: the banks for one block (null means an empty slot). The
    // pointers stay valid until endBlock.
    std::array<const WavetableBank*, 4> beginBlock() noexcept
    {
        blocks.beginBlock();
        return { current[0].load(), current[1].load(), current[2].load(), current[3].load() };
    }
    void endBlock() noexcept { blocks.endBlock(); }

private:
    mutable std::mutex ownerLock;
    std::array<std::shared_ptr<const WavetableBank>, 4> owners;
    std::array<std::atomic<const WavetableBank*>, 4> current {};
    std::array<std::shared_ptr<const WavetableBank>, 4> heldBack;
    bool holding = false;
    AudioBlockSequence blocks;
    RetiredWavetableBanks retired { blocks };
};
} // namespace kvane
