#pragma once

// One service object shared by every processor of the process while any of
// them holds it: the first caller creates it, the last holder to let go ends
// it, and a later caller creates a fresh one. Both the diagnostics and the
// update service are held this way.

#include <juce_core/juce_core.h>

#include <memory>

namespace kvane::services
{
template <typename Service>
class SharedServiceHolder
{
public:
    // Returns the live service, or the one make() creates when none is held.
    template <typename Make>
    std::shared_ptr<Service> get (Make&& make)
    {
        const juce::SpinLock::ScopedLockType guard (lock);
        if (auto live = holder.lock())
            return live;

        std::shared_ptr<Service> created = make();
        holder = created;
        return created;
    }

private:
    juce::SpinLock lock;
    std::weak_ptr<Service> holder;
};
} // namespace kvane::services
