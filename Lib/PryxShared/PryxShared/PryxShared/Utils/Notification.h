#pragma once

#include <any>
#include <stdexcept>

namespace pz::Utils
{
template <typename Hint>
class Broadcaster;

// One notification: the sender, the hint and an optional payload whose type the sender documents
// per hint (read it with std::any_cast).
template <typename Hint>
struct Notification
{
    Broadcaster<Hint>* broadcaster = nullptr;
    Hint hint {};
    std::any data;

    // The sender as its concrete class; throws std::runtime_error when it is not one.
    template <typename TBroadcaster>
    TBroadcaster* GetBroadcaster() const
    {
        if (auto* concrete = dynamic_cast<TBroadcaster*>(broadcaster))
            return concrete;
        throw std::runtime_error("pz::Utils::Notification<THint>::GetBroadcaster(): Failed to cast broadcaster to TBroadcaster.");
    }
};
} // namespace pz::Utils
