#pragma once

#include "engine/sources/WavetableBank.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

namespace kvane
{
// Wavetable banks replaced in an oscillator slot while the audio thread may
// still hold them for the block it renders. Keeping a share here means the
// audio thread's release is never the last one, so a bank (tens of megabytes)
// is never freed on the audio thread; the message thread frees it once nobody
// else holds it. The audio thread never touches this list.
class RetiredWavetableBanks
{
public:
    void retire (std::shared_ptr<const WavetableBank> bank)
    {
        const std::lock_guard<std::mutex> guard (lock);
        // The factory bank lives for the whole process and is never freed; a
        // bank already waiting here (it was in two slots) needs no second
        // share, which would keep it from ever reaching a count of one.
        if (bank != nullptr && bank.get() != &WavetableBank::getFactoryBank()
            && std::find (banks.begin(), banks.end(), bank) == banks.end())
            banks.push_back (std::move (bank));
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
    void releaseUnusedLocked()
    {
        // A use count of 1 is this list alone: no slot, no block in flight and
        // no preview can reach the bank any more, so no new share can appear.
        banks.erase (std::remove_if (banks.begin(), banks.end(), [] (const auto& b) { return b.use_count() <= 1; }),
                     banks.end());
    }

    std::mutex lock; // state restores may run on a host thread
    std::vector<std::shared_ptr<const WavetableBank>> banks;
};
} // namespace kvane
